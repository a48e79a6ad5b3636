#!/usr/bin/env bash
# The real binary on a real pseudo-terminal: box characters and colours, the terminal exactly
# as before at exit, the size notice and recovery, and the ends by SIGTERM and SIGHUP.
kestrin=$1
source "$(dirname "$0")/lib.sh"

start_shell
type_line "stty -g > before.stty; echo marker-line"
wait_for '^marker-line' || fail "shell not answering"
before=$(screen)

# Start: the background window's border in CP437 box characters, with its colours.
type_line "$kestrin"
wait_for 'LIST UTILITY>' || fail "no configuration form at the first start"
tm send-keys Escape
wait_for 'View File List' || fail "no main menu"
screen | head -1 | grep -q '^╒ \[F1 = HELP\].*╕$' || fail "top border with the status line"
screen | tail -1 | grep -q '^╘ Default Directory> .*TIME: [0-9][0-9]:[0-9][0-9]:[0-9][0-9]  ╛$' || fail "bottom line with the clock"
tm capture-pane -p -e | head -1 | grep -q $'\e\\[34m\e\\[47m╒' || fail "border colours blue on grey"

# Too small: the notice; a key typed there is dropped; large again: the screen comes back.
tm resize-window -x 70 -y 20
wait_for 'needs a terminal of 80 x 25; this one is 70 x 20' || fail "no size notice"
tm send-keys q
sleep 0.3
tm resize-window -x 80 -y 24  # one row short is too small as well
wait_for 'needs a terminal of 80 x 25; this one is 80 x 24' || fail "no size notice at 80 x 24"
tm resize-window -x 80 -y 25
wait_for 'Kestrin v1.6b' || fail "no recovery after resize"
sleep 0.3
screen | grep -q 'View File List' || fail "a key typed at the notice ran later"

# A wider terminal: each row is drawn where it belongs (no row ends at the terminal's edge).
tm resize-window -x 100 -y 30
sleep 0.5
screen | sed -n 2p | grep -q '^│╒═══╡ NAME ╞' &&
  screen | python3 -c 'import sys; sys.exit(any(len(line.rstrip()) > 80 for line in sys.stdin))' ||
  fail "the screen drawn wrong on a 100 x 30 terminal: $(screen | sed -n 1,3p)"
tm resize-window -x 80 -y 25
sleep 0.3

# Esc ends it: the shell's screen and the terminal settings are as before.
tm send-keys Escape
wait_for '^\$$' || fail "no prompt after exit"
after=$(screen)
[ "$(echo "$before" | head -2)" = "$(echo "$after" | head -2)" ] || fail "screen not restored"
type_line "stty -g > after.stty; cmp before.stty after.stty && echo same-modes"
wait_for '^same-modes' || fail "terminal modes changed"

# SIGTERM: the terminal comes back too.
type_line "clear; $kestrin & sleep 0.5; fg"
wait_for 'Kestrin v1.6b' || fail "second start"
pid=$(kestrin_pid)

# Job control: a stop gives the terminal back as it was; fg takes it again and repaints.
kill -TSTP "$pid"
wait_for 'Stopped' || fail "not stopped by SIGTSTP"
type_line "stty -g > stopped.stty; cmp before.stty stopped.stty && echo same-when-stopped"
wait_for '^same-when-stopped' || fail "terminal modes not restored for the stop"
type_line "clear; fg"
wait_for 'View File List' || fail "no repaint after fg"
tm send-keys Down Enter
wait_for 'Get List from Who' || fail "keys not answered after fg"
tm send-keys Escape
wait_for 'View File List' || fail "no main menu after the picker"

kill -TERM "$pid"
wait_for '^\$$' || fail "no prompt after SIGTERM"
type_line 'echo "exit-status-$?"'
wait_for '^exit-status-143' || fail "SIGTERM did not end with status 128 + 15"
type_line "stty -g > term.stty; cmp before.stty term.stty && echo same-after-term"
wait_for '^same-after-term' || fail "terminal modes changed by SIGTERM"

# Ctrl-C at the size notice ends it at once.
type_line "clear; $kestrin"
wait_for 'Kestrin v1.6b' || fail "start for Ctrl-C"
tm resize-window -x 70 -y 20
wait_for 'needs a terminal of 80 x 25' || fail "no size notice for Ctrl-C"
tm send-keys C-c
tm resize-window -x 80 -y 25
wait_for '^\$ *$' || fail "Ctrl-C at the notice did not end Kestrin"

# A terminal that cannot move the cursor is refused before anything is sent.
type_line "clear; TERM=dumb $kestrin; echo \"dumb-status-\$?\""
wait_for '^dumb-status-1' || fail "TERM=dumb not refused with status 1"
screen | grep -q 'TERM=dumb cannot' || fail "no message for TERM=dumb"

# SIGHUP: the terminal closes under it; it must end, not spin.
type_line "$kestrin"
wait_for 'Kestrin v1.6b' || fail "third start"
pid=$(kestrin_pid)
tm kill-server
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill -KILL "$pid"
  echo "FAIL: still running after its terminal closed" >&2
  exit 1
fi
echo "terminal journey: 1 passed, 0 failed"
