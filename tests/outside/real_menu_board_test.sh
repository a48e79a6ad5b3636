#!/usr/bin/env bash
# Pelko against a menu board (menu_board.cpp) behind Debian's telnetd and behind our sshd, with
# a script written from what the screens show (fixtures/MENU.SCR): the board's colours, hot
# keys, pauses, erased prompts and CR CR LF line ends. The stored list is the board's file
# byte for byte (CP437 kept); a download by menu, a batch by wildcard and a name the board does
# not have; then the log-off.
set -uo pipefail
source "$(dirname "$0")/board_test_lib.sh" "$@"
source "$(dirname "$0")/sshd_lib.sh"
telnetd=/usr/sbin/telnetd
if [ ! -x "$telnetd" ]; then
  echo "FAIL: $telnetd is missing (scripts/install-deps installs inetutils-telnetd)"
  exit 1
fi
trap 'sshd_cleanup; kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
# Twelve entries, so that two More prompts come and go, with CP437 letters and lines in them.
for i in $(seq 1 12); do printf 'FILE%02d.ZIP   %5d  Entry %d: caf\202 \304\304 r\351sum\351\r\n' "$i" $((i * 1000)) "$i"; done >"$work/NEWFILES.TXT"
printf 'first note\n' >"$work/NOTE1.TXT"
printf 'second note\n' >"$work/NOTE2.TXT"
make_account "$work/NEWFILES.TXT" "$work/files/ALLBYTES.BIN" "$work/NOTE1.TXT" "$work/NOTE2.TXT"
cp "$(dirname "$board")/menu_board" "$work/menu_board" && chmod 755 "$work/menu_board"
printf 'exec %q\n' "$work/menu_board" >"$home/.bash_profile"

menu_calls() {  # how the board is reached, for the messages
  call 0 '*'
  same "$work/NEWFILES.TXT" "$work/home/PELKO/TESTBBS.TXT"
  shows 'on "--More--": sent " "'
  call 0 ALLBYTES.BIN
  same "$work/files/ALLBYTES.BIN" "$work/home/PELKO/FILES/ALLBYTES.BIN"
  call 0 'NOTE*.TXT'
  same "$work/NOTE1.TXT" "$work/home/PELKO/FILES/NOTE1.TXT"
  same "$work/NOTE2.TXT" "$work/home/PELKO/FILES/NOTE2.TXT"
  call 4 NOSUCH.ZIP
  shows 'The board has nothing to send.'
  shows '[logoff] wait "Goodbye"'
  grep -q $'\x1b' "$work/home/PELKO/TESTBBS.TXT" && fail "$1: the stored list holds escape codes" || pass
}

start_board telnetd --serve-with "$telnetd"
caller "$port" "$fixtures/MENU.SCR" "" "$password"
sed -i "s/^USER=GUEST/USER=$account/" "$work/home/PELKO.CFG"
menu_calls telnet

ssh-keygen -q -t ed25519 -N '' -f "$work/hostkey"
start_sshd "$work/hostkey"
caller "$port" "$fixtures/MENU.SCR" "" "$password"
sed -i "s|^ADDRESS=.*|ADDRESS=ssh://127.0.0.1:$port\r|; s/^USER=GUEST/USER=$account/" "$work/home/PELKO.CFG"
(cd "$work/home" && echo y | "$pelko" trust 1-503-555-0199) >/dev/null 2>&1
menu_calls ssh

echo "pelko against a menu board: $passed passed, $failed failed"
[ "$failed" = 0 ]
