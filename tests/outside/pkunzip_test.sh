#!/usr/bin/env bash
# The pkunzip stand-in opens exactly the archive it is given, whatever characters its name holds.
set -uo pipefail
pkunzip=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
archive() {  # name, contents: made under a plain name, then renamed
  echo "$2" > member.txt
  zip -q plain.zip member.txt && mv plain.zip "$1"
}
archive "[a].zip" "bracket"
archive "a.zip" "plain a"
archive "s*.zip" "star"
archive "s1.zip" "s one"
archive "s2.zip" "s two"
archive "q?.zip" "question"
archive "qq.zip" "qq"
passed=0 failed=0
check() {  # archive, the contents expected
  local got
  got=$("$pkunzip" -c "$1" 2>&1)
  if [ "$got" = "Archive:  $1"$'\n'"$2" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL: %s gave:\n%s\n' "$1" "$got"
  fi
}
check "[a].zip" "bracket"
check "a.zip" "plain a"
check "s*.zip" "star"
check "q?.zip" "question"
check "$work/s*.zip" "star"
if "$pkunzip" -c "none.zip" >/dev/null 2>&1; then failed=$((failed + 1)); echo "FAIL: a missing archive"; else passed=$((passed + 1)); fi
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
