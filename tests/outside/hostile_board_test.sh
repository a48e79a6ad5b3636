#!/usr/bin/env bash
# Pelko against a board that breaks the rules on purpose (the test board's hostile modes):
# names that hold terminal controls or paths, files not asked for, a list that never ends, a
# board that stalls or stops reading, an rz held up mid-download, planted links and FIFOs, and
# a password echoed where a timeout quotes it. Nothing the board does may reach the terminal,
# replace a file, eat Pelko's memory or hang it.
set -uo pipefail
source "$(dirname "$0")/board_test_lib.sh" "$@"

# Nothing but printable text and line ends reaches the terminal.
printable() {
  if LC_ALL=C grep -qP '[\x00-\x09\x0b-\x1f\x7f]' "$work/out.txt"; then
    fail "control bytes reached the terminal: $(LC_ALL=C grep -naP '[\x00-\x09\x0b-\x1f\x7f]' "$work/out.txt" | cat -v | head -3)"
  else
    pass
  fi
}
lacks() { if grep -qF -- "$1" "$2"; then fail "$2 holds: $1"; else pass; fi; }
# Runs pelko in the background with its output in out.txt; sets $caller_pid.
call_in_background() {
  (cd "$work/home" && exec "$pelko" 1-503-555-0199 "$@") >"$work/out.txt" 2>&1 &
  caller_pid=$!
}
wait_for_note() {  # board, text
  for _ in $(seq 400); do grep -q "$2" "$work/$1/board.log" 2>/dev/null && return; sleep 0.05; done
}
# The exit code of the background call, and whether it came within the seconds given.
ended_within() {  # seconds, expected exit code, what
  local deadline=$((SECONDS + $1))
  while kill -0 "$caller_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
  if kill -0 "$caller_pid" 2>/dev/null; then
    fail "$3: Pelko still runs after $1 s"
    kill -KILL "$caller_pid"
  fi
  wait "$caller_pid"
  local code=$?
  [ "$code" = "$2" ] && pass || { fail "$3: exit $code, expected $2"; cat "$work/out.txt"; }
}

# Names that a board chose: terminal controls, paths out of the download directory, a hidden
# name, a newline, and one good file; sent in one batch whatever was asked for. The board gets
# the options in $offer_options as well.
offer_options=()
offer_board() {  # name, names...
  local name=$1
  shift
  mkdir -p "$work/$name/FILES/in/side" "$work/$name/FILES/etc"
  : >"$work/$name.offer"
  for file in "$@"; do
    case "$file" in
      /*) ;;
      ../../*) printf 'from ../../\n' >"$work/$name/FILES/in/side/$file" ;;
      *) [ -e "$work/$name/FILES/in/side/$file" ] || printf 'the file %s\n' "$file" >"$work/$name/FILES/in/side/$file" ;;
    esac
    printf '%s\0' "$file" >>"$work/$name.offer"
  done
  start_board "$name" --offer "$work/$name.offer" "${offer_options[@]}"
}

mkdir -p "$work/abs"
printf 'absolute\n' >"$work/abs/ABS.TXT"
osc=$'TITLE\e]0;pwned\a\e]52;c;aGk=\a\ec\e[2J.TXT'
offer_board batch "$osc" "../../etc/x" "$work/abs/ABS.TXT" ".hidden" $'NEW\nLINE.TXT' GOOD.TXT OTHER.BIN
caller "$port"
call 0 '*.TXT'
printable
shows 'Skipped ../../etc/x: not a plain file name.'
shows "Skipped $work/abs/ABS.TXT: not a plain file name."
shows 'Skipped .hidden: a hidden name.'
shows 'Skipped OTHER.BIN: not asked for.'
shows 'Received GOOD.TXT, 18 bytes, saved as C:\PELKO\FILES\GOOD.TXT'
shows 'Received TITLE\x1B]0;pwned\x07\x1B]52;c;aGk=\x07\x1Bc\x1B[2J.TXT'
same <(printf 'the file GOOD.TXT\n') "$work/home/PELKO/FILES/GOOD.TXT"
[ -f "$work/home/PELKO/FILES/TITLE_]0;pwned__]52;c;aGk=__c_[2J.TXT" ] && pass || fail "the name with controls was not stored with them replaced: $(ls "$work/home/PELKO/FILES")"
[ -f "$work/home/PELKO/FILES/NEW_LINE.TXT" ] && pass || fail "the name with a newline was not stored as NEW_LINE.TXT"
[ "$(ls "$work/home/PELKO/FILES" | wc -l)" = 3 ] && pass || fail "more was kept than asked for: $(ls -A "$work/home/PELKO/FILES")"
[ ! -e "$work/batch/FILES/etc/x.new" ] && [ ! -e "$work/home/etc" ] && pass || fail "a path name escaped the download directory"
if LC_ALL=C grep -qP '[\x00-\x09\x0b-\x1f\x7f]' "$work/home/PELKO.LOG"; then fail "PELKO.LOG holds control bytes"; else pass; fi

# The same name again is kept beside the first, which stays as it was.
printf 'mine\n' >"$work/home/PELKO/FILES/GOOD.TXT"
call 0 GOOD.TXT
shows 'saved as C:\PELKO\FILES\GOOD~1.TXT (C:\PELKO\FILES\GOOD.TXT is there already and was kept)'
same <(printf 'mine\n') "$work/home/PELKO/FILES/GOOD.TXT"
same <(printf 'the file GOOD.TXT\n') "$work/home/PELKO/FILES/GOOD~1.TXT"

# A list request keeps no file, and no board may send the upload list, the list, the password
# file or PELKO.CFG, even into a download directory that holds them and for "*.*".
offer_board planted UP.LST TESTBBS.TXT PELKO.PWD PELKO.CFG WANTED.TXT
caller "$port" "" 'DOWNLOADS=C:\PELKO\\\r\n'
printf 'C:\\PELKO\\FILES\\MINE.TXT\r\n' >"$work/home/PELKO/UP.LST"
cp "$work/home/PELKO/UP.LST" "$work/up.kept"
call 0 '*.*'
for name in UP.LST TESTBBS.TXT; do shows "Skipped $name: it would land on C:\\PELKO\\$name, which no board may send."; done
same "$work/up.kept" "$work/home/PELKO/UP.LST"
shows 'Received WANTED.TXT'
caller "$port" "" 'DOWNLOADS=C:\\\r\n'
call 0 '*.*'
for name in PELKO.PWD PELKO.CFG; do shows "Skipped $name: it would land on C:\\$name, which no board may send."; done
grep -q '^1-503-555-0199=sesame$' "$work/home/PELKO.PWD" && pass || fail "the password file was replaced"

# Offers whose headers carry the high bit, which rz reads as the same headers: judged all the
# same before rz sees them, while a resume directory planted with a tree, a name not asked for
# and a hidden one is taken for no resume (rz would run unrestricted in it) and removed whole.
mkdir -p "$work/highbit/FILES/in/side/sub/deeper"
offer_options=(--high-bit yes)
offer_board highbit NOTASKED.EXE sub/deeper/X.TXT .request GOOD.TXT
offer_options=()
caller "$port"
resume="$work/home/PELKO/FILES/.pelko-resume-1-503-555-0199"
mkdir -p "$resume/sub/deeper"
printf '*.TXT' >"$resume/.request"
printf 'planted\n' >"$resume/sub/deeper/X.TXT"
printf 'planted\n' >"$resume/NOTASKED.EXE"
call 0 '*.TXT'
shows 'Skipped NOTASKED.EXE: not asked for.'
shows 'Skipped sub/deeper/X.TXT: not a plain file name.'
shows 'Skipped .request: a hidden name.'
shows 'Received GOOD.TXT, 18 bytes, saved as C:\PELKO\FILES\GOOD.TXT'
[ "$(cd "$work/home/PELKO/FILES" && find . | sort | tr '\n' ' ')" = ". ./GOOD.TXT " ] && pass ||
  fail "more than the file asked for is in the download directory: $(cd "$work/home/PELKO/FILES" && find .)"

# A board that offers a flood of files not asked for: a hundred are named, the rest counted.
names=()
for i in $(seq 300); do names+=("NOTASKED.$i"); done
offer_board flood "${names[@]}" GOOD.TXT
caller "$port"
call 0 GOOD.TXT
shows 'Skipped NOTASKED.100: not asked for.'
lacks 'Skipped NOTASKED.101:' "$work/out.txt"
shows 'Skipped 200 more offers: not asked for.'
shows 'Received GOOD.TXT, 18 bytes'

# A file of 4 GiB or more cannot be carried by ZMODEM's 32-bit offsets: skipped at once, with
# its own exit code, which no retry can change.
start_board big5g
truncate -s 5G "$work/big5g/FILES/BIG5G.BIN"
caller "$port"
started=$SECONDS
call 13 BIG5G.BIN
shows 'Skipped BIG5G.BIN: it is 5368709120 bytes, more than ZMODEM can carry (under 4 GiB).'
shows 'Not received: BIG5G.BIN (too large for ZMODEM: no call can fetch it)'
[ $((SECONDS - started)) -le 10 ] && pass || fail "the 5 GB offer took $((SECONDS - started)) s"
rm -f "$work/big5g/FILES/BIG5G.BIN"

# A full disk: a file shorter than the size its offer announced is never settled, and the call
# says there is no room, with its own exit code (5), the next call too; "kept" only when kept.
start_board fulldisk
head -c 2097152 /dev/urandom >"$work/fulldisk/FILES/RANDOM.BIN"
caller "$port"
small="$work/home/PELKO/FILES"
trap 'umount "$small" 2>/dev/null; kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
if mount -t tmpfs -o size=1m tmpfs "$small"; then
  for attempt in first next; do
    call 5 RANDOM.BIN
    shows 'No room in C:\PELKO\FILES\ for RANDOM.BIN: '
    lacks 'Received RANDOM.BIN' "$work/out.txt"
    [ ! -e "$small/RANDOM.BIN" ] && pass || fail "the $attempt call settled a short RANDOM.BIN"
    if ls "$small"/.pelko-resume-*/RANDOM.BIN >/dev/null 2>&1; then shows 'the part is kept apart'; else lacks 'kept apart' "$work/out.txt"; fi
  done
  umount "$small"
else
  fail "a 1 MB tmpfs could not be mounted for the full disk"
fi

# A board's program, with the mode to run it, sent into the directory Kestrin runs in: the
# names Kestrin and Pelko run, and the host-key file, are refused, and nothing kept can be run.
offer_board programs pelko PELKO.EXE LIST PKUNZIP RZ PELKO.HKY TOOL.SH
chmod 755 "$work/programs/FILES/in/side/"*
caller "$port" "" 'DOWNLOADS=C:\\\r\n'
call 0 '*.*'
for name in pelko PELKO.EXE LIST PKUNZIP RZ PELKO.HKY; do
  shows "Skipped $name: it would land on C:\\$(tr a-z A-Z <<<"$name"), which no board may send."
done
[ -f "$work/home/TOOL.SH" ] && [ ! -x "$work/home/TOOL.SH" ] && pass || fail "TOOL.SH was not kept, or can be run: $(ls -l "$work/home/TOOL.SH")"
[ ! -e "$work/home/pelko" ] && [ ! -e "$work/home/PELKO.HKY" ] && pass || fail "a program or the host keys landed"

# A board that offers a file whose name holds terminal controls and then drops the line: what
# rz says of it reaches the transcript as text, never the terminal as controls.
mkdir -p "$work/aborting/FILES/in/side"
cp "$work/files/BIG.DAT" "$work/aborting/FILES/in/side/$osc"
offer_options=(--drop-after 100000)
offer_board aborting "$osc"
offer_options=()
caller "$port"
call 8 '*.*'
printable
shows 'The transfer failed: the board hung up during the transfer; what came is kept apart, for the next attempt to resume.'

# A list whose end never comes is cut at LISTLIMIT= with its own exit code, and logged.
start_board endless --endless-list yes
caller "$port" "" 'LISTLIMIT=64\r\n'
call 12 '*'
shows 'The new-file list passed 64 KB (LISTLIMIT= in PELKO.CFG) before "--- End of list ---" came; the board may never end it.'
grep -q '^Failed.  Exit code 12.$' "$work/home/PELKO.LOG" && pass || fail "PELKO.LOG has no Failed line for the endless list"
[ ! -e "$work/home/PELKO/TESTBBS.TXT" ] && pass || fail "a list cut off at the limit was kept"

# An rz that is held up (SIGSTOP, as a slow disk would) does not make Pelko hold what the
# board sends: once it has filled what it holds for rz, its memory stays where it was while the
# board has far more to send (measured from then, not from before the stop, which would count
# what a loaded machine lets through between the two).
truncate -s 400M "$work/files/HUGE.DAT"
start_board fast
rm "$work/files/HUGE.DAT"
caller "$port"
call_in_background HUGE.DAT
rz_pid=
for _ in $(seq 200); do rz_pid=$(pgrep -P "$caller_pid" -x rz) && break; sleep 0.05; done
sleep 0.5
rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$caller_pid/status"; }
kill -STOP "$rz_pid"
sleep 0.5
before=$(rss_kb)
sleep 3
after=$(rss_kb)
kill -CONT "$rz_pid"
[ $((after - before)) -lt 8192 ] && pass || fail "Pelko grew by $((after - before)) KB while rz was held up"
ended_within 120 0 "the download after rz was held up"
rm -f "$work/home/PELKO/FILES/HUGE.DAT" "$work/fast/FILES/HUGE.DAT"

# A board that stalls mid-file ends the transfer after TRANSFERIDLE= seconds without new file
# data, however often rz asks it again.
start_board stalling --stall-after 200000
caller "$port" "" 'TRANSFERIDLE=5\r\n'
call_in_background BIG.DAT
ended_within 20 8 "a stalled download"
shows 'The transfer failed: no new file data for 5 seconds; what came is kept apart, for the next attempt to resume.'

# A board that stops reading in the middle of an upload: the idle rule ends the call, and a
# stop signal ends it at once.
start_board deaf --deaf-after 300000
caller "$port" "" 'TRANSFERIDLE=5\r\n'
printf 'C:\\PELKO\\FILES\\BIG.DAT\r\n' >"$work/home/PELKO/UP.LST"
cp "$work/files/BIG.DAT" "$work/home/PELKO/FILES/"
call_in_background '^@C:\PELKO\UP.LST'
ended_within 20 8 "an upload to a board that stopped reading"
shows 'The upload failed: no new file data for 5 seconds.'
call_in_background '^@C:\PELKO\UP.LST'
wait_for_note deaf "stopped reading"
sleep 1
kill -TERM "$caller_pid"
ended_within 2 8 "an upload to a deaf board, told to stop"

# A flood of telnet commands that decode to no data ends no wait by itself: the script's
# timeout, a stop signal and TRANSFERIDLE= still end the call.
start_board flooding --flood-login yes
sed 's/^timeout 10$/timeout 3/' "$fixtures/TESTBBS.SCR" >"$work/SHORT.SCR"
caller "$port" "$work/SHORT.SCR"
call_in_background '*'
ended_within 10 7 "a wait in a flood of telnet commands"
shows 'Timed out after 3 seconds waiting for "Login: ".'
call_in_background '*'
wait_for_note flooding flooding
sleep 1
kill -TERM "$caller_pid"
ended_within 3 3 "a flooded call, told to stop"
start_board flooding-later --flood-after 200000
caller "$port" "" 'TRANSFERIDLE=5\r\n'
call_in_background BIG.DAT
ended_within 15 8 "a download flooded by telnet commands"
shows 'The transfer failed: no new file data for 5 seconds'

# Progress is file data that moves forward: a receiver that asks for the file from its start
# again and again makes none, however many bytes go; a line of 1,000 bytes a second makes
# some with every byte, though rz writes to the disk in blocks.
start_board rewinding --rewind-every 65536
caller "$port" "" 'TRANSFERIDLE=5\r\n'
printf 'C:\\PELKO\\FILES\\BIG.DAT\r\n' >"$work/home/PELKO/UP.LST"
cp "$work/files/BIG.DAT" "$work/home/PELKO/FILES/"
call_in_background '^@C:\PELKO\UP.LST'
ended_within 20 8 "an upload asked for again and again from its start"
shows 'The upload failed: no new file data for 5 seconds.'
start_board slow --rate 1000
head -c 12000 /dev/urandom >"$work/slow/FILES/SLOW.DAT"
caller "$port" "" 'TRANSFERIDLE=5\r\n'
call 0 SLOW.DAT
same "$work/slow/FILES/SLOW.DAT" "$work/home/PELKO/FILES/SLOW.DAT"

# CALLLIMIT= ends a whole call that goes on too long, whatever step it is in.
caller "$port" "" 'CALLLIMIT=3\r\n'
call_in_background SLOW.DAT
ended_within 8 7 "a call past CALLLIMIT="
shows 'The call took longer than CALLLIMIT= allows (3 seconds).'
[ ! -e "$work/home/PELKO/FILES/SLOW.DAT" ] && pass || fail "a file cut off by CALLLIMIT= was kept as received"

# Killed outright mid-download, Pelko leaves its part behind; the next call for another request
# removes it, and stale temporaries with it, but only what is no longer in use.
start_board stalled-again --stall-after 200000
caller "$port"
call_in_background BIG.DAT
wait_for_note stalled-again stalled
kill -KILL "$caller_pid"
wait "$caller_pid" 2>/dev/null
[ -n "$(ls -A "$work/home/PELKO/FILES")" ] && pass || fail "the killed call left nothing to clean up (the test shows nothing)"
mkdir "$work/home/PELKO/FILES/.pelko-1-abcdef"  # process 1 runs: not a stale one
printf 'an old list part\n' >"$work/home/PELKO/TESTBBS.TXT.pelko-part"
call 4 NOSUCH.ZIP
[ "$(ls -A "$work/home/PELKO/FILES")" = .pelko-1-abcdef ] && pass || fail "stale work was left: $(ls -A "$work/home/PELKO/FILES")"
[ ! -e "$work/home/PELKO/TESTBBS.TXT.pelko-part" ] && pass || fail "an old list part was left"

# The echoed password, where a timeout quotes the board's last bytes: masked before the cut.
secret=hunter2-secret-hunter2-secret
start_board echoing --echo-password yes --password "$secret"
grep -v -e '--More--' "$fixtures/SLOW.SCR" >"$work/NOMORE.SCR"
caller "$port" "$work/NOMORE.SCR" "" "$secret"
call 7 '*'
for piece in hunter2 secret; do lacks "$piece" "$work/out.txt"; lacks "$piece" "$work/home/PELKO.LOG"; done

# Links and FIFOs planted where Pelko writes or reads: never followed, never waited on.
start_board plain
caller "$port"
printf 'not yours\n' >"$work/victim"
ln -s "$work/victim" "$work/home/PELKO.LOG"
ln -s "$work/victim" "$work/home/PELKO/TESTBBS.TXT.pelko-part"
call 0 '*'
same <(printf 'not yours\n') "$work/victim"
shows '(PELKO.LOG is a symbolic link, which Pelko does not follow: this call is not logged.)'
same "$work/NEWFILES.TXT" "$work/home/PELKO/TESTBBS.TXT"
rm "$work/home/PELKO.LOG"
mkfifo "$work/home/PELKO.LOG"
for reader in none open; do  # with nobody reading it, and with a reader that would take the transcript
  (cd "$work/home" && { [ $reader = none ] || exec 3<>PELKO.LOG; } && exec timeout 20 "$pelko" 1-503-555-0199 '*') >"$work/out.txt" 2>&1
  [ $? = 0 ] && pass || fail "a FIFO as PELKO.LOG ($reader reading) stopped the call"
  shows '(PELKO.LOG is not a regular file: this call is not logged.)'
done
caller "$port"
rm "$work/home/PELKO.PWD"
mkfifo "$work/home/PELKO.PWD"
(cd "$work/home" && timeout 20 "$pelko" 1-503-555-0199 '*') >"$work/out.txt" 2>&1
[ $? = 9 ] && pass || fail "a FIFO as the password file is not exit 9"
shows "The password file $work/home/PELKO.PWD is not a regular file."
rm "$work/home/PELKO.PWD"
printf '1-503-555-0199=sesame\n' >"$work/pwd.real"
chmod 600 "$work/pwd.real"
ln -s "$work/pwd.real" "$work/home/PELKO.PWD"
call 9 '*'
shows "The password file $work/home/PELKO.PWD is a symbolic link; refused (it must be a file of its own)."

# Files from other editors: a byte-order mark and CR-only line ends in PELKO.CFG, the script
# and the password file.
caller "$port"
for file in PELKO.CFG TESTBBS.SCR PELKO.PWD; do
  { printf '\357\273\277'; tr '\n' '\r' <"$work/home/$file" | tr -s '\r'; } >"$work/home/$file.new"
  cat "$work/home/$file.new" >"$work/home/$file"
  rm "$work/home/$file.new"
done
call 0 '*'
same "$work/NEWFILES.TXT" "$work/home/PELKO/TESTBBS.TXT"

echo "pelko against a hostile board: $passed passed, $failed failed"
[ "$failed" = 0 ]
