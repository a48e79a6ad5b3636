#!/usr/bin/env bash
# A first start in an empty directory: the configuration form, a saved user command, the main
# menu, a board picker opened and left, F2 running the command, Drop to DOS and back, Quit.
kestrin=$1
source "$(dirname "$0")/lib.sh"

start_shell
type_line "stty -g > before.stty"
type_line "$kestrin"
wait_for 'LIST UTILITY>' || fail "no configuration form"
[ "$(stat -c %s "$work/KESTRIN.CFG")" = 147 ] || fail "KESTRIN.CFG is not 147 bytes"

# F2's command and description, then Enter through the remaining fields to save.
tm send-keys Tab Tab C-u
tm send-keys -l "touch F2RAN"
tm send-keys Tab C-u
tm send-keys -l "marker"
tm send-keys Enter Enter Enter Enter Enter
wait_for 'F2> Marker' || fail "status line without the new description"
wait_for 'Harbor Lights BBS' || fail "no board list"
wait_for 'View File List' || fail "no main menu"
[ "$(stat -c %s "$work/KESTRIN.DAT")" = 2067 ] || fail "KESTRIN.DAT is not 13 records"

tm send-keys Down Down Up
tm send-keys g
wait_for 'Get List from Who\? \[ESC\] to Abort' || fail "no picker title"
tm send-keys Down Escape
wait_gone 'Get List from Who' || fail "picker title left behind"
wait_for 'NAME ╞═+╡ NUMBER' || fail "list title not restored"

tm send-keys F2
for _ in $(seq 50); do [ -e "$work/F2RAN" ] && break; sleep 0.1; done
[ -e "$work/F2RAN" ] || fail "F2 did not run its command"
wait_for 'View File List' || fail "main screen not back after F2"

tm send-keys d
wait_for '^Type EXIT to return\.\.\.\.' || fail "no exit hint"
type_line "echo inside-the-shell"
wait_for '^inside-the-shell' || fail "no interactive shell"
type_line "exit"
wait_for 'Harbor Lights BBS' || fail "main screen not back after the shell"
wait_for 'Drop to DOS' || fail "no main menu after the shell"

tm send-keys q
wait_for 'Lindqvist Labs' || fail "no exit banner"
wait_for_prompt
type_line "stty -g > after.stty; cmp before.stty after.stty && echo same-modes"
wait_for '^same-modes' || fail "terminal modes changed"
echo "first start journey: 1 passed, 0 failed"
