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
import collections
import datetime
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

import find_row
import lines
import scan_rows
import utf8_row
from lines import (READERS, BenchError, Channel, cat_over, now, open_pty, reap, spawn,
                   tcp_pair, tool)
from rows import (LINE_STEPS, LINES, MODES, build_table, machine, notes, render, round_summary,
                  row_key)

LOGO_Q = b"(Enter = 1)"
MENU_Q = b"Your choice:"
FULL_Q = b"Words to search for in the full texts:"
HITS_Q = b"items found. Show the list? (Y/n)"
NO_HIT = b"No item matches your search."
KEY_Q = b"Keywords to search for:"
NAME_Q = b"Name of the item (file name without extension):"
TEXT_END_Q = b"End of text: [Q]uit"
LOGOFF_Q = b"Do you really want to log off? (Y/n)"

SCREEN_LINES = 9999   # -L: the viewer shows the long item as one page
# Samples of each line row in a round (--line-repeats), door and cat in
# turns: a line's throughput drifts by a factor of two within seconds on a
# shared machine.
LINE_REPEATS = 3


def child_env(extra):
    env = {k: v for k, v in os.environ.items() if not k.startswith("NELK")}
    env.update(extra)
    return env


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


# What the door sent in one timed step: the bytes through the marker, the
# seconds from the keys sent to the marker's arrival, the throughput after
# the first read (a read of a socket may bring 64 KiB at once), and the
# door's CPU seconds for it.
Step = collections.namedtuple("Step", "data seconds steady cpu")


class Door:
    """One call of the door over a pty (-P0) or a loopback telnet socket (-P3)."""

    def __init__(self, setup, line, mode=MODES[0], wrap=()):
        """wrap: a command the door runs under (a profiler), none for the benchmark."""
        self.setup = setup
        env = child_env({"NELK_DRIVE_X": setup.drive})
        switches = ["-NBENCH", "-L%d" % SCREEN_LINES] + mode.switches
        if line == "pty":
            master, name = open_pty()
            actions = [(os.POSIX_SPAWN_OPEN, 0, name, os.O_RDWR, 0),  # the controlling terminal
                       (os.POSIX_SPAWN_DUP2, 0, 1),
                       (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0),
                       (os.POSIX_SPAWN_CLOSE, master)]
            argv = list(wrap) + [setup.nelk, "-P0"] + switches
            server = None
            # Held until the door has its own: a master with no slave open reads EIO.
            slave = os.open(name, os.O_RDWR | os.O_NOCTTY)
            self.line = Channel(master)
            self._keep = None
        else:
            client, server = tcp_pair()
            actions = [(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
                       (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                       (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0),
                       (os.POSIX_SPAWN_DUP2, server.fileno(), 3),
                       (os.POSIX_SPAWN_CLOSE, client.fileno())]
            argv = list(wrap) + [setup.nelk, "-P3"] + switches
            slave = None
            self._keep = client
            self.line = Channel(client.fileno())

        def start():
            self.pid, self.t0 = spawn(argv, setup.home, env, actions, setsid=True)
            if server is not None:
                server.close()
            return self.t0

        self.pid = None
        try:
            self.startup = self.line.timed_read(("marker", LOGO_Q), start).last - self.t0
        except BaseException:
            if self.pid is not None:
                os.kill(self.pid, signal.SIGKILL)
                os.wait4(self.pid, 0)
            raise
        finally:
            if slave is not None:
                os.close(slave)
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

    def timed_step(self, keys, marker):
        """Sends keys after the prompt has settled and reads through the
        compiled reader until marker: the Step."""
        self.line.settle()
        before = self.cpu_seconds()

        def send():
            t0 = now()
            self.line.send(keys)
            return t0

        reading = self.line.timed_read(("marker", marker), send)
        cpu = self.cpu_seconds() - before
        steady = (reading.end - reading.first_count) / max(reading.last - reading.first, 1e-9)
        return Step(reading.data[:reading.end], reading.last - reading.began, steady, cpu)

    def cpu_seconds(self):
        """The door's CPU time so far (schedstat, else the 10 ms ticks of stat)."""
        stat, (sched, _) = proc_fields(self.pid)
        return stat if sched is None else sched

    def full_text(self, words):
        """One full-text search from the menu's prompt: seconds from the words
        sent to the hits question, and the hit count."""
        self.answer(b"F\r", FULL_Q)
        seconds = self.answer(words.encode() + b"\r", HITS_Q)
        self.step_cpu = self.cpu  # the door's own thread; the scan's workers are gone
        tail = bytes(self.line.data[max(0, self.line.scan - 120):self.line.scan])
        hits = int(re.findall(rb"(\d+) " + re.escape(HITS_Q), tail)[-1])
        self.answer(b"N\r", FULL_Q)
        self.answer(b"\r", MENU_Q)
        return seconds, hits

    def area_list(self):
        """The area list (the keyword search command) from the menu's prompt
        to the keyword prompt: the Step."""
        step = self.timed_step(b"K\r", KEY_Q)
        self.answer(b"\r", MENU_Q)
        return step

    def view_item(self, name):
        """Item `name` (open by name) in the viewer, from the name sent to the
        end-of-text prompt, one page for the whole text: the Step."""
        self.answer(b"O\r", NAME_Q)
        step = self.timed_step(name.encode() + b"\r", TEXT_END_Q)
        self.answer(b"Q\r", NAME_Q)
        self.answer(b"\r", MENU_Q)
        return step

    def line_step(self, step):
        """The line row's step by name (LINE_STEPS): the Step."""
        if step == "area":
            return self.area_list()
        return self.view_item(self.setup.long_item_name)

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
        self.long_item = self._long_item()
        self.long_item_name = os.path.splitext(os.path.basename(self.long_item))[0]
        self.long_item_bytes = os.path.getsize(os.path.join(self.home, self.long_item))

    def _long_item(self):
        """The longest item with coloured headings (so ASCII mode has colours
        to take out), checked to fit the viewer's one page."""
        by_size = sorted(self.items, key=lambda p: -os.path.getsize(os.path.join(self.home, p)))
        for path in by_size:
            with open(os.path.join(self.home, path), "rb") as f:
                text = f.read()
            if b"\x1b[1;36m" in text:
                if text.count(b"\n") + 10 >= SCREEN_LINES:
                    raise BenchError("%s has too many lines for one page" % path)
                return path
        raise BenchError("no item of the library has coloured headings")


def unsupported(setup, mode):
    """Why the door cannot run in mode, or None: a mode that needs a switch
    runs when `nelk SWITCH -H` ends with 0 and shows no command error."""
    if mode.needs is None:
        return None
    with tempfile.TemporaryDirectory(prefix="nelk-bench-") as scratch:
        out = subprocess.run([setup.nelk, mode.needs, "-H"], cwd=scratch, stdin=subprocess.DEVNULL,
                             capture_output=True, timeout=lines.STEP_TIMEOUT, env=child_env({}))
    said = out.stdout + out.stderr
    if out.returncode != 0 or b"Command error" in said:
        return "nelk %s -H ended with %d%s" % (mode.needs, out.returncode,
                                              ", 'Command error'" if b"Command error" in said
                                              else "")
    return None


def grep_one(setup, word):
    env = dict(os.environ, LC_ALL="C")
    return _listed(setup, [tool("grep"), "-F", "-i", "-l", word] + setup.items, env)


def rg_one(setup, word, one_thread):
    threads = ["-j1"] if one_thread else []
    return _listed(setup, [tool("rg", "ripgrep")] + threads + ["-F", "-i", "-l", word] +
                   setup.items, os.environ)


def _listed(setup, argv, env):
    """A peer that lists the matching files: its wall seconds and the files listed."""
    out = tempfile.NamedTemporaryFile(delete=False)
    out.close()
    wall, cpu, status = run_timed(argv, setup.home, env=env, stdout_path=out.name)
    hits = len(open(out.name, "rb").read().splitlines())
    os.unlink(out.name)
    return wall, hits


def grep_pipeline(setup, words):
    script = ('LC_ALL=C; export LC_ALL; grep -F -i -H -- "$W1" "$@" | grep -F -i -- "$W2" | '
              'grep -F -i -- "$W3" | cut -d: -f1 | uniq')
    return _three(setup, ["/bin/sh", "-c", script, "sh"] + setup.items, words)


def rg_pipeline(setup, words, one_thread):
    """The grep pipeline with rg: the lines holding W1 with their file names,
    those of them holding W2 and W3, the names."""
    threads = "-j1 " if one_thread else ""
    tool("rg", "ripgrep")
    script = ('rg %s-F -i -H --no-heading -N -- "$W1" "$@" | rg -F -i -N -- "$W2" | '
              'rg -F -i -N -- "$W3" | cut -d: -f1 | uniq' % threads)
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


def full_text_in_process(setup, words):
    """SearchItems in full-text mode in-process: CPU seconds per search of
    every thread (the worker threads end with each search, so the door's
    /proc figures miss them) and wall seconds."""
    env = child_env({"NELK_DRIVE_X": setup.drive})
    out = subprocess.run([setup.search_bench, setup.home, "fulltext", "5"] + words,
                         env=env, capture_output=True, timeout=lines.STEP_TIMEOUT, check=True)
    result = json.loads(out.stdout)
    return result["cpu_per_search_s"], result["wall_per_search_s"]


def keyword_search(setup, words):
    env = child_env({"NELK_DRIVE_X": setup.drive})
    out = subprocess.run([setup.search_bench, setup.home, "keywords", "15"] + words,
                         env=env, capture_output=True, timeout=lines.STEP_TIMEOUT, check=True)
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


# The pairs --only can name, in the order a round runs them; "reader" is the
# reader check (cat through each of READERS).
LINE_PAIRS = ["%s-%s" % (step, line) for step in LINE_STEPS for line in LINES]
PAIRS = ["startup", "fulltext1", "fulltext3"] + LINE_PAIRS + ["idle", "keywords", "index",
                                                               "reader", "scan"]

# The find row (find_row.py): the viewer's / beside grep -n.
PAIRS += ["find"]
# The UTF-8 row (utf8_row.py): the one-word search in the library in UTF-8.
PAIRS += ["utf8"]


class Captures:
    """What the door sent in each line row, from its first call: the file
    its peer cats, and whether every later call sent the same bytes."""

    def __init__(self, directory):
        self.directory = directory
        self.paths = {}
        self.bytes = {}
        self.differed = set()

    def record(self, key, data):
        if key not in self.bytes:
            path = os.path.join(self.directory, key.replace(" ", "-") + ".bin")
            with open(path, "wb") as f:
                f.write(data)
            self.paths[key] = path
            self.bytes[key] = data
        elif data != self.bytes[key]:
            self.differed.add(key)

    def path(self, key):
        if key not in self.paths:
            raise BenchError("no capture of %s for its peer yet" % key)
        return self.paths[key]


def run_rounds(setup, rounds, idle_seconds, log, only, modes, captures,
               line_repeats=LINE_REPEATS):
    s = collections.defaultdict(list)
    hits = {}
    w = setup.words
    start_files = ["DIR.FIL", "BASE.FIL", "LOGO.ANS"]
    for r in range(rounds + 1):
        counted = r > 0
        # The door goes first in the warm-up round: its output is the peer's capture.
        nelk_first = r % 2 == 0
        got = collections.defaultdict(list)

        def pair(door_step, peer_step, door_first=None):
            if nelk_first if door_first is None else door_first:
                door_step()
                peer_step()
            else:
                peer_step()
                door_step()

        def maybe(name, door_step, peer_step):
            if name in only:
                pair(door_step, peer_step)

        def line_rows(door, line, mode):
            for step in LINE_STEPS:
                key = row_key(step, line, mode)

                def door_step():
                    done = door.line_step(step)
                    captures.record(key, done.data)
                    got[key].append(len(done.data) / done.seconds)
                    got[key + " steady"].append(done.steady)
                    got[key + " cpu"].append(done.cpu)

                def peer_step():
                    path = captures.path(key)
                    seconds = cat_over(line, [path], setup.home)
                    got[key + " cat"].append(os.path.getsize(path) / seconds)

                if "%s-%s" % (step, line) in only:
                    for k in range(line_repeats):
                        pair(door_step, peer_step, (r + k) % 2 == 0)

        def wants(line):
            return any("%s-%s" % (step, line) in only for step in LINE_STEPS)

        # Start-up, full-text searches and the line rows of ANSI over a pty.
        pty_steps = {"startup", "fulltext1", "fulltext3"}
        box = {}

        def door_pty():
            box["door"] = Door(setup, "pty")
            got["start"].append(box["door"].startup)

        if "startup" in only:
            pair(door_pty, lambda: got["cat_start"].append(
                cat_over("pty", start_files, setup.home)))
        elif pty_steps & set(only) or wants("pty"):
            door_pty()
        door = box.get("door")

        def ft1():
            t, n = door.full_text(w["one"])
            got["ft1"].append(t)
            got["ft1_cpu"].append(full_text_in_process(setup, [w["one"]])[0])
            hits["ft1"] = n

        def g1():
            for name, run in (("grep1", lambda: grep_one(setup, w["one"])),
                              ("rg1j", lambda: rg_one(setup, w["one"], True)),
                              ("rg1", lambda: rg_one(setup, w["one"], False))):
                t, hits[name] = run()
                got[name].append(t)

        maybe("fulltext1", ft1, g1)

        def ft3():
            t, n = door.full_text(" ".join(w["three"]))
            got["ft3"].append(t)
            got["ft3_cpu"].append(full_text_in_process(setup, w["three"])[0])
            hits["ft3"] = n

        def p3():
            for name, run in (("pipe3", lambda: grep_pipeline(setup, w["three"])),
                              ("awk3", lambda: awk_three(setup, w["three"])),
                              ("rg3j", lambda: rg_pipeline(setup, w["three"], True)),
                              ("rg3", lambda: rg_pipeline(setup, w["three"], False))):
                t, hits[name] = run()
                got[name].append(t)

        maybe("fulltext3", ft3, p3)

        if door is not None:
            if MODES[0] in modes:
                line_rows(door, "pty", MODES[0])
            finish(door, got)

        # The line rows in the other modes and over the socket, one call for
        # each, and the idle door (ANSI, socket).
        for line in LINES:
            for mode in modes + ([] if MODES[0] in modes else [MODES[0]]):
                idles = line == "socket" and mode is MODES[0] and "idle" in only
                if (line == "pty" and mode is MODES[0]) or not (wants(line) or idles):
                    continue
                call = Door(setup, line, mode)
                if line == "socket" and mode is MODES[0]:
                    got["start_sock"].append(call.startup)
                if mode in modes:
                    line_rows(call, line, mode)
                if idles:
                    stat, sched, slices = call.idle(idle_seconds)
                    got["idle_stat"].append(stat)
                    if sched is not None:
                        got["idle_sched"].append(sched)
                        got["idle_slices"].append(slices)
                finish(call, got)

        # The keyword search in-process, and the builder.
        if "keywords" in only:
            kw, kwpass, hits["kw"] = keyword_search(setup, w["five"])
            got["kw"].append(kw)
            got["kwpass"].append(kwpass)
        maybe("index", lambda: got["nelkkey"].append(builder_run(setup)),
              lambda: got["head"].append(head_run(setup)))
        if "reader" in only:
            reader_round(setup, r, got)
        if "find" in only:
            find_call = Door(setup.find, "pty", find_row.MODE)
            find_row.find_round(setup.find, find_call, run_timed, pair, r, got)
            finish(find_call, got)
        if "utf8" in only:
            utf8_call = Door(setup.utf8, "pty")
            utf8_row.utf8_round(setup.utf8, utf8_call, pair, rg_one, full_text_in_process, got)
            finish(utf8_call, got)
        if "scan" in only:
            scan_rows.scan_round(setup.scan_rows, setup.scan_libraries, w, setup.search_bench,
                                 child_env({}), r, got)

        if counted:
            for k, v in got.items():
                s[k].extend(v)
        log("round %d%s: %s" % (r, "" if counted else " (warm-up)", round_summary(got, modes)))
    return s, hits


def finish(door, got):
    """Logs the door off after its peak memory is taken."""
    got["hwm"].append(door.hwm())
    got["hwm"].append(door.hwm_startup)
    door.log_off()


def reader_round(setup, r, got, times=6):
    """One round of the reader check: cat of the 1 MiB area file through
    each reader over each line, the readers in a turning order."""
    for line in LINES:
        for _ in range(times):
            for k in range(len(READERS)):
                reader = READERS[(r + k) % len(READERS)]
                seconds = cat_over(line, ["AREAS_A.TXT"], setup.home, reader)
                got["reader %s %s" % (line, reader)].append(setup.area_bytes / seconds)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--nelk", required=True)
    parser.add_argument("--nelkkey", required=True)
    parser.add_argument("--search-bench", required=True)
    parser.add_argument("--reader", required=True, help="the compiled caller_reader")
    parser.add_argument("--corpus", default=os.path.join(here, "corpus"))
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--idle", type=float, default=10.0)
    parser.add_argument("--builder-items", type=int, default=1100)
    parser.add_argument("--scan-scales", default="1,4,16",
                        help="the libraries of the scan rows: texts this many times as long")
    parser.add_argument("--line-repeats", type=int, default=LINE_REPEATS,
                        help="door/cat pairs of each line row in a round")
    parser.add_argument("--results", default=None, help="write the table there too")
    parser.add_argument("--raw", default=None, help="write every sample there (JSON)")
    parser.add_argument("--captures", default=None,
                        help="keep the door's output of the line rows there (default: a "
                             "temporary directory)")
    parser.add_argument("--only", default=",".join(PAIRS), metavar="NAME[,NAME]",
                        help="run just these pairs (default all): " + ", ".join(PAIRS))
    parser.add_argument("--modes", default=",".join(m.name for m in MODES),
                        help="the line rows' display modes (default all the door takes)")
    args = parser.parse_args()
    only = [name for name in args.only.split(",") if name]
    unknown = [name for name in only if name not in PAIRS]
    if unknown or not only:
        parser.error("--only takes some of %s, not %r" % (", ".join(PAIRS), args.only))
    wanted = [name for name in args.modes.split(",") if name]
    if not wanted or any(name not in [m.name for m in MODES] for name in wanted):
        parser.error("--modes takes some of %s" % ", ".join(m.name for m in MODES))
    if "CLOCK_MONOTONIC" not in time.get_clock_info("perf_counter").implementation:
        raise BenchError("perf_counter is not CLOCK_MONOTONIC: the compiled reader's times "
                         "would not compare")
    lines.READER = os.path.abspath(args.reader)
    with open(os.path.join(args.corpus, "corpus.json")) as f:
        corpus = json.load(f)
    setup = Setup(args, corpus)
    setup.scan_libraries = scan_rows.libraries(
        args.corpus, corpus, [int(x) for x in args.scan_scales.split(",") if x])
    setup.scan_rows = scan_rows.rows_for(setup.scan_libraries)
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)

    def log(text):
        print(text, file=sys.stderr, flush=True)

    modes, skipped = [], []
    for mode in MODES:
        if mode.name not in wanted:
            continue
        reason = unsupported(setup, mode)
        if reason is None:
            modes.append(mode)
        else:
            skipped.append((mode.name, reason))
            log("%s rows skipped: %s" % (mode.name, reason))
    with tempfile.TemporaryDirectory(prefix="nelk-bench-") as scratch:
        directory = os.path.abspath(args.captures or scratch)
        os.makedirs(directory, exist_ok=True)
        captures = Captures(directory)
        if "find" in only:
            setup.find = find_row.FindLibrary(setup, tempfile.mkdtemp(dir=scratch))
        if "utf8" in only:
            setup.utf8 = utf8_row.Utf8Library(setup, tempfile.mkdtemp(dir=scratch))
        s, hits = run_rounds(setup, args.rounds, args.idle, log, only, modes, captures,
                             max(1, args.line_repeats))
        extra = notes(s, hits, args.idle, modes, skipped, captures,
                      getattr(setup, "utf8", None))
    info = machine()
    info["rounds"] = args.rounds
    rows = build_table(s, setup, args.idle, modes)
    table = render(rows, info, extra)
    if "scan" in only:
        table += "\n" + scan_rows.render(setup.scan_rows, s)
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
