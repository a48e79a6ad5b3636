#!/usr/bin/env bash
# Pelko over RLogin and raw TCP. RLogin against a server nobody here wrote: Debian's in.rlogind
# (taken out of rsh-server by scripts/install-deps into .deps/), started for each call by the
# test board as inetd would, with an account made for the test: a list, a download of every
# byte value with runs of 0xFF and 0x80, an upload, a wrong password; and against the test
# board's RLogin, which sends its urgent requests around each download, while the file holds
# every byte value, 0x80, 0x02, 0x10 and 0x20 among them: they reach rz as data. Raw TCP against
# the test board's raw mode and a menu board on a pty behind socat: a list and a download.
set -uo pipefail
source "$(dirname "$0")/board_test_lib.sh" "$@"
source "$(dirname "$0")/shell_account_lib.sh"
rlogind="$(cd "$(dirname "$0")/../.." && pwd)/.deps/rsh-server/usr/sbin/in.rlogind"
for program in "$rlogind" /usr/bin/socat; do
  if [ ! -x "$program" ]; then
    echo "FAIL: $program is missing (scripts/install-deps puts it there)"
    exit 1
  fi
done
trap 'account_cleanup; kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
{ cat "$work/files/ALLBYTES.BIN"; head -c 600 /dev/zero | tr '\0' '\377'; head -c 600 /dev/zero | tr '\0' '\200'; printf '\002\020\040\200\r\n'; } >"$work/ALLBYTES.BIN"
make_account "$work/NEWFILES.TXT" "$work/ALLBYTES.BIN"

# in.rlogind
start_board rlogind --serve-with "$rlogind"
caller "$port" "$fixtures/RLOGIN.SCR" "" "$password"
sed -i "s|^ADDRESS=.*|ADDRESS=rlogin://127.0.0.1:$port\r|; s/^USER=GUEST/USER=$account/" "$work/home/PELKO.CFG"
call 0 '*'
same "$work/NEWFILES.TXT" "$work/home/PELKO/TESTBBS.TXT"
shows 'RLogin from the reserved port'
grep -q 'RLogin from the reserved port' "$work/home/PELKO.LOG" && pass || fail "PELKO.LOG does not say which port the call came from"
call 0 ALLBYTES.BIN
same "$home/ALLBYTES.BIN" "$work/home/PELKO/FILES/ALLBYTES.BIN"
printf 'C:\\PELKO\\FILES\\ALLBYTES.BIN\r\n' >"$work/home/PELKO/UP.LST"
call 0 '^@C:\PELKO\UP.LST'
same "$home/ALLBYTES.BIN" "$home/in/ALLBYTES.BIN"
printf '1-503-555-0199=not-the-password\n' >"$work/home/PELKO.PWD"
call 6 '*'
shows 'login refused.'

# The test board's RLogin: the handshake as sent, the window size answered, and the requests
# it sends around a download taken apart from the file's bytes.
start_board rlogin --protocol rlogin
caller "$port"
sed -i "s|^ADDRESS=.*|ADDRESS=rlogin://127.0.0.1:$port\r|" "$work/home/PELKO.CFG"
call 0 ALLBYTES.BIN
cmp -s "$work/ALLBYTES.BIN" "$work/home/PELKO/FILES/ALLBYTES.BIN" || cmp -s "$work/files/ALLBYTES.BIN" "$work/home/PELKO/FILES/ALLBYTES.BIN" && pass ||
  fail "the RLogin download differs"
grep -q "^rlogin local $(id -un) user GUEST terminal ansi/38400$" "$work/rlogin/board.log" && pass || fail "the handshake: $(grep rlogin "$work/rlogin/board.log")"
grep -q '^window 80 x 25$' "$work/rlogin/board.log" && pass || fail "the window size was not answered 80 x 25"
call 0 '*'
same "$work/NEWFILES.TXT" "$work/home/PELKO/TESTBBS.TXT"

# Raw TCP: the test board with no telnet at all, then a menu board on a pty behind socat.
start_board raw --protocol raw
caller "$port"
sed -i "s|^ADDRESS=.*|ADDRESS=raw://127.0.0.1:$port\r|" "$work/home/PELKO.CFG"
call 0 '*'
same "$work/NEWFILES.TXT" "$work/home/PELKO/TESTBBS.TXT"
call 0 ALLBYTES.BIN
same "$work/files/ALLBYTES.BIN" "$work/home/PELKO/FILES/ALLBYTES.BIN"
mkdir -p "$work/menu"
cp "$work/NEWFILES.TXT" "$work/ALLBYTES.BIN" "$work/menu/"
for _ in $(seq 20); do
  port=$((20000 + RANDOM % 40000))
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && continue
  (cd "$work/menu" && exec socat TCP-LISTEN:"$port",bind=127.0.0.1,reuseaddr,fork EXEC:"$(dirname "$board")/menu_board",pty,setsid,ctty,stderr) &
  pids+=($!)
  for _ in $(seq 50); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.05; done
  ss -Hltnp "sport = :$port" 2>/dev/null | grep -q socat && break
done
caller "$port" "$fixtures/MENU.SCR"
sed -i "s|^ADDRESS=.*|ADDRESS=raw://127.0.0.1:$port\r|" "$work/home/PELKO.CFG"
call 0 '*'
same "$work/NEWFILES.TXT" "$work/home/PELKO/TESTBBS.TXT"
call 0 ALLBYTES.BIN
same "$work/ALLBYTES.BIN" "$work/home/PELKO/FILES/ALLBYTES.BIN"

echo "pelko over RLogin and raw TCP: $passed passed, $failed failed"
[ "$failed" = 0 ]
