#!/usr/bin/env bash
# Drop to DOS in bash and in sh: the user's own start-up file is in force, and EXIT (in any
# case, as at a DOS prompt) returns to Kestrin's main menu.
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
ls /tmp | grep -q "^kestrin-shell-" && fail "a shell lesson was left behind"
echo "exit journey: $passed passed, 0 failed"
