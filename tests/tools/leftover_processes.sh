#!/usr/bin/env bash
# Fails, naming them, when processes that this run of the tests started are still running after
# it: anything run from its build trees (Kestrin, Pelko, the test board, the stand-ins), and the
# outside tools the tests start that carry the run's mark in their environment
# (KESTRIN_TEST_RUN, which scripts/run-tests sets), begun after the stamp file was written. A
# run beside it on the same machine is not this one. They are then ended, so that one run's
# leftovers do not trouble the next. Files too: what the tests made in the shared temporary
# directory (and tmux's) after the stamp under a name of theirs fails the check, and is removed.
#
# usage: leftover_processes.sh STAMP_FILE BUILD_DIRECTORY...
set -uo pipefail
stamp=$1 mark="KESTRIN_TEST_RUN=${KESTRIN_TEST_RUN:-none}"
shift
build_dirs=()
for tree in "$@"; do build_dirs+=("$(realpath "$tree")"); done
tools=" screen tmux sshd in.telnetd inetd Xvfb xterm kitty rz sz less unzip "
clock_ticks=$(getconf CLK_TCK)
boot=$(awk '/^btime/ {print $2}' /proc/stat)
since=$(stat -c %Y "$stamp")
left=()
for dir in /proc/[0-9]*; do
  pid=${dir#/proc/}
  [ "$pid" = $$ ] && continue
  stat=$(cat "$dir/stat" 2>/dev/null) || continue
  started=$(awk '{print $20}' <<<"${stat##*) }")  # the start time, counted after the name (which may hold blanks)
  [ -n "$started" ] && [ $((boot + started / clock_ticks)) -ge "$since" ] || continue
  exe=$(readlink "$dir/exe" 2>/dev/null) || continue
  name=${exe##*/}
  from_build=false
  for tree in "${build_dirs[@]}"; do [[ $exe == "$tree"/* ]] && from_build=true; done
  if $from_build ||
     { [[ $tools == *" $name "* ]] && tr '\0' '\n' <"$dir/environ" 2>/dev/null | grep -qxF "$mark"; }; then
    left+=("$pid")
  fi
done
files=()
while IFS= read -r -d '' file; do files+=("$file"); done < <(
  find /tmp "/tmp/tmux-$(id -u)" -mindepth 1 -maxdepth 1 -newer "$stamp" \
       \( -name 'kestrin-*' -o -name 'pelko-*' -o -name '*-fuzz-*' -o -name 'list-*' \) -print0 2>/dev/null)
[ ${#left[@]} -eq 0 ] && [ ${#files[@]} -eq 0 ] && exit 0
if [ ${#left[@]} -gt 0 ]; then
  echo "FAIL: the tests left ${#left[@]} process(es) running:"
  for pid in "${left[@]}"; do ps -o pid=,ppid=,args= -p "$pid"; done
  kill "${left[@]}" 2>/dev/null
fi
if [ ${#files[@]} -gt 0 ]; then
  echo "FAIL: the tests left ${#files[@]} file(s) in the temporary directory:"
  for file in "${files[@]}"; do echo "  file $file"; done
  rm -rf "${files[@]}"
fi
exit 1
