#!/usr/bin/env bash
# Pelko against an SSH server nobody here wrote: OpenSSH's sshd, our own copy run with its own
# config file, host key, port on 127.0.0.1 and account (never the machine's own sshd). An
# unknown host key (11, nothing written), pelko trust with n and with y, a list byte for byte,
# two downloads (every byte value with runs of 0xFF, 2 MB of random bytes), an upload through a
# ^@ list, a wrong password (6), a changed host key (11, both fingerprints, nothing
# downloaded), SIGTERM during a transfer (nothing left in the download directory), hashed and
# other-port lines in the host keys, and a login by key file (refused when others may read it).
set -uo pipefail
source "$(dirname "$0")/board_test_lib.sh" "$@"
source "$(dirname "$0")/sshd_lib.sh"
trap 'sshd_cleanup; kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
{ cat "$work/files/ALLBYTES.BIN"; head -c 600 /dev/zero | tr '\0' '\377'; printf 'a\r\nb\r\000c\nd\r'; } >"$work/ALLBYTES.BIN"
head -c 2097152 /dev/urandom >"$work/RANDOM.BIN"
truncate -s 300M "$work/HUGE.BIN"
make_account "$work/NEWFILES.TXT" "$work/ALLBYTES.BIN" "$work/RANDOM.BIN" "$work/HUGE.BIN"
rm "$work/ALLBYTES.BIN" "$work/RANDOM.BIN" "$work/HUGE.BIN"

fingerprint() { ssh-keygen -lf "$1.pub" | awk '{ print $2 }'; }

ssh-keygen -q -t ed25519 -N '' -f "$work/hostkey"
start_sshd "$work/hostkey"
caller "$port" "$fixtures/SSH.SCR" "" "$password"
sed -i "s|^ADDRESS=.*|ADDRESS=ssh://127.0.0.1:$port\r|; s/^USER=GUEST/USER=$account/" "$work/home/PELKO.CFG"

call 11 '*'
shows "Refused: the board's host key is not known: ssh-ed25519 $(fingerprint "$work/hostkey"). If it is the board's, accept it with: pelko trust 1-503-555-0199."
[ ! -e "$work/home/PELKO.HKY" ] && [ ! -e "$work/home/PELKO/TESTBBS.TXT" ] && pass || fail "an unknown host key wrote something"
grep -q "^Failed.  Exit code 11.$" "$work/home/PELKO.LOG" && pass || fail "PELKO.LOG lacks the refused call"

trust() {  # answer, expected exit code
  (cd "$work/home" && printf '%s\n' "$1" | "$pelko" trust 1-503-555-0199) >"$work/out.txt" 2>&1
  local code=$?
  [ "$code" = "$2" ] && pass || { fail "pelko trust answered $1: exit $code, expected $2"; cat "$work/out.txt"; }
}
trust n 11
shows "The board's host key: ssh-ed25519 $(fingerprint "$work/hostkey")"
[ ! -e "$work/home/PELKO.HKY" ] && pass || fail "pelko trust answered n wrote the key"
printf '# a line of my own\n' >"$work/home/PELKO.HKY"
trust y 0
grep -q '^# a line of my own$' "$work/home/PELKO.HKY" && grep -q "^\[127.0.0.1\]:$port ssh-ed25519 " "$work/home/PELKO.HKY" && pass ||
  fail "the trusted key is not in PELKO.HKY: $(cat "$work/home/PELKO.HKY")"

printf 'stty size >~/tty_size.txt 2>/dev/null\n' >>"$home/.bashrc"  # the terminal the board was given
call 0 '*'
same "$work/NEWFILES.TXT" "$work/home/PELKO/TESTBBS.TXT"
[ "$(cat "$home/tty_size.txt" 2>/dev/null)" = "25 80" ] && pass || fail "the board's terminal is $(cat "$home/tty_size.txt" 2>/dev/null) (rows columns), not 25 80"
# The SSH stream keeps the contract that every stream keeps (tests/outside/stream_contract_test.cpp).
(cd "$work/home" && CONTRACT_BOARD=1-503-555-0199 CONTRACT_PASSWORD=$password \
  "$(dirname "$board")/pelko_tests" --gtest_filter='StreamContract.Ssh') >"$work/contract.txt" 2>&1
grep -q '^\[  PASSED  \] 1 test' "$work/contract.txt" && ! grep -q SKIPPED "$work/contract.txt" && pass ||
  { fail "the SSH stream broke the stream contract"; cat "$work/contract.txt"; }
# A key known for another port does not count; hashed lines, as ssh-keygen -H writes them, do.
cp "$work/home/PELKO.HKY" "$work/hky.kept"
sed -i "s|^\[127.0.0.1\]:$port |[127.0.0.1]:$((port + 1)) |" "$work/home/PELKO.HKY"
call 11 '*'
shows "Refused: the board's host key is not known"
cp "$work/hky.kept" "$work/home/PELKO.HKY"
ssh-keygen -q -H -f "$work/home/PELKO.HKY" >/dev/null 2>&1 && rm -f "$work/home/PELKO.HKY.old"
grep -q '^|1|' "$work/home/PELKO.HKY" && pass || fail "ssh-keygen -H did not hash PELKO.HKY"
call 0 '*'
# Lines Pelko cannot read (a key type unknown here, bad base64) are passed over and named, in
# either order beside the right one; a @revoked line for the board's key refuses the call, and
# a @cert-authority line is no host key.
cp "$work/home/PELKO.HKY" "$work/hky.hashed"
key_line=$(grep -v '^#' "$work/hky.kept" | grep "^\[127.0.0.1\]:$port " | head -1)
{ echo "[127.0.0.1]:$port ssh-xyz AAAAB3NzaC1yc2EAAAADAQABAAABAQ"; echo "$key_line"; echo "[127.0.0.1]:$port ssh-ed25519 not*base64!"; } >"$work/home/PELKO.HKY"
call 0 '*'
shows '(C:\PELKO.HKY:1 cannot be read: passed over, as OpenSSH does.)'
shows '(C:\PELKO.HKY:3 cannot be read: passed over, as OpenSSH does.)'
{ echo "[127.0.0.1]:$port ssh-ed25519 not*base64!"; echo "$key_line"; } >"$work/home/PELKO.HKY"
call 0 '*'
{ echo "$key_line"; echo "@revoked $key_line"; } >"$work/home/PELKO.HKY"
call 11 '*'
shows 'is revoked (@revoked in C:\PELKO.HKY); nothing was sent to it.'
echo "@cert-authority $key_line" >"$work/home/PELKO.HKY"
call 11 '*'
shows "Refused: the board's host key is not known"
echo "[127.0.0.1]:$port ssh-xyz AAAAB3NzaC1yc2EAAAADAQABAAABAQ" >"$work/home/PELKO.HKY"
trust y 0
call 0 '*'
cp "$work/hky.hashed" "$work/home/PELKO.HKY"
# A host-key file larger than Pelko reads is refused by name, with the right key in it too, and
# pelko trust adds nothing to it: never "not known".
cp "$work/home/PELKO.HKY" "$work/hky.hashed"
{ for _ in $(seq 140000); do echo '# an old line of a board no longer called, kept for a long while'; done; cat "$work/hky.hashed"; } >"$work/home/PELKO.HKY"
call 9 '*'
shows 'Refused: the host-key file C:\PELKO.HKY holds'
shows "more than the 8 MB that Pelko reads; take out the lines of boards you no longer call."
cp "$work/home/PELKO.HKY" "$work/hky.big"
trust y 9
same "$work/hky.big" "$work/home/PELKO.HKY"
cp "$work/hky.hashed" "$work/home/PELKO.HKY"
for file in ALLBYTES.BIN RANDOM.BIN; do
  call 0 "$file"
  same "$home/$file" "$work/home/PELKO/FILES/$file"
done
printf 'C:\\PELKO\\FILES\\ALLBYTES.BIN\r\nC:\\PELKO\\TESTBBS.TXT\r\n' >"$work/home/PELKO/UP.LST"
call 0 '^@C:\PELKO\UP.LST'
same "$home/ALLBYTES.BIN" "$home/in/ALLBYTES.BIN"
same "$work/NEWFILES.TXT" "$home/in/TESTBBS.TXT"

# Told to stop in the middle of a transfer: nothing is left in the download directory.
(cd "$work/home" && exec "$pelko" 1-503-555-0199 HUGE.BIN) >"$work/out.txt" 2>&1 &
caller_pid=$!
for _ in $(seq 200); do [ -n "$(ls -A "$work/home/PELKO/FILES/".pelko-resume-*/ 2>/dev/null | grep -v '^\.request$')" ] && break; sleep 0.05; done
kill -TERM "$caller_pid"
wait "$caller_pid"
[ $? = 8 ] && pass || { fail "a transfer told to stop did not end with exit 8"; cat "$work/out.txt"; }
[ -z "$(ls -A "$work/home/PELKO/FILES" | grep -v -e '^ALLBYTES.BIN$' -e '^RANDOM.BIN$')" ] && pass ||
  fail "a stopped transfer left: $(ls -A "$work/home/PELKO/FILES")"

cp "$work/home/PELKO.PWD" "$work/pwd.kept"
printf '1-503-555-0199=not-the-password\n' >"$work/home/PELKO.PWD"
call 6 '*'
cp "$work/pwd.kept" "$work/home/PELKO.PWD"

# A private key instead of the password: yours alone, or refused.
ssh-keygen -q -t ed25519 -N '' -f "$work/home/BOARD.KEY"
cp "$work/home/BOARD.KEY.pub" "$work/authorized_keys"
sed -i 's|^LIST=TESTBBS.TXT|KEY=C:\\BOARD.KEY\r\nLIST=TESTBBS.TXT|' "$work/home/PELKO.CFG"
rm "$work/home/PELKO.PWD"
call 0 '*'
chmod 644 "$work/home/BOARD.KEY"
call 9 '*'
shows "may be read by others (mode 0644); refusing to use it.  Fix it with: chmod 600"
chmod 640 "$work/home/BOARD.KEY"  # its group is others too
call 9 '*'
shows "(mode 0640); refusing to use it.  Fix it with: chmod 600"
chmod 600 "$work/home/BOARD.KEY"
printf '1-503-555-0199=unused\n' >"$work/home/PELKO.PWD" && chmod 600 "$work/home/PELKO.PWD"
# A key protected by a passphrase, in OpenSSH's format and in PEM: never asked for on the
# terminal; without its line in the password file a clear error that says where it goes.
for format in RFC4716 PEM; do
  rm -f "$work/home/LOCKED.KEY"*
  ssh-keygen -q -t ecdsa -m "$format" -N 'a passphrase' -f "$work/home/LOCKED.KEY"
  cat "$work/home/BOARD.KEY.pub" "$work/home/LOCKED.KEY.pub" >"$work/authorized_keys"
  sed -i 's|^KEY=.*|KEY=C:\\LOCKED.KEY\r|' "$work/home/PELKO.CFG"
  printf '1-503-555-0199=unused\n' >"$work/home/PELKO.PWD"
  (cd "$work/home" && timeout 20 setsid "$pelko" 1-503-555-0199 '*' </dev/null) >"$work/out.txt" 2>&1
  code=$?
  [ "$code" = 9 ] && pass || { fail "a $format key with a passphrase and none given: exit $code"; cat "$work/out.txt"; }
  shows "if a passphrase protects it, put it in the password file as 1-503-555-0199.KEY=PASSPHRASE."
  printf '1-503-555-0199=unused\n1-503-555-0199.KEY=a passphrase\n' >"$work/home/PELKO.PWD"
  call 0 '*'
  printf '1-503-555-0199=unused\n1-503-555-0199.KEY=not it\n' >"$work/home/PELKO.PWD"
  call 9 '*'
  shows "does not open with the passphrase of 1-503-555-0199.KEY= in the password file."
done
sed -i 's|^KEY=.*|KEY=C:\\BOARD.KEY\r|' "$work/home/PELKO.CFG"
printf '1-503-555-0199=unused\n' >"$work/home/PELKO.PWD"

# The board's key changes (another server at the same address): refused, both keys named.
ssh-keygen -q -t ed25519 -N '' -f "$work/otherkey"
old_port=$port
start_sshd "$work/otherkey"
sed -i "s|^ADDRESS=.*|ADDRESS=ssh://127.0.0.1:$port\r|" "$work/home/PELKO.CFG"
sed "s|^\[127.0.0.1\]:$old_port |[127.0.0.1]:$port |" "$work/hky.kept" >"$work/home/PELKO.HKY"
rm -f "$work/home/PELKO/FILES/"*
call 11 RANDOM.BIN
shows "Refused: the board's host key has changed: it was ssh-ed25519 $(fingerprint "$work/hostkey"), it is ssh-ed25519 $(fingerprint "$work/otherkey"). The board may not be the one it claims to be; nothing was sent to it."
[ -z "$(ls "$work/home/PELKO/FILES")" ] && pass || fail "a board with a changed key sent: $(ls "$work/home/PELKO/FILES")"

# A port that takes the connection and never speaks: a stop signal ends the key exchange at
# once, and CONNECTTIME= ends it in its time.
python3 -c "
import socket, sys, time
s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen()
open(sys.argv[1] + '.part', 'w').write(str(s.getsockname()[1])); __import__('os').rename(sys.argv[1] + '.part', sys.argv[1])
conns = []
while True: conns.append(s.accept()[0])
" "$work/silent.port" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/silent.port" ] && break; sleep 0.05; done
sed -i "s|^ADDRESS=.*|ADDRESS=ssh://127.0.0.1:$(cat "$work/silent.port")\r|" "$work/home/PELKO.CFG"
(cd "$work/home" && exec "$pelko" 1-503-555-0199 '*') >"$work/out.txt" 2>&1 &
caller_pid=$!
sleep 1
started=$(date +%s%N)
kill -TERM "$caller_pid"
wait "$caller_pid"
code=$? took=$((($(date +%s%N) - started) / 1000000))
[ "$code" = 3 ] && [ "$took" -lt 1000 ] && pass || { fail "a stop during the key exchange: exit $code after $took ms"; cat "$work/out.txt"; }
sed -i 's|^LISTS=|CONNECTTIME=2\r\nLISTS=|' "$work/home/PELKO.CFG"
started=$SECONDS
call 3 '*'
shows 'No connection: No answer within 2 seconds.'
[ $((SECONDS - started)) -le 4 ] && pass || fail "CONNECTTIME=2 took $((SECONDS - started)) s"

echo "pelko against OpenSSH's sshd: $passed passed, $failed failed"
[ "$failed" = 0 ]
