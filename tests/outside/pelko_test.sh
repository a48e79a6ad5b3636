#!/usr/bin/env bash
# Pelko on a copy of the demo directory: the simulated boards, every command form and its exit
# code, and "pelko config" with its checks.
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
check "unknown number" 10 "$pelko" 9-999-999-9999 '*'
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
# Demo calls are logged as real ones are: the command line, then the transcript with its result.
grep -qF '1-503-555-0142 NOSUCH.ZIP' PELKO.LOG && grep -qF 'Exit code 4' PELKO.LOG && passed=$((passed + 1)) ||
  { failed=$((failed + 1)); echo "FAIL: the demo call is not in PELKO.LOG"; cat PELKO.LOG; }
check "an empty last word is nothing to do" 0 "$pelko" 1-415-555-0123 ''
printf 'C:\\PELKO\\FILES\\KNOTS.DOC\r\nC:\\PELKO\\FILES\\TIDES27.TXT\r\n' >PELKO/up.lst
check "upload through the list" 0 "$pelko" 1-415-555-0123 '^@C:\PELKO\UP.LST'
expect_file "uploaded file" BBS/1-415-555-0123/UPLOADS/KNOTS.DOC
expect_file "second uploaded file" BBS/1-415-555-0123/UPLOADS/TIDES27.TXT
check "missing upload list" 4 "$pelko" 1-415-555-0123 '^@C:\PELKO\NONE.LST'
# pelko config: PELKO.CFG in $EDITOR (a script here), then checked.
editor() {  # the LISTS= line the editor writes
  printf '#!/bin/sh\nsed -i "s/^LISTS=.*/LISTS=%s/" "$1"\n' "$1" >edit.sh
  chmod +x edit.sh
}
export EDITOR=./edit.sh
editor 'C:\\\\PELKO\\\\X\\\\'
printf 'n\n' | check "config with a list directory that does not exist" 9 "$pelko" config
grep -q 'LISTS=C:\\PELKO\\X\\' PELKO.CFG && passed=$((passed + 1)) || { failed=$((failed + 1)); echo "FAIL: PELKO.CFG not edited"; cat PELKO.CFG; }
grep -qF 'PELKO.CFG: LISTS=C:\PELKO\X\ is not a directory' out.txt && passed=$((passed + 1)) || { failed=$((failed + 1)); echo "FAIL: the fault is not named"; cat out.txt; }
check "a list directory that does not exist fails" 5 "$pelko" 1-415-555-0123 '*'
editor 'C:\\\\PELKO\\\\'
printf '\n' | check "config put right" 0 "$pelko" config
rm PELKO.CFG
EDITOR=true check "config starts from the template" 0 "$pelko" config </dev/null
grep -q '^; PELKO.CFG' PELKO.CFG && passed=$((passed + 1)) || { failed=$((failed + 1)); echo "FAIL: no template"; }
lines=$(wc -l <PELKO.CFG)
cp PELKO.CFG template.cfg
printf 'timeout 5\nexpect "Login:"\nwait "Login: \n' >BAD.SCR
printf '[1-555-0100]\r\nADDRESS=127.0.0.1:notaport\r\nSCRIPT=BAD.SCR\r\nLIST=BAD.TXT\r\nCOLOUR=RED\r\n' >>PELKO.CFG
EDITOR=true check "config names each fault" 9 "$pelko" config </dev/null
for fault in "PELKO.CFG:$((lines + 1)): [1-555-0100] ADDRESS=127.0.0.1:notaport is not host[:port]" \
             "PELKO.CFG:$((lines + 5)): unknown setting COLOUR for a board" 'BAD.SCR:2: unknown step "expect"' \
             'BAD.SCR:3: a text has no closing quote'; do
  grep -qF "$fault" out.txt && passed=$((passed + 1)) || { failed=$((failed + 1)); echo "FAIL: not named: $fault"; cat out.txt; }
done
check "a call with faults in PELKO.CFG is refused" 9 "$pelko" 1-555-0100 '*'
cp template.cfg PELKO.CFG
EDITOR=/nonexistent/editor check "an editor that cannot start" 9 "$pelko" config </dev/null
check "--help" 0 "$pelko" --help
grep -q '10  no such board' out.txt && passed=$((passed + 1)) || { failed=$((failed + 1)); echo "FAIL: --help lacks the exit codes"; }
check "binary garbage and blanks in names do no harm" 4 "$pelko" 1-415-555-0123 $'\x01\xff' 'a b'

echo "pelko on the demo boards: $passed passed, $failed failed"
[ "$failed" = 0 ]
