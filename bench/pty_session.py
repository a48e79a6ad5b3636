"""Programs on a pseudo-terminal of 80 x 25 for the benchmarks: starting one, reading what it
shows, and what the kernel says of its CPU, wake-ups and memory."""
import fcntl, os, select, signal, struct, termios, time


def default_config(directory):
    record = bytearray(147)
    record[0:4] = b"List"
    for at in (9, 18, 27, 36, 61, 86):
        record[at:at + 5] = b"Empty"
    record[111:120] = b"C:\\PELKO\\"
    with open(os.path.join(directory, "KESTRIN.CFG"), "wb") as f:
        f.write(bytes(record))


def cpu_ns(pid):
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0])


def runs(pid):
    """How often the scheduler has run the process (schedstat's count of timeslices): each
    wake-up is one, whether or not it wrote anything."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as f:
            total += int(f.read().split()[2])
    return total


def peak_kib(pid):
    """The process's own high-water mark (VmHWM), and its children's where they do the work (the
    list stand-in's less): not ru_maxrss, which keeps a parent's mark from before exec."""
    total = 0
    try:
        with open(f"/proc/{pid}/status") as f:
            total = next((int(line.split()[1]) for line in f if line.startswith("VmHWM:")), 0)
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            total += sum(peak_kib(int(child)) for child in f.read().split())
    except OSError:
        pass
    return total


def set_size(fd, rows, columns):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


def spawn(argv, directory, env=None):
    """The program on a new pseudo-terminal of 80 x 25, sized before it starts."""
    master, slave = os.openpty()
    set_size(slave, 25, 80)
    started = time.monotonic()
    pid = os.fork()
    if pid == 0:
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        for fd in (0, 1, 2):
            os.dup2(slave, fd)
        os.chdir(directory)
        os.environ.update(TERM="xterm-256color", HOME=directory, LANG="C.UTF-8", **(env or {}))
        os.execvp(argv[0], argv)
    os.close(slave)
    return pid, master, started


def read_chunks(fd, duration, until=None):
    """(time, bytes) of every read for a while, or until the output so far holds a text."""
    chunks, end, seen = [], time.monotonic() + duration, b""
    while (left := end - time.monotonic()) > 0:
        if not select.select([fd], [], [], left)[0]:
            continue
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        chunks.append((time.monotonic(), data))
        seen += data
        if until is not None and until in seen:
            break
    return chunks


def stop(pid, fd):
    try:
        os.kill(pid, signal.SIGTERM)
        time.sleep(0.3)
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    os.waitpid(pid, 0)
    os.close(fd)
