#!/usr/bin/env bash
# Pelko against busybox's telnetd, a server that never answers the request for BINARY and
# sends raw 8-bit data (and takes CR NUL from the client as CR): started for each call by the
# test board as inetd would, with the real /bin/login, an account made for the test, bash and
# lrzsz on the far side. Files with CR NUL, CR LF, bare CR and runs of 0xFF both ways, a batch,
# and an upload the board's rz stalls: given up after TRANSFERIDLE=.
set -uo pipefail
source "$(dirname "$0")/board_test_lib.sh" "$@"
source "$(dirname "$0")/shell_account_lib.sh"
busybox=$(cd "$(dirname "$0")/../.." && pwd)/.deps/busybox-static/bin/busybox
if [ ! -x "$busybox" ]; then
  echo "FAIL: $busybox is missing (scripts/install-deps takes it out of busybox-static)"
  exit 1
fi
trap 'account_cleanup; kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
printf '#!/bin/sh\nexec %s telnetd -i -l /bin/login\n' "$busybox" >"$work/busybox-telnetd"
chmod 755 "$work/busybox-telnetd"
# Every byte value, runs of 0xFF, CR NUL, CR LF and bare CRs; text files for a batch.
{ cat "$work/files/ALLBYTES.BIN"; head -c 600 /dev/zero | tr '\0' '\377'; printf 'a\r\000\r\000b\r\nc\rd\r\r\n\000'; } >"$work/CRNUL.BIN"
mkdir -p "$work/batch"
for i in $(seq 40); do printf 'line %s\r\n\r\000and more\r\n' "$i" >"$work/batch/TEXT$i.TXT"; done
make_account "$work/NEWFILES.TXT" "$work/CRNUL.BIN" "$work/batch/"*
rm "$work/CRNUL.BIN"

start_board busybox --serve-with "$work/busybox-telnetd"
caller "$port" "$fixtures/SHELL.SCR" "" "$password"
sed -i "s/^USER=GUEST/USER=$account/" "$work/home/PELKO.CFG"

call 0 '*'
same "$work/NEWFILES.TXT" "$work/home/PELKO/TESTBBS.TXT"
call 0 CRNUL.BIN
same "$home/CRNUL.BIN" "$work/home/PELKO/FILES/CRNUL.BIN"
call 0 'TEXT*.TXT'
for i in $(seq 40); do same "$work/batch/TEXT$i.TXT" "$work/home/PELKO/FILES/TEXT$i.TXT"; done

printf 'C:\\PELKO\\FILES\\CRNUL.BIN\r\nC:\\PELKO\\FILES\\TEXT1.TXT\r\n' >"$work/home/PELKO/UP.LST"
sed -i 's/^send "rz -b -y\\r"$/send "cd in; rz -b -y; cd\\r"/' "$work/home/TESTBBS.SCR"
call 0 '^@C:\PELKO\UP.LST'
same "$home/CRNUL.BIN" "$home/in/CRNUL.BIN"
same "$work/batch/TEXT1.TXT" "$home/in/TEXT1.TXT"

# An upload the board never takes (no rz runs there, and sz keeps asking): sz's own protocol
# bytes are no progress, so TRANSFERIDLE= gives it up.
sed -i 's/^send "cd in; rz -b -y; cd\\r"$/send "sleep 60\\r"/' "$work/home/TESTBBS.SCR"
grep -q '^send "sleep 60' "$work/home/TESTBBS.SCR" && pass || fail "the stalling script was not made"
sed -i 's/^LISTS=/TRANSFERIDLE=5\r\nLISTS=/' "$work/home/PELKO.CFG"
started=$SECONDS
call 8 '^@C:\PELKO\UP.LST'
[ $((SECONDS - started)) -le 15 ] && pass || fail "the stalled upload took $((SECONDS - started)) s"
shows 'The upload failed: no new file data for 5 seconds.'

echo "pelko against busybox's telnetd: $passed passed, $failed failed"
[ "$failed" = 0 ]
