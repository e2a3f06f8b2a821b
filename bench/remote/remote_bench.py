#!/usr/bin/env python3
"""Measures the tablet remote against simulated amplifiers (run it inside a network namespace:
scripts/in-netns.sh python3 bench/remote/remote_bench.py AMPDESK AMPSIM):

1. click → frame: a real click on an amplifier's Mute/Unmute in headless Chromium until the
   first SetChannelEnable frame reaches the simulator (its record file, polled), 40 clicks,
   median and 95th percentile;
2. 32 streaming amplifiers and 20 connected pages (WebSocket clients): ampdesk's CPU with and
   without them, and the updates each page gets per second."""

import base64
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "remote"))
import remote_browser_test as rb  # noqa: E402

AMPDESK, AMPSIM = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
PIN = "271828"
PORT = 8181


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_share(pid, seconds):
    before, t0 = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return (cpu_seconds(pid) - before) / (time.monotonic() - t0)


def login_cookie():
    import http.client
    c = http.client.HTTPConnection("127.0.0.1", PORT)
    c.request("POST", "/api/login", body='{"pin":"%s"}' % PIN,
              headers={"Origin": "http://127.0.0.1:%d" % PORT})
    r = c.getresponse()
    r.read()
    return r.getheader("Set-Cookie").split(";")[0]


def page_client(cookie, stop, counts, index):
    s = socket.create_connection(("127.0.0.1", PORT))
    key = base64.b64encode(os.urandom(16)).decode()
    s.sendall(("GET /live HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\n"
               "Connection: Upgrade\r\nSec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n"
               "Origin: http://127.0.0.1:%d\r\nCookie: %s\r\n\r\n" % (PORT, key, PORT, cookie))
              .encode())
    buf = b""
    while b"\r\n\r\n" not in buf:
        buf += s.recv(4096)
    buf = buf.split(b"\r\n\r\n", 1)[1]
    s.settimeout(0.5)
    while not stop.is_set():
        try:
            chunk = s.recv(1 << 16)
        except socket.timeout:
            continue
        if not chunk:
            break
        buf += chunk
        while len(buf) >= 2:  # unmasked server frames
            n = buf[1] & 0x7F
            head = 2 + (2 if n == 126 else 8 if n == 127 else 0)
            if len(buf) < head:
                break
            if n == 126:
                n = int.from_bytes(buf[2:4], "big")
            elif n == 127:
                n = int.from_bytes(buf[2:10], "big")
            if len(buf) < head + n:
                break
            counts[index] += 1
            buf = buf[head + n:]
    s.close()


def main():
    work = tempfile.mkdtemp(prefix="remote-bench-")
    record = os.path.join(work, "record.txt")
    sim = subprocess.Popen([AMPSIM, "--amps", "32", "--record", record],
                           stdout=subprocess.PIPE, text=True)
    sim.stdout.readline()
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    desk = subprocess.Popen([AMPDESK, "--host-address", "127.0.0.1", "--start", "new",
                             "--no-splash", "--fast-scan", "--web-remote", "127.0.0.1:%d" % PORT,
                             "--web-pin", PIN], cwd=work, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    browser = None
    try:
        b = browser = rb.Browser(os.path.join(work, "profile"))
        b.open_tab()
        b.size(1024, 768)
        rb.wait_for("the remote", lambda: subprocess.run(
            ["python3", "-c", "import urllib.request; urllib.request.urlopen('http://127.0.0.1:%d/')"
             % PORT], capture_output=True).returncode == 0, 60)
        b.go("http://127.0.0.1:%d" % PORT)
        rb.wait_for("the login form", lambda: b.js("!document.getElementById('login').hidden"))
        rb.log_in(b, PIN)
        rb.wait_for("32 amplifiers read", lambda: b.js(
            "document.querySelectorAll('#amps .amp.online').length === 32 &&"
            " !document.getElementById('mute-0').disabled"), 120)

        idle = cpu_share(desk.pid, 10)

        latencies = []
        for _ in range(40):
            rb.wait_for("the button", lambda: not b.js(
                "document.getElementById('mute-0').disabled"))
            size = os.path.getsize(record)
            t0 = time.monotonic()
            b.click("#mute-0")
            while True:
                with open(record) as f:
                    f.seek(size)
                    new = f.read()
                if any(len(l.split()) == 7 and l.split()[1] == "1" and
                       l.split()[6].startswith("0400" + "25") for l in new.splitlines()):
                    break
                time.sleep(0.001)
            latencies.append((time.monotonic() - t0) * 1000)
            time.sleep(0.3)
        latencies.sort()
        print("click -> frame over %d clicks: median %.1f ms, 95th percentile %.1f ms" % (
            len(latencies), statistics.median(latencies),
            latencies[int(len(latencies) * 0.95) - 1]))
        browser.close()
        browser = None
        time.sleep(1)

        base = cpu_share(desk.pid, 10)
        cookie = login_cookie()
        stop = threading.Event()
        counts = [0] * 20
        threads = [threading.Thread(target=page_client, args=(cookie, stop, counts, i))
                   for i in range(20)]
        for t in threads:
            t.start()
        time.sleep(2)
        start_counts = list(counts)
        t0 = time.monotonic()
        loaded = cpu_share(desk.pid, 10)
        elapsed = time.monotonic() - t0
        rates = [(c - s) / elapsed for c, s in zip(counts, start_counts)]
        stop.set()
        for t in threads:
            t.join()
        print("ampdesk CPU with 32 streaming amplifiers: %.1f %% of a core without pages"
              " (%.1f %% with the browser page open before), %.1f %% with 20 pages"
              % (base * 100, idle * 100, loaded * 100))
        print("updates per page per second: min %.1f, median %.1f" % (
            min(rates), statistics.median(rates)))
    finally:
        if browser:
            browser.close()
        desk.kill()
        sim.terminate()
        desk.wait()
        sim.wait()


main()
