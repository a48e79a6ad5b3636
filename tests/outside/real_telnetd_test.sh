#!/usr/bin/env bash
# Pelko against a telnet server nobody here wrote: Debian's telnetd (inetutils) on 127.0.0.1,
# started for each call by the test board as inetd would, with the real /bin/login, an account
# made for the test with its password and prompt, bash, and lrzsz on the far side. A list byte
# for byte, two downloads (every byte value with runs of 0xFF, and 2 MB of random bytes) that
# each end within 2 s, an upload through a ^@ list, a wrong password, and a list during which
# the shell flushes its output (telnetd then sends the Synch).
set -uo pipefail
source "$(dirname "$0")/board_test_lib.sh" "$@"
source "$(dirname "$0")/shell_account_lib.sh"
telnetd=/usr/sbin/telnetd
if [ ! -x "$telnetd" ]; then
  echo "FAIL: $telnetd is missing (scripts/install-deps installs inetutils-telnetd)"
  exit 1
fi
trap 'account_cleanup; kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
# Every byte value, with runs of 0xFF (telnet's IAC) and CR LF, CR NUL and bare LF in it.
{ cat "$work/files/ALLBYTES.BIN"; head -c 600 /dev/zero | tr '\0' '\377'; printf 'a\r\nb\r\000c\nd\r'; } >"$work/ALLBYTES.BIN"
head -c 2097152 /dev/urandom >"$work/RANDOM.BIN"
make_account "$work/NEWFILES.TXT" "$work/ALLBYTES.BIN" "$work/RANDOM.BIN"
rm "$work/ALLBYTES.BIN" "$work/RANDOM.BIN"

start_board telnetd --serve-with "$telnetd"
caller "$port" "$fixtures/SHELL.SCR" "" "$password"
sed -i "s/^USER=GUEST/USER=$account/" "$work/home/PELKO.CFG"

call 0 '*'
same "$work/NEWFILES.TXT" "$work/home/PELKO/TESTBBS.TXT"
shows 'Received the new-file list, 79 bytes, saved as C:\PELKO\TESTBBS.TXT'

for file in ALLBYTES.BIN RANDOM.BIN; do
  started=$(date +%s%N)
  call 0 "$file"
  took=$((($(date +%s%N) - started) / 1000000))
  [ "$took" -le 2000 ] && pass || fail "the download of $file took $took ms"
  same "$home/$file" "$work/home/PELKO/FILES/$file"
done

# A file the board does not have is missing (4), however its sender says so, and nothing is
# said to be kept; a name with a blank reaches sz whole through {quotedfiles}, its wildcards
# left to the shell.
sed -i 's/^LISTS=/TRANSFERIDLE=5\r\nLISTS=/' "$work/home/PELKO.CFG"  # where sz leaves rz waiting
call 4 NOSUCH.ZIP
shows 'Not received: NOSUCH.ZIP'
lacks_shown() { if grep -qF -- "$1" "$work/out.txt"; then fail "the transcript says: $1"; else pass; fi; }
lacks_shown 'kept apart'
printf 'a file with a blank\n' >"$home/my file.txt"
chown "$account" "$home/my file.txt"
cp "$work/home/TESTBBS.SCR" "$work/script.kept"
sed -i 's/^send "sz -b {files}\\r"$/send "sz -b {quotedfiles}\\r"/' "$work/home/TESTBBS.SCR"
grep -q quotedfiles "$work/home/TESTBBS.SCR" && pass || fail "the script with {quotedfiles} was not made"
call 0 'my file.txt'
same "$home/my file.txt" "$work/home/PELKO/FILES/my file.txt"
call 0 'my*.txt'
cp "$work/script.kept" "$work/home/TESTBBS.SCR"

printf 'C:\\PELKO\\FILES\\ALLBYTES.BIN\r\nC:\\PELKO\\TESTBBS.TXT\r\n' >"$work/home/PELKO/UP.LST"
sed -i 's/^send "rz -b -y\\r"$/send "cd in; rz -b -y; cd\\r"/' "$work/home/TESTBBS.SCR"
call 0 '^@C:\PELKO\UP.LST'
same "$home/ALLBYTES.BIN" "$home/in/ALLBYTES.BIN"
same "$work/NEWFILES.TXT" "$home/in/TESTBBS.TXT"

# The shell flushes its output between the list and its end marker: telnetd sends the Synch,
# and nothing of it may land in the list.
sed -i "s|cat NEWFILES.TXT; printf|cat NEWFILES.TXT; sleep 0.3; perl -MPOSIX -e 'POSIX::tcflush(1, POSIX::TCOFLUSH())'; printf|" \
  "$work/home/TESTBBS.SCR"
grep -q tcflush "$work/home/TESTBBS.SCR" && pass || fail "the flushing script was not made"
call 0 '*'
same "$work/NEWFILES.TXT" "$work/home/PELKO/TESTBBS.TXT"

printf '1-503-555-0199=not-the-password\n' >"$work/home/PELKO.PWD"
call 6 '*'
shows 'The board sent "Login incorrect": login refused.'

echo "pelko against Debian's telnetd: $passed passed, $failed failed"
[ "$failed" = 0 ]
