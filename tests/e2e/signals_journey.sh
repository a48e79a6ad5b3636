#!/usr/bin/env bash
# Stop signals and terminals that go away, on the real binary. SIGTERM while Kestrin is busy
# listing a big directory ends it at once (long before the listing would be done), with the
# terminal restored and exit status 143; a terminal that closes while no SIGHUP reaches Kestrin
# (it is not the session leader, and the leader ignores the hangup) ends it as a SIGHUP would:
# exit status 129.
kestrin=$1
source "$(dirname "$0")/lib.sh"
passed=0

# Directories of long names that keep the picker busy while it lists them.
make_names() {  # folder, first, count
  mkdir -p "$work/$1"
  python3 - "$work/$1" "$2" "$3" <<'PY'
import hashlib, os, sys
folder, first, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
for i in range(first, first + count):
    open(os.path.join(folder, hashlib.md5(str(i).encode()).hexdigest()[:12] + "_long_name.dat"), "w").close()
PY
}
timed=100000
make_names timing 0 $timed
write_default_config root
cp "$work/KESTRIN.CFG" "$work/timing/"
start_shell

# Enter on the file mask: the listing starts.
list_big() {  # directory
  type_line "cd $work/$1 && clear && $kestrin; echo status=\$?; stty -a | grep -o -- ' -*icanon' | head -1"
  wait_for 'View File List' || fail "no main menu"
  tm send-keys v
  wait_for 'Edit File Mask' || fail "no mask edit"
  tm send-keys Enter
}
list_big timing
started=$(date +%s%N)
for _ in $(seq 1200); do screen | grep -q 'Edit File Mask' || break; sleep 0.05; done
took=$((($(date +%s%N) - started) / 1000000))
tm send-keys Escape Escape
wait_for '^status=0' || fail "Kestrin did not end after the timing run"

# The directory for the signal: as many names as this machine lists in about three seconds at
# the rate just measured (the listing grows at least linearly with the names), so a signal
# 0.3 s in comes mid-way on any machine.
names=$((timed * 3000 / (took > 0 ? took : 1)))
[ "$names" -gt "$timed" ] || names=$timed
listing=$((took * names / timed))
mv "$work/timing" "$work/big"
make_names big $timed $((names - timed))
echo "listing $took ms for $timed names; $names names for the signal" >&2

# The same listing, SIGTERM 0.3 s into it: Kestrin must end long before the listing would.
list_big big
sleep 0.3
started=$(date +%s%N)
kill -TERM "$(kestrin_pid)"
for _ in $(seq 600); do screen | grep -q '^status=' && break; sleep 0.02; done
ended=$((($(date +%s%N) - started) / 1000000))
wait_for '^status=143' || fail "SIGTERM during the listing did not end Kestrin with 143"
[ "$ended" -lt $((listing / 2)) ] || fail "SIGTERM took $ended ms, as if it waited for the $listing ms listing"
wait_for '^ icanon' || fail "the terminal was not restored"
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
