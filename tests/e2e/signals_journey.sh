#!/usr/bin/env bash
# Stop signals and terminals that go away, on the real binary. SIGTERM while Kestrin is busy
# listing a big directory ends it at once (long before the listing would be done), with the
# terminal restored and exit status 143; SIGTERM at the main menu, and a GNU screen that quits,
# end it within 0.3 s with nothing left running (the exit banner's pause is for a user who
# chose to leave, and keys typed during it are neither echoed nor left for the shell); a
# terminal that closes while no SIGHUP reaches Kestrin (it is not the session leader, and the
# leader ignores the hangup) ends it as a SIGHUP would: exit status 129.
kestrin=$1
source "$(dirname "$0")/lib.sh"
passed=0

# A directory of long names for the picker to list.
mkdir -p "$work/big"
python3 - "$work/big" <<'PY'
import hashlib, os, sys
for i in range(100000):
    open(os.path.join(sys.argv[1], hashlib.md5(str(i).encode()).hexdigest()[:12] + "_long_name.dat"), "w").close()
PY
write_default_config root
cp "$work/KESTRIN.CFG" "$work/big/"
start_shell

# The listing is held mid-way by a busy loop on the one processor Kestrin may use, at a lower
# niceness: Kestrin gets a sliver of it, however fast the machine, so a signal 0.3 s in comes
# long before the listing could be done. Where the scheduler shares the processor out by
# session first, Kestrin's session is made as nice.
cpu=$(python3 -c 'import os; print(min(os.sched_getaffinity(0)))')
stop_hog() { [ ! -s "$work/hog.pid" ] || kill "$(cat "$work/hog.pid")" 2>/dev/null || true; rm -f "$work/hog.pid"; }
# GNU screen, where a step below started one and failed before it quit.
stop_screen() { [ ! -d "${SCREENDIR:-/nonexistent}" ] || command screen -S kestrin-journey -X quit >/dev/null 2>&1 || true; }
trap 'stop_hog; stop_screen; cleanup' EXIT
type_line "cd $work/big && clear && taskset -c $cpu nice -n 19 $kestrin; echo status=\$?; stty -a | grep -o -- ' -*icanon' | head -1"
wait_for 'View File List' || fail "no main menu"
tm send-keys v
wait_for 'Edit File Mask' || fail "no mask edit"
echo 19 2>/dev/null >"/proc/$(kestrin_pid)/autogroup" || true
taskset -c "$cpu" setsid -f sh -c "echo \$\$ > '$work/hog.pid'; exec sh -c 'while :; do :; done'" </dev/null
tm send-keys Enter
sleep 0.3
screen | grep -q 'Edit File Mask' || fail "the listing was done before the signal: the busy loop did not hold it"
started=$(date +%s%N)
kill -TERM "$(kestrin_pid)"
for _ in $(seq 600); do screen | grep -q '^status=' && break; sleep 0.02; done
ended=$((($(date +%s%N) - started) / 1000000))
stop_hog
wait_for '^status=143' || fail "SIGTERM during the listing did not end Kestrin with 143"
[ "$ended" -lt 2000 ] || fail "SIGTERM took $ended ms, as if it waited for the listing"
wait_for '^ icanon' || fail "the terminal was not restored"
passed=$((passed + 1))

# Whether a process has ended: gone, or a zombie that nobody has reaped yet (GNU screen takes a
# second or two to, and so may the machine's first process after it).
ended() { [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null || echo Z)" = Z ]; }
# Milliseconds until a process has ended (at most ten seconds).
gone_after() {  # pid, start in nanoseconds
  for _ in $(seq 2000); do ended "$1" && break; sleep 0.005; done
  echo $((($(date +%s%N) - $2) / 1000000))
}

# SIGTERM at the main menu: no banner pause.
type_line "cd $work && clear && $kestrin; echo status=\$?; stty -a | grep -o -- ' -*icanon' | head -1"
wait_for 'View File List' || fail "no main menu"
pid=$(kestrin_pid)
started=$(date +%s%N)
kill -TERM "$pid"
ended=$(gone_after "$pid" "$started")
[ "$ended" -lt 300 ] || fail "SIGTERM at the main menu took $ended ms"
wait_for '^status=143' || fail "SIGTERM at the main menu did not end Kestrin with 143"
wait_for '^ icanon' || fail "the terminal was not restored after SIGTERM at the main menu"
passed=$((passed + 1))

# Quit: the banner's pause, and what is typed during it is not echoed under the banner nor
# read by the shell after it.
type_line "clear && $kestrin; echo status=\$?"
wait_for 'View File List' || fail "no main menu"
tm send-keys q
wait_for 'Lindqvist Labs' || fail "no exit banner"
tm send-keys -l 'typedduringthepause'
wait_for '^status=0' || fail "Quit did not end Kestrin with 0"
! screen | grep -q typedduringthepause || fail "keys typed during the exit banner's pause were echoed or reached the shell"
passed=$((passed + 1))

# A GNU screen that quits: its window's Kestrin ends within 0.3 s, and nothing is left running
# (-U: the terminal is UTF-8's, as Kestrin's screens are).
export SCREENDIR="$work/screens"
mkdir -m 700 "$SCREENDIR"
type_line "clear && SCREENDIR=$SCREENDIR screen -U -S kestrin-journey sh -c 'exec $kestrin'"
wait_for 'View File List' || fail "no main menu in GNU screen"
pid=$(pgrep -n -f "^$kestrin\$")
started=$(date +%s%N)
command screen -S kestrin-journey -X quit
ended=$(gone_after "$pid" "$started")
[ "$ended" -lt 300 ] || fail "Kestrin outlived the GNU screen that quit by $ended ms"
for _ in $(seq 100); do pgrep -f "SCREEN -U -S kestrin-journey" >/dev/null || break; sleep 0.1; done
! pgrep -f "SCREEN -U -S kestrin-journey" >/dev/null || fail "GNU screen still runs"
ended "$pid" || fail "Kestrin still runs after GNU screen quit"
passed=$((passed + 1))

# The terminal goes away with no SIGHUP for Kestrin: a pty whose leader ignores the hangup.
python3 - "$kestrin" "$work" <<'PY' || fail "the vanished terminal did not end Kestrin with 129"
import fcntl, os, select, sys, termios, time
kestrin, work = sys.argv[1], sys.argv[2]
master, slave = os.openpty()
fcntl.ioctl(slave, termios.TIOCSWINSZ, b"\x19\x00\x50\x00\x00\x00\x00\x00")
pid = os.fork()
if pid == 0:
    os.setsid()
    fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
    for fd in (0, 1, 2):
        os.dup2(slave, fd)
    os.chdir(work)
    os.environ["TERM"] = "xterm-256color"
    os.execvp("sh", ["sh", "-c", f'trap "" HUP; "{kestrin}"; echo $? >"{work}/status"'])
os.close(slave)
seen, end = b"", time.monotonic() + 15
while b"View File List" not in seen and time.monotonic() < end:
    if select.select([master], [], [], 0.5)[0]:
        seen += os.read(master, 65536)
os.close(master)  # the terminal program is gone
end = time.monotonic() + 10
while not os.path.exists(f"{work}/status") and time.monotonic() < end:
    time.sleep(0.05)
os.waitpid(pid, 0)
sys.exit(0 if open(f"{work}/status").read().strip() == "129" else 1)
PY
passed=$((passed + 1))
echo "signals journey: $passed passed, 0 failed"
