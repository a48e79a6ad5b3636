#!/usr/bin/env bash
# Kestrin's and Pelko's command lines: --help and --version answer on standard output, a
# usage error answers on standard error with exit code 2, and none of them touches a file of
# the directory they run in.
set -uo pipefail
kestrin=$(realpath "$1") pelko=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
passed=0 failed=0
# program | arguments | exit code | where the text goes | a text it must hold
cases=(
  "$kestrin|--help|0|out|usage: kestrin"
  "$kestrin|-h|0|out|kestrin --version"
  "$kestrin|--version|0|out|Kestrin v1.6b"
  "$kestrin|--bogus|2|err|unknown option --bogus"
  "$kestrin|foo|2|err|unexpected argument foo"
  "$kestrin|--help extra|2|err|unexpected argument extra"
  "$kestrin|--version --help|2|err|unexpected argument --help"
  "$pelko|--help|0|out|usage: pelko"
  "$pelko|--version|0|out|Pelko v1.6b"
  "$pelko||2|err|usage: pelko"
  "$pelko|12345|2|err|usage: pelko"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r program arguments code stream text <<<"$entry"
  # shellcheck disable=SC2086
  "$program" $arguments </dev/null >out 2>err
  got=$?
  if [ "$(awk 'length($0) > 80' out err | wc -l)" != 0 ]; then  # an 80-column terminal wraps none of it
    failed=$((failed + 1))
    echo "FAIL: $(basename "$program") $arguments: a line of more than 80 columns: $(awk 'length($0) > 80' out err | head -1)"
  fi
  other=$([ "$stream" = out ] && echo err || echo out)
  if [ "$got" = "$code" ] && grep -qF -- "$text" "$stream" && [ ! -s "$other" ] && [ "$(ls -A | sort | tr '\n' ' ')" = "err out " ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $(basename "$program") $arguments: exit $got (want $code); out: $(head -c 200 out); err: $(head -c 200 err); files: $(ls -A)"
  fi
  rm -f out err
done
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
