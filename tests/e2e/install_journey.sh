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
work=$work_dir
echo "install journey: 1 passed, 0 failed"
