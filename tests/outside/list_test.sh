#!/usr/bin/env bash
# The list stand-in shows code page 437 text as UTF-8 the same way whether it writes to a pipe
# or pages on a terminal (less on the file itself where it needs no converting, else on a
# converted copy), and leaves no temporary file behind.
set -uo pipefail
list=$(realpath "$1")
work=$(mktemp -d)
socket="kestrin-list-$$"
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
passed=0 failed=0
result() {  # ok, what
  if [ "$1" = 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $2"; fi
}
# Cases: name, file bytes (printf), what is shown (printf).
long=$(head -c 262143 /dev/zero | tr '\0' 'x')  # a CR LF split between two reads
cases=(
  "plain CR LF|one\r\ntwo\r\n|one\ntwo\n"
  "plain LF and tab|one\n\ttwo\n|one\n\ttwo\n"
  "code page 437|\xc9\xcd\xbb \xb3 caf\x82\r\n|╔═╗ │ café\n"
  "a lone CR|one\rtwo\r\n|one\ntwo\n"
  "a CR at the end|one\r|one\n"
  "Ctrl-Z ends the text|one\r\n\x1atwo\r\n|one\n"
  "control characters|\x01\x7f\x1b\r\n|☺⌂←\n"
  "split CR LF|$long\r\nend\r\n|$long\nend\n"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name bytes shown <<<"$entry"
  printf "$bytes" > LIST.TXT
  expected=$(printf "$shown"; echo .)
  got=$("$list" LIST.TXT | cat; echo .)
  [ "$got" = "$expected" ]; result $? "$name, through a pipe: $(printf %q "${got:0:60}")"
  if [ "$name" != "split CR LF" ]; then  # the pager's screen: the lines as shown, then (END)
    tmux -L "$socket" kill-server 2>/dev/null
    tmux -L "$socket" new-session -d -x 80 -y 25 "LESS= '$list' LIST.TXT"
    screen=""
    for _ in $(seq 50); do
      screen=$(tmux -L "$socket" capture-pane -p 2>/dev/null)
      grep -q '(END)' <<<"$screen" && break
      sleep 0.1
    done
    want=$(printf "$shown" | expand | head -5)
    [ "$(head -n "$(printf "$shown" | wc -l)" <<<"$screen")" = "$want" ]; result $? "$name, paged: $(printf %q "${screen:0:60}")"
    tmux -L "$socket" send-keys q
    sleep 0.2
  fi
done
[ -z "$(ls -A "$TMPDIR")" ]; result $? "temporary files left: $(ls -A "$TMPDIR")"
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
