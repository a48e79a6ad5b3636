#!/usr/bin/env bash
# The commands of the README's Developing section (its indented lines) run as they are written
# there, from the repository's root, and each succeeds: a command that has stopped working, or
# that the README misquotes, fails here.
set -uo pipefail
root=$(realpath "$1")
cd "$root"
mapfile -t commands < <(awk '/^## /{ developing = ($0 == "## Developing") } developing && /^    [^ ]/ { sub(/^    /, ""); print }' README.md)
[ "${#commands[@]}" -ge 4 ] || { echo "FAIL: the Developing section shows ${#commands[@]} commands"; exit 1; }
passed=0 failed=0
for command in "${commands[@]}"; do
  if bash -c "$command" >"$TMPDIR/readme-command.log" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $command"
    tail -20 "$TMPDIR/readme-command.log"
  fi
done
rm -f "$TMPDIR/readme-command.log"
echo "README commands: $passed passed, $failed failed"
[ "$failed" = 0 ]
