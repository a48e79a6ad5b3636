#!/usr/bin/env bash
# A first start in an empty directory: the main screen, the menu, a board picker opened and
# left with Esc, and Quit; the terminal is as before and KESTRIN.DAT holds the defaults.
kestrin=$1
source "$(dirname "$0")/lib.sh"

start_shell
type_line "stty -g > before.stty"
type_line "$kestrin"
wait_for 'Harbor Lights BBS' || fail "no board list"
wait_for 'View File List' || fail "no main menu"

tm send-keys Down Down Up
tm send-keys g
wait_for 'Get List from Who\? \[ESC\] to Abort' || fail "no picker title"
tm send-keys Down Escape
wait_for 'NAME ╞═+╡ NUMBER' || fail "list title not restored"
screen | grep -q 'Get List from Who' && fail "picker title left behind"

tm send-keys q
wait_for 'Lindqvist Labs' || fail "no exit banner"
type_line "stty -g > after.stty; cmp before.stty after.stty && echo same-modes"
wait_for '^same-modes' || fail "terminal modes changed"
[ "$(stat -c %s "$work/KESTRIN.DAT")" = 2067 ] || fail "KESTRIN.DAT is not 13 records"
echo "first start journey: 1 passed, 0 failed"
