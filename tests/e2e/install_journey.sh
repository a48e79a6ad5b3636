#!/usr/bin/env bash
# Installs Kestrin into a fresh prefix as the README says (no tests built, so no GoogleTest
# needed) and starts the installed program in an empty directory: pelko is a program of its
# own in bin/, the help file and the documents are provided from the installed data, F1 shows
# help, and Kestrin Docs opens in the installed viewer.
source_dir=$1
source "$(dirname "$0")/lib.sh"
prefix="$work/prefix"
cmake -S "$source_dir" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null || fail "configure"
grep -qi 'gtest' "$work/build/CMakeCache.txt" && fail "GoogleTest looked for with BUILD_TESTING=OFF"
cmake --build "$work/build" -j "$(nproc)" >/dev/null || fail "build"
cmake --install "$work/build" >/dev/null || fail "install"
PATH="$prefix/bin:$PATH" pelko --help | grep -q 'usage: pelko' || fail "pelko --help from bin/"
for f in bin/kestrin bin/pelko libexec/kestrin/list libexec/kestrin/pkunzip \
         share/kestrin/KESTRIN.HLP share/kestrin/KESTRIN.DOC share/kestrin/PELKO.DOC share/man/man1/kestrin.1 share/man/man1/pelko.1; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
mkdir "$work/empty"
work_dir=$work
work="$work/empty"
write_default_config
start_shell
tm send-keys -l "cd $work && $prefix/bin/kestrin"
tm send-keys Enter
wait_for 'View File List' || fail "the installed program did not start"
[ -f "$work/KESTRIN.HLP" ] && [ -f "$work/KESTRIN.DOC" ] && [ -f "$work/PELKO.DOC" ] || fail "data files not provided"
tm send-keys F1
wait_for 'VIEW FILE LIST' || fail "no help from the installed help file"
tm send-keys Escape
wait_gone '\[ Help \]' || fail "help stayed"
tm send-keys m k
wait_for 'KESTRIN v1.6b - a front end' || fail "Kestrin Docs not shown by the installed viewer"
tm send-keys q
wait_for 'View File List' || fail "no main menu after the document"
sleep 0.3
tm send-keys q
wait_for 'Lindqvist Labs' || fail "no exit banner"
# The Kestrin of the build tree, not installed, in another empty directory: the help file and
# the documents come from beside it.
mkdir "$work_dir/empty2"
work="$work_dir/empty2"
write_default_config
last_line() { screen | grep -v '^$' | tail -1; }
wait_for_in last_line '^\$ ?$' || fail "no shell prompt after the installed Kestrin"
tm send-keys -l "cd $work && $work_dir/build/kestrin"
tm send-keys Enter
wait_for 'View File List' || fail "the build tree's Kestrin did not start"
tm send-keys F1
wait_for 'VIEW FILE LIST' || fail "no help for the build tree's Kestrin"
tm send-keys Escape
wait_gone '\[ Help \]' || fail "help stayed"
tm send-keys q
wait_for 'Lindqvist Labs' || fail "no exit banner"
cmp -s "$work/PELKO.DOC" "$source_dir/demo/PELKO.DOC" || fail "PELKO.DOC not provided from the build tree"
work=$work_dir
echo "install journey: 2 passed, 0 failed"
