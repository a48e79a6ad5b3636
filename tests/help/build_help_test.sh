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

all_topics() { for n in $(seq 1 33); do printf '@topic %d T%d\ntext\n' "$n" "$n"; done; }

refuses "a missing category" "category 33 is missing" "$(all_topics | head -n 64)"
refuses "a reference to nothing" "cross-reference to no category: Nowhere" "$(all_topics; printf '@topic 34 More\nsee ^Nowhere^\n')"
refuses "a wide line" "wider than 62" "$(all_topics; printf '@topic 34 More\n%063d\n' 0)"
refuses "a long page" "longer than 17 lines" "$(all_topics; printf '@topic 34 More\n'; for i in $(seq 18); do echo line; done)"
refuses "an unclosed reference" "not closed" "$(all_topics; printf '@topic 34 More\nsee ^T1\n')"

if "$tool" "$source_file" "$work/KESTRIN.HLP" && head -c 2 "$work/KESTRIN.HLP" | grep -q '^\*I'; then
  passed=$((passed + 1))
else
  failed=$((failed + 1)); echo "FAIL: the real help source does not build"
fi
echo "build_help: $passed passed, $failed failed"
[ "$failed" = 0 ]
