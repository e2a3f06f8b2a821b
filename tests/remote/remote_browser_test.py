#!/usr/bin/env python3
"""The tablet remote end to end in a real headless Chromium, driven over the DevTools protocol
(a pipe, no download): ampdesk against eight simulated amplifiers serves the page; the test logs
in with the PIN, sees the eight amplifiers, mutes one and recalls a memory on two (frames in the
simulator's record, its state dump), then checks that wrong PINs lock the address out. A second
ampdesk in demo mode serves a read-only remote that refuses actions.

usage: remote_browser_test.py AMPDESK AMPSIM [SCREENSHOT_DIR]
Exits 77 (skipped) when no chromium is installed."""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

AMPDESK = os.path.abspath(sys.argv[1]) if len(sys.argv) > 2 else ""
AMPSIM = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else ""
SHOTS = sys.argv[3] if len(sys.argv) > 3 else None
PIN = "271828"
LIVE = "http://127.0.0.1:8181"
DEMO = "http://127.0.0.1:8182"
OTHER = "http://127.0.0.1:8183"


ACTIVE = []  # the browser, to show what its page shows when a check fails


def fail(text):
    print("FAIL: " + text, file=sys.stderr)
    if ACTIVE:
        page = ACTIVE.pop()
        print("page: " + str(page.js("document.body.innerText")), file=sys.stderr)
    sys.exit(1)


def wait_for_value(check, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(0.05)
    return None


def wait_for(what, check, timeout=20.0):
    return wait_for_value(check, timeout) or fail("timed out waiting for " + what)


class Browser:
    """Chromium over --remote-debugging-pipe: NUL-terminated JSON messages on fds 3 and 4."""

    def __init__(self, profile):
        exe = shutil.which("chromium") or shutil.which("chromium-browser")
        if not exe:
            print("no chromium installed: skipped")
            sys.exit(77)
        to_chrome_r, self.to_chrome = os.pipe()
        self.from_chrome, from_chrome_w = os.pipe()

        def fds():
            os.dup2(to_chrome_r, 3)
            os.dup2(from_chrome_w, 4)

        self.proc = subprocess.Popen(
            [exe, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--remote-debugging-pipe", "--user-data-dir=" + profile,
             "--disable-background-networking", "--no-proxy-server", "about:blank"],
            preexec_fn=fds, pass_fds=(3, 4, to_chrome_r, from_chrome_w),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        self.buffer = b""
        self.next_id = 0
        self.session = None

    def call(self, method, params=None, session=True):
        self.next_id += 1
        msg = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            msg["sessionId"] = self.session
        os.write(self.to_chrome, json.dumps(msg).encode() + b"\0")
        while True:
            while b"\0" not in self.buffer:
                chunk = os.read(self.from_chrome, 1 << 20)
                if not chunk:
                    fail("chromium ended")
                self.buffer += chunk
            raw, self.buffer = self.buffer.split(b"\0", 1)
            reply = json.loads(raw)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    fail(method + ": " + json.dumps(reply["error"]))
                return reply.get("result", {})

    def open_tab(self):
        target = self.call("Target.createTarget", {"url": "about:blank"}, session=False)
        attached = self.call("Target.attachToTarget",
                             {"targetId": target["targetId"], "flatten": True}, session=False)
        self.session = attached["sessionId"]
        self.target = target["targetId"]
        self.call("Page.enable")
        self.call("Runtime.enable")

    def size(self, width, height):
        """The window's viewport at this size (an emulated one would put the dispatched mouse
        events off their targets)."""
        window = self.call("Browser.getWindowForTarget", {"targetId": self.target}, session=False)
        outer = [width, height]
        for _ in range(3):  # the frame around the viewport is measured, not assumed
            self.call("Browser.setWindowBounds", {"windowId": window["windowId"], "bounds": {
                "width": outer[0], "height": outer[1]}}, session=False)
            inner = wait_for_value(lambda: self.js("[innerWidth, innerHeight]"), 1)
            time.sleep(0.2)
            inner = self.js("[innerWidth, innerHeight]")
            if inner == [width, height]:
                return
            outer = [outer[0] + width - inner[0], outer[1] + height - inner[1]]
        fail("the window is %r, not %dx%d" % (inner, width, height))

    def go(self, url):
        self.call("Page.navigate", {"url": url})
        wait_for("the page at " + url,
                 lambda: self.js("document.readyState === 'complete' && location.href") == url + "/")

    def js(self, expression):
        r = self.call("Runtime.evaluate",
                      {"expression": expression, "returnByValue": True, "awaitPromise": True})
        if "exceptionDetails" in r:
            fail("script error in " + expression + ": " + json.dumps(r["exceptionDetails"]))
        return r["result"].get("value")

    def click(self, selector):
        """A real mouse press and release in the middle of the element."""
        box = wait_for(selector + " to be clickable", lambda: self.js(
            "(() => { const e = document.querySelector(%s); if (!e || e.disabled) return null;"
            " e.scrollIntoView({block: 'center'}); const r = e.getBoundingClientRect();"
            " return r.width > 0 ? [r.x + r.width / 2, r.y + r.height / 2] : null; })()"
            % json.dumps(selector)))
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", {"type": kind, "x": box[0], "y": box[1],
                                                   "button": "left", "clickCount": 1})

    def type_into(self, selector, text):
        self.click(selector)
        self.js("document.querySelector(%s).value = ''" % json.dumps(selector))
        self.call("Input.insertText", {"text": text})

    def screenshot(self, name):
        if not SHOTS:
            return
        import base64
        data = self.call("Page.captureScreenshot", {"format": "png"})["data"]
        with open(os.path.join(SHOTS, name), "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        self.proc.kill()
        self.proc.wait()


def record_lines(path):
    lines = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 7:
                lines.append({"amp": int(parts[1]), "port": int(parts[3]),
                              "bytes": bytes.fromhex(parts[6])})
    return lines


def commands(path, since, amp, code):
    return [r for r in record_lines(path)[since:]
            if r["amp"] == amp and r["port"] == 2861 and r["bytes"][0] == 4 and
            r["bytes"][2] == code]


def dump(sim, state_dir, amp):
    for f in os.listdir(state_dir):
        os.remove(os.path.join(state_dir, f))
    sim.send_signal(signal.SIGUSR1)
    path = os.path.join(state_dir, "amp%02d.json" % amp)
    wait_for("the state dump", lambda: os.path.exists(path) and os.path.getsize(path) > 0)
    time.sleep(0.2)  # the other files of the same dump
    with open(path) as f:
        return json.load(f)


def log_in(b, pin):
    b.type_into("#pin", pin)
    b.click("#login-button")


def main():
    work = tempfile.mkdtemp(prefix="remote-e2e-")
    record = os.path.join(work, "record.txt")
    state_dir = os.path.join(work, "state")
    os.mkdir(state_dir)
    procs = []
    browser = None
    try:
        sim = subprocess.Popen([AMPSIM, "--amps", "8", "--record", record,
                                "--state-dir", state_dir], stdout=subprocess.PIPE, text=True)
        procs.append(sim)
        if not sim.stdout.readline().startswith("ready"):
            fail("the simulator did not start")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        desk = subprocess.Popen([AMPDESK, "--host-address", "127.0.0.1", "--start", "new",
                                 "--no-splash", "--fast-scan", "--web-remote", "127.0.0.1:8181",
                                 "--web-pin", PIN], cwd=work, env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(desk)

        browser = b = Browser(os.path.join(work, "profile"))
        ACTIVE.append(b)
        b.open_tab()
        b.size(390, 844)

        # Log in with the PIN: eight amplifiers, live.
        wait_for("ampdesk's remote", lambda: subprocess.run(
            ["python3", "-c", "import urllib.request; urllib.request.urlopen('%s/')" % LIVE],
            capture_output=True).returncode == 0)
        b.go(LIVE)
        wait_for("the login form", lambda: b.js("!document.getElementById('login').hidden"))
        log_in(b, PIN)
        expected = ["Sim amplifier %d" % n for n in range(1, 9)]
        wait_for("the eight amplifiers read", lambda: sorted(b.js(
            "[...document.querySelectorAll('#amps .amp.online .name')].map(e => e.textContent)"))
            == expected, 60)
        wait_for("the live push", lambda: b.js("document.getElementById('link').textContent")
                 == "live")
        b.screenshot("phone-cards.png")

        # Mute one: amplifier 3 (slot 2) gets its four outputs disabled, the page shows it.
        since = len(record_lines(record))
        b.click("#mute-2")
        wait_for("the mute on the page", lambda: b.js(
            "document.getElementById('mute-2').textContent") == "Unmute")
        if len(commands(record, since, 3, 37)) != 4:
            fail("amplifier 3 did not get four SetChannelEnable frames")
        for other in (1, 2, 4, 5, 6, 7, 8):
            if commands(record, since, other, 37):
                fail("amplifier %d was muted too" % other)
        if dump(sim, state_dir, 3)["muted"] != [True, True, True, True]:
            fail("amplifier 3 is not muted in its state")
        wait_for("the outcome message", lambda: "Mute all outputs: 1 of 1" in b.js(
            "document.getElementById('message').textContent"))

        # Recall memory 7 on two: amplifiers 4 and 6 (slots 3 and 5), chosen on the page.
        b.click("#sel-3")
        b.click("#sel-5")
        wait_for("two selected", lambda: b.js(
            "document.getElementById('selected-count').textContent") == "2 selected")
        b.type_into("#group-memory", "7")
        since = len(record_lines(record))
        b.click("#group-recall")
        wait_for("memory 07 on both", lambda: b.js(
            "['amp-3', 'amp-5'].every(id => document.querySelector('#' + id + ' .mem')"
            ".textContent.startsWith('Memory 07'))"))
        for amp in (4, 6):
            if not any(r["bytes"][3] == 6 for r in commands(record, since, amp, 5)):
                fail("amplifier %d was not asked to activate memory 7" % amp)
            if dump(sim, state_dir, amp)["currentMemory"] != 6:
                fail("amplifier %d is not at memory 7" % amp)
        for other in (1, 2, 3, 5, 7, 8):
            if commands(record, since, other, 5):
                fail("amplifier %d recalled a memory too" % other)
        b.size(1024, 768)
        b.click("#view-rows")
        time.sleep(0.3)
        b.screenshot("tablet-rows.png")
        b.size(768, 1024)
        b.click("#view-cards")
        time.sleep(0.3)
        b.screenshot("tablet-portrait-cards.png")

        # The same button unmutes.
        b.click("#mute-2")
        wait_for("the unmute", lambda: b.js(
            "document.getElementById('mute-2').textContent") == "Mute")

        # A request from another page on this host (another port) carries the remote's cookie
        # (cookies ignore the port) but not its Origin: it changes nothing.
        other = subprocess.Popen([sys.executable, "-m", "http.server", "8183", "--bind",
                                  "127.0.0.1", "--directory", work],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(other)
        wait_for("the other page", lambda: subprocess.run(
            ["python3", "-c", "import urllib.request; urllib.request.urlopen('%s/')" % OTHER],
            capture_output=True).returncode == 0)
        b.go(OTHER)
        since = len(record_lines(record))
        b.js("fetch('%s/api/action', {method: 'POST', mode: 'no-cors', credentials: 'include',"
             " body: JSON.stringify({op: 'mute', amps: [0, 1, 2, 3, 4, 5, 6, 7]})})"
             ".then(() => 0, () => 0)" % LIVE)
        time.sleep(1.0)
        if any(commands(record, since, amp, 37) for amp in range(1, 9)):
            fail("a request from another origin muted amplifiers")

        # Five wrong PINs lock this address out; then even the right one is refused.
        b.go(LIVE)
        b.click("#logout")
        wait_for("the login form", lambda: b.js("!document.getElementById('login').hidden"))
        for i in range(5):
            b.js("document.getElementById('login-error').textContent = ''")
            log_in(b, "000000")
            wait_for("the refusal", lambda: b.js(
                "document.getElementById('login-error').textContent"))
        if "too many" not in b.js("document.getElementById('login-error').textContent"):
            fail("five wrong PINs did not lock out")
        b.js("document.getElementById('login-error').textContent = ''")
        log_in(b, PIN)
        wait_for("the refusal", lambda: b.js("document.getElementById('login-error').textContent"))
        if "too many" not in b.js("document.getElementById('login-error').textContent"):
            fail("the right PIN was taken during the lock-out")
        b.screenshot("phone-locked-out.png")

        # Read-only remote in demo mode: the four demo amplifiers, no action taken. (One
        # ampdesk at a time holds the host ports, even one that goes on in demo mode.)
        desk.kill()
        desk.wait()
        demo_dir = os.path.join(work, "demo")
        os.mkdir(demo_dir)
        demo = subprocess.Popen([AMPDESK, "--start", "demo", "--no-splash", "--web-remote",
                                 "127.0.0.1:8182", "--web-pin", PIN, "--web-remote-readonly"],
                                cwd=demo_dir, env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(demo)
        wait_for("the demo's remote", lambda: subprocess.run(
            ["python3", "-c", "import urllib.request; urllib.request.urlopen('%s/')" % DEMO],
            capture_output=True).returncode == 0)
        b.size(390, 844)
        b.go(DEMO)
        log_in(b, PIN)
        if not wait_for_value(lambda: b.js(
                "document.querySelectorAll('#amps .amp').length") == 4, 20):
            fail("demo amplifiers shown: %r" % b.js("fetch('/api/state').then(r => r.text())"))
        if not b.js("document.getElementById('group').hidden &&"
                    " [...document.querySelectorAll('#amps button')].every(x => x.disabled)"):
            fail("the read-only page offers actions")
        status = b.js("fetch('/api/action', {method: 'POST', credentials: 'same-origin',"
                      " body: JSON.stringify({op: 'mute', amps: [0]})}).then(r => r.status)")
        if status != 403:
            fail("the read-only remote took an action: %r" % status)
        b.screenshot("phone-readonly-demo.png")

        print("ok")
    finally:
        if browser:
            browser.close()
        for p in reversed(procs):
            p.terminate()
            try:
                p.wait(10)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
