#!/usr/bin/env python3
# The benchmark driver: every pair of nelk and its peer, run side by side, and the table of medians.
"""Runs the door and the builder side by side with the tools a sysop would compare them with.

Every pair is run in each round, nelk and its peer one right after the other
(which of them goes first alternates from round to round), after one warm-up
round that is not counted. The table gives the medians and the ratio
nelk/peer of the medians. Every wait is bounded; a door that stops answering
is killed and the run fails.
"""

import argparse
import datetime
import fcntl
import json
import os
import re
import select
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import tty

LOGO_Q = b"(Enter = 1)"
MENU_Q = b"Your choice:"
FULL_Q = b"Words to search for in the full texts:"
HITS_Q = b"items found. Show the list? (Y/n)"
NO_HIT = b"No item matches your search."
KEY_Q = b"Keywords to search for:"
LOGOFF_Q = b"Do you really want to log off? (Y/n)"

STEP_TIMEOUT = 30.0   # the longest any one step may take
SETTLE = 0.05         # after a prompt, before the next keys (outside every timed span)

now = time.perf_counter


class BenchError(Exception):
    pass


def set_nonblocking(fd):
    fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) | os.O_NONBLOCK)


class Channel:
    """The caller's end of a line (a pty master or a socket): everything
    received is kept, with the time each chunk arrived."""

    def __init__(self, fd):
        self.fd = fd
        set_nonblocking(fd)
        self.data = bytearray()
        self.scan = 0  # waits look for markers from here on
        self.ended = False
        self.first_at = None  # arrival of the first byte after the last mark()

    def _read_ready(self):
        got = False
        while True:
            try:
                chunk = os.read(self.fd, 1 << 20)
            except BlockingIOError:
                return got
            except OSError:  # EIO: the pty's other side has gone
                self.ended = True
                return got
            if not chunk:
                self.ended = True
                return got
            if self.first_at is None:
                self.first_at = now()
            self.data += chunk
            got = True

    def pump(self, timeout):
        """Waits up to timeout for data and reads all that is there."""
        if self.ended:
            return False
        ready, _, _ = select.select([self.fd], [], [], max(0.0, timeout))
        return bool(ready) and self._read_ready()

    def mark(self):
        self.scan = len(self.data)
        self.first_at = None

    def wait_for(self, marker, timeout=STEP_TIMEOUT):
        """The time the chunk holding marker (past the mark) arrived."""
        deadline = now() + timeout
        start = self.scan
        while True:
            at = self.data.find(marker, start)
            if at >= 0:
                arrived = now()
                self.scan = at + len(marker)
                return arrived
            # Only what comes next can complete the marker: searching all of a
            # long output again after every read would make this reader, not
            # the door, the slow end of a pseudo-terminal.
            start = max(start, len(self.data) - len(marker) + 1)
            if self.ended or now() >= deadline:
                raise BenchError("waited in vain for %r; last bytes %r" %
                                 (marker, bytes(self.data[-200:])))
            self.pump(deadline - now())

    def wait_bytes(self, count, timeout=STEP_TIMEOUT):
        """Reads until count bytes arrived past the mark; the arrival time of the last."""
        deadline = now() + timeout
        while len(self.data) - self.scan < count:
            if self.ended or now() >= deadline:
                raise BenchError("got %d of %d bytes" % (len(self.data) - self.scan, count))
            self.pump(deadline - now())
        return now()

    def settle(self):
        self.pump(SETTLE)
        deadline = now() + SETTLE
        while now() < deadline:
            self.pump(deadline - now())

    def send(self, data):
        deadline = now() + STEP_TIMEOUT
        while data:
            try:
                n = os.write(self.fd, data)
                data = data[n:]
            except BlockingIOError:
                self.pump(0.01)
            if now() > deadline:
                raise BenchError("could not send")


def open_pty():
    """A pty in raw mode: the master, and the slave's path for the child."""
    master, slave = os.openpty()
    tty.setraw(slave)
    name = os.ttyname(slave)
    os.close(slave)
    return master, name


def tcp_pair():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    client = socket.create_connection(listener.getsockname(), timeout=10)
    server, _ = listener.accept()
    listener.close()
    client.setblocking(False)
    return client, server


def child_env(extra):
    env = {k: v for k, v in os.environ.items() if not k.startswith("NELK")}
    env.update(extra)
    return env


def reap(pid, timeout=STEP_TIMEOUT):
    """Waits for the child; kills it after timeout. The rusage of the child."""
    deadline = now() + timeout
    while True:
        got, status, usage = os.wait4(pid, os.WNOHANG)
        if got == pid:
            return status, usage
        if now() >= deadline:
            os.kill(pid, signal.SIGKILL)
            os.wait4(pid, 0)
            raise BenchError("pid %d did not end in time" % pid)
        time.sleep(0.0005)


def spawn(argv, cwd, env, actions, setsid=False):
    """posix_spawn (no fork of the Python process) in cwd; the time just before."""
    old = os.getcwd()
    os.chdir(cwd)
    try:
        t0 = now()
        pid = os.posix_spawn(argv[0], argv, env, file_actions=actions, setsid=setsid)
    finally:
        os.chdir(old)
    return pid, t0


def run_timed(argv, cwd, env=None, stdout_path=os.devnull):
    """Runs a peer to its end: wall seconds from the spawn, CPU seconds, exit status."""
    actions = [(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
               (os.POSIX_SPAWN_OPEN, 1, stdout_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
               (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
    pid, t0 = spawn(argv, cwd, env or os.environ, actions)
    status, usage = reap(pid)
    wall = now() - t0
    return wall, usage.ru_utime + usage.ru_stime, status


def proc_fields(pid):
    with open("/proc/%d/stat" % pid) as f:
        rest = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    cpu_stat = (int(rest[11]) + int(rest[12])) / ticks  # utime, stime
    try:
        with open("/proc/%d/schedstat" % pid) as f:
            run_ns, _, slices = f.read().split()[:3]
        sched = (int(run_ns) / 1e9, int(slices))
    except OSError:
        sched = (None, None)
    return cpu_stat, sched


def vm_hwm_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return None


class Door:
    """One call of the door over a pty (-P0) or a loopback telnet socket (-P3)."""

    def __init__(self, setup, line, wrap=()):
        """wrap: a command the door runs under (a profiler), none for the benchmark."""
        self.setup = setup
        env = child_env({"NELK_DRIVE_X": setup.drive})
        if line == "pty":
            master, name = open_pty()
            actions = [(os.POSIX_SPAWN_OPEN, 0, name, os.O_RDWR, 0),  # the controlling terminal
                       (os.POSIX_SPAWN_DUP2, 0, 1),
                       (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0),
                       (os.POSIX_SPAWN_CLOSE, master)]
            argv = list(wrap) + [setup.nelk, "-P0", "-NBENCH", "-ANSI"]
            self.pid, self.t0 = spawn(argv, setup.home, env, actions, setsid=True)
            self.line = Channel(master)
            self._keep = None
        else:
            client, server = tcp_pair()
            actions = [(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
                       (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                       (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0),
                       (os.POSIX_SPAWN_DUP2, server.fileno(), 3),
                       (os.POSIX_SPAWN_CLOSE, client.fileno())]
            argv = list(wrap) + [setup.nelk, "-P3", "-NBENCH", "-ANSI"]
            self.pid, self.t0 = spawn(argv, setup.home, env, actions, setsid=True)
            server.close()
            self._keep = client
            self.line = Channel(client.fileno())
        self.startup = self.line.wait_for(LOGO_Q) - self.t0
        self.hwm_startup = vm_hwm_kib(self.pid)
        self.answer(b"1\r", MENU_Q)

    def answer(self, keys, marker):
        """Sends keys after the prompt has settled; the seconds until marker.
        The door's CPU seconds for the step are left in self.cpu."""
        self.line.settle()
        self.line.mark()
        before = self.cpu_seconds()
        t0 = now()
        self.line.send(keys)
        arrived = self.line.wait_for(marker)
        self.cpu = self.cpu_seconds() - before
        return arrived - t0

    def cpu_seconds(self):
        """The door's CPU time so far (schedstat, else the 10 ms ticks of stat)."""
        stat, (sched, _) = proc_fields(self.pid)
        return stat if sched is None else sched

    def full_text(self, words):
        """One full-text search from the menu's prompt: seconds from the words
        sent to the hits question, and the hit count."""
        self.answer(b"F\r", FULL_Q)
        seconds = self.answer(words.encode() + b"\r", HITS_Q)
        self.step_cpu = self.cpu
        tail = bytes(self.line.data[max(0, self.line.scan - 120):self.line.scan])
        hits = int(re.findall(rb"(\d+) " + re.escape(HITS_Q), tail)[-1])
        self.answer(b"N\r", FULL_Q)
        self.answer(b"\r", MENU_Q)
        return seconds, hits

    def area_list(self, area_bytes):
        """The area list before the keyword prompt: bytes per second from the
        key sent to the prompt, and from the first byte received to it."""
        self.line.settle()
        self.line.mark()
        before = self.cpu_seconds()
        t0 = now()
        self.line.send(b"K\r")
        t1 = self.line.wait_for(KEY_Q)
        self.step_cpu = self.cpu_seconds() - before
        first = self.line.first_at
        self.answer(b"\r", MENU_Q)
        return area_bytes / (t1 - t0), area_bytes / (t1 - first)

    def idle(self, seconds):
        """CPU seconds of the door while it waits at the menu prompt."""
        self.line.settle()
        stat0, (sched0, slices0) = proc_fields(self.pid)
        deadline = now() + seconds
        while now() < deadline:
            self.line.pump(deadline - now())
        stat1, (sched1, slices1) = proc_fields(self.pid)
        sched = None if sched0 is None else sched1 - sched0
        return stat1 - stat0, sched, None if slices0 is None else slices1 - slices0

    def hwm(self):
        return vm_hwm_kib(self.pid)

    def log_off(self):
        self.answer(b"G\r", LOGOFF_Q)
        self.line.settle()
        self.line.send(b"Y\r")
        status, _ = reap(self.pid)
        if self._keep is None:
            os.close(self.line.fd)
        else:
            self._keep.close()
        if status != 0:
            raise BenchError("the door ended with status %d" % status)


def cat_over(line, paths, cwd):
    """cat of the files to a raw pty or a loopback socket, read on the other
    side: seconds from the spawn to the last byte."""
    total = sum(os.path.getsize(os.path.join(cwd, p)) for p in paths)
    if line == "pty":
        master, name = open_pty()
        actions = [(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
                   (os.POSIX_SPAWN_OPEN, 1, name, os.O_WRONLY | os.O_NOCTTY, 0),
                   (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0),
                   (os.POSIX_SPAWN_CLOSE, master)]
        channel = Channel(master)
        keep = None
        # The harness holds the slave open too: once cat's end closes, a
        # master with no slave left may report EIO before every byte is read.
        slave = os.open(name, os.O_RDWR | os.O_NOCTTY)
    else:
        client, server = tcp_pair()
        actions = [(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
                   (os.POSIX_SPAWN_DUP2, server.fileno(), 1),
                   (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0),
                   (os.POSIX_SPAWN_CLOSE, client.fileno())]
        channel = Channel(client.fileno())
        keep = client
    try:
        pid, t0 = spawn([tool("cat")] + list(paths), cwd, os.environ, actions)
        if keep is not None:
            server.close()
        t_last = channel.wait_bytes(total)
        reap(pid)
    finally:
        if keep is None:
            os.close(slave)
            os.close(master)
        else:
            keep.close()
    return t_last - t0


class Setup:
    def __init__(self, args, corpus):
        self.nelk = os.path.abspath(args.nelk)
        self.nelkkey = os.path.abspath(args.nelkkey)
        self.search_bench = os.path.abspath(args.search_bench)
        self.home = os.path.join(args.corpus, "door")
        self.drive = os.path.join(self.home, "drive")
        self.items = corpus["door"]["items"]
        self.words = corpus["words"]
        builder = corpus["builders"][str(args.builder_items)]
        self.builder_home = builder["home"]
        self.builder_files = builder["files"]
        self.area_bytes = os.path.getsize(os.path.join(self.home, "AREAS_A.TXT"))


def tool(name):
    path = shutil.which(name)
    if path is None:
        raise BenchError("%s is not installed" % name)
    return path


def grep_one(setup, word):
    out = tempfile.NamedTemporaryFile(delete=False)
    out.close()
    env = dict(os.environ, LC_ALL="C")
    wall, cpu, status = run_timed([tool("grep"), "-F", "-i", "-l", word] + setup.items,
                                  setup.home, env=env, stdout_path=out.name)
    hits = len(open(out.name, "rb").read().splitlines())
    os.unlink(out.name)
    return wall, hits


def grep_pipeline(setup, words):
    script = ('LC_ALL=C; export LC_ALL; grep -F -i -H -- "$W1" "$@" | grep -F -i -- "$W2" | '
              'grep -F -i -- "$W3" | cut -d: -f1 | uniq')
    return _three(setup, ["/bin/sh", "-c", script, "sh"] + setup.items, words)


def awk_three(setup, words):
    prog = ('{ l = toupper($0) } index(l, W1) && index(l, W2) && index(l, W3) '
            '{ print FILENAME; nextfile }')
    argv = [tool("awk"), "-v", "W1=" + words[0].upper(),
            "-v", "W2=" + words[1].upper(), "-v", "W3=" + words[2].upper(), prog]
    return _three(setup, argv + setup.items, words)


def _three(setup, argv, words):
    out = tempfile.NamedTemporaryFile(delete=False)
    out.close()
    env = dict(os.environ, LC_ALL="C", W1=words[0], W2=words[1], W3=words[2])
    wall, cpu, status = run_timed(argv, setup.home, env=env, stdout_path=out.name)
    hits = len(set(open(out.name, "rb").read().splitlines()))
    os.unlink(out.name)
    return wall, hits


def keyword_search(setup, words):
    env = child_env({"NELK_DRIVE_X": setup.drive})
    out = subprocess.run([setup.search_bench, setup.home, "keywords", "15"] + words,
                         env=env, capture_output=True, timeout=STEP_TIMEOUT, check=True)
    result = json.loads(out.stdout)
    return result["cpu_per_search_s"], result["one_pass_s"], result["hits"]


def builder_run(setup):
    env = child_env({"NELK_DRIVE_X": os.path.join(setup.builder_home, "drive")})
    wall, cpu, status = run_timed([setup.nelkkey], setup.builder_home, env=env)
    if status != 0:
        raise BenchError("nelkkey ended with status %d" % status)
    return wall


def head_run(setup):
    wall, cpu, status = run_timed([tool("head"), "-q", "-n", "2"] + setup.builder_files,
                                  setup.builder_home)
    return wall


# The pairs --only can name, in the order a round runs them.
PAIRS = ["startup", "fulltext1", "fulltext3", "area-pty", "area-socket", "idle", "keywords",
         "index"]


def run_rounds(setup, rounds, idle_seconds, log, only=PAIRS):
    s = {k: [] for k in [
        "ft1", "grep1", "ft3", "pipe3", "awk3", "kw", "kwpass", "area_pty", "area_pty_steady",
        "area_pty_cpu", "cat_pty", "area_sock", "area_sock_steady", "area_sock_cpu", "cat_sock",
        "start", "start_sock", "cat_start", "ft1_cpu", "ft3_cpu",
        "idle_stat", "idle_sched", "idle_slices", "nelkkey", "head", "hwm"]}
    hits = {}
    w = setup.words
    start_files = ["DIR.FIL", "BASE.FIL", "LOGO.ANS"]
    for r in range(rounds + 1):
        counted = r > 0
        nelk_first = r % 2 == 0
        got = {k: [] for k in s}

        def pair(door_step, peer_step):
            if nelk_first:
                door_step()
                peer_step()
            else:
                peer_step()
                door_step()

        def maybe(name, door_step, peer_step):
            if name in only:
                pair(door_step, peer_step)

        # Start-up, full-text searches and the area list over a pty.
        pty_steps = {"startup", "fulltext1", "fulltext3", "area-pty"}
        box = {}

        def door_pty():
            box["door"] = Door(setup, "pty")
            got["start"].append(box["door"].startup)

        if "startup" in only:
            pair(door_pty, lambda: got["cat_start"].append(
                cat_over("pty", start_files, setup.home)))
        elif pty_steps & set(only):
            door_pty()
        door = box.get("door")

        def ft1():
            t, n = door.full_text(w["one"])
            got["ft1"].append(t)
            got["ft1_cpu"].append(door.step_cpu)
            hits["ft1"] = n

        def g1():
            t, n = grep_one(setup, w["one"])
            got["grep1"].append(t)
            hits["grep1"] = n

        maybe("fulltext1", ft1, g1)

        def ft3():
            t, n = door.full_text(" ".join(w["three"]))
            got["ft3"].append(t)
            got["ft3_cpu"].append(door.step_cpu)
            hits["ft3"] = n

        def p3():
            t, n = grep_pipeline(setup, w["three"])
            got["pipe3"].append(t)
            hits["pipe3"] = n
            t, n = awk_three(setup, w["three"])
            got["awk3"].append(t)
            hits["awk3"] = n

        maybe("fulltext3", ft3, p3)

        def area_pty():
            request, steady = door.area_list(setup.area_bytes)
            got["area_pty"].append(request)
            got["area_pty_steady"].append(steady)
            got["area_pty_cpu"].append(door.step_cpu)

        maybe("area-pty", area_pty, lambda: got["cat_pty"].append(
            setup.area_bytes / cat_over("pty", ["AREAS_A.TXT"], setup.home)))
        if door is not None:
            got["hwm"].append(door.hwm())
            got["hwm"].append(door.hwm_startup)
            door.log_off()

        # The area list and idling over a loopback telnet socket.
        sock = Door(setup, "socket") if {"area-socket", "idle"} & set(only) else None
        if sock is not None:
            got["start_sock"].append(sock.startup)

        def area_sock():
            request, steady = sock.area_list(setup.area_bytes)
            got["area_sock"].append(request)
            got["area_sock_steady"].append(steady)
            got["area_sock_cpu"].append(sock.step_cpu)

        maybe("area-socket", area_sock, lambda: got["cat_sock"].append(
            setup.area_bytes / cat_over("socket", ["AREAS_A.TXT"], setup.home)))
        if "idle" in only:
            stat, sched, slices = sock.idle(idle_seconds)
            got["idle_stat"].append(stat)
            if sched is not None:
                got["idle_sched"].append(sched)
                got["idle_slices"].append(slices)
        if sock is not None:
            got["hwm"].append(sock.hwm())
            sock.log_off()

        # The keyword search in-process, and the builder.
        if "keywords" in only:
            kw, kwpass, hits["kw"] = keyword_search(setup, w["five"])
            got["kw"].append(kw)
            got["kwpass"].append(kwpass)
        maybe("index", lambda: got["nelkkey"].append(builder_run(setup)),
              lambda: got["head"].append(head_run(setup)))

        if counted:
            for k, v in got.items():
                s[k].extend(v)
        log("round %d%s: %s" % (r, "" if counted else " (warm-up)", round_summary(got)))
    return s, hits


def round_summary(got):
    """One round's headline numbers, nelk/peer, of the pairs that ran."""
    parts = []
    if got["ft1"]:
        parts.append("full-text %.0f/%.0f ms" % (got["ft1"][0] * 1e3, got["grep1"][0] * 1e3))
    if got["ft3"]:
        parts.append("three words %.0f/%.0f ms" %
                     (got["ft3"][0] * 1e3, min(got["pipe3"][0], got["awk3"][0]) * 1e3))
    for kind, label in (("pty", "pty"), ("sock", "socket")):
        if got["area_" + kind]:
            parts.append("area %s %.1f/%.1f MB/s" % (label, got["area_" + kind][0] / 1e6,
                                                    got["cat_" + kind][0] / 1e6))
    if got["nelkkey"]:
        parts.append("nelkkey %.0f/%.0f ms" % (got["nelkkey"][0] * 1e3, got["head"][0] * 1e3))
    return ", ".join(parts)


def machine():
    model = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return {
        "nproc": len(os.sched_getaffinity(0)),
        "cpu": model,
        "kernel": os.uname().release,
    }


def med(values):
    return statistics.median(values) if values else float("nan")


def build_table(s, hits, setup, idle_seconds):
    """Rows: work, nelk, peer, ratio, target, met."""
    rows = []

    def ms(x):
        return "%.1f ms" % (x * 1e3)

    def mbs(x):
        return "%.1f MB/s" % (x / 1e6)

    # A pair left out by --only has no samples and no row.
    if s["ft1"]:
        ft1, g1 = med(s["ft1"]), med(s["grep1"])
        rows.append(["full-text search, one word, %d items, no keyword hit (pty)" %
                     len(setup.items), ms(ft1), "grep -F -i -l: " + ms(g1), "%.2f" % (ft1 / g1),
                     "<= 1.0", ft1 / g1 <= 1.0])
    if s["ft3"]:
        ft3, p3, a3 = med(s["ft3"]), med(s["pipe3"]), med(s["awk3"])
        best = min(p3, a3)
        rows.append(["full-text search, three words on one line (pty)", ms(ft3),
                     "grep pipeline: %s, awk: %s" % (ms(p3), ms(a3)), "%.2f" % (ft3 / best),
                     "<= 1.0 (faster peer)", ft3 / best <= 1.0])
    if s["kw"]:
        kw, kp = med(s["kw"]), med(s["kwpass"])
        rows.append(["keyword search, %d items, five words (CPU per search)" % len(setup.items),
                     "%.1f us" % (kw * 1e6), "one pass over the keywords: %.1f us" % (kp * 1e6),
                     "%.2f" % (kw / kp), "< 200 us CPU", kw < 200e-6])
    for kind, label in (("pty", "pseudo-terminal"), ("sock", "loopback telnet socket")):
        if not s["area_" + kind]:
            continue
        a, c = med(s["area_" + kind]), med(s["cat_" + kind])
        rows.append(["1 MiB area file to the caller, %s (throughput)" % label, mbs(a),
                     "cat: " + mbs(c), "%.2f" % (a / c), ">= 0.9", a / c >= 0.9])
    if s["cat_start"]:
        st, cs = med(s["start"]), med(s["cat_start"])
        rows.append(["start-up to the logo question, %d items (pty)" % len(setup.items), ms(st),
                     "cat DIR.FIL BASE.FIL LOGO.ANS: " + ms(cs), "%.2f" % (st / cs), "<= 2",
                     st / cs <= 2])
    if s["idle_stat"]:
        idle = med(s["idle_sched"]) if s["idle_sched"] else med(s["idle_stat"])
        rows.append(["idle at the menu prompt %g s, watchdog running (socket): CPU" %
                     idle_seconds, "%.2f ms" % (idle * 1e3), "zero", "", "< 10 ms",
                     idle < 10e-3])
    if s["nelkkey"]:
        nk, hd = med(s["nelkkey"]), med(s["head"])
        rows.append(["index 20 directories of %d items" % (len(setup.builder_files) // 20),
                     "nelkkey: " + ms(nk), "head -q -n 2: " + ms(hd), "%.2f" % (nk / hd),
                     "<= 1.2", nk / hd <= 1.2])
    if s["hwm"]:
        hwm = max(s["hwm"])
        rows.append(["peak RSS of the door, %d items (VmHWM)" % len(setup.items),
                     "%.2f MiB" % (hwm / 1024), "", "", "< 8 MiB", hwm < 8 * 1024])
    return rows


def render(rows, info, s, hits, idle_seconds):
    lines = []
    lines.append("| work | nelk | peer | nelk/peer | target | met |")
    lines.append("|---|---|---|---|---|---|")
    for work, n, p, ratio, target, met in rows:
        lines.append("| %s | %s | %s | %s | %s | %s |" %
                     (work, n, p, ratio, target, "yes" if met else "**no**"))
    lines.append("")
    lines.append("Machine: %d CPUs, %s, Linux %s. %d rounds after one warm-up round; "
                 "medians; ratios of the medians." %
                 (info["nproc"], info["cpu"], info["kernel"], info["rounds"]))
    extra = []
    # Lines of pairs left out by --only would say nan or None.
    if hits:
        extra.append("hits: full-text one word nelk %s / grep %s; three words nelk %s / pipeline "
                     "%s / awk %s; keyword search %s" % (hits.get("ft1"), hits.get("grep1"),
                                                         hits.get("ft3"), hits.get("pipe3"),
                                                         hits.get("awk3"), hits.get("kw")))
    if s["area_pty"] or s["area_sock"]:
        extra.append("area file: the door's CPU for the 1 MiB list %.1f ms over the pty, %.1f ms "
                     "over the socket; from the first byte received to the prompt %.1f MB/s over "
                     "the pty, %.1f MB/s over the socket" %
                     (med(s["area_pty_cpu"]) * 1e3, med(s["area_sock_cpu"]) * 1e3,
                      med(s["area_pty_steady"]) / 1e6, med(s["area_sock_steady"]) / 1e6))
    if s["ft1"] or s["ft3"]:
        extra.append("full-text search: the door's CPU %.1f ms (one word), %.1f ms (three words)" %
                     (med(s["ft1_cpu"]) * 1e3, med(s["ft3_cpu"]) * 1e3))
    if s["start_sock"]:
        extra.append("start-up over the socket: %.1f ms" % (med(s["start_sock"]) * 1e3))
    if s["idle_sched"]:
        extra.append("idle %g s: %.2f ms on the CPU (schedstat), %.0f wake-ups; "
                     "utime+stime %.0f ms (10 ms ticks)" %
                     (idle_seconds, med(s["idle_sched"]) * 1e3, med(s["idle_slices"]),
                      med(s["idle_stat"]) * 1e3))
    if not (hits.get("ft1") == hits.get("grep1") and
            hits.get("ft3") == hits.get("pipe3") == hits.get("awk3")):
        extra.append("**the hit counts of nelk and its peers differ: the pairs did not do the same "
                     "work**")
    lines.append("")
    for e in extra:
        lines.append("* " + e)
    return "\n".join(lines) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--nelk", required=True)
    parser.add_argument("--nelkkey", required=True)
    parser.add_argument("--search-bench", required=True)
    parser.add_argument("--corpus", default=os.path.join(here, "corpus"))
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--idle", type=float, default=10.0)
    parser.add_argument("--builder-items", type=int, default=1100)
    parser.add_argument("--results", default=None, help="write the table there too")
    parser.add_argument("--raw", default=None, help="write every sample there (JSON)")
    parser.add_argument("--only", default=",".join(PAIRS), metavar="NAME[,NAME]",
                        help="run just these pairs (default all): " + ", ".join(PAIRS))
    args = parser.parse_args()
    only = [name for name in args.only.split(",") if name]
    unknown = [name for name in only if name not in PAIRS]
    if unknown or not only:
        parser.error("--only takes some of %s, not %r" % (", ".join(PAIRS), args.only))
    with open(os.path.join(args.corpus, "corpus.json")) as f:
        corpus = json.load(f)
    setup = Setup(args, corpus)
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)

    def log(text):
        print(text, file=sys.stderr, flush=True)

    s, hits = run_rounds(setup, args.rounds, args.idle, log, only)
    info = machine()
    info["rounds"] = args.rounds
    rows = build_table(s, hits, setup, args.idle)
    table = render(rows, info, s, hits, args.idle)
    print(table)
    if args.results:
        commit = subprocess.run(["git", "-C", here, "describe", "--always", "--dirty"],
                                capture_output=True, text=True).stdout.strip()
        with open(args.results, "w") as f:
            f.write("# Benchmark results\n\n")
            f.write("Written by `bench/run.sh` on %s (source %s). Regenerate with "
                    "`bench/run.sh`; see bench/README.md for what each row measures.\n\n" %
                    (datetime.date.today().isoformat(), commit or "unknown"))
            f.write(table)
    if args.raw:
        with open(args.raw, "w") as f:
            json.dump({"samples": s, "hits": hits, "machine": info}, f, indent=1)


if __name__ == "__main__":
    try:
        main()
    except BenchError as error:
        print("bench: " + str(error), file=sys.stderr)
        sys.exit(1)
