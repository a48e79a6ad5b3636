#!/usr/bin/env bash
# Stop signals and terminals that go away, on the real binary. SIGTERM while Kestrin is busy
# listing a big directory ends it at once (long before the listing would be done), with the
# terminal restored and exit status 143; a terminal that closes while no SIGHUP reaches Kestrin
# (it is not the session leader, and the leader ignores the hangup) ends it as a SIGHUP would:
# exit status 129.
kestrin=$1
source "$(dirname "$0")/lib.sh"
passed=0

# A directory whose listing keeps the picker busy for a while: 100,000 long names.
mkdir "$work/big"
python3 -c "
import hashlib
for i in range(100000): print(hashlib.md5(str(i).encode()).hexdigest()[:12] + '_long_name.dat')
" | (cd "$work/big" && xargs touch)
cp -R "$work/big" "$work/timing"
write_default_config root
mv "$work/KESTRIN.CFG" "$work/big/"
cp "$work/big/KESTRIN.CFG" "$work/timing/"
start_shell

# Enter on the file mask: the listing starts. Prints how long until the picker drew.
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
listing=$((($(date +%s%N) - started) / 1000000))
[ "$listing" -ge 1500 ] || fail "the listing took $listing ms, too short to show a signal taken mid-way: give the test more names"
tm send-keys Escape Escape
wait_for '^status=0' || fail "Kestrin did not end after the timing run"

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
