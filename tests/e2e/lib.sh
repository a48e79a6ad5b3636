# Shared helpers for the end-to-end journeys: a private tmux server at 80 x 25 running a shell
# in which the real binary is started.
set -euo pipefail

socket="kestrin-e2e-$$-$RANDOM"
work=$(mktemp -d)
conf="$work/tmux.conf"
cat >"$conf" <<'CONF'
set -g escape-time 0
set -g extended-keys on
set -g default-terminal tmux-256color
set -g status off
CONF

tm() { tmux -L "$socket" -f "$conf" "$@"; }
cleanup() {
  tm kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  tm capture-pane -p >&2 || true
  exit 1
}

start_shell() {
  tm new-session -d -x 80 -y 25 -c "$work" "env -i TERM=tmux-256color HOME=$work PATH=$PATH PS1='$ ' bash --norc --noprofile"
  wait_for '^\$' || fail "the shell did not start"
}

screen() { tm capture-pane -p; }

# Waits up to five seconds for a line of the screen to match a pattern.
wait_for() {
  for _ in $(seq 50); do
    if screen | grep -qE "$1"; then return 0; fi
    sleep 0.1
  done
  return 1
}

type_line() { tm send-keys -l "$1"; tm send-keys Enter; }
