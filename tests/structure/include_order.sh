#!/usr/bin/env bash
# The folders depend one way: shell above files, runs and boards (files may use runs and boards,
# runs may use boards), those above toolkit, toolkit above platform, which the others reach
# through platform/platform.h alone. Any include that points up, sideways into a cycle, or past
# the platform interface fails this check; so does one from Pelko's script/ or zmodem/ into a
# transport's own file (they speak only transport/link.h), or from the rest of Pelko into one.
# Of Pelko, Kestrin includes only its exit codes (runs/, which runs it): the two programs'
# contract.
set -uo pipefail
cd "$1"
declare -A allowed=(
  [shell]="shell files runs boards toolkit"
  [files]="files runs boards toolkit"
  [runs]="runs boards toolkit"
  [boards]="boards toolkit"
  [toolkit]="toolkit"
)
passed=0 failed=0
for folder in shell files runs boards toolkit; do
  for file in "$folder"/*.cpp "$folder"/*.h; do
    while IFS= read -r target; do
      top=${target%%/*}
      if [ "$target" = "platform/platform.h" ] || [[ " ${allowed[$folder]} " == *" $top "* ]] ||
         { [ "$folder" = runs ] && [ "$target" = "outside/pelko/exit_codes.h" ]; }; then
        passed=$((passed + 1))
      else
        failed=$((failed + 1))
        echo "FAIL: $file includes $target"
      fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
  done
done
# Pelko: its script and its transfers speak only the link, never a transport's own file; the
# rest of Pelko speaks the link, the address and the table of transports, so that a transport
# is added inside transport/ alone.
for file in outside/pelko/*.* outside/pelko/*/*; do
  case $file in
    outside/pelko/transport/*) continue ;;
    outside/pelko/script/* | outside/pelko/zmodem/*) open="transport/link.h" ;;
    *) open="transport/link.h transport/address.h transport/transport.h transport/proxy.h" ;;
  esac
  while IFS= read -r target; do
    if [[ $target == transport/* && " $open " != *" $target "* ]]; then
      failed=$((failed + 1))
      echo "FAIL: $file includes $target (only $open)"
    else
      passed=$((passed + 1))
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done
echo "include order: $passed passed, $failed failed"
[ "$failed" = 0 ]
