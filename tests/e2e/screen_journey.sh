#!/usr/bin/env bash
# The journey inside GNU screen, which is the terminal Kestrin talks to here (tmux only gives
# screen its 80 x 25 pseudo-terminal and types the keys): the menu, a picker and its help, the
# form saved, and the upload-list reference with Alt-M, read back from screen's own copy of its
# window and from the files Kestrin wrote.
kestrin=$1
outside=$2
demo=$3
help=$4
extra_path=$outside
source "$(dirname "$0")/lib.sh"
command -v screen >/dev/null || fail "GNU screen is not installed (scripts/install-deps installs it)"
cp "$help" "$work"/
cp -R "$demo"/. "$work"/
write_default_config
printf '#!/bin/sh\nprintf "%%s\\n" "$@" > ARGS\n' >"$work/pelko"
chmod +x "$work/pelko"
# autodetach off: should its terminal go before it has quit, screen ends instead of detaching
# (a detached screen would keep the session, and Kestrin in it, running).
printf 'startup_message off\nautodetach off\nterm screen-256color\ndefutf8 on\nmaptimeout 5\nescape ^]]\n' >"$work/screenrc"
session="kestrin-screen-$$"
cleanup_screen() {  # quit the session and wait until it has gone, then the rest
  SCREENDIR=$work/.screen screen -S "$session" -X quit >/dev/null 2>&1 || true
  for _ in $(seq 50); do pgrep -f "SCREEN .*-S $session" >/dev/null || break; sleep 0.05; done
  cleanup
}
trap cleanup_screen EXIT

path=$extra_path:$PATH
mkdir -p "$work/.screen" && chmod 700 "$work/.screen"
tm new-session -d -x 80 -y 25 -c "$work" \
  "env -i TERM=tmux-256color LANG=C.UTF-8 HOME=$work PATH=$path SCREENDIR=$work/.screen screen -c $work/screenrc -S $session env PS1='$ ' bash --norc --noprofile"
# What screen itself shows in its window.
# (screen writes the copy to the file, or, run without a terminal of its own, to standard output.)
shown() {
  SCREENDIR=$work/.screen screen -S "$session" -X hardcopy "$work/hardcopy.txt" 2>/dev/null || true
  cat "$work/hardcopy.txt" 2>/dev/null || true
}
screen_shows() { wait_for_in shown "$1"; }
screen_shows '^\$' || fail "no shell in screen"
type_line "$kestrin"
screen_shows 'View File List' || fail "no main menu in screen"
screen_shows '╒ \[F1 = HELP\]' || fail "box characters not shown by screen"

tm send-keys c t
screen_shows 'LIST UTILITY>' || fail "no configuration form"
tm send-keys C-u
tm send-keys -l "less"
tm send-keys Enter Enter Enter Enter Enter Enter Enter Enter
screen_shows 'List Utility: less' || fail "the form was not saved"
[ "$(head -c 5 "$work/KESTRIN.CFG" | od -An -c | tr -d ' ')" = 'less\0' ] || fail "KESTRIN.CFG does not hold the new viewer"

tm send-keys p Enter
screen_shows 'Enter File\(s\) to Pelko' || fail "no file request"
tm send-keys -l "A.ZIP "
tm send-keys M-m
sleep 0.3
tm send-keys x Enter
screen_shows 'Number of attempts' || fail "no attempts window"
tm send-keys Enter
screen_shows 'Quit Kestrin after this' || fail "no question"
sleep 0.2
tm send-keys n
for _ in $(seq 100); do [ -s "$work/ARGS" ] && break; sleep 0.1; done
grep -qxF '^@C:\PELKO\UP.LST' "$work/ARGS" || fail "Alt-M did not type the upload-list reference"
screen_shows 'View File List' || fail "no main menu after the run"

# Down moves the bar from Pelko Files to Retry Pelko: Enter opens its picker; F1 shows its help.
# (A lone Esc typed through tmux reaches a program in screen only with the next key, so the
# journey ends here instead of backing out.)
tm send-keys Down Enter
screen_shows 'Retry Which' || fail "Down and Enter did not open the retry picker"
tm send-keys F1
screen_shows 'BOARD PICKER' || fail "F1 gave no help in the picker"
echo "screen journey: 1 passed, 0 failed"
