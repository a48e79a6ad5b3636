#!/usr/bin/env python3
"""Pelko's transports beside each other on 127.0.0.1: a 50 MB download from the test board over
raw TCP, over RLogin, over telnet through TLS (stunnel in front of the board) and over a secure
WebSocket (websockify with its TLS in front of it) against the same download over telnet, taken
in turns (the median of the ratios to the telnet call beside each); and a call through a
SOCKS5 proxy (the tests' own stand-in) against the same call made directly, 1-byte downloads in
turns, the overhead being the difference of the medians. The TLS figures need stunnel4,
websockify and openssl. Last, a 50 MB download by YMODEM (1K blocks) against lrzsz's sz and rz
in YMODEM through a pipe pair, in turns.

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


def start_board(protocol, *options):
    root = os.path.join(work, protocol + "".join(options))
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
    port_file = os.path.join(work, protocol + "".join(options) + ".port")
    return started([board, "--root", root, "--port-file", port_file, "--protocol", protocol, *options], port_file)


def caller(name, address, proxy="none", transfer="ZMODEM"):
    home = os.path.join(work, "home-" + name)
    os.makedirs(os.path.join(home, "PELKO", "FILES"))
    shutil.copy(script, os.path.join(home, "TESTBBS.SCR"))
    with open(os.path.join(home, "PELKO.CFG"), "w") as f:
        f.write(f"PROXY={proxy}\r\n[1-503-555-0199]\r\nADDRESS={address}\r\nUSER=GUEST\r\nSCRIPT=C:\\TESTBBS.SCR\r\n"
                f"LIST=TESTBBS.TXT\r\nPROTOCOL={transfer}\r\n")
    with open(os.path.join(home, "PELKO.PWD"), "w") as f:
        f.write("1-503-555-0199=sesame\n")
    os.chmod(os.path.join(home, "PELKO.PWD"), 0o600)
    return home


def free_port():
    import socket
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_port(port):
    import socket
    for _ in range(200):
        try:
            socket.create_connection(("127.0.0.1", port)).close()
            return
        except OSError:
            time.sleep(0.05)


def tls_servers(board_port):
    """stunnel and websockify (with TLS) in front of the board, with a certificate made here; their
    ports, or None where they are not installed."""
    if not (shutil.which("stunnel4") and shutil.which("websockify") and shutil.which("openssl")):
        return None
    key, cert = os.path.join(work, "board.key"), os.path.join(work, "board.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2",
                    "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost"], check=True, capture_output=True)
    tls, ws = free_port(), free_port()
    with open(os.path.join(work, "stunnel.conf"), "w") as f:
        f.write(f"foreground = yes\npid =\n[t]\naccept = 127.0.0.1:{tls}\nconnect = 127.0.0.1:{board_port}\ncert = {cert}\nkey = {key}\n")
    processes.append(subprocess.Popen(["stunnel4", os.path.join(work, "stunnel.conf")], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    processes.append(subprocess.Popen(["websockify", "--cert", cert, "--key", key, "--ssl-only", f"127.0.0.1:{ws}",
                                       f"127.0.0.1:{board_port}"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    wait_port(tls)
    wait_port(ws)
    return tls, ws


def trusted(home):
    subprocess.run([pelko, "trust", "1-503-555-0199"], cwd=home, input=b"y\n", stdout=subprocess.DEVNULL, check=True)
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
    secure = tls_servers(ports["telnet"])
    if secure:
        homes["telnets"] = trusted(caller("telnets", f"telnets://localhost:{secure[0]}"))
        homes["wss"] = trusted(caller("wss", f"wss://localhost:{secure[1]}/"))
    times = {name: [] for name in ("telnet", "raw", "rlogin") + (("telnets", "wss") if secure else ())}
    for _ in range(15):
        for name in times:
            times[name].append(timed_call(homes[name], "BIG.BIN"))
    for name in times:
        if name == "telnet":
            continue
        ratio = statistics.median(t / base for t, base in zip(times[name], times["telnet"]))
        goal = 1.05 if name in ("raw", "rlogin") else 1.15
        print(f"Pelko: 50 MB download over {name} against telnet, 15 of each in turns: the median of the ratios {ratio:.2f} "
              f"(goal <= {goal}); the medians {statistics.median(times[name]) * 1000:.0f} ms and "
              f"{statistics.median(times['telnet']) * 1000:.0f} ms.")
    direct, proxied = [], []
    for _ in range(15):
        direct.append(timed_call(homes["telnet"], "ONE.BIN"))
        proxied.append(timed_call(homes["proxied"], "ONE.BIN"))
    print(f"Pelko: a 1-byte call through a SOCKS5 proxy {statistics.median(proxied) * 1000:.1f} ms against "
          f"{statistics.median(direct) * 1000:.1f} ms direct, medians of 15 in turns: the proxy adds "
          f"{(statistics.median(proxied) - statistics.median(direct)) * 1000:.1f} ms.")
    # YMODEM as boards send it: 1K blocks (lrzsz's sz sends 128-byte blocks unless told).
    ymodem = start_board("telnet", "--sz-options", "--ymodem --1k")
    home = caller("ymodem", f"127.0.0.1:{ymodem}", transfer="YMODEM")
    calls, pairs = [], []
    for _ in range(5):
        calls.append(timed_call(home, "BIG.BIN"))
        destination = tempfile.mkdtemp(dir=work)
        to_rz_read, to_rz_write = os.pipe()
        to_sz_read, to_sz_write = os.pipe()
        begun = time.monotonic()
        sz = subprocess.Popen(["sz", "--ymodem", "--1k", "-b", "-q", os.path.join(work, "BIG.BIN")], stdin=to_sz_read,
                              stdout=to_rz_write)
        rz = subprocess.Popen(["rz", "--ymodem", "-b", "-q"], stdin=to_rz_read, stdout=to_sz_write, cwd=destination)
        for fd in (to_rz_read, to_rz_write, to_sz_read, to_sz_write):
            os.close(fd)
        rz.wait()
        sz.wait()
        pairs.append(time.monotonic() - begun)
        shutil.rmtree(destination)
    ratio = statistics.median(c / p for c, p in zip(calls, pairs))
    print(f"Pelko: 50 MB download by YMODEM (1K blocks) against sz into rz in YMODEM through pipes, 5 of each in turns: the median of "
          f"the ratios {ratio:.2f} (goal <= 1.05); the medians {statistics.median(calls) * 1000:.0f} ms and "
          f"{statistics.median(pairs) * 1000:.0f} ms.")
finally:
    for process in processes:
        process.terminate()
        process.wait()
    shutil.rmtree(work)
