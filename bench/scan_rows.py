#!/usr/bin/env python3
# The full-text scan rows: the door beside ripgrep, by library size, cache, CPUs and doors at once.
"""The scan rows of the benchmark: the door's full-text search beside ripgrep.

Each row is one search (the rare word, the common word or the three words on
one line) on one library (the plain one, or one of texts 4 or 16 times as
long), with the library's files in the page cache (warm) or dropped from it
just before (cold: only the library's own files, each with
POSIX_FADV_DONTNEED), on every CPU or on 1 or 2 of them (the affinity the
process and its peers inherit), by one door or by 16 or 32 at once.

The door's side is search_bench, the door's own search code in a process of
its own: one search per process, its wall and CPU time (every thread, user
and system) measured around the search, after the index is loaded as the
door loads it at start-up. Many doors at once are that many processes
started together, from the first start to the last end (their start-up and
index loading included). Its peers are `rg -j1` and `rg` (every CPU) as the
full-text rows run them (`-F -i -l`, or the pipeline of three for three
words): wall from the spawn to the end, CPU from the rusage of the process
and its children. As many peers run at once as doors.
"""

import collections
import json
import os
import tempfile

from lines import BenchError, now, reap, spawn, tool

Row = collections.namedtuple("Row", "search scale cache cpus doors")

SEARCHES = ("rare", "common", "three")
SEARCH_LABELS = {"rare": "rare word", "common": "common word", "three": "three words on a line"}

# Every search on every library, warm, then the cold cache, fewer CPUs and
# many doors at once. A run without the 16x library (--quick) takes its rows
# on the largest library it has.
ROWS = ([Row(search, scale, "warm", None, 1) for scale in (1, 4, 16) for search in SEARCHES] +
        [Row("rare", 1, "cold", None, 1),
         Row("rare", 16, "cold", None, 1),
         Row("common", 1, "warm", 1, 1),
         Row("common", 16, "warm", 1, 1),
         Row("common", 16, "warm", 2, 1),
         Row("three", 16, "warm", None, 16),
         Row("three", 16, "warm", None, 32)])

SIDES = ("door", "rg1j", "rg")
SIDE_LABELS = {"door": "door", "rg1j": "rg -j1", "rg": "rg"}

# How long the slowest side of a row may take: 32 peers on a busy machine.
ROW_TIMEOUT = 120.0


class Library:
    """A door's home with its item files: the plain library or a scaled one."""

    def __init__(self, scale, home, items):
        self.scale = scale
        self.home = home
        self.drive = os.path.join(home, "drive")
        self.items = items
        self.dropped = True  # not known to be in the page cache


def libraries(corpus_dir, corpus, scales):
    """The libraries of the corpus (corpus.json in corpus_dir) for these
    scales; 1 is the plain one."""
    found = {1: Library(1, os.path.join(corpus_dir, "door"), corpus["door"]["items"])}
    for scale in scales:
        if scale == 1:
            continue
        entry = corpus.get("scaled", {}).get(str(scale))
        if entry is None:
            raise BenchError("the corpus has no library of %dx texts (make_corpus.py --scales)" %
                             scale)
        found[scale] = Library(scale, entry["home"], entry["items"])
    return found


def rows_for(available):
    """ROWS with each library capped at the largest available; no row twice."""
    largest = max(available)
    seen = []
    for row in ROWS:
        capped = row._replace(scale=min(row.scale, largest))
        if capped.scale in available and capped not in seen:
            seen.append(capped)
    return seen


def row_name(row):
    parts = ["%s, %dx texts" % (SEARCH_LABELS[row.search], row.scale), row.cache]
    if row.cpus:
        parts.append("%d CPU%s" % (row.cpus, "" if row.cpus == 1 else "s"))
    if row.doors > 1:
        parts.append("%d at once" % row.doors)
    return ", ".join(parts)


def words_of(row, words):
    return {"rare": [words["one"]], "common": [words["common"]], "three": list(words["three"])}[
        row.search]


def drop_from_cache(library):
    """Drops the library's item files, and nothing else, from the page cache."""
    for path in library.items:
        fd = os.open(os.path.join(library.home, path), os.O_RDONLY)
        try:
            os.fdatasync(fd)  # dirty pages would stay
            os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        finally:
            os.close(fd)
    library.dropped = True


def warm_cache(library):
    """Reads the library's item files into the page cache once after a drop,
    so that no side of a warm row reads them from storage for the others."""
    if not library.dropped:
        return
    for path in library.items:
        with open(os.path.join(library.home, path), "rb") as f:
            while f.read(1 << 20):
                pass
    library.dropped = False


def door_argv(search_bench, library, words):
    return [search_bench, library.home, "fulltext", "1"] + words


def peer_argv(side, library, words):
    """rg (-j1 for rg1j) as the full-text rows run it; a shell pipeline for three words."""
    rg = tool("rg", "ripgrep")
    threads = ["-j1"] if side == "rg1j" else []
    if len(words) == 1:
        return [rg] + threads + ["-F", "-i", "-l", words[0]] + library.items
    script = ('%s %s-F -i -H --no-heading -N -- "$W1" "$@" | %s -F -i -N -- "$W2" | '
              '%s -F -i -N -- "$W3" | cut -d: -f1 | uniq' %
              (rg, "-j1 " if threads else "", rg, rg))
    return ["/bin/sh", "-c", script, "sh"] + library.items


class Started:
    """One process of a sample, its output kept in a file."""

    def __init__(self, argv, cwd, env):
        self.out = tempfile.NamedTemporaryFile(prefix="nelk-scan-", delete=False)
        self.out.close()
        actions = [(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
                   (os.POSIX_SPAWN_OPEN, 1, self.out.name, os.O_WRONLY | os.O_TRUNC, 0),
                   (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
        self.pid, self.t0 = spawn(argv, cwd, env, actions)
        self.usage = None

    def output(self):
        with open(self.out.name, "rb") as f:
            data = f.read()
        os.unlink(self.out.name)
        return data


def run_all(argvs, cwd, env, cpus):
    """Starts every argv at once (on the first `cpus` CPUs of this process,
    None: all) and waits for all: the wall seconds from the first start to
    the last end, the processes (with their rusage)."""
    saved = os.sched_getaffinity(0)
    started = []
    try:
        if cpus:
            os.sched_setaffinity(0, sorted(saved)[:cpus])
        for argv in argvs:
            started.append(Started(argv, cwd, env))
    finally:
        os.sched_setaffinity(0, saved)
    last = None
    for process in started:
        status, process.usage = reap(process.pid, ROW_TIMEOUT)
        last = now()
        if status != 0:
            raise BenchError("%s ended with status %d" % (os.path.basename(argvs[0][0]), status))
    return last - started[0].t0, started


def cpu_of(process):
    return process.usage.ru_utime + process.usage.ru_stime


def sample(side, row, library, words, search_bench, env):
    """One sample of one side of a row: (wall, CPU per search, hits)."""
    if row.cache == "cold":
        drop_from_cache(library)
    else:
        warm_cache(library)
    if side == "door":
        argv = door_argv(search_bench, library, words)
        side_env = dict(env, NELK_DRIVE_X=library.drive)
    else:
        argv = peer_argv(side, library, words)
        side_env = dict(env, LC_ALL="C")
        if len(words) == 3:
            side_env.update(W1=words[0], W2=words[1], W3=words[2])
    wall, started = run_all([argv] * row.doors, library.home, side_env, row.cpus)
    outputs = [p.output() for p in started]
    if side == "door":
        results = [json.loads(out) for out in outputs]
        counts = {r["hits"] for r in results}
        if row.doors == 1:
            # One door: the search alone, as the door's caller waits for it.
            wall = results[0]["wall_per_search_s"]
            cpu = results[0]["cpu_per_search_s"]
        else:
            cpu = sum(cpu_of(p) for p in started) / row.doors
    else:
        listed = [set(out.splitlines()) for out in outputs]
        counts = {len(names) for names in listed}
        cpu = sum(cpu_of(p) for p in started) / row.doors
    hits = counts.pop() if len(counts) == 1 else None  # None: the processes disagreed
    return wall, cpu, hits


def key(row, side, what):
    """The samples' key of one figure of one side of a row."""
    return "scan %s: %s %s" % (row_name(row), side, what)


def scan_round(rows, libs, words, search_bench, env, r, got):
    """One round of every row: the door and its peers in a turning order;
    the wall and CPU seconds and the hits of each sample (None: the
    processes of a sample disagreed)."""
    for k, row in enumerate(rows):
        library = libs[row.scale]
        row_words = words_of(row, words)
        turn = (r + k) % len(SIDES)
        for side in SIDES[turn:] + SIDES[:turn]:
            wall, cpu, count = sample(side, row, library, row_words, search_bench, env)
            got[key(row, side, "wall")].append(wall)
            got[key(row, side, "cpu")].append(cpu)
            got[key(row, side, "hits")].append(count)


def med(values):
    values = sorted(values)
    n = len(values)
    if n == 0:
        return float("nan")
    return values[n // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2


def render(rows, s):
    """The scan table: medians, the door's CPU against rg -j1's, its wall
    against rg's (rg -j1's for many doors at once), and the hits."""
    lines = ["| scan | door wall | door CPU | rg -j1 wall | rg -j1 CPU | rg wall | rg CPU | "
             "door CPU / rg -j1 CPU | door wall / %s wall | hits door/rg -j1/rg |" % "peer",
             "|---|---|---|---|---|---|---|---|---|---|"]
    for row in rows:
        if not s.get(key(row, "door", "wall")):
            continue
        m = {(side, what): med(s[key(row, side, what)])
             for side in SIDES for what in ("wall", "cpu")}
        peer = "rg1j" if row.doors > 1 else "rg"
        cpu_ratio = m[("door", "cpu")] / m[("rg1j", "cpu")]
        wall_ratio = m[("door", "wall")] / m[(peer, "wall")]
        counts = [set(s[key(row, side, "hits")]) for side in SIDES]
        shown = "/".join(",".join(str(c) for c in sorted(h, key=str)) for h in counts)
        same = all(len(h) == 1 and None not in h for h in counts) and len(
            set().union(*counts)) == 1
        lines.append("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
            row_name(row), ms(m[("door", "wall")]), ms(m[("door", "cpu")]),
            ms(m[("rg1j", "wall")]), ms(m[("rg1j", "cpu")]), ms(m[("rg", "wall")]),
            ms(m[("rg", "cpu")]), mark(cpu_ratio), mark(wall_ratio) +
            ("" if row.doors == 1 else " (rg -j1)"),
            shown if same else "**%s differ**" % shown))
    return "\n".join(lines) + "\n"


def ms(seconds):
    return "%.1f ms" % (seconds * 1e3)


def mark(ratio):
    """A ratio, in bold when above 1 (the row's target missed)."""
    return "%.2f" % ratio if ratio <= 1.0 else "**%.2f**" % ratio
