#!/usr/bin/env python3
"""Pelko's calls against the test board on 127.0.0.1: the cost of a call (a 1-byte download, the
median of several), and a 50 MB download less that, beside sz piped into rz through a pipe pair
moving the same file in the same run; and during the download Pelko's own CPU time against
that of its rz.

usage: bench/pelko_calls.py BUILD_DIRECTORY"""
import os, shutil, statistics, subprocess, sys, tempfile, time

build = os.path.abspath(sys.argv[1])
here = os.path.dirname(os.path.abspath(__file__))
pelko = os.path.join(build, "outside", "pelko")
board = os.path.join(build, "tests", "test_board")
script = os.path.join(here, "..", "tests", "outside", "fixtures", "TESTBBS.SCR")
work = tempfile.mkdtemp(prefix="pelko-bench-")


def start_board():
    root = os.path.join(work, "board")
    os.makedirs(os.path.join(root, "FILES"))
    os.makedirs(os.path.join(root, "UPLOADS"))
    with open(os.path.join(root, "NEWFILES.TXT"), "w") as f:
        f.write("ONE.BIN 1 one byte\r\n")
    with open(os.path.join(root, "FILES", "ONE.BIN"), "wb") as f:
        f.write(b"1")
    with open(os.path.join(root, "FILES", "BIG.BIN"), "wb") as f:
        f.write(os.urandom(50 * 1024 * 1024))
    port_file = os.path.join(work, "port")
    process = subprocess.Popen([board, "--root", root, "--port-file", port_file])
    while not os.path.exists(port_file):
        time.sleep(0.02)
    with open(port_file) as f:
        return process, int(f.read())


def caller(port):
    home = os.path.join(work, "home")
    os.makedirs(os.path.join(home, "PELKO", "FILES"))
    shutil.copy(script, os.path.join(home, "TESTBBS.SCR"))
    with open(os.path.join(home, "PELKO.CFG"), "w") as f:
        f.write(f"[1-503-555-0199]\r\nADDRESS=127.0.0.1:{port}\r\nUSER=GUEST\r\nSCRIPT=C:\\TESTBBS.SCR\r\nLIST=TESTBBS.TXT\r\n")
    with open(os.path.join(home, "PELKO.PWD"), "w") as f:
        f.write("1-503-555-0199=sesame\n")
    os.chmod(os.path.join(home, "PELKO.PWD"), 0o600)
    return home


def timed_call(home, name):
    """Seconds of one call."""
    target = os.path.join(home, "PELKO", "FILES", name)
    if os.path.exists(target):
        os.remove(target)
    started = time.monotonic()
    subprocess.run([pelko, "1-503-555-0199", name], cwd=home, stdout=subprocess.DEVNULL, check=True)
    return time.monotonic() - started


def cpu_seconds(pid):
    """CPU time of a running process so far, all its threads (schedstat); 0 once it is gone."""
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
    except OSError:
        pass
    return total / 1e9


def call_cpu(home, name):
    """Pelko's own CPU seconds in a call and its rz's: rz's as last seen while it ran (looked at
    every 2 ms), Pelko's the rest of what the kernel counts for Pelko and the children it waited
    for."""
    target = os.path.join(home, "PELKO", "FILES", name)
    if os.path.exists(target):
        os.remove(target)
    pid = os.fork()
    if pid == 0:
        os.chdir(home)
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 1)
        os.execv(pelko, [pelko, "1-503-555-0199", name])
    children = {}
    while True:
        ended, _, usage = os.wait4(pid, os.WNOHANG)
        if ended:
            break
        try:
            with open(f"/proc/{pid}/task/{pid}/children") as f:
                for child in f.read().split():
                    children[child] = max(children.get(child, 0), cpu_seconds(child))
        except OSError:
            pass
        time.sleep(0.002)
    rz = sum(children.values())
    return usage.ru_utime + usage.ru_stime - rz, rz


def pipe_pair(source):
    """sz into rz and back through two pipes, the file from source into a new directory."""
    destination = tempfile.mkdtemp(dir=work)
    to_rz_read, to_rz_write = os.pipe()
    to_sz_read, to_sz_write = os.pipe()
    started = time.monotonic()
    sz = subprocess.Popen(["sz", "-b", "-q", source], stdin=to_sz_read, stdout=to_rz_write)
    rz = subprocess.Popen(["rz", "-b", "-q"], stdin=to_rz_read, stdout=to_sz_write, cwd=destination)
    for fd in (to_rz_read, to_rz_write, to_sz_read, to_sz_write):
        os.close(fd)
    rz.wait()
    sz.wait()
    return time.monotonic() - started


process, port = start_board()
try:
    home = caller(port)
    overhead = statistics.median(timed_call(home, "ONE.BIN") for _ in range(7))
    # Taken in turns, 31 of each: the figure is the median of the ratios of each call to the
    # pair beside it, which a machine whose speed drifts during the run moves least (the fastest
    # of each and the medians of each move by more than the goal's margin from run to run here).
    calls, pairs = [], []
    for _ in range(31):
        calls.append(timed_call(home, "BIG.BIN") - overhead)
        pairs.append(pipe_pair(os.path.join(work, "board", "FILES", "BIG.BIN")))
    paired = statistics.median(call / pair for call, pair in zip(calls, pairs))
    cpu = [call_cpu(home, "BIG.BIN") for _ in range(3)]
    own, rz = statistics.median(c[0] for c in cpu), statistics.median(c[1] for c in cpu)
    print(f"Pelko: a call (1-byte download) {overhead * 1000:.1f} ms, median of 7 (goal <= 30 ms).")
    print(f"Pelko: 50 MB download beyond the call against sz into rz through pipes, 31 of each taken in turns: the median "
          f"of the ratios {paired:.2f} (goal <= 1.05); the medians {statistics.median(calls) * 1000:.0f} ms and "
          f"{statistics.median(pairs) * 1000:.0f} ms, the fastest {min(calls) * 1000:.0f} ms and {min(pairs) * 1000:.0f} ms.")
    print(f"Pelko: CPU in the 50 MB download {own * 1000:.0f} ms of its own, its rz's {rz * 1000:.0f} ms; ratio "
          f"{own / rz:.2f} (goal <= 0.5).")
finally:
    process.terminate()
    process.wait()
    shutil.rmtree(work)
