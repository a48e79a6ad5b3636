#!/usr/bin/env bash
# YMODEM and XMODEM beside ZMODEM, with lrzsz's sz and rz on the board's side: over telnet to the
# test board and over SSH to a shell account, a download of every byte value with runs of 0xFF
# (YMODEM: a batch with a file whose size is no multiple of a block, stored at its size;
# XMODEM: one file under the name asked for, its padding said), an upload, a request XMODEM
# cannot carry (refused before the call), and a line dropped mid-file (nothing kept, and said
# that the protocol cannot resume).
set -uo pipefail
source "$(dirname "$0")/board_test_lib.sh" "$@"
source "$(dirname "$0")/sshd_lib.sh"
trap 'sshd_cleanup; kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
{ cat "$work/files/ALLBYTES.BIN"; head -c 700 /dev/zero | tr '\0' '\377'; } >"$work/files/FFRUNS.BIN"
head -c 1000 /dev/urandom >"$work/files/ODD.BIN"
protocol_is() { sed -i "s|^LIST=TESTBBS.TXT|PROTOCOL=$1\r\nLIST=TESTBBS.TXT|" "$work/home/PELKO.CFG"; }
# XMODEM's file: what was sent, then at most a block of ^Z padding.
padded_as() {  # sent, received
  local size
  size=$(stat -c %s "$1")
  cmp -s "$1" <(head -c "$size" "$2") && [ $(($(stat -c %s "$2") - size)) -lt 128 ] &&
    [ -z "$(tail -c +$((size + 1)) "$2" | tr -d '\032')" ]
}

start_board ymodem --sz-options "--ymodem" --rz-options "--ymodem"
caller "$port"
protocol_is YMODEM
call 0 FFRUNS.BIN ODD.BIN
same "$work/files/FFRUNS.BIN" "$work/home/PELKO/FILES/FFRUNS.BIN"
same "$work/files/ODD.BIN" "$work/home/PELKO/FILES/ODD.BIN"
cp "$work/files/ODD.BIN" "$work/home/PELKO/UPODD.BIN"
printf 'C:\\PELKO\\UPODD.BIN\r\n' >"$work/home/PELKO/UP.LST"
call 0 '^@C:\PELKO\UP.LST'
same "$work/files/ODD.BIN" "$work/ymodem/UPLOADS/UPODD.BIN"

start_board xmodem --sz-options "--xmodem" --rz-options "--xmodem XUP.BIN"
caller "$port"
protocol_is XMODEM
call 0 FFRUNS.BIN
padded_as "$work/files/FFRUNS.BIN" "$work/home/PELKO/FILES/FFRUNS.BIN" && pass || fail "XMODEM's FFRUNS.BIN is not the file and its padding"
shows '(XMODEM gives no file size: FFRUNS.BIN may end in up to 127 bytes of padding.)'
call 2 FFRUNS.BIN ODD.BIN
shows 'XMODEM moves one file and carries no name'
call 2 '*.BIN'
grep -c '^login' "$work/xmodem/board.log" | grep -qx 1 && pass || fail "a request XMODEM cannot carry was called anyway"
printf 'C:\\PELKO\\FILES\\FFRUNS.BIN\r\n' >"$work/home/PELKO/UP.LST"
call 0 '^@C:\PELKO\UP.LST'
padded_as "$work/files/FFRUNS.BIN" "$work/xmodem/UPLOADS/XUP.BIN" && pass || fail "the XMODEM upload is not the file and its padding"

# The line dropped in the middle of a YMODEM file: a failure, nothing under a final name.
head -c 3000000 /dev/urandom >"$work/files/BIG.DAT"
start_board dropping --sz-options "--ymodem" --drop-after 400000
caller "$port"
protocol_is YMODEM
call 8 BIG.DAT
shows 'YMODEM cannot resume, so nothing of it was kept.'
[ -z "$(ls -A "$work/home/PELKO/FILES")" ] && pass || fail "a dropped YMODEM transfer left: $(ls -A "$work/home/PELKO/FILES")"

# Over SSH, the account's own sz and rz in each protocol's mode (its rz sends no ACK to the
# end of a YMODEM batch: the board's side ends there all the same).
make_account "$work/NEWFILES.TXT" "$work/files/FFRUNS.BIN" "$work/files/ODD.BIN"
ssh-keygen -q -t ed25519 -N '' -f "$work/hostkey"
start_sshd "$work/hostkey"
for protocol in YMODEM XMODEM; do
  caller "$port" "$fixtures/SSH.SCR" "" "$password"
  mode=$(printf '%s' "$protocol" | tr A-Z a-z)
  sed -i "s|sz -b {files}|sz -b --$mode {files}|; s|rz -b -y|rz -b -y --$mode$([ "$protocol" = XMODEM ] && echo ' XUP.BIN')|" "$work/home/TESTBBS.SCR"
  sed -i "s|^ADDRESS=.*|ADDRESS=ssh://127.0.0.1:$port\r|; s/^USER=GUEST/USER=$account/" "$work/home/PELKO.CFG"
  protocol_is "$protocol"
  (cd "$work/home" && echo y | "$pelko" trust 1-503-555-0199) >/dev/null 2>&1
  call 0 FFRUNS.BIN
  if [ "$protocol" = YMODEM ]; then same "$home/FFRUNS.BIN" "$work/home/PELKO/FILES/FFRUNS.BIN"
  else padded_as "$home/FFRUNS.BIN" "$work/home/PELKO/FILES/FFRUNS.BIN" && pass || fail "ssh XMODEM download"; fi
  printf 'C:\\PELKO\\FILES\\FFRUNS.BIN\r\n' >"$work/home/PELKO/UP.LST"
  call 0 '^@C:\PELKO\UP.LST'
  if [ "$protocol" = YMODEM ]; then same "$home/FFRUNS.BIN" "$home/in/FFRUNS.BIN"
  else padded_as "$home/FFRUNS.BIN" "$home/in/XUP.BIN" && pass || fail "ssh XMODEM upload"; fi
  rm -f "$home/in/"*
done

echo "YMODEM and XMODEM: $passed passed, $failed failed"
[ "$failed" = 0 ]
