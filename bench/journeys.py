"""Kestrin driven by keys on a pseudo-terminal, each step timed from the key to its complete
frame, beside the same work done by a reference program in the same run: the file picker on a
directory of many names against `ls -U`, the viewer started from the picker against the viewer
started alone, and help paged through against less."""
import os, select, shutil, statistics, subprocess, tempfile, time

from pty_session import default_config, peak_kib, spawn, stop


def until_quiet(fd, text, quiet=0.05, limit=60.0):
    """Reads until the output holds the text and then stays quiet for a moment: the time of the
    last read (the frame complete), and all that was read."""
    seen, last, end = b"", None, time.monotonic() + limit
    while time.monotonic() < end:
        wait = quiet if text in seen else end - time.monotonic()
        if not select.select([fd], [], [], max(wait, 0))[0]:
            if text in seen:
                break
            continue
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        seen, last = seen + data, time.monotonic()
    return last, seen


def wall_seconds(command, runs=5):
    times = []
    for _ in range(runs):
        start = time.monotonic()
        subprocess.run(command, shell=True, check=True)
        times.append(time.monotonic() - start)
    return statistics.median(times)


def make_files(directory, count):
    os.makedirs(directory, exist_ok=True)
    for i in range(count):
        os.close(os.open(os.path.join(directory, f"f{i}.txt"), os.O_CREAT | os.O_WRONLY, 0o644))


def picker(build, count):
    """Enter on the mask to the picker's complete first frame, its memory above the resting
    size, and Enter on a name to the viewer's first page; with their references."""
    work = tempfile.mkdtemp(prefix="kestrin-bench-")
    default_config(work)
    lists = os.path.join(work, "PELKO")
    make_files(lists, count)
    path = os.path.join(build, "outside") + ":" + os.environ["PATH"]
    pid, fd, _ = spawn([os.path.join(build, "kestrin")], work, env={"PATH": path})
    until_quiet(fd, b"View File List", quiet=0.3)
    resting = peak_kib(pid)
    os.write(fd, b"v")
    until_quiet(fd, b"Edit File Mask")
    start = time.monotonic()
    os.write(fd, b"\r")
    shown, _ = until_quiet(fd, b".TXT")
    figures = {"picker": shown - start, "growth": peak_kib(pid) - resting}
    os.write(fd, b"\x1b[F")  # End: the last name, a file (the directories come first)
    until_quiet(fd, b"")
    start = time.monotonic()
    os.write(fd, b"\r")
    shown, _ = until_quiet(fd, b"(END)")
    figures["view"] = shown - start
    stop(pid, fd)
    figures["ls"] = wall_seconds(f"ls -U {lists} | wc -l > /dev/null")
    alone = []
    for _ in range(3):
        pid, fd, started = spawn([os.path.join(build, "outside", "list"), os.path.join(lists, "f0.txt")], work)
        shown, _ = until_quiet(fd, b"(END)")
        alone.append(shown - started)
        stop(pid, fd)
    figures["view_alone"] = statistics.median(alone)
    shutil.rmtree(work)
    return figures


def report_picker(build, count):
    f = picker(build, count)
    print(f"Picker on {count} names: Enter on the mask to the complete first frame {f['picker'] * 1000:.1f} ms; "
          f"ls -U | wc -l {f['ls'] * 1000:.1f} ms; ratio {f['picker'] / f['ls']:.2f} (goal <= 1.3); "
          f"memory {f['growth']} KiB above the resting size (VmHWM; goal <= 24576)")
    print(f"  Enter on a name to the viewer's first page {f['view'] * 1000:.1f} ms; the viewer started alone on its "
          f"host path {f['view_alone'] * 1000:.1f} ms; ratio {f['view'] / f['view_alone']:.2f} (goal <= 1.5)")
