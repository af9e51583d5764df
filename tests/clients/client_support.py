# What the client tests share: a scratch sample setup, the try-out listener, bounded reads, the log.
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
EXAMPLES_DIR = os.path.join(SOURCE_DIR, "examples")
TRYOUT = os.path.join(EXAMPLES_DIR, "telnet-tryout")

# Every item's file date in the scratch setup, so that the viewer's "Date"
# line does not depend on when the tree was checked out: 15 March 1994, noon,
# read by the door in UTC (the listener passes TZ=UTC on).
ITEM_DATE = 763732800

BOUND = 15  # seconds any one expected screen may take to arrive


class TestFailure(Exception):
    """A check failed; the message says which and what was seen."""


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def skip(message):
    print("SKIP: " + message, flush=True)


def escaped(data, limit=3000):
    """Bytes as readable text for failure messages (the tail when long)."""
    text = data[-limit:].decode("latin-1")
    return "".join(c if " " <= c <= "~" else "\\x%02x" % ord(c) for c in text)


def run_bounded(test, seconds):
    """Runs test() under an alarm, so that no failure mode can hang ctest;
    prints the outcome and returns the exit status (0 passed, 1 failed)."""
    def expired(signum, frame):
        raise TestFailure("the test did not end within %d seconds" % seconds)
    signal.signal(signal.SIGALRM, expired)
    signal.alarm(seconds)
    try:
        test()
    except TestFailure as failure:
        print("FAIL: %s" % failure, flush=True)
        return 1
    finally:
        signal.alarm(0)
    print("PASS", flush=True)
    return 0


class ScratchSetup:
    """A copy of examples/ in a temporary directory, removed on exit."""

    def __init__(self, nelkkey=None):
        self.root = tempfile.mkdtemp(prefix="nelk-clients-")
        self.dir = os.path.join(self.root, "examples")
        shutil.copytree(EXAMPLES_DIR, self.dir)
        log = os.path.join(self.dir, "NELK.LOG")
        if os.path.exists(log):
            os.remove(log)  # left by a sysop's run in examples/
        self.database, self.no_database_reason = self._prepare_database(nelkkey)
        self._fix_item_dates()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.root, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def _prepare_database(self, nelkkey):
        """True when the setup has items to find; else False and why not.
        An empty BASE.FIL is built with nelkkey when that is given."""
        if not os.path.exists(self.path("DIR.FIL")):
            return False, "examples/DIR.FIL is missing"
        base = self.path("BASE.FIL")
        if os.path.exists(base) and os.path.getsize(base) > 0:
            return True, ""
        if not nelkkey:
            return False, "examples/BASE.FIL is empty and no --nelkkey was given to build it"
        env = dict(os.environ, NELK_DRIVE_N=self.dir)
        built = subprocess.run([nelkkey], cwd=self.dir, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        check(built.returncode == 0,
              "nelkkey failed (%d): %s" % (built.returncode, escaped(built.stdout)))
        if not os.path.exists(base) or os.path.getsize(base) == 0:
            return False, "nelkkey built an empty BASE.FIL from examples/DIR.FIL"
        print("note: examples/BASE.FIL is empty; built the index with nelkkey in the scratch copy",
              flush=True)
        return True, ""

    def _fix_item_dates(self):
        items = self.path("items")
        for folder, _, files in os.walk(items):
            for name in files:
                os.utime(os.path.join(folder, name), (ITEM_DATE, ITEM_DATE))

    def log_entries(self):
        """NELK.LOG's lines as (pid, text): the door's process id of a line
        that begins "Pid <n>: " after its date and time (else None), and the
        text after them."""
        try:
            with open(self.path("NELK.LOG"), "rb") as log:
                raw = log.read().decode("cp437")
        except FileNotFoundError:
            return []
        entries = []
        for line in raw.splitlines():
            if not line:
                continue
            text = re.sub(r"^\d\d-\d\d-\d{4} / \d\d:\d\d:\d\d ", "", line)
            tagged = re.match(r"Pid (\d+): (.*)$", text, re.S)
            entries.append((int(tagged.group(1)), tagged.group(2)) if tagged else (None, text))
        return entries

    def log_lines(self):
        """The texts of NELK.LOG's lines, without their date, time and pid."""
        return [text for _, text in self.log_entries()]


class Listener:
    """The try-out listener on a free loopback port, serving the scratch setup."""

    def __init__(self, door, setup_dir, door_args=()):
        command = [sys.executable, TRYOUT, "--port", "0", "--door", door, "--dir", setup_dir]
        if door_args:
            command += ["--"] + list(door_args)
        env = {name: value for name, value in os.environ.items() if not name.startswith("NELK")}
        env["TZ"] = "UTC"
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, env=env, start_new_session=True)
        self.lines = []
        self._changed = threading.Condition()
        threading.Thread(target=self._collect, daemon=True).start()
        found = self.wait_for_line(r"listening on 127\.0\.0\.1:(\d+)", BOUND)
        self.port = int(found.group(1))

    def _collect(self):
        for raw in self.process.stdout:
            with self._changed:
                self.lines.append(raw.decode("utf-8", "replace").rstrip("\n"))
                self._changed.notify_all()
        with self._changed:
            self.lines.append(None)  # the listener's output ended
            self._changed.notify_all()

    def wait_for_line(self, pattern, timeout):
        """The match of the first output line matching pattern; fails after timeout."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                for line in self.lines:
                    found = re.search(pattern, line) if line is not None else None
                    if found:
                        return found
                left = deadline - time.monotonic()
                if left <= 0 or (self.lines and self.lines[-1] is None):
                    raise TestFailure("the listener never printed %r; it printed: %s"
                                      % (pattern, self.output()))
                self._changed.wait(left)

    def output(self):
        return " | ".join(line for line in self.lines if line is not None)

    def door_pids(self):
        return [int(m.group(1)) for m in (re.search(r"door pid (\d+)$", line or "")
                                          for line in self.lines) if m]

    def stop(self):
        """Stops the listener (SIGINT, as Ctrl-C) and makes sure no door it
        started still runs; returns its exit status."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait(timeout=10)
        for pid in self.door_pids():
            try:
                os.kill(pid, signal.SIGKILL)  # an orphan left by a killed listener
            except (ProcessLookupError, PermissionError):
                pass
        return self.process.returncode


class ByteReader:
    """What one end of a connection received, read with bounded waits.
    receive() returns the bytes available: b"" at the end of the stream,
    None when what was read held nothing for the reader."""

    def __init__(self, fileno, receive, what):
        self.fileno = fileno
        self.receive = receive
        self.what = what
        self.data = b""
        self.matched = 0  # reads look for their pattern after the last match
        self.ended = False

    def _read_once(self, timeout):
        if self.ended:
            return False
        readable, _, _ = select.select([self.fileno], [], [], max(timeout, 0))
        if not readable:
            return False
        chunk = self.receive()
        if chunk is None:
            return False
        if not chunk:
            self.ended = True
            return False
        self.data += chunk
        return True

    def read_until(self, pattern, timeout=BOUND):
        """Reads until the regular expression (bytes) matches after the last
        match; returns the match and moves past it. Fails on timeout or end."""
        expression = re.compile(pattern, re.DOTALL)
        deadline = time.monotonic() + timeout
        while True:
            found = expression.search(self.data, self.matched)
            if found:
                self.matched = found.end()
                return found
            left = deadline - time.monotonic()
            if left <= 0 or self.ended:
                raise TestFailure("%s: %r did not arrive (%s); the last bytes were: %s"
                                  % (self.what, pattern, "ended" if self.ended else "timeout",
                                     escaped(self.data[self.matched:])))
            self._read_once(min(left, 0.2))

    def settle(self, quiet=0.3, limit=3.0):
        """Reads until nothing arrives for quiet seconds (at most limit)."""
        deadline = time.monotonic() + limit
        last = time.monotonic()
        while time.monotonic() < deadline and time.monotonic() - last < quiet:
            if self._read_once(0.05):
                last = time.monotonic()

    def read_to_end(self, timeout=BOUND):
        """Reads until the other side closes; fails on timeout."""
        deadline = time.monotonic() + timeout
        while not self.ended:
            check(time.monotonic() < deadline,
                  "%s: still open after %d seconds; the last bytes were: %s"
                  % (self.what, timeout, escaped(self.data[self.matched:])))
            self._read_once(0.2)


def wait_for_log_end(setup, expected, timeout=BOUND):
    """Waits until NELK.LOG's last line is expected; fails with the log."""
    deadline = time.monotonic() + timeout
    while True:
        lines = setup.log_lines()
        if lines and lines[-1] == expected:
            return lines
        check(time.monotonic() < deadline,
              "NELK.LOG does not end in %r: %r" % (expected, lines))
        time.sleep(0.1)
