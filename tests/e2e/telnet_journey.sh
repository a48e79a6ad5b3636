#!/usr/bin/env bash
# Get New List from a board that the phone book in PELKO.CFG maps to the test telnet board:
# the first call is refused (the board's port is not yet open), Kestrin's retry loop calls
# again, the list arrives byte for byte and opens in the viewer.
kestrin=$1
outside=$2
demo=$3
board=$4
script=$5
extra_path=$outside
source "$(dirname "$0")/lib.sh"

cp -R "$demo"/. "$work"/
rm -rf "$work/BBS/1-415-555-0123"  # Night Owl is called over telnet, not simulated
mkdir -p "$work/board/FILES" "$work/board/UPLOADS"
printf 'ZIPTOOL.ZIP   12345  A zip tool\r\nTIDES27.TXT    2345  Tide tables for the bay\r\n' >"$work/board/NEWFILES.TXT"
"$board" --root "$work/board" --port-file "$work/board.port" --listen-when "$work/board.open" &
board_pid=$!
trap 'kill $board_pid 2>/dev/null || true; cleanup' EXIT  # the board may have ended already
for _ in $(seq 100); do [ -s "$work/board.port" ] && break; sleep 0.05; done
cp "$script" "$work/TESTBBS.SCR"
printf '[1-415-555-0123]\r\nADDRESS=127.0.0.1:%s\r\nUSER=GUEST\r\nSCRIPT=C:\\TESTBBS.SCR\r\nLIST=TESTBBS.TXT\r\n' \
  "$(cat "$work/board.port")" >>"$work/PELKO.CFG"
printf '1-415-555-0123=sesame\n' >"$work/PELKO.PWD"
chmod 600 "$work/PELKO.PWD"
write_default_config
start_shell
type_line "$kestrin"
wait_for 'View File List' || fail "no main menu"

get_night_owls_list 3
wait_for '^Hit Space to Abort\.' || fail "the first call did not fail"  # refused: the port is shut
[ ! -s "$work/board/board.log" ] || fail "the board was reached before it opened"
touch "$work/board.open"
# The second call is over in a blink: it shows in PELKO.LOG, not always long enough on screen.
calls() { grep -c '^--- .* pelko 1-415-555-0123 \*$' "$work/PELKO.LOG"; }
for _ in $(seq 300); do [ "$(calls)" = 2 ] && grep -q '^Done' "$work/PELKO.LOG" && break; sleep 0.05; done
[ "$(calls)" = 2 ] || fail "not two calls: $(cat "$work/PELKO.LOG")"
wait_for 'View File List' || fail "main screen not back after the series"
cmp -s "$work/board/NEWFILES.TXT" "$work/PELKO/TESTBBS.TXT" || fail "the list did not arrive byte for byte"

view_list_and_quit TESTBBS.TXT t
echo "telnet journey: 1 passed, 0 failed"
