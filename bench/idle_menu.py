#!/usr/bin/env python3
"""Idle cost at the main menu: CPU used over a number of seconds and the bytes the program
writes to its terminal per clock second, measured on a pseudo-terminal of 80 x 25.

usage: bench/idle_menu.py PATH/TO/kestrin [SECONDS] [WORKDIR]
Without WORKDIR it runs in a fresh directory with the default configuration.
"""
import fcntl, os, pty, select, signal, struct, sys, tempfile, termios, time

binary = os.path.abspath(sys.argv[1])
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
workdir = sys.argv[3] if len(sys.argv) > 3 else tempfile.mkdtemp(prefix="kestrin-bench-")


def default_config():
    record = bytearray(147)
    record[0:4] = b"List"
    for at in (9, 18, 27, 36, 61, 86):
        record[at:at + 5] = b"Empty"
    record[111:120] = b"C:\\PELKO\\"
    return bytes(record)


if not os.path.exists(os.path.join(workdir, "KESTRIN.CFG")):
    with open(os.path.join(workdir, "KESTRIN.CFG"), "wb") as f:
        f.write(default_config())
ticks_per_second = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks_per_second


def read_for(fd, duration):
    data = b""
    end = time.monotonic() + duration
    while (left := end - time.monotonic()) > 0:
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            try:
                data += os.read(fd, 65536)
            except OSError:
                break
    return data


pid, fd = pty.fork()
if pid == 0:
    os.chdir(workdir)
    os.environ["TERM"] = "xterm-256color"
    os.execv(binary, [binary])
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
startup = read_for(fd, 3.0)  # start-up image, first frame, settling
cpu_before = cpu_seconds(pid)
idle = read_for(fd, seconds)
cpu_used = cpu_seconds(pid) - cpu_before
os.kill(pid, signal.SIGTERM)
os.waitpid(pid, 0)

print(f"first frames: {len(startup)} bytes")
print(f"idle {seconds:.0f} s: cpu {cpu_used:.3f} s = {100 * cpu_used / seconds:.3f} % of a core")
print(f"idle {seconds:.0f} s: {len(idle)} bytes = {len(idle) / seconds:.1f} bytes per second")
