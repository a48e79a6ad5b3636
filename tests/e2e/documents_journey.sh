#!/usr/bin/env bash
# Misc.: the credits and a key, Kestrin Docs in the viewer; Tag U/L: two files tagged, the
# tags viewed and deleted (the list directory is the current directory here).
kestrin=$1
outside=$2
demo=$3
extra_path=$outside
source "$(dirname "$0")/lib.sh"
start_in_demo root

tm send-keys m
wait_for 'Kestrin Credits' || fail "no Misc. sub-menu"
tm send-keys c
wait_for '^Hit Key to Continue' || fail "no credits"
wait_for 'It works together with' || fail "no credits image"
tm send-keys x
wait_gone 'It works together with' || fail "the credits stayed"
wait_for 'View File List' || fail "no main menu after the credits"

tm send-keys m k
wait_for 'KESTRIN v1.6b - a front end' || fail "Kestrin Docs not in the viewer"
tm send-keys q
wait_for 'View File List' || fail "no main menu after the document"
sleep 0.5

tm send-keys t
wait_for 'Tag Files for Upload' || fail "no Tag U/L sub-menu"
tm send-keys t
wait_for 'Edit File Mask' || fail "no mask edit in tag mode"
tm send-keys Enter
wait_for 'KESTRIN\.DOC' || fail "no picker on the root"
tm send-keys k Enter
wait_for 'C:\\\*\.\*' || fail "the picker did not come back after the first tag"
tm send-keys p Enter
for _ in $(seq 30); do [ "$(wc -l <"$work/UP.LST" 2>/dev/null)" = 2 ] && break; sleep 0.1; done
[ "$(wc -l <"$work/UP.LST")" = 2 ] || fail "two tags were not written"
grep -q $'^C:\\\\KESTRIN\\.CFG\r$' "$work/UP.LST" || fail "the first tag is not a full path with CR LF"
tm send-keys Escape
wait_gone 'CTRL-D to change drives' || fail "the picker stayed"

tm send-keys t v
wait_for 'C:\\KESTRIN\.CFG' || fail "View Tags did not show the list"
tm send-keys q
wait_for 'View File List' || fail "no main menu after View Tags"
sleep 0.5
tm send-keys t d
for _ in $(seq 30); do [ -e "$work/UP.LST" ] || break; sleep 0.1; done
[ -e "$work/UP.LST" ] && fail "Delete Tags left UP.LST"
tm send-keys q
wait_for 'Lindqvist Labs' || fail "no exit banner"
echo "documents journey: 1 passed, 0 failed"
