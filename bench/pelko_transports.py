#!/usr/bin/env python3
"""Pelko's transports beside each other on 127.0.0.1: a 50 MB download from the test board over
raw TCP and over RLogin against the same download over telnet, taken in turns (the median of
the ratios to the telnet call beside each); and a call through a SOCKS5 proxy (the tests' own
stand-in) against the same call made directly, 1-byte downloads in turns, the overhead being
the difference of the medians.

usage: bench/pelko_transports.py BUILD_DIRECTORY"""
import os, shutil, statistics, subprocess, sys, tempfile, time

build = os.path.abspath(sys.argv[1])
here = os.path.dirname(os.path.abspath(__file__))
pelko = os.path.join(build, "outside", "pelko")
board = os.path.join(build, "tests", "test_board")
stand_in = os.path.join(build, "tests", "socks_stand_in")
script = os.path.join(here, "..", "tests", "outside", "fixtures", "TESTBBS.SCR")
work = tempfile.mkdtemp(prefix="pelko-bench-")
processes = []


def started(command, port_file):
    processes.append(subprocess.Popen(command, stdout=subprocess.DEVNULL))
    while not os.path.exists(port_file):
        time.sleep(0.02)
    with open(port_file) as f:
        return int(f.read())


def start_board(protocol):
    root = os.path.join(work, protocol)
    os.makedirs(os.path.join(root, "FILES"))
    os.makedirs(os.path.join(root, "UPLOADS"))
    with open(os.path.join(root, "NEWFILES.TXT"), "w") as f:
        f.write("ONE.BIN 1 one byte\r\n")
    with open(os.path.join(root, "FILES", "ONE.BIN"), "wb") as f:
        f.write(b"1")
    big = os.path.join(work, "BIG.BIN")
    if not os.path.exists(big):
        with open(big, "wb") as f:
            f.write(os.urandom(50 * 1024 * 1024))
    os.link(big, os.path.join(root, "FILES", "BIG.BIN"))
    port_file = os.path.join(work, protocol + ".port")
    return started([board, "--root", root, "--port-file", port_file, "--protocol", protocol], port_file)


def caller(name, address, proxy="none"):
    home = os.path.join(work, "home-" + name)
    os.makedirs(os.path.join(home, "PELKO", "FILES"))
    shutil.copy(script, os.path.join(home, "TESTBBS.SCR"))
    with open(os.path.join(home, "PELKO.CFG"), "w") as f:
        f.write(f"PROXY={proxy}\r\n[1-503-555-0199]\r\nADDRESS={address}\r\nUSER=GUEST\r\nSCRIPT=C:\\TESTBBS.SCR\r\nLIST=TESTBBS.TXT\r\n")
    with open(os.path.join(home, "PELKO.PWD"), "w") as f:
        f.write("1-503-555-0199=sesame\n")
    os.chmod(os.path.join(home, "PELKO.PWD"), 0o600)
    return home


def timed_call(home, name):
    target = os.path.join(home, "PELKO", "FILES", name)
    if os.path.exists(target):
        os.remove(target)
    begun = time.monotonic()
    subprocess.run([pelko, "1-503-555-0199", name], cwd=home, stdout=subprocess.DEVNULL, check=True)
    return time.monotonic() - begun


try:
    ports = {protocol: start_board(protocol) for protocol in ("telnet", "raw", "rlogin")}
    proxy = started([stand_in, "--port-file", os.path.join(work, "proxy.port"), "--log", os.path.join(work, "proxy.log")],
                    os.path.join(work, "proxy.port"))
    homes = {"telnet": caller("telnet", f"127.0.0.1:{ports['telnet']}"), "raw": caller("raw", f"raw://127.0.0.1:{ports['raw']}"),
             "rlogin": caller("rlogin", f"rlogin://127.0.0.1:{ports['rlogin']}"),
             "proxied": caller("proxied", f"exampleboard.onion:{ports['telnet']}", f"socks5://127.0.0.1:{proxy}")}
    times = {name: [] for name in ("telnet", "raw", "rlogin")}
    for _ in range(15):
        for name in times:
            times[name].append(timed_call(homes[name], "BIG.BIN"))
    for name in ("raw", "rlogin"):
        ratio = statistics.median(t / base for t, base in zip(times[name], times["telnet"]))
        print(f"Pelko: 50 MB download over {name} against telnet, 15 of each in turns: the median of the ratios {ratio:.2f} "
              f"(goal <= 1.05); the medians {statistics.median(times[name]) * 1000:.0f} ms and "
              f"{statistics.median(times['telnet']) * 1000:.0f} ms.")
    direct, proxied = [], []
    for _ in range(15):
        direct.append(timed_call(homes["telnet"], "ONE.BIN"))
        proxied.append(timed_call(homes["proxied"], "ONE.BIN"))
    print(f"Pelko: a 1-byte call through a SOCKS5 proxy {statistics.median(proxied) * 1000:.1f} ms against "
          f"{statistics.median(direct) * 1000:.1f} ms direct, medians of 15 in turns: the proxy adds "
          f"{(statistics.median(proxied) - statistics.median(direct)) * 1000:.1f} ms.")
finally:
    for process in processes:
        process.terminate()
        process.wait()
    shutil.rmtree(work)
