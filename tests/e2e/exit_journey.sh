#!/usr/bin/env bash
# Drop to DOS in bash and in sh: the user's own start-up file is in force, and EXIT (in any
# case, as at a DOS prompt) returns to Kestrin's main menu. Then the end: the banner's wait,
# and the keys typed during it dropped.
kestrin=$1
source "$(dirname "$0")/lib.sh"
write_default_config
printf "greet() { echo greeting-from-bashrc; }\n" >"$work/.bashrc"
printf "greet() { echo greeting-from-shrc; }\n" >"$work/.shrc"
start_shell
passed=0

drop_and_exit() {  # shell, start-up file's greeting, the word that leaves
  type_line "clear; SHELL=$1 ENV=$work/.shrc $kestrin"
  wait_for 'View File List' || fail "no main menu ($1)"
  tm send-keys d
  wait_for 'Type EXIT to return' || fail "no shell hint ($1)"
  sleep 0.3
  type_line "greet"
  wait_for "^$2" || fail "the user's start-up file is not in force ($1)"
  type_line "$3"
  wait_for 'View File List' || fail "$3 did not return from $1"
  passed=$((passed + 1))
  tm send-keys Escape
  wait_for '^\$ *$' || fail "Kestrin did not end ($1)"
}

drop_and_exit /bin/bash greeting-from-bashrc EXIT
drop_and_exit /bin/bash greeting-from-bashrc Exit
drop_and_exit /bin/sh greeting-from-shrc EXIT
drop_and_exit /bin/sh greeting-from-shrc exit
ls "$TMPDIR" | grep -q "^kestrin-shell-" && fail "a shell lesson was left behind"

# The exit banner stays for 18 ticks (about a second) before the shell's prompt comes back, and
# keys typed in that second are dropped, not left for the shell.
type_line "clear; $kestrin"
wait_for 'View File List' || fail "no main menu"
tm send-keys q
wait_for 'Lindqvist Labs' || fail "no exit banner"
banner=$(date +%s%N)
tm send-keys -l "echo leaked-keys"  # typed during the wait (the terminal echoes it, as it would)
wait_for '\$ *$' || fail "Kestrin did not end"
waited=$(( ($(date +%s%N) - banner) / 1000000 ))
[ "$waited" -ge 700 ] || fail "the prompt came back ${waited} ms after the banner, not after its 18 ticks"
passed=$((passed + 1))
sleep 0.3
screen | grep -q '\$ echo leaked-keys' && fail "keys typed while Kestrin ended reached the shell"
passed=$((passed + 1))
echo "exit journey: $passed passed, 0 failed"
