#!/usr/bin/env bash
# The list stand-in shows code page 437 text as UTF-8 the same way whether it writes to a pipe
# or pages on a terminal (less on the file itself where it needs no converting, else on a
# converted copy), pages standard input, a FIFO and a device from a bounded copy, and leaves no
# temporary file behind.
set -uo pipefail
list=$(realpath "$1")
work=$(mktemp -d)
socket="$work/tmux.socket"  # in the test's own directory, gone with it
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
trap 'tmux -S "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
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
  "a control byte in a plain run|aaaaaaaabbb\x1fcccc\r\n|aaaaaaaabbb▼cccc\n"
  "CR LF, a control byte, LF|a\r\n\x01\nb\r\n|a\n☺\nb\n"
  "split CR LF|$long\r\nend\r\n|$long\nend\n"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name bytes shown <<<"$entry"
  printf "$bytes" > LIST.TXT
  expected=$(printf "$shown"; echo .)
  got=$("$list" LIST.TXT | cat; echo .)
  [ "$got" = "$expected" ]; result $? "$name, through a pipe: $(printf %q "${got:0:60}")"
  if [ "$name" != "split CR LF" ]; then  # the pager's screen: the lines as shown, then (END)
    tmux -S "$socket" kill-server 2>/dev/null
    tmux -S "$socket" new-session -d -x 80 -y 25 "LESS= '$list' LIST.TXT"
    screen=""
    for _ in $(seq 50); do
      screen=$(tmux -S "$socket" capture-pane -p 2>/dev/null)
      grep -q '(END)' <<<"$screen" && break
      sleep 0.1
    done
    want=$(printf "$shown" | expand | head -5)
    [ "$(head -n "$(printf "$shown" | wc -l)" <<<"$screen")" = "$want" ]; result $? "$name, paged: $(printf %q "${screen:0:60}")"
    tmux -S "$socket" send-keys q
    sleep 0.2
  fi
done
# Pages what a command line shows; screen_with waits until the screen shows a text, and prints it.
page() {
  tmux -S "$socket" kill-server 2>/dev/null
  for _ in $(seq 50); do tmux -S "$socket" has-session 2>/dev/null || break; sleep 0.05; done
  tmux -S "$socket" new-session -d -x 80 -y 25 "LESS= $1"
}
screen_with() {
  for _ in $(seq 150); do
    screen=$(tmux -S "$socket" capture-pane -p 2>/dev/null)
    grep -qF -- "$1" <<<"$screen" && break
    sleep 0.1
  done
  echo "$screen"
}
# A long list is paged while the rest of it is converted: a CR LF and a lone CR where its
# pieces meet, box drawing in its middle and a Ctrl-Z near its end. G shows the end at once,
# a search finds the middle as converted, and nothing is left running once less is left.
python3 - <<'PY'
lines = [b"line %07d of a long list\r\n" % i for i in range(200000)]
text = bytearray(b"".join(lines))
for at, piece in ((262143, b"\r\n"), (524287, b"\rx"), (3000000, b"\r\nMIDDLE \xc9\xcd\xbb \xb3 caf\x82\r\n")):
    text[at:at + len(piece)] = piece
end = 5500000
text[end - 26:end] = b"\r\nLAST LINE \xb0\xb1\xb2 before Z\r\n"
text[end] = 0x1A
open("LONG.TXT", "wb").write(bytes(text))
PY
"$list" LONG.TXT > LONG.SHOWN
page "'$list' LONG.TXT"
screen_with 'line 0000000' >/dev/null
tmux -S "$socket" send-keys G
screen=$(screen_with '(END)')
[ "$(grep -B1 -F '(END)' <<<"$screen" | head -1)" = "LAST LINE ░▒▓ before Z" ]; result $? "G on a long list: $(printf %q "$(tail -3 <<<"$screen")")"
tmux -S "$socket" send-keys g '/MIDDLE' Enter
screen=$(screen_with 'MIDDLE')
grep -qxF 'MIDDLE ╔═╗ │ café' <<<"$screen"; result $? "the middle of a long list: $(printf %q "$(grep MIDDLE <<<"$screen")")"
shown_lines=$(wc -l < LONG.SHOWN)
tmux -S "$socket" send-keys "$((shown_lines - 30))g"
screen=$(screen_with 'LAST LINE')
[ "$(head -24 <<<"$screen")" = "$(tail -n +$((shown_lines - 30)) LONG.SHOWN | head -24)" ]; result $? "a long list paged as written out"
tmux -S "$socket" send-keys q
for _ in $(seq 50); do pgrep -f "$list LONG.TXT" >/dev/null || break; sleep 0.1; done
! pgrep -f "$list LONG.TXT" >/dev/null; result $? "a converting process outlived less"
tmux -S "$socket" kill-server 2>/dev/null
# A device and a FIFO are paged as standard input is, not refused as files less cannot seek in.
page "'$list' /dev/null"
screen=$(screen_with '(END)')
grep -q '(END)' <<<"$screen"; result $? "list /dev/null: $(printf %q "${screen:0:80}")"
mkfifo PIPE.TXT
(timeout 20 sh -c "printf 'from a pipe\\r\\nline two\\r\\n' >PIPE.TXT" >/dev/null 2>&1 &)
page "'$list' PIPE.TXT"
screen=$(screen_with '(END)')
[ "$(head -2 <<<"$screen")" = "$(printf 'from a pipe\nline two')" ]; result $? "list on a FIFO: $(printf %q "${screen:0:80}")"
# Standard input of any size is kept on the disk, not in memory, up to LISTSPOOL= megabytes.
page "head -c 200000000 /dev/zero | tr '\\0' x | fold -w 79 | LISTSPOOL=100 '$list' /s"
screen=$(screen_with 'xxxxx')
tmux -S "$socket" send-keys G
screen=$(screen_with 'LISTSPOOL=')
grep -qxF -- '-- list: only the first 100 MB of the text are kept (LISTSPOOL= keeps more) --' <<<"$screen"
result $? "the kept part of standard input does not end in its note: $(printf %q "${screen:0:200}")"
memory=$(awk '/^VmHWM/ { print $2 }' "/proc/$(pgrep -n -x less)/status" 2>/dev/null)
[ "${memory:-999999}" -lt 20000 ]; result $? "less held ${memory:-?} KB of a 200 MB standard input"
tmux -S "$socket" kill-server 2>/dev/null
[ -z "$(ls -A "$TMPDIR")" ]; result $? "temporary files left: $(ls -A "$TMPDIR")"
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
