#!/usr/bin/env bash
# Pelko's exit codes are listed once, in outside/pelko/exit_codes.h; pelko --help lists them
# from there, and pelko(1) and PELKO.DOC must list the same codes, in order, each once: a code
# added or dropped in one place and not in the others fails here.
set -uo pipefail
source_dir=$1 pelko=$2
codes() { tr ' ' '\n' | grep -E '^[0-9]+$' | tr '\n' ' '; }
expected=$(grep -oE '^ *exit[A-Za-z]+ = [0-9]+' "$source_dir/outside/pelko/exit_codes.h" | awk '{ print $3 }' | tr '\n' ' ')
# pelko(1): the .B lines of its EXIT STATUS section.
manual=$(awk '/^\.SH EXIT STATUS/ { on = 1; next } /^\.SH/ { on = 0 } on && /^\.B [0-9]+$/ { print $2 }' "$source_dir/docs/pelko.1" | tr '\n' ' ')
# PELKO.DOC and pelko --help: two columns; a code stands at the start of a line or after a
# gap of spaces, with two spaces after it.
columns() {
  awk '/^(EXIT CODES|exit codes:)/ { on = 1; next } on && /^-+$/ { next } on && /^$/ { exit } on {
         line = " " $0
         while (match(line, /  +[0-9]+  /)) {
           code = substr(line, RSTART, RLENGTH); gsub(/ /, "", code); print code
           line = substr(line, RSTART + RLENGTH)
         } }' | sort -n | tr '\n' ' '
}
document=$(columns <"$source_dir/demo/PELKO.DOC")
help=$("$pelko" --help | columns)
failed=0
for place in manual document help; do
  got=${!place}
  if [ "$got" != "$expected" ]; then
    echo "FAIL: the $place lists exit codes [$got], exit_codes.h [$expected]"
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "exit codes agree: $expected"
exit "$failed"
