#!/usr/bin/env bash
# View File List on the demo: a CP437 list in the viewer, back to the picker, a ZIP through
# pkunzip and the viewer, Ctrl-D to the mask edit, Esc to the main menu.
kestrin=$1
outside=$2
demo=$3
extra_path=$outside
source "$(dirname "$0")/lib.sh"
start_in_demo

tm send-keys v
wait_for 'Edit File Mask' || fail "no mask edit"
tm send-keys Enter
wait_for 'C:\\PELKO\\\*\.\*' || fail "no picker on C:\\PELKO\\"
wait_for 'ALLFILES\.TXT' || fail "the demo list is not listed"
wait_for 'CTRL-D to change drives' || fail "no border message"

tm send-keys a Enter
wait_for '║  HARBOR LIGHTS BBS' || fail "the CP437 list is not shown as UTF-8 box drawing"
tm send-keys q
wait_for 'C:\\PELKO\\\*\.\*' || fail "the picker did not come back on the list's directory"
sleep 0.5  # keys typed while the terminal is taken back are dropped as stale

tm send-keys o Enter  # OLDLISTS.ZIP sorts before OLD\
wait_for 'files added in November' || fail "the ZIP's members are not shown"
tm send-keys q
wait_for 'OLDLISTS\.ZIP' || fail "the picker did not come back after the ZIP"
sleep 0.5

tm send-keys C-d
wait_for 'Edit File Mask' || fail "Ctrl-D did not go back to the mask edit"
tm send-keys Escape
wait_gone 'Edit File Mask' || fail "Esc did not close the mask edit"
wait_for 'View File List' || fail "Esc did not return to the main menu"
tm send-keys q
wait_for 'Lindqvist Labs' || fail "no exit banner"
echo "browse journey: 1 passed, 0 failed"
