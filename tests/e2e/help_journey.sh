#!/usr/bin/env bash
# F1 at the main menu, in a form field and in a board picker shows that item's help; a
# cross-reference leads on; Esc closes the help and the menu, form or list goes on.
kestrin=$1
outside=$2
demo=$3
help=$4
extra_path=$outside
source "$(dirname "$0")/lib.sh"
cp "$help" "$work"/
start_in_demo

tm send-keys F1
wait_for '\[ Help \]' || fail "no help window"
wait_for 'VIEW FILE LIST' || fail "not the help of the highlighted item"
tm send-keys Escape
wait_gone '\[ Help \]' || fail "Esc did not close the help"
tm send-keys Down F1
wait_for 'GET NEW LIST' || fail "the help did not follow the bar"
tm send-keys Escape
wait_gone '\[ Help \]' || fail "help stayed open"

tm send-keys c t
wait_for 'LIST UTILITY>' || fail "no configuration form"
tm send-keys Tab F1
wait_for 'LIST DIRECTORY' || fail "not the help of the field"
tm send-keys Escape
wait_gone '\[ Help \]' || fail "help stayed open over the form"
tm send-keys Escape
wait_gone 'LIST UTILITY>' || fail "the form did not go on after the help"

tm send-keys g
wait_for 'Get List from Who' || fail "no picker"
tm send-keys F1
wait_for 'BOARD PICKER' || fail "not the picker's help"
tm send-keys Enter  # the first cross-reference: BBS entries
wait_for 'BBS ENTRIES' || fail "the cross-reference did not lead on"
tm send-keys Escape
wait_gone '\[ Help \]' || fail "help stayed open over the picker"
tm send-keys Escape
wait_gone 'Get List from Who' || fail "the picker did not go on after the help"

tm send-keys q
wait_for 'Lindqvist Labs' || fail "no exit banner"
echo "help journey: 1 passed, 0 failed"
