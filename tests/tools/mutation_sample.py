#!/usr/bin/env python3
"""How much of what a small change would break the tests catch: applies, one at a time, a
sample of changes of the kind a real bug makes (a comparison flipped, && and || swapped, a
constant off by one, a statement dropped) to the code that matters most, rebuilds, runs the
tests that cover it (Kestrin's code: the component tests; Pelko's: those and the real-server
tests; never the journeys or the soak), and prints which changes the tests caught and which
survived, with the share caught for Kestrin's code and for Pelko's. Every file is put back as
it was, whatever happens.

usage: tests/tools/mutation_sample.py BUILD_DIRECTORY [COUNT] [SEED]
   BUILD_DIRECTORY is configured here if it is not already (a release build with the tests);
   COUNT changes (default 40), drawn with SEED (default 1) from every candidate."""
import os, random, re, subprocess, sys, time

source = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
build = os.path.abspath(sys.argv[1])
count = int(sys.argv[2]) if len(sys.argv) > 2 else 40
seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1

kestrin_files = ["platform/dos/dos_names.cpp", "platform/dos/dos_paths.cpp", "platform/dos/dos_wildcards.cpp",
                 "platform/terminal/frame_writer.cpp", "platform/terminal/key_decoder.cpp", "toolkit/form_editing.cpp",
                 "toolkit/field_mask.cpp", "toolkit/help_file.cpp", "runs/attempts.cpp", "boards/board_file.cpp",
                 "boards/board_list.cpp", "files/upload_list.cpp", "files/file_browser.cpp", "shell/start_up.cpp"]
pelko_files = ["outside/pelko/script/script.cpp", "outside/pelko/settings.cpp", "outside/pelko/files/secrets.cpp",
               "outside/pelko/transport/telnet.cpp", "outside/pelko/files/downloads.cpp",
               "outside/pelko/zmodem/zmodem_offers.cpp", "outside/pelko/zmodem/zmodem.cpp",
               "outside/pelko/files/text_file.cpp", "outside/pelko/files/transcript.cpp"]

swaps = [(" < ", " <= "), (" <= ", " < "), (" > ", " >= "), (" >= ", " > "), (" == ", " != "), (" != ", " == "),
         (" && ", " || "), (" || ", " && ")]
declaration = re.compile(r"^\s*(const|constexpr|static|auto|int|bool|char|size_t|long|unsigned|double|std::|struct|"
                         r"return|case|default|break|continue|if|for|while|else|do|switch|namespace|using|template|"
                         r"#|//|\}|\{)")
statement = re.compile(r"^\s*[A-Za-z_][\w:.\->\[\]]*\s*(\(|=|\+=|-=|\+\+|--).*;\s*$")
number = re.compile(r"(?<![\w.])(\d+)(?![\w.])")


def candidates(path):
    """Every (line number, old line, new line, kind) change of the file."""
    with open(os.path.join(source, path)) as f:
        lines = f.read().split("\n")
    found = []
    for i, line in enumerate(lines):
        code = line.split("//")[0]
        if '"' in code or "'" in code or code.strip().startswith(("#", "*")):
            continue
        for old, new in swaps:
            at = code.find(old)
            if at >= 0 and "<<" not in code and "template" not in code:
                found.append((i, line, line[:at] + new + line[at + len(old):], f"'{old.strip()}' to '{new.strip()}'"))
        for match in number.finditer(code):
            value = int(match.group(1))
            found.append((i, line, line[:match.start()] + str(value + 1) + line[match.end():], f"{value} to {value + 1}"))
        if statement.match(code) and not declaration.match(code) and code.rstrip().endswith(";") and code.count(";") == 1:
            found.append((i, line, re.match(r"^\s*", line).group(0) + ";  // dropped", "statement dropped"))
    return [(path, *c) for c in found]


def run(command, timeout):
    try:
        return subprocess.run(command, cwd=build, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=timeout).returncode
    except subprocess.TimeoutExpired:
        return -1


if not os.path.exists(os.path.join(build, "CMakeCache.txt")):
    subprocess.run(["cmake", "-S", source, "-B", build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo"], check=True,
                   stdout=subprocess.DEVNULL)
jobs = str(os.cpu_count() or 4)
if run(["cmake", "--build", ".", "-j", jobs], 1800) != 0 or run(["ctest", "-j", jobs, "-LE", "journey|soak"], 1800) != 0:
    sys.exit("The tests fail without any change: nothing to measure.")

everything = [c for path in kestrin_files + pelko_files for c in candidates(path)]
random.Random(seed).shuffle(everything)
results = {"Kestrin": [0, 0], "Pelko": [0, 0]}  # caught, tried
survivors, started = [], time.monotonic()
tried = 0
for path, line_number, old, new, kind in everything:
    if tried == count:
        break
    full = os.path.join(source, path)
    with open(full) as f:
        original = f.read()
    lines = original.split("\n")
    lines[line_number] = new
    try:
        with open(full, "w") as f:
            f.write("\n".join(lines))
        if run(["cmake", "--build", ".", "-j", jobs], 600) != 0:
            continue  # does not build: not a change the tests are asked about
        tried += 1
        left_out = "journey|soak" if path.startswith("outside/") else "journey|soak|servers"
        caught = run(["ctest", "-j", jobs, "-LE", left_out, "--stop-on-failure", "--timeout", "120"], 1800) != 0
    finally:
        with open(full, "w") as f:
            f.write(original)
    area = "Pelko" if path.startswith("outside/") else "Kestrin"
    results[area][1] += 1
    results[area][0] += caught
    where = f"{path}:{line_number + 1} ({kind})"
    print(f"{'caught  ' if caught else 'SURVIVED'} {where}: {new.strip()}", flush=True)
    if not caught:
        survivors.append(where)
run(["cmake", "--build", ".", "-j", jobs], 1800)  # the build as the source is again

print()
for area, (caught, total) in results.items():
    if total:
        print(f"{area}: {caught} of {total} changes caught ({100 * caught / total:.0f} %)")
caught = sum(r[0] for r in results.values())
total = sum(r[1] for r in results.values())
print(f"All: {caught} of {total} caught ({100 * caught / max(total, 1):.0f} %), seed {seed}, "
      f"{(time.monotonic() - started) / 60:.1f} minutes")
