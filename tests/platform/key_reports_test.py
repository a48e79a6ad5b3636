#!/usr/bin/env python3
"""The extended key reports Kestrin asks a terminal for, by TERM: xterm's modifyOtherKeys and
the kitty protocol where the terminal speaks them, only kitty's for kitty, and none for GNU
screen and the Linux console, which would show their bytes. The real binary on a
pseudo-terminal, each run in a directory of its own.

usage: key_reports_test.py KESTRIN"""
import fcntl, os, pty, select, shutil, signal, struct, sys, tempfile, termios, time

kestrin = os.path.realpath(sys.argv[1])
cases = [("linux", False, False), ("screen", False, False), ("xterm-kitty", False, True),
         ("xterm-256color", True, True), ("tmux-256color", True, True)]
failed = 0
for term, modify_other_keys, kitty in cases:
    work = tempfile.mkdtemp()
    with open(os.path.join(work, "KESTRIN.CFG"), "wb") as f:
        f.write(b"List\0\0\0\0\0")
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(work)
        os.execve(kestrin, [kestrin], {"TERM": term, "PATH": "/usr/bin:/bin", "HOME": work})
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    seen, end = b"", time.monotonic() + 5
    while time.monotonic() < end and b"\x1b[2J" not in seen:
        if select.select([fd], [], [], 0.2)[0]:
            try:
                seen += os.read(fd, 65536)
            except OSError:
                break
    os.kill(pid, signal.SIGTERM)
    os.waitpid(pid, 0)
    os.close(fd)
    shutil.rmtree(work)
    got = (b"\x1b[>4;2m" in seen, b"\x1b[>1u" in seen)
    if got != (modify_other_keys, kitty):
        failed += 1
        print(f"FAIL: TERM={term}: modifyOtherKeys asked {got[0]}, kitty's asked {got[1]}; wanted {modify_other_keys}, {kitty}")
print(f"key reports: {len(cases) - failed} passed, {failed} failed")
sys.exit(1 if failed else 0)
