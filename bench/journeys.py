"""Kestrin driven by keys on a pseudo-terminal, each step timed from the key to its complete
frame, beside the same work done by a reference program in the same run: the file picker on a
directory of many names against `ls -U`, the viewer started from the picker against the viewer
started alone, and help paged through against less."""
import os, select, shutil, statistics, subprocess, tempfile, time

from pty_session import default_config, peak_kib, spawn, stop
from screen_model import Screen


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


# The kinds of directory the picker is measured on: 8.3 names; a camera's long names, whose
# aliases collide (they share stem and extension); long names whose stems differ.
NAME_KINDS = {
    "8.3": lambda i: f"f{i}.txt",
    "camera": lambda i: f"IMG_20260101_{i:07d}.jpg",
    "unique stems": lambda i: f"{i:07d}_20260101_IMG.jpg",
}


def make_files(directory, count, kind="8.3"):
    os.makedirs(directory, exist_ok=True)
    name = NAME_KINDS[kind]
    for i in range(count):
        os.close(os.open(os.path.join(directory, name(i)), os.O_CREAT | os.O_WRONLY, 0o644))


def picker(build, count, kind="8.3"):
    """Enter on the mask to the picker's complete first frame, its memory above the resting
    size, and Enter on a name to the viewer's first page; with their references."""
    work = tempfile.mkdtemp(prefix="kestrin-bench-")
    default_config(work)
    lists = os.path.join(work, "PELKO")
    make_files(lists, count, kind)
    path = os.path.join(build, "outside") + ":" + os.environ["PATH"]
    pid, fd, _ = spawn([os.path.join(build, "kestrin")], work, env={"PATH": path})
    until_quiet(fd, b"View File List", quiet=0.3)
    resting = peak_kib(pid)
    os.write(fd, b"v")
    until_quiet(fd, b"Edit File Mask")
    start = time.monotonic()
    os.write(fd, b"\r")
    shown, _ = until_quiet(fd, b".TXT" if kind == "8.3" else b".JPG")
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
        pid, fd, started = spawn([os.path.join(build, "outside", "list"), os.path.join(lists, NAME_KINDS[kind](0))], work)
        shown, _ = until_quiet(fd, b"(END)")
        alone.append(shown - started)
        stop(pid, fd)
    figures["view_alone"] = statistics.median(alone)
    shutil.rmtree(work)
    return figures


def report_picker(build, count, kind="8.3"):
    f = picker(build, count, kind)
    print(f"Picker on {count} names ({kind}): Enter on the mask to the complete first frame {f['picker'] * 1000:.1f} ms; "
          f"ls -U | wc -l {f['ls'] * 1000:.1f} ms; ratio {f['picker'] / f['ls']:.2f} (goal <= {1.3 if kind == '8.3' else 1.5}); "
          f"memory {f['growth']} KiB above the resting size (VmHWM; goal <= 24576)")
    print(f"  Enter on a name to the viewer's first page {f['view'] * 1000:.1f} ms; the viewer started alone on its "
          f"host path {f['view_alone'] * 1000:.1f} ms; ratio {f['view'] / f['view_alone']:.2f} (goal <= 1.5)")


def until_text(fd, text, screen=None, row=None, limit=30.0):
    """Reads until the output holds the text, or with a screen model until the screen (or one
    row of it) shows it (a program that sends only what changed may never send the whole text):
    the time it came."""
    seen, end = b"", time.monotonic() + limit
    while time.monotonic() < end:
        if select.select([fd], [], [], max(end - time.monotonic(), 0))[0]:
            data = os.read(fd, 65536)
            if screen is None:
                seen = seen[-4096:] + data
                if text in seen:
                    break
            else:
                screen.feed(data)
                lines = screen.cells if row is None else [screen.cells[row]]
                if text in "".join(cell[0] for line in lines for cell in line):
                    break
    return time.monotonic()


def help_source(pages):
    """Kestrin's help texts with the main menu's first topic made `pages` pages long, each
    page's last line naming it; and the same pages as plain text for less."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "help", "kestrin_help.txt")) as f:
        source = f.read()
    start = source.index("@topic 7 ")
    end = source.index("@topic", start + 1)
    page = [f"Line {line:2d} of a long help page of the View File List topic." for line in range(16)]
    texts = ["\n".join(page + [f"End of page {number:05d}"]) for number in range(1, pages + 1)]
    big = source[:start] + "@topic 7 View File List\n" + "\n@page\n".join(texts) + "\n\n" + source[end:]
    return big, "\n".join(texts) + "\n"


def paged(fd, keys, first, count, screen=None):
    """Seconds each of `count` PgDn keys takes to show its page, from page `first`."""
    times = []
    row = next((r for r, line in enumerate(screen.cells) if "End of page" in "".join(c[0] for c in line)), None) if screen else None
    for number in range(first + 1, first + 1 + count):
        start = time.monotonic()
        os.write(fd, keys)
        mark = f"End of page {number:05d}"
        times.append(until_text(fd, mark if screen else mark.encode(), screen, row) - start)
    return times


def help_paging(build, pages=4400):
    """PgDn on the first pages against PgDn on the last of a 4 MB help file, paging through all
    of it against less paging through the same text 17 lines at a time, and F1 a second time."""
    work = tempfile.mkdtemp(prefix="kestrin-bench-")
    default_config(work)
    source, text = help_source(pages)
    with open(os.path.join(work, "big_help.txt"), "w") as f:
        f.write(source)
    subprocess.run([os.path.join(build, "build_help"), os.path.join(work, "big_help.txt"), os.path.join(work, "KESTRIN.HLP")], check=True)
    figures = {"size": os.path.getsize(os.path.join(work, "KESTRIN.HLP"))}
    pid, fd, _ = spawn([os.path.join(build, "kestrin")], work)
    screen = Screen()
    screen.feed(until_quiet(fd, b"View File List", quiet=0.3)[1])
    start = time.monotonic()
    os.write(fd, b"\x1bOP")  # F1
    figures["open"] = until_text(fd, "End of page 00001", screen) - start
    all_pages = paged(fd, b"\x1b[6~", 1, pages - 1, screen)
    figures["through"] = sum(all_pages)
    figures["first_pages"] = statistics.median(all_pages[:50])
    figures["last_pages"] = statistics.median(all_pages[-50:])
    os.write(fd, b"\x1b")
    screen.feed(until_quiet(fd, b"")[1])
    start = time.monotonic()
    os.write(fd, b"\x1bOP")
    figures["reopen"] = until_text(fd, "End of page 00001", screen) - start
    figures["memory"] = peak_kib(pid)
    stop(pid, fd)
    with open(os.path.join(work, "HELP.TXT"), "w") as f:
        f.write(text)
    pid, fd, _ = spawn(["less", "-z17", "-m", "-+F", "-+X", os.path.join(work, "HELP.TXT")], work)
    until_text(fd, b"End of page 00001")
    figures["less_through"] = sum(paged(fd, b"\x1b[6~", 1, pages - 1))
    stop(pid, fd)
    shutil.rmtree(work)
    return figures


def report_help(build):
    f = help_paging(build)
    print(f"Help on a {f['size']}-byte help file: PgDn on the first pages {f['first_pages'] * 1000:.2f} ms, on the last "
          f"{f['last_pages'] * 1000:.2f} ms (median of 50; goal: the same); paging through {f['through']:.2f} s, less "
          f"paging through the same text 17 lines at a time {f['less_through']:.2f} s, ratio "
          f"{f['through'] / f['less_through']:.2f} (goal <= 1.2); F1 {f['open'] * 1000:.1f} ms, F1 again "
          f"{f['reopen'] * 1000:.1f} ms; peak memory {f['memory']} KiB")


def viewer_end(build, separator, megabytes=50):
    """G (the end) in the list stand-in on a long list against less on the same file, the first
    page of each, and the memory of each (the stand-in's with its less)."""
    work = tempfile.mkdtemp(prefix="kestrin-bench-")
    count = megabytes * 1024 * 1024 // 65
    lines = (f"{i:07d} FILENAME.ZIP {separator} {i % 997:5d}K  A file of the list, number {i}\r\n".encode("cp437") for i in range(count))
    big = os.path.join(work, "BIG.TXT")
    with open(big, "wb") as f:
        f.write(b"".join(lines))
    last = f"{count - 1:07d} FILENAME.ZIP".encode()
    figures = {"size": os.path.getsize(big)}
    for name, argv in (("list", [os.path.join(build, "outside", "list"), big]), ("less", ["less", "-m", "-+F", "-+X", big])):
        firsts, times, memory = [], [], []
        for _ in range(3):
            pid, fd, started = spawn(argv, work, env={"LESSCHARSET": "utf-8"})
            firsts.append(until_text(fd, b"0000010 FILENAME.ZIP") - started)
            start = time.monotonic()
            os.write(fd, b"G")
            times.append(until_text(fd, last) - start)
            memory.append(peak_kib(pid))
            stop(pid, fd)
        figures[name] = statistics.median(times)
        figures[name + "_first"] = statistics.median(firsts)
        figures[name + "_memory"] = max(memory)
    shutil.rmtree(work)
    return figures


def report_viewer_end(build):
    for megabytes in (5, 50, 500):
        for kind, separator in (("ASCII", " "), ("code page 437 (a box-drawing bar a line)", "\u2502")):
            f = viewer_end(build, separator, megabytes)
            print(f"List stand-in on a {f['size'] // 1024} KiB list in {kind}: first page {f['list_first'] * 1000:.1f} ms "
                  f"against less's {f['less_first'] * 1000:.1f} ms, ratio {f['list_first'] / f['less_first']:.2f} (goal <= 2); "
                  f"G {f['list'] * 1000:.1f} ms against {f['less'] * 1000:.1f} ms, ratio {f['list'] / f['less']:.2f} (goal <= 1.2); "
                  f"memory {f['list_memory']} KiB (with its less and its converter) against {f['less_memory']} KiB, "
                  f"ratio {f['list_memory'] / f['less_memory']:.2f} (goal <= 2)")
