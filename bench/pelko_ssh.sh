#!/usr/bin/env bash
# Pelko over SSH against scp, in the same run: OpenSSH's sshd on loopback (our own copy, as the
# tests start it, with an account of its own: needs root), a 50 MB download (sz on the board,
# Pelko's relay and rz here) against scp of the same file, and a call that downloads one byte
# against scp of one byte; both log in with the same key, and each side takes the cipher it
# prefers. Medians of 9, taken in turns.
#
# usage: bench/pelko_ssh.sh BUILD_DIRECTORY
set -uo pipefail
build=$(realpath "$1")
tests=$(cd "$(dirname "$0")/../tests/outside" && pwd)
source "$tests/board_test_lib.sh" "$build/outside/pelko" "$build/tests/test_board"
source "$tests/sshd_lib.sh"
trap 'sshd_cleanup; rm -rf "$work"' EXIT
head -c 52428800 /dev/urandom >"$work/BIG50.BIN"
printf 'x' >"$work/ONE.BIN"
make_account "$work/NEWFILES.TXT" "$work/BIG50.BIN" "$work/ONE.BIN"
ssh-keygen -q -t ed25519 -N '' -f "$work/hostkey"
start_sshd "$work/hostkey"
caller "$port" "$tests/fixtures/SSH.SCR"
sed -i "s|^ADDRESS=.*|ADDRESS=ssh://127.0.0.1:$port\r|; s/^USER=GUEST/USER=$account/; s|^LIST=TESTBBS.TXT|KEY=C:\\\\BOARD.KEY\r\nLIST=TESTBBS.TXT|" "$work/home/PELKO.CFG"
ssh-keygen -q -t ed25519 -N '' -f "$work/home/BOARD.KEY"
cp "$work/home/BOARD.KEY.pub" "$work/authorized_keys"
(cd "$work/home" && printf 'y\n' | "$pelko" trust 1-503-555-0199 >/dev/null 2>&1)
ssh_options=(-q -i "$work/home/BOARD.KEY" -P "$port" -o UserKnownHostsFile=/dev/null -o StrictHostKeyChecking=no -o BatchMode=yes)

milliseconds() { local start=$(date +%s%N); "$@" >/dev/null 2>&1; echo $((($(date +%s%N) - start) / 1000000)); }
pelko_call() { rm -f "$work/home/PELKO/FILES/$1"; (cd "$work/home" && "$pelko" 1-503-555-0199 "$1"); }
scp_copy() { rm -f "$work/copy"; scp "${ssh_options[@]}" "$account@127.0.0.1:$1" "$work/copy"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for name in BIG50.BIN ONE.BIN; do
  pelko_times=() scp_times=()
  for _ in $(seq 9); do
    pelko_times+=("$(milliseconds pelko_call "$name")")
    scp_times+=("$(milliseconds scp_copy "$name")")
  done
  cmp -s "$home/$name" "$work/home/PELKO/FILES/$name" || echo "FAIL: Pelko's $name differs"
  p=$(printf '%s\n' "${pelko_times[@]}" | median) s=$(printf '%s\n' "${scp_times[@]}" | median)
  goal=$([ "$name" = BIG50.BIN ] && echo 1.3 || echo 1.2)
  echo "Pelko over SSH, $name ($(stat -c %s "$home/$name") bytes): a call $p ms, scp $s ms; ratio $(awk -v p="$p" -v s="$s" 'BEGIN { printf "%.2f", p / s }') (goal <= $goal)"
done
