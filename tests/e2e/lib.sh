# Shared helpers for the end-to-end journeys: a private tmux server at 80 x 25 running a shell
# in which the real binary is started.
set -euo pipefail

work=$(mktemp -d)
socket="$work/tmux.socket"  # tmux's socket in the journey's own directory, gone with it
# Each journey has a TMPDIR of its own, given to the programs it starts: what they leave there
# is theirs, whatever else runs on the machine.
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
conf="$work/tmux.conf"
cat >"$conf" <<'CONF'
set -g escape-time 0
set -g extended-keys on
set -g default-terminal tmux-256color
set -g status off
CONF

tm() { tmux -S "$socket" -f "$conf" "$@"; }
cleanup() {
  tm kill-server 2>/dev/null || true
  for _ in 1 2 3 4 5; do rm -rf "$work" 2>/dev/null && break; sleep 0.2; done
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  tm capture-pane -p >&2 || true
  exit 1
}

# The shell's PATH starts with $extra_path when it is set (the stand-ins for the outside programs).
start_shell() {
  local path=$PATH
  [ -n "${extra_path:-}" ] && path="$extra_path:$PATH"
  tm new-session -d -x 80 -y 25 -c "$work" "env -i TERM=tmux-256color HOME=$work TMPDIR=$TMPDIR PATH=$path PELKO_DELAY=${PELKO_DELAY:-40} PS1='$ ' bash --norc --noprofile"
  wait_for '^\$' || fail "the shell did not start"
}

screen() { tm capture-pane -p; }

# The Kestrin this journey's shell started (not one of another test running beside it).
kestrin_pid() { pgrep -n -P "$(tm display-message -p '#{pane_pid}')" -f "^$kestrin\$"; }

# Waits up to fifteen seconds for a line of what a reader prints to match a pattern.
wait_for_in() {  # reader, pattern
  for _ in $(seq 150); do
    if "$1" | grep -qE "$2"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Waits up to fifteen seconds for a line of the screen to match a pattern.
wait_for() { wait_for_in screen "$1"; }

# Waits up to fifteen seconds until no line of the screen matches a pattern.
wait_gone() {
  for _ in $(seq 150); do
    if ! screen | grep -qE "$1"; then return 0; fi
    sleep 0.1
  done
  return 1
}

type_line() { tm send-keys -l "$1"; tm send-keys Enter; }

# A KESTRIN.CFG with the default record, so that Kestrin starts without its form; with an
# argument, the list directory is C:\ instead of C:\PELKO\.
write_default_config() {
  printf 'List\0\0\0\0\0' >"$work/KESTRIN.CFG"
  for _ in 1 2 3; do printf 'Empty\0\0\0\0' >>"$work/KESTRIN.CFG"; done
  for _ in 1 2 3; do printf 'Empty\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' >>"$work/KESTRIN.CFG"; done
  if [ -n "${1:-}" ]; then
    printf 'C:\\' >>"$work/KESTRIN.CFG"
    head -c 33 /dev/zero >>"$work/KESTRIN.CFG"
  else
    printf 'C:\\PELKO\\\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' >>"$work/KESTRIN.CFG"
  fi
  [ "$(stat -c %s "$work/KESTRIN.CFG")" = 147 ] || fail "default KESTRIN.CFG is not 147 bytes"
}

# Copies $demo into the work directory, writes the default configuration (with an argument,
# the list directory is C:\), and starts $kestrin in a shell until its main menu shows.
start_in_demo() {
  cp -R "$demo"/. "$work"/
  write_default_config "$@"
  start_shell
  type_line "$kestrin"
  wait_for 'View File List' || fail "no main menu"
}

# From the main menu, Get New List on Night Owl (the third board) with the attempts given,
# answering no to quitting afterwards.
get_night_owls_list() {  # attempts
  tm send-keys g
  wait_for 'Get List from Who' || fail "no picker"
  tm send-keys Down Down Enter
  wait_for 'Number of attempts\(1-999\)\?' || fail "no attempts window"
  tm send-keys -l "$1"
  tm send-keys Enter
  wait_for 'Quit Kestrin after this\?' || fail "no question"
  tm send-keys n
}

# From the main menu, the list of that name (picked by its first letter) in the viewer, where a
# line of the test boards' list must show; then back, and Kestrin ended.
view_list_and_quit() {  # name, first letter
  tm send-keys v
  wait_for 'Edit File Mask' || fail "no mask edit"
  tm send-keys Enter
  wait_for "${1//./\\.}" || fail "the list is not in the picker"
  tm send-keys "$2" Enter
  wait_for 'TIDES27\.TXT +2345  Tide tables for the bay' || fail "the list is not in the viewer"
  tm send-keys q
  wait_for "${1//./\\.}" || fail "the picker did not come back"
  sleep 0.5  # keys typed while the terminal is taken back are dropped as stale
  tm send-keys Escape
  wait_for 'View File List' || fail "no main menu"
  tm send-keys q
  wait_for 'Lindqvist Labs' || fail "no exit banner"
  wait_for_prompt
}

# The shell's prompt back after Kestrin's end: keys typed before it, in the second the banner
# stays, are dropped.
wait_for_prompt() { wait_for '^\$ *$' || fail "no shell prompt after Kestrin ended"; }
