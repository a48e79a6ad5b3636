#!/usr/bin/env bash
# The help builder refuses sources that break the help file's limits, and builds the real one.
set -uo pipefail
tool=$1
source_file=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0

refuses() {  # description, expected message, source text
  printf '%s' "$3" >"$work/bad.txt"
  if "$tool" "$work/bad.txt" "$work/out.hlp" 2>"$work/err.txt"; then
    failed=$((failed + 1)); echo "FAIL: accepted: $1"
  elif ! grep -q "$2" "$work/err.txt"; then
    failed=$((failed + 1)); echo "FAIL: $1: no '$2' in:"; cat "$work/err.txt"
  else
    passed=$((passed + 1))
  fi
}

accepts() {  # description, source text: built, no problem named
  printf '%s' "$2" >"$work/good.txt"
  if "$tool" "$work/good.txt" "$work/out.hlp" 2>"$work/err.txt"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1)); echo "FAIL: refused: $1"; cat "$work/err.txt"
  fi
}

all_topics() { for n in $(seq 1 33); do printf '@topic %d T%d\ntext\n' "$n" "$n"; done; }

refuses "a missing category" "category 33 is missing" "$(all_topics | head -n 64)"
refuses "a reference to nothing" "cross-reference to no category: Nowhere" "$(all_topics; printf '@topic 34 More\nsee ^Nowhere^\n')"
refuses "a wide line" "wider than 62" "$(all_topics; printf '@topic 34 More\n%063d\n' 0)"
refuses "a long page" "longer than 17 lines" "$(all_topics; printf '@topic 34 More\n'; for i in $(seq 18); do echo line; done)"
refuses "an unclosed reference" "not closed" "$(all_topics; printf '@topic 34 More\nsee ^T1\n')"
# One broken source a row: what it holds, the message, the line that shows it.
while IFS='|' read -r what message text; do
  refuses "$what" "$message" "$(all_topics; printf '@topic 34 More\n'; printf "$text")"
done <<'TABLE'
a tab|line 68: a tab 0x09|a\tb\n
a bell|line 68: a control byte 0x07|ring \a\n
a backspace|a control byte 0x08|back\b\n
an escape that recolours|a control byte 0x1B at column 4|see\033A\037rest\n
a byte above 0x7E|line 68: a byte above 0x7E|caf\351\n
a line of 91 bytes with carets|longer than 79 bytes|%090s^^\n
31 references on a page|line 70: more than 30 cross-references|^T1^ ^T1^ ^T1^ ^T1^ ^T1^ ^T1^ ^T1^ ^T1^ ^T1^ ^T1^\n^T1^ ^T1^ ^T1^ ^T1^ ^T1^ ^T1^ ^T1^ ^T1^ ^T1^ ^T1^\n^T1^ ^T1^ ^T1^ ^T1^ ^T1^ ^T1^ ^T1^ ^T1^ ^T1^ ^T1^ ^T1^\n
a number past 65535|line 69: a topic needs a number from 1 to 65535|\n@topic 65536 Far\ntext\n
a DEL|line 68: a byte above 0x7E 0x7F|del\177\n
a number 0|a topic needs a number from 1 to 65535|\n@topic 0 Zero\ntext\n
a number with trailing text|line 69: a topic needs a number|\n@topic 14x Quit\ntext\n
an unknown directive|unknown directive: @topc|\n@topc 35 Typo\n
a page directive with a blank|unknown directive: @page|\n@page \n
a page directive in another case|unknown directive: @Page|\n@Page\n
TABLE
# Every limit at its boundary is still accepted.
accepts "topic 65535" "$(all_topics; printf '@topic 65535 Far\ntext\n')"
accepts "a line of 79 bytes with its carets" "$(all_topics; printf '@topic 34 More\n%029d%s\n' 0 "$(printf '^T1^ %.0s' $(seq 10))")"
accepts "30 references on a page" "$(all_topics; printf '@topic 34 More\n'; for i in 1 2 3; do printf '^T1^ %.0s' $(seq 10); echo; done)"
accepts "a line 62 characters wide" "$(all_topics; printf '@topic 34 More\n%062d\n' 0)"
accepts "a page of 17 lines" "$(all_topics; printf '@topic 34 More\n'; for i in $(seq 17); do echo line; done)"
refuses "an empty required category" "category 5 has no text" "$(all_topics | sed '10d')"

if "$tool" "$source_file" "$work/KESTRIN.HLP" && head -c 2 "$work/KESTRIN.HLP" | grep -q '^\*I'; then
  passed=$((passed + 1))
else
  failed=$((failed + 1)); echo "FAIL: the real help source does not build"
fi
echo "build_help: $passed passed, $failed failed"
[ "$failed" = 0 ]
