#!/usr/bin/env bash
# Outside programs on a real terminal: they write to the terminal even when Kestrin's own
# standard output goes to a file or is closed, and SIGTERM to Kestrin reaches them at once.
kestrin=$1
source "$(dirname "$0")/lib.sh"
write_default_config
# F2 runs "child": it says so on its standard output and records the signal that ends it.
printf 'child\0' | dd of="$work/KESTRIN.CFG" bs=1 seek=36 conv=notrunc status=none
cat >"$work/child" <<'SH'
#!/bin/sh
trap 'echo TERM > GOT; exit 0' TERM
echo child-on-the-terminal
while :; do sleep 0.1; done
SH
chmod +x "$work/child"
start_shell
passed=0

for redirect in "> out.txt" ">&-"; do
  rm -f "$work/GOT" "$work/out.txt"
  type_line "clear; $kestrin $redirect"
  wait_for 'View File List' || fail "no main menu ($redirect)"
  pid=$(kestrin_pid)
  tm send-keys F2
  wait_for '^child-on-the-terminal' || fail "the child's output did not reach the terminal ($redirect)"
  grep -qs child-on-the-terminal "$work/out.txt" && fail "the child wrote into Kestrin's output file"
  kill -TERM "$pid"
  for _ in $(seq 20); do [ -s "$work/GOT" ] && break; sleep 0.1; done  # well inside the 3 s grace
  [ "$(cat "$work/GOT" 2>/dev/null)" = TERM ] || fail "SIGTERM was not passed on to the child ($redirect)"
  wait_for '^\$ *$' || fail "Kestrin did not end after SIGTERM ($redirect)"
  if [ "$redirect" = "> out.txt" ]; then
    grep -q 'Kestrin v1.6b' "$work/out.txt" || fail "the exit banner did not go to Kestrin's own output"
  fi
  passed=$((passed + 1))
done
echo "outside journey: $passed passed, 0 failed"
