#!/usr/bin/env bash
# Installs Kestrin into a fresh prefix with make install, as the README says (no tests built,
# so no GoogleTest needed), and starts the installed program in an empty directory: pelko is a
# program of its own in bin/, the help file and the documents are provided from the installed
# data, F1 shows help, and Kestrin Docs opens in the installed viewer; make uninstall leaves
# nothing of it. The Kestrin of the build tree finds its help file beside it. As root, the
# Debian package of make deb installs with apt, runs, and is removed with nothing left.
source_dir=$1
source "$(dirname "$0")/lib.sh"
prefix="$work/prefix"
make -C "$source_dir" install PREFIX="$prefix" INSTALL_BUILD="$work/build" >"$work/make.log" 2>&1 || { cat "$work/make.log"; fail "make install"; }
grep -qi 'gtest' "$work/build/CMakeCache.txt" && fail "GoogleTest looked for with BUILD_TESTING=OFF"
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
make -C "$source_dir" uninstall INSTALL_BUILD="$work/build" >/dev/null || fail "make uninstall"
left=$(find "$prefix" -type f)
[ -z "$left" ] || fail "make uninstall left: $left"
[ ! -e "$prefix/share/kestrin" ] && [ ! -e "$prefix/libexec/kestrin" ] || fail "make uninstall left Kestrin's own directories"
passed=3
# The Debian package: installed with apt, Kestrin runs from /usr/bin with its data from
# /usr/share/kestrin, and apt removes it all.
if [ "$(id -u)" = 0 ] && ! dpkg -s kestrin >/dev/null 2>&1; then
  trap '{ dpkg -s kestrin >/dev/null 2>&1 && apt-get remove -y -q kestrin >/dev/null 2>&1; } || true; cleanup' EXIT
  make -C "$source_dir" deb DEB_BUILD="$work/deb" >"$work/make.log" 2>&1 || { cat "$work/make.log"; fail "make deb"; }
  package=$(ls "$work"/deb/kestrin_*.deb)
  dpkg-deb -f "$package" Depends | grep -q 'libssh-4' || fail "the package does not declare libssh"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$package" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install of the package"; }
  mkdir "$work/empty3"
  work="$work_dir/empty3"
  write_default_config
  wait_for_in last_line '^\$ ?$' || fail "no shell prompt"
  tm send-keys -l "cd $work && /usr/bin/kestrin"
  tm send-keys Enter
  wait_for 'View File List' || fail "the packaged Kestrin did not start"
  tm send-keys F1
  wait_for 'VIEW FILE LIST' || fail "no help from the packaged help file"
  tm send-keys Escape
  wait_gone '\[ Help \]' || fail "help stayed"
  tm send-keys q
  wait_for 'Lindqvist Labs' || fail "no exit banner"
  work=$work_dir
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -q kestrin >/dev/null 2>&1 || fail "apt-get remove kestrin"
  for path in /usr/bin/kestrin /usr/bin/pelko /usr/share/kestrin /usr/libexec/kestrin /usr/share/man/man1/pelko.1.gz /usr/share/man/man1/pelko.1; do
    [ ! -e "$path" ] || fail "apt-get remove left $path"
  done
  passed=4
fi
echo "install journey: $passed passed, 0 failed"
