#!/usr/bin/env bash
# Pelko over SSH against scp, in the same run: OpenSSH's sshd on loopback (our own copy, as the
# tests start it, with an account of its own: needs root), a 50 MB download (sz on the board,
# Pelko's relay and rz here) against scp of the same file, and a call that downloads one byte
# against scp of one byte; both log in with the same key, and each side takes the cipher it
# prefers. Beside them the same file through the board's terminal (a pseudo-terminal, as every
# call's session has) by OpenSSH's own client, which scp does without. Medians of 9, in turns.
#
# usage: bench/pelko_ssh.sh BUILD_DIRECTORY
set -uo pipefail
build=$(realpath "$1")
tests=$(cd "$(dirname "$0")/../tests/outside" && pwd)
cd "$tests"  # where the test libraries find their fixtures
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
# -O: scp's own protocol (the board's sshd here runs no SFTP server).
ssh_options=(-O -q -i "$work/home/BOARD.KEY" -P "$port" -o UserKnownHostsFile=/dev/null -o StrictHostKeyChecking=no -o BatchMode=yes)

milliseconds() { local start=$(date +%s%N); "$@" >/dev/null 2>&1; echo $((($(date +%s%N) - start) / 1000000)); }
pelko_call() { rm -f "$work/home/PELKO/FILES/$1"; (cd "$work/home" && "$pelko" 1-503-555-0199 "$1"); }
scp_copy() { rm -f "$work/copy"; scp "${ssh_options[@]}" "$account@127.0.0.1:$1" "$work/copy"; }
# The same file through the board's terminal, as Pelko's call gets it, by OpenSSH's own client.
through_terminal() {
  ssh -q -i "$work/home/BOARD.KEY" -p "$port" -o UserKnownHostsFile=/dev/null -o StrictHostKeyChecking=no -o BatchMode=yes \
    -tt "$account@127.0.0.1" "stty raw -echo; cat $1" >"$work/copy.tty"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

if [ -n "${PROFILE:-}" ]; then  # one call under a profiler (PROFILE="perf record -g -o FILE"), for a look
  (cd "$work/home" && $PROFILE "$pelko" 1-503-555-0199 BIG50.BIN >/dev/null)
  exit 0
fi
for name in BIG50.BIN ONE.BIN; do
  pelko_times=() scp_times=() terminal_times=()
  for _ in $(seq 9); do
    pelko_times+=("$(milliseconds pelko_call "$name")")
    scp_times+=("$(milliseconds scp_copy "$name")")
    terminal_times+=("$(milliseconds through_terminal "$name")")
  done
  cmp -s "$home/$name" "$work/home/PELKO/FILES/$name" || echo "FAIL: Pelko's $name differs"
  cmp -s "$home/$name" "$work/copy" || echo "FAIL: scp's $name differs"
  p=$(printf '%s\n' "${pelko_times[@]}" | median) s=$(printf '%s\n' "${scp_times[@]}" | median)
  t=$(printf '%s\n' "${terminal_times[@]}" | median)
  goal=$([ "$name" = BIG50.BIN ] && echo 1.3 || echo 1.2)
  ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
  echo "Pelko over SSH, $name ($(stat -c %s "$home/$name") bytes): a call $p ms, scp $s ms; ratio $(ratio "$p" "$s") (goal <= $goal);" \
       "the file through the board's terminal by ssh -tt $t ms, ratio $(ratio "$p" "$t")"
done
