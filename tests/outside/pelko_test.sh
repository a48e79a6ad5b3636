#!/usr/bin/env bash
# The Pelko stand-in on a copy of the demo directory: every command form and its exit code.
set -uo pipefail
pelko=$1
demo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$demo"/. "$work"/
cd "$work"
export PELKO_DELAY=0
passed=0 failed=0

check() {  # description, expected exit code, command...
  local what=$1 expected=$2
  shift 2
  "$@" >out.txt 2>&1
  local code=$?
  if [ "$code" = "$expected" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $what: exit $code, expected $expected"
    cat out.txt
  fi
}
expect_file() {  # description, path
  if [ -f "$2" ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $1: no $2"; fi
}

check "usage without arguments" 2 "$pelko"
check "unknown number" 3 "$pelko" 9-999-999-9999 '*'
check "busy first call" 1 "$pelko" 1-206-555-0187 '*'
check "busy second call" 1 "$pelko" 1-206-555-0187 '*'
check "third call gets the list" 0 "$pelko" 1-206-555-0187 '*'
expect_file "new-file list in the list directory" PELKO/CEDAR.TXT
check "new list at once from a free board" 0 "$pelko" 1-503-555-0142 '*'
expect_file "harbor list" PELKO/HARBOR.TXT
check "download with wildcards" 0 "$pelko" 1-503-555-0142 'T*.TXT' knots.doc
expect_file "wildcard download" PELKO/FILES/TIDES27.TXT
expect_file "case-insensitive download" PELKO/FILES/KNOTS.DOC
check "a missing file fails" 4 "$pelko" 1-503-555-0142 NOSUCH.ZIP
check "an empty last word is nothing to do" 0 "$pelko" 1-415-555-0123 ''
printf 'C:\\PELKO\\FILES\\KNOTS.DOC\r\nC:\\PELKO\\FILES\\TIDES27.TXT\r\n' >PELKO/up.lst
check "upload through the list" 0 "$pelko" 1-415-555-0123 '^@C:\PELKO\UP.LST'
expect_file "uploaded file" BBS/1-415-555-0123/UPLOADS/KNOTS.DOC
expect_file "second uploaded file" BBS/1-415-555-0123/UPLOADS/TIDES27.TXT
check "missing upload list" 4 "$pelko" 1-415-555-0123 '^@C:\PELKO\NONE.LST'
printf 'C:\\PELKO\\X\\\r\nC:\\PELKO\\FILES\\\r\n\r\n' | check "config changes the list directory" 0 "$pelko" config
grep -q 'LISTS=C:\\PELKO\\X\\' PELKO.CFG && passed=$((passed + 1)) || { failed=$((failed + 1)); echo "FAIL: PELKO.CFG not written"; }
check "a list directory that does not exist fails" 5 "$pelko" 1-415-555-0123 '*'
check "config without answers changes nothing" 0 "$pelko" config </dev/null
check "binary garbage and blanks in names do no harm" 4 "$pelko" 1-415-555-0123 $'\x01\xff' 'a b'

echo "pelko stand-in: $passed passed, $failed failed"
[ "$failed" = 0 ]
