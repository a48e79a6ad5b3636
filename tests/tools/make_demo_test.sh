#!/usr/bin/env bash
# The demo directory of `make run`: laid out on the first run, kept with the boards edited in
# it on the next (its help file brought up to date), laid out afresh by --reset.
set -uo pipefail
source_dir=$(realpath "$1") build=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$source_dir"
passed=0 failed=0
check() {  # ok, what
  if [ "$1" = 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $2"; fi
}
demo="$work/demo"
scripts/make-demo "$build" "$demo" >/dev/null
cmp -s "$demo/PELKO.CFG" demo/PELKO.CFG && [ -d "$demo/BBS" ]; check $? "the first run lays out the demo"
printf 'edited' > "$demo/KESTRIN.DAT"  # the boards, as Kestrin keeps them after an edit
printf 'old help' > "$demo/KESTRIN.HLP"
scripts/make-demo "$build" "$demo" | grep -q 'keeping'; check $? "the next run says it keeps the demo"
[ "$(cat "$demo/KESTRIN.DAT")" = edited ]; check $? "the boards edited in the demo are kept"
cmp -s "$demo/KESTRIN.HLP" "$build/KESTRIN.HLP"; check $? "the help file is brought up to date"
scripts/make-demo "$build" "$demo" --reset >/dev/null
[ ! -e "$demo/KESTRIN.DAT" ] && cmp -s "$demo/PELKO.CFG" demo/PELKO.CFG; check $? "demo-reset lays it out afresh"
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
