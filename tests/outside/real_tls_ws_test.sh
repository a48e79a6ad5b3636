#!/usr/bin/env bash
# Pelko over TLS and WebSocket, against servers nobody here wrote: stunnel4 in front of the test
# board and of Debian's telnetd (telnets://), websockify in front of Debian's telnetd (ws://,
# and wss:// with its TLS options). Certificates made by the test: a self-signed one (unknown:
# exit 11 and nothing sent; trusted by pelko trust; replaced: exit 11 naming both), and one
# from a test root put in a trust store of the test's own (taken without trust). A list, a
# download of every byte value and an upload over each; websockify stopped mid-transfer.
set -uo pipefail
source "$(dirname "$0")/board_test_lib.sh" "$@"
source "$(dirname "$0")/shell_account_lib.sh"
telnetd=/usr/sbin/telnetd
for program in /usr/bin/stunnel4 /usr/bin/websockify /usr/bin/openssl "$telnetd"; do
  if [ ! -x "$program" ]; then
    echo "FAIL: $program is missing (scripts/install-deps installs it)"
    exit 1
  fi
done
trap 'account_cleanup; kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
ssl() { openssl "$@" >/dev/null 2>&1 || { echo "FAIL: openssl $1"; exit 1; }; }
certificate() {  # name: a self-signed certificate for localhost
  ssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/$1.key" -out "$work/$1.pem" -days 2 -subj /CN=localhost \
    -addext subjectAltName=DNS:localhost
}
fingerprint() { openssl x509 -in "$work/$1.pem" -noout -fingerprint -sha256 | sed 's/.*=//'; }
certificate self
certificate other
ssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/root.key" -out "$work/root.pem" -days 2 -subj "/CN=Kestrin Test Root"
ssl req -newkey rsa:2048 -nodes -keyout "$work/signed.key" -out "$work/signed.csr" -subj /CN=localhost
printf 'subjectAltName=DNS:localhost\n' >"$work/san.ext"
ssl x509 -req -in "$work/signed.csr" -CA "$work/root.pem" -CAkey "$work/root.key" -CAcreateserial -out "$work/signed.pem" -days 2 \
  -extfile "$work/san.ext"

free_port() {
  for _ in $(seq 50); do
    port=$((20000 + RANDOM % 40000))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || return 0
  done
}
wait_port() { for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0; sleep 0.05; done; echo "FAIL: nothing listens on $1"; exit 1; }
stunnel_pid=
start_stunnel() {  # certificate name, port to connect to; sets $port
  [ -n "$stunnel_pid" ] && kill "$stunnel_pid" 2>/dev/null && wait "$stunnel_pid" 2>/dev/null
  free_port
  printf 'foreground = yes\npid =\n[telnets]\naccept = 127.0.0.1:%s\nconnect = 127.0.0.1:%s\ncert = %s\nkey = %s\n' \
    "$port" "$2" "$work/$1.pem" "$work/$1.key" >"$work/stunnel.conf"
  stunnel4 "$work/stunnel.conf" >"$work/stunnel.log" 2>&1 &
  stunnel_pid=$!
  pids+=($!)
  wait_port "$port"
}
websockify_pid=
start_websockify() {  # port to connect to, [certificate name]; sets $port
  free_port
  if [ -n "${2:-}" ]; then
    websockify --cert "$work/$2.pem" --key "$work/$2.key" --ssl-only "127.0.0.1:$port" "127.0.0.1:$1" >"$work/websockify.log" 2>&1 &
  else
    websockify "127.0.0.1:$port" "127.0.0.1:$1" >"$work/websockify.log" 2>&1 &
  fi
  websockify_pid=$!
  pids+=($!)
  wait_port "$port"
}
address_is() { sed -i "s|^ADDRESS=.*|ADDRESS=$1\r|" "$work/home/PELKO.CFG"; }
trust() {  # answer, expected exit code
  (cd "$work/home" && printf '%s\n' "$1" | "$pelko" trust 1-503-555-0199) >"$work/out.txt" 2>&1
  local code=$?
  [ "$code" = "$2" ] && pass || { fail "pelko trust answered $1: exit $code, expected $2"; cat "$work/out.txt"; }
}

# The certificate's checks, against stunnel in front of the test board.
start_board board
board_port=$port
start_stunnel self "$board_port"
caller "$port"
address_is "telnets://localhost:$port"
call 11 '*'
shows "Refused: the board's certificate is not trusted (it is signed by itself): SHA256 $(fingerprint self). If it is the board's, accept it with: pelko trust 1-503-555-0199."
grep -q '^login' "$work/board/board.log" && fail "a call refused for its certificate logged in" || pass
trust n 11
[ ! -e "$work/home/PELKO.HKY" ] && pass || fail "pelko trust answered n wrote the certificate"
trust y 0
shows "The board's certificate (SHA-256): $(fingerprint self)"
call 0 '*'
same "$work/NEWFILES.TXT" "$work/home/PELKO/TESTBBS.TXT"
call 0 ALLBYTES.BIN
same "$work/files/ALLBYTES.BIN" "$work/home/PELKO/FILES/ALLBYTES.BIN"
start_stunnel other "$board_port"
address_is "telnets://localhost:$port"
sed -i "s|^\[localhost\]:[0-9]* |[localhost]:$port |" "$work/home/PELKO.HKY"
call 11 '*'
shows "the board's certificate has changed: it was SHA256 $(fingerprint self), it is SHA256 $(fingerprint other)."
start_stunnel signed "$board_port"
address_is "telnets://localhost:$port"
rm -f "$work/home/PELKO.HKY"
call 11 '*'
(cd "$work/home" && SSL_CERT_FILE="$work/root.pem" "$pelko" 1-503-555-0199 '*') >"$work/out.txt" 2>&1 && pass ||
  { fail "a certificate from a trusted root was refused"; cat "$work/out.txt"; }
[ ! -e "$work/home/PELKO.HKY" ] && pass || fail "a certificate from a trusted root was written to HOSTKEYS"

# The TLS stream keeps the contract every stream keeps (tests/outside/stream_contract_test.cpp,
# which runs the WebSocket stream against a far end of its own: websockify buffers without
# bound what its target does not read), its far end a listener of the contract test's.
contract() {  # address with PORT for the server's port, server starter...
  local address=$1
  shift
  free_port
  local backend=$port
  "$@" "$backend"
  (cd "$work" && SSL_CERT_FILE="$work/root.pem" CONTRACT_ADDRESS=${address//PORT/$port} CONTRACT_BACKEND=$backend \
    "$(dirname "$board")/pelko_tests" --gtest_filter='StreamContract.BehindARealServer') >"$work/contract.txt" 2>&1
  grep -q '^\[  PASSED  \] 1 test' "$work/contract.txt" && ! grep -q SKIPPED "$work/contract.txt" && pass ||
    { fail "$address broke the stream contract"; cat "$work/contract.txt"; }
}
tls_signed() { start_stunnel signed "$1"; }
contract "telnets://localhost:PORT" tls_signed

# Debian's telnetd behind stunnel, behind websockify, and behind websockify's TLS.
{ cat "$work/files/ALLBYTES.BIN"; head -c 600 /dev/zero | tr '\0' '\377'; } >"$work/ALLBYTES.BIN"
truncate -s 300M "$work/HUGE.BIN"
make_account "$work/NEWFILES.TXT" "$work/ALLBYTES.BIN" "$work/HUGE.BIN"
rm "$work/HUGE.BIN"
start_board telnetd --serve-with "$telnetd"
telnetd_port=$port
shell_calls() {  # what is called
  call 0 '*'
  same "$work/NEWFILES.TXT" "$work/home/PELKO/TESTBBS.TXT"
  call 0 ALLBYTES.BIN
  same "$home/ALLBYTES.BIN" "$work/home/PELKO/FILES/ALLBYTES.BIN"
  rm -f "$home/TESTBBS.TXT"
  printf 'C:\\PELKO\\TESTBBS.TXT\r\n' >"$work/home/PELKO/UP.LST"  # the shell's rz takes it into its home
  call 0 '^@C:\PELKO\UP.LST'
  same "$work/NEWFILES.TXT" "$home/TESTBBS.TXT"
}
start_stunnel self "$telnetd_port"
caller "$port" "$fixtures/SHELL.SCR" "" "$password"
sed -i "s/^USER=GUEST/USER=$account/" "$work/home/PELKO.CFG"
address_is "telnets://localhost:$port"
trust y 0
shell_calls telnets
start_websockify "$telnetd_port"
address_is "ws://127.0.0.1:$port/"
shell_calls ws
start_websockify "$telnetd_port" self
address_is "wss://localhost:$port/"
trust y 0
shell_calls wss

# websockify stopped in the middle of a transfer: a failure said as such, the part kept.
(cd "$work/home" && exec "$pelko" 1-503-555-0199 HUGE.BIN) >"$work/out.txt" 2>&1 &
caller_pid=$!
for _ in $(seq 200); do [ -n "$(ls -A "$work/home/PELKO/FILES/".pelko-resume-*/ 2>/dev/null | grep -v '^\.request$')" ] && break; sleep 0.05; done
sleep 0.3
kill "$websockify_pid"
pkill -P "$websockify_pid" 2>/dev/null
wait "$caller_pid"
code=$?
[ "$code" = 8 ] && pass || { fail "a transfer cut off by its WebSocket: exit $code, not 8"; cat "$work/out.txt"; }
shows "what came is kept apart, for the next attempt to resume."

echo "pelko over TLS and WebSocket: $passed passed, $failed failed"
[ "$failed" = 0 ]
