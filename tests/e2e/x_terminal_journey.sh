#!/usr/bin/env bash
# Kestrin in a real terminal (xterm or kitty) under a virtual X server, typed with real X key
# events (xdotool):
# Ctrl+Enter saves the first-start form after Home, Delete, Insert and Shift+Tab edited it (the
# bytes of KESTRIN.CFG tell), Ctrl-M types the
# upload-list reference into a file request (the downloader's argument log tells), F1 opens
# help; a screenshot of each stage is kept in the work directory (docs/terminals/ keeps one).
terminal=$1
kestrin=$2
outside=$3
demo=$4
help=$5
shot=${6:-}
# A tool that is missing fails the journey: scripts/install-deps installs every one.
for tool in Xvfb "$terminal" xdotool import; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is not installed (scripts/install-deps installs it)" >&2
    exit 1
  fi
done
set -euo pipefail
work=$(mktemp -d)
cleanup() {
  [ -n "${xterm_pid:-}" ] && kill "$xterm_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cp -R "$demo"/. "$work"/
cp "$help" "$work"/
printf '#!/bin/sh\nprintf "%%s\\n" "$@" > ARGS\n' >"$work/pelko"
chmod +x "$work/pelko"
# Xvfb picks a display that is free and says which (no two journeys can clash on one). It does
# not reset when its last client leaves: a connection made while it resets is refused (on a
# loaded machine the xdotool after the first one could meet that).
exec 3>"$work/display"
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(tail -3 "$work/xvfb.log")"
export DISPLAY=":$(head -1 "$work/display")"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getmouselocation >/dev/null 2>&1 || fail "Xvfb on $DISPLAY does not answer"

run_in_terminal=(env PATH="$outside:$PATH" LANG=C.UTF-8 sh -c "cd '$work' && '$kestrin' 2>'$work/stderr.txt'; sleep 30")
if [ "$terminal" = kitty ]; then
  # kitty draws with OpenGL: Mesa's software renderer gives it that under Xvfb.
  LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o initial_window_width=80c -o initial_window_height=25c \
    -o remember_window_size=no -o enable_audio_bell=no "${run_in_terminal[@]}" >"$work/kitty.log" 2>&1 &
else
  xterm -geometry 80x25 -e "${run_in_terminal[@]}" &
fi
xterm_pid=$!
window=$(timeout 20 xdotool search --sync --pid "$xterm_pid" | head -1) || true
[ -n "$window" ] || fail "$terminal did not open a window"
xdotool windowfocus --sync "$window" 2>/dev/null || true
key() { xdotool key --delay 60 "$@"; sleep 0.3; }
typed() { xdotool type --delay 60 "$1"; sleep 0.3; }
# A screenshot that the loaded machine cannot take in ten seconds is left out, not waited for.
snap() { timeout 10 import -window "$window" "$work/$1.png" 2>/dev/null || true; }
wait_file() { for _ in $(seq 100); do [ -s "$1" ] && return 0; sleep 0.1; done; return 1; }

# The first start opens the form: a new viewer, then Ctrl+Enter saves it from the first field.
for _ in $(seq 100); do [ -s "$work/KESTRIN.CFG" ] && break; sleep 0.1; done
sleep 1.5
# Home, Delete and Insert edit it ("less" becomes "mess"); Shift+Tab wraps to the last field.
key ctrl+u
typed "less"
key Home Delete Insert
typed "m"
key shift+Tab ctrl+u
typed "zz"
snap form
key ctrl+Return
sleep 0.5
[ "$(head -c 5 "$work/KESTRIN.CFG" | od -An -c | tr -d ' ')" = 'mess\0' ] || fail "Ctrl+Enter did not save the form as edited"
[ "$(dd if="$work/KESTRIN.CFG" bs=1 skip=27 count=2 2>/dev/null)" = 'Zz' ] || fail "Shift+Tab did not reach the last field"

# Pelko Files on the first board: Ctrl-M and one more key type the reference.
key p Return
typed "A.ZIP "
key ctrl+m
key x Return
sleep 0.5
key Return  # one attempt
sleep 0.3
key n
wait_file "$work/ARGS" || fail "Pelko did not run"
grep -qxF '^@C:\PELKO\UP.LST' "$work/ARGS" || fail "Ctrl-M did not type the upload-list reference"
sleep 0.5
key F1
sleep 0.5
snap help
[ -n "$shot" ] && [ -f "$work/help.png" ] && cp "$work/help.png" "$shot"
key Escape
sleep 0.3
key Escape  # ends Kestrin
if [ "$terminal" = kitty ] && grep -qi "parse error\|unknown\|unrecognized" "$work/kitty.log"; then
  grep -i "parse error\|unknown\|unrecognized" "$work/kitty.log" | head -3
  fail "kitty complained about what Kestrin sent"
fi
echo "$terminal journey: 1 passed, 0 failed"
