#!/usr/bin/env bash
# Pelko against the test board on 127.0.0.1, lrzsz on both ends: the list byte for byte, two
# downloads (every byte value, and 5 MB), an upload through a ^@ list, the branches of the
# script, a wrong password, a refused call, a line dropped mid-transfer, a script that times
# out, a missing file, a password file that others may read, the Telnet Synch, and a board
# that refuses BINARY for what Pelko sends.
set -uo pipefail
source "$(dirname "$0")/board_test_lib.sh" "$@"

start_board plain
caller "$port"
call 0 '*'
same "$work/NEWFILES.TXT" "$work/home/PELKO/TESTBBS.TXT"
shows 'Received the new-file list, 79 bytes, saved as C:\PELKO\TESTBBS.TXT'
shows '[login] send "{password}\r"'
if grep -q sesame "$work/out.txt"; then fail "the password is in the transcript"; else pass; fi
if grep -q '^--- .* pelko 1-503-555-0199 \*$' "$work/home/PELKO.LOG" && grep -qF 'Received the new-file list' "$work/home/PELKO.LOG"; then
  pass
else
  fail "PELKO.LOG lacks the call"
fi
for seen in "terminal type ANSI" "window 80 x 25" "client WILL 0" "client DO 0" "client DO 3" "client DO 1" \
            "client WONT 39" "client DONT 5"; do
  if grep -qx "$seen" "$work/plain/board.log"; then pass; else fail "the board did not see: $seen"; cat "$work/plain/board.log"; fi
done
twice=$(grep '^client' "$work/plain/board.log" | sort | uniq -d)
[ -z "$twice" ] && pass || fail "options answered more than once (a negotiation loop): $twice"
# A list that cannot be written (a directory has its name) fails the call and leaves no
# temporary behind; the list as it was stays.
mv "$work/home/PELKO/TESTBBS.TXT" "$work/list.kept"
mkdir "$work/home/PELKO/TESTBBS.TXT"
call 5 '*'
[ -z "$(ls -A "$work/home/PELKO" | grep '^\.pelko-')" ] && pass || fail "a temporary was left: $(ls -A "$work/home/PELKO")"
rmdir "$work/home/PELKO/TESTBBS.TXT"
mv "$work/list.kept" "$work/home/PELKO/TESTBBS.TXT"

call 0 ALLBYTES.BIN BIG.DAT
same "$work/files/ALLBYTES.BIN" "$work/home/PELKO/FILES/ALLBYTES.BIN"
same "$work/files/BIG.DAT" "$work/home/PELKO/FILES/BIG.DAT"
shows 'Received BIG.DAT, 5242880 bytes, saved as C:\PELKO\FILES\BIG.DAT'
# The "Received" lines in the order of the batch, whichever way it is asked for.
rm "$work/home/PELKO/FILES/"*
call 0 BIG.DAT ALLBYTES.BIN
[ "$(grep -o '^Received [A-Z.]*' "$work/out.txt" | tr '\n' ' ')" = "Received BIG.DAT Received ALLBYTES.BIN " ] && pass ||
  fail "the files were not said in the order of the batch: $(grep '^Received' "$work/out.txt")"

printf 'C:\\PELKO\\FILES\\ALLBYTES.BIN\r\nC:\\PELKO\\TESTBBS.TXT\r\n' >"$work/home/PELKO/UP.LST"
call 0 '^@C:\PELKO\UP.LST'
same "$work/files/ALLBYTES.BIN" "$work/plain/UPLOADS/ALLBYTES.BIN"
same "$work/NEWFILES.TXT" "$work/plain/UPLOADS/TESTBBS.TXT"
shows 'Sent ALLBYTES.BIN, 269 bytes'

# A board that sends the Telnet Synch where a telnetd flushes its output (before the end of the
# list, after each transfer): nothing of it in the data, and no stall.
start_board synching --synch yes
caller "$port"
call 0 '*'
same "$work/NEWFILES.TXT" "$work/home/PELKO/TESTBBS.TXT"
started=$SECONDS
call 0 ALLBYTES.BIN BIG.DAT
[ $((SECONDS - started)) -le 5 ] && pass || fail "downloads after a Synch took $((SECONDS - started)) s"
same "$work/files/ALLBYTES.BIN" "$work/home/PELKO/FILES/ALLBYTES.BIN"
same "$work/files/BIG.DAT" "$work/home/PELKO/FILES/BIG.DAT"

# On a terminal a transfer shows what is moving, in place at most four times a second: the
# file, the bytes of the size announced, the percentage and the rate; then the final line, the
# only one that PELKO.LOG gets.
start_board slow-line --rate 2000000
caller "$port"
started=$SECONDS
(cd "$work/home" && script -qfec "$pelko 1-503-555-0199 BIG.DAT" /dev/null) >"$work/out.txt" 2>&1
took=$((SECONDS - started + 1))
same "$work/files/BIG.DAT" "$work/home/PELKO/FILES/BIG.DAT"
updates=$(tr '\r' '\n' <"$work/out.txt" | grep -cE '^  Receiving BIG\.DAT: [0-9]+ of 5242880 bytes, [0-9]+ %, [0-9.]+ [KM]B/s *$')
[ "$updates" -ge 3 ] && [ "$updates" -le $((took * 4 + 1)) ] && pass || fail "$updates progress updates in about $took s"
LC_ALL=C grep -qP '[\x00-\x09\x0b\x0c\x0e-\x1f\x7f]' "$work/out.txt" && fail "the progress holds control bytes" || pass
grep -q 'Receiving BIG.DAT:' "$work/home/PELKO.LOG" && fail "PELKO.LOG got the progress" || pass
grep -q 'Received BIG.DAT, 5242880 bytes' "$work/home/PELKO.LOG" && pass || fail "PELKO.LOG lacks the final line"

# A board whose terminal flush lost the "OO" with which sz ends: rz is not left waiting for
# it, and what the board sends next (its prompt) is the script's.
start_board lost-oo --lose-oo yes
caller "$port"
started=$SECONDS
call 0 ALLBYTES.BIN
[ $((SECONDS - started)) -le 5 ] && pass || fail "a download without its OO took $((SECONDS - started)) s"
same "$work/files/ALLBYTES.BIN" "$work/home/PELKO/FILES/ALLBYTES.BIN"

# A board that keeps what Pelko sends NVT: every CR of an upload goes out as CR NUL, so CR LF
# in a file is not taken for one line end.
start_board nvt --refuse-binary yes
caller "$port"
cp "$work/files/ALLBYTES.BIN" "$work/home/PELKO/FILES/"
printf 'C:\\PELKO\\FILES\\ALLBYTES.BIN\r\n' >"$work/home/PELKO/UP.LST"
call 0 '^@C:\PELKO\UP.LST'
same "$work/files/ALLBYTES.BIN" "$work/nvt/UPLOADS/ALLBYTES.BIN"
grep -qx "client WILL 0" "$work/nvt/board.log" && pass || fail "Pelko did not offer BINARY to the NVT board"

call 4 NOSUCH.ZIP
shows 'Not received: NOSUCH.ZIP'
[ "$(tail -1 "$work/nvt/board.log")" = "logged off" ] && pass || fail "no logoff after the missing file: $(tail -2 "$work/nvt/board.log")"
printf 'C:\\PELKO\\GONE.TXT\r\n' >"$work/home/PELKO/UP.LST"
call 4 '^@C:\PELKO\UP.LST'

chmod 644 "$work/home/PELKO.PWD"
call 9 '*'
shows "Fix it with: chmod 600 $work/home/PELKO.PWD"

start_board guarded --password other-secret
caller "$port"
call 6 '*'
shows 'The board sent "Wrong password": login refused.'

start_board busy-elsewhere --already-on yes
caller "$port"
call 0 '*'
shows 'on "already logged on": sent "Y\r"'

start_board late --listen-when "$work/late.open"
caller "$port"
call 3 '*'
shows 'No connection: Connection refused.'
touch "$work/late.open"
for _ in $(seq 200); do grep -q listening "$work/late/board.log" 2>/dev/null && break; sleep 0.05; done
call 0 '*'

# The line drops at 60 % of a 5 MB file: nothing shows under a final name, and the next attempt
# of the same request resumes the part, so the board sends less than half the file again.
start_board dropping --drop-after 3145728
caller "$port"
call 8 BIG.DAT
shows 'The transfer failed: the board hung up during the transfer; what came is kept apart, for the next attempt to resume.'
if [ -z "$(ls "$work/home/PELKO/FILES")" ]; then pass; else fail "a broken transfer left: $(ls "$work/home/PELKO/FILES")"; fi
call 0 BIG.DAT
same "$work/files/BIG.DAT" "$work/home/PELKO/FILES/BIG.DAT"
again=$(sed -n 's/^sent \([0-9]*\) bytes$/\1/p' "$work/dropping/board.log" | tail -1)
[ -n "$again" ] && [ "$again" -le 2621440 ] && pass || fail "the attempt after the drop moved ${again:-?} bytes of 5242880"
if [ -z "$(ls -A "$work/home/PELKO/FILES" | grep -v '^BIG.DAT$')" ]; then pass; else fail "the parts stayed: $(ls -A "$work/home/PELKO/FILES")"; fi
# Parts are kept for the same request only: another one for the board removes them.
call 8 BIG.DAT
[ -n "$(ls -A "$work/home/PELKO/FILES" | grep '^.pelko-resume-')" ] && pass || fail "no part was kept"
call 4 NOSUCH.ZIP
if [ -z "$(ls -A "$work/home/PELKO/FILES" | grep '^.pelko-')" ]; then pass; else fail "another request left the parts: $(ls -A "$work/home/PELKO/FILES")"; fi

# Told to stop in the middle of a transfer (as Kestrin passes SIGTERM on): nothing is left.
start_board stalling --stall-after 200000
caller "$port"
(cd "$work/home" && exec "$pelko" 1-503-555-0199 BIG.DAT) >"$work/out.txt" 2>&1 &
caller_pid=$!
for _ in $(seq 200); do grep -q stalled "$work/stalling/board.log" 2>/dev/null && break; sleep 0.05; done
kill -TERM "$caller_pid"
wait "$caller_pid"
code=$?
[ "$code" = 8 ] && pass || fail "a stopped transfer ended with exit $code, not 8"
shows 'The transfer failed: Pelko was told to stop; nothing of it was kept.'
if [ -z "$(ls -A "$work/home/PELKO/FILES")" ]; then pass; else fail "a stopped transfer left: $(ls -A "$work/home/PELKO/FILES")"; fi

start_board slow --echo-password yes
caller "$port" "$fixtures/SLOW.SCR"
call 7 '*'
shows 'Timed out after 1 seconds waiting for "Menu> ".'
shows 'The call stopped at line 13 of C:\TESTBBS.SCR.'
# The board echoes the password and then stops at its "more" prompt: the timeout's quote of
# what it sent last shows the password as ****, and so does the log.
grep -v -e '--More--' "$fixtures/SLOW.SCR" >"$work/NOMORE.SCR"
caller "$port" "$work/NOMORE.SCR"
call 7 '*'
shows 'Password: ****\r\n\r\nWelcome, GUEST.'
if grep -q sesame "$work/out.txt" "$work/home/PELKO.LOG"; then fail "an echoed password was shown or logged"; else pass; fi

(cd "$work/home" && "$pelko" 9-999-999-9999 '*') >"$work/out.txt"
[ $? = 10 ] && pass || fail "an unknown number is not exit 10"
shows 'No such board: 9-999-999-9999'

echo "pelko on telnet boards: $passed passed, $failed failed"
[ "$failed" = 0 ]
