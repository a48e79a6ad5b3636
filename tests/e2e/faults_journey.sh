#!/usr/bin/env bash
# Faults on a real terminal: a storm of resizes, and SIGHUP at the main menu, in a form and
# while an outside program runs. The program ends in order each time, the terminal modes come
# back and the stored files are whole.
kestrin=$1
source "$(dirname "$0")/lib.sh"
write_default_config
start_shell
type_line "stty -g > before.stty"

start_kestrin() {
  type_line "clear; $kestrin"
  wait_for 'View File List' || fail "no main menu"
  pid=$(kestrin_pid)
}

ends_in_order() {  # what
  for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; fail "still running after SIGHUP $1"; fi
  wait_for '^\$' || fail "no prompt after SIGHUP $1"
  type_line "stty -g | cmp - before.stty && echo modes-back-$1"
  wait_for "^modes-back-$1" || fail "terminal modes not restored after SIGHUP $1"
  [ "$(stat -c %s "$work/KESTRIN.DAT")" = 2067 ] || fail "KESTRIN.DAT damaged after SIGHUP $1"
  [ "$(stat -c %s "$work/KESTRIN.CFG")" = 147 ] || fail "KESTRIN.CFG damaged after SIGHUP $1"
}

start_kestrin
for i in $(seq 15); do
  tm resize-window -x 70 -y 20
  tm resize-window -x 100 -y 30
  tm resize-window -x 80 -y 25
done
wait_for 'Kestrin v1.6b' || fail "no screen after the resize storm"
tm send-keys Down
sleep 0.3
screen | grep -q '^│.*Get New List' || fail "not answering after the resize storm"
kill -HUP "$pid"
ends_in_order menu

start_kestrin
tm send-keys c t
wait_for 'LIST UTILITY>' || fail "no configuration form"
tm send-keys -l "xyz"
kill -HUP "$pid"
ends_in_order form
grep -q 'xyz' "$work/KESTRIN.CFG" && fail "a form that was not saved was written"

start_kestrin
tm send-keys d
wait_for 'Type EXIT to return' || fail "no shell"
type_line "sleep 30"
sleep 0.5
kill -HUP "$pid"
ends_in_order "outside-run"
echo "faults journey: 1 passed, 0 failed"
