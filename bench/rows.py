#!/usr/bin/env python3
# The benchmark's rows: the line rows' display modes, and the table and notes made of the samples.
"""The rows of the benchmark's table and the notes under it, from the samples of bench.py."""

import os
import statistics

from lines import READERS


class Mode:
    """A display mode of the line rows: its name in the table, the door's
    switches for it, and the switch the door must take for it to run."""

    def __init__(self, name, switches, needs=None):
        self.name = name
        self.switches = list(switches)
        self.needs = needs


# The modes the line rows run in, in the table's order. A mode that `needs`
# a switch runs only when the door takes it (bench.py's unsupported()).
MODES = [
    Mode("ANSI", ["-ANSI"]),
    Mode("ASCII", ["-ASCII"]),
    Mode("UTF-8", ["-ANSI", "-CUTF8"], needs="-CUTF8"),
]
# What the line rows send, over which lines; their --only names are STEP-LINE.
LINE_STEPS = ["area", "viewer"]
LINES = ["pty", "socket"]


# The ripgrep peers of the full-text rows and the most door/peer may be: the
# door scans on a few threads, so it must take at most half of ripgrep's time
# on one thread and no more than ripgrep's on every CPU.
RIPGREP_ONE = (("rg1j", "rg -j1 -F -i -l", 0.5), ("rg1", "rg -F -i -l", 1.0))
RIPGREP_THREE = (("rg3j", "rg -j1 pipeline", 0.5), ("rg3", "rg pipeline", 1.0))

def row_key(step, line, mode):
    """The samples' key of a line row."""
    return "%s-%s %s" % (step, line, mode.name)


def round_summary(got, modes):
    """One round's headline numbers, nelk/peer, of the pairs that ran."""
    parts = []
    if got["ft1"]:
        parts.append("full-text %.0f/%.0f ms" % (got["ft1"][0] * 1e3, got["grep1"][0] * 1e3))
    if got["ft3"]:
        parts.append("three words %.0f/%.0f ms" %
                     (got["ft3"][0] * 1e3, min(got["pipe3"][0], got["awk3"][0]) * 1e3))
    if got["utf8"]:
        parts.append("UTF-8 items %.0f/%.0f ms" % (got["utf8"][0] * 1e3, got["utf8 rg1"][0] * 1e3))
    for step in LINE_STEPS:
        for line in LINES:
            for mode in modes:
                key = row_key(step, line, mode)
                if got[key]:
                    parts.append("%s %.0f/%.0f MB/s" % (key, got[key][0] / 1e6,
                                                        got[key + " cat"][0] / 1e6))
    if got["find"]:
        parts.append("find %.2f/%.2f ms" % (got["find"][0] * 1e3, got["find grep"][0] * 1e3))
    if got["nelkkey"]:
        parts.append("nelkkey %.0f/%.0f ms" % (got["nelkkey"][0] * 1e3, got["head"][0] * 1e3))
    for line in LINES:
        if got["reader %s plain" % line]:
            parts.append("reader check %s %s MB/s" % (line, "/".join(
                "%.0f" % (med(got["reader %s %s" % (line, r)]) / 1e6) for r in READERS)))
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


LINE_LABELS = {"pty": "pseudo-terminal", "socket": "loopback telnet socket"}


def build_table(s, setup, idle_seconds, modes):
    """Rows: work, nelk, peer, ratio, target, met (None: a row without a target)."""
    rows = []

    def ms(x):
        return "%.1f ms" % (x * 1e3)

    def mbs(x):
        return "%.1f MB/s" % (x / 1e6)

    # A pair left out by --only has no samples and no row.
    if s["ft1"]:
        ft1, g1 = med(s["ft1"]), med(s["grep1"])
        work = "full-text search, one word, %d items, no keyword hit (pty)" % len(setup.items)
        rows.append([work, ms(ft1), "grep -F -i -l: " + ms(g1), "%.2f" % (ft1 / g1),
                     "<= 1.0", ft1 / g1 <= 1.0])
        for key, peer, most in RIPGREP_ONE:
            ratio = ft1 / med(s[key])
            rows.append([work, ms(ft1), "%s: %s" % (peer, ms(med(s[key]))),
                         "%.2f" % ratio, "<= %.1f" % most, ratio <= most])
    if s["ft3"]:
        ft3, p3, a3 = med(s["ft3"]), med(s["pipe3"]), med(s["awk3"])
        best = min(p3, a3)
        work = "full-text search, three words on one line (pty)"
        rows.append([work, ms(ft3), "grep pipeline: %s, awk: %s" % (ms(p3), ms(a3)),
                     "%.2f" % (ft3 / best), "<= 1.0 (faster peer)", ft3 / best <= 1.0])
        for key, peer, most in RIPGREP_THREE:
            ratio = ft3 / med(s[key])
            rows.append([work, ms(ft3), "%s: %s" % (peer, ms(med(s[key]))),
                         "%.2f" % ratio, "<= %.1f" % most, ratio <= most])
    if s["utf8"]:
        u = med(s["utf8"])
        work = "full-text search, one word, %d items in UTF-8 (pty)" % len(setup.items)
        for key, peer, most in RIPGREP_ONE:
            ratio = u / med(s["utf8 " + key])
            rows.append([work, ms(u), "%s: %s" % (peer, ms(med(s["utf8 " + key]))),
                         "%.2f" % ratio, "<= %.1f" % most, ratio <= most])
    if s["kw"]:
        kw, kp = med(s["kw"]), med(s["kwpass"])
        rows.append(["keyword search, %d items, five words (CPU per search)" % len(setup.items),
                     "%.1f us" % (kw * 1e6), "one pass over the keywords: %.1f us" % (kp * 1e6),
                     "%.2f" % (kw / kp), "< 200 us CPU", kw < 200e-6])
    what = {"area": "1 MiB area file to the caller",
            "viewer": "the viewer, a %d KiB item as one page" % (setup.long_item_bytes // 1024)}
    for step in LINE_STEPS:
        for line in LINES:
            for mode in modes:
                key = row_key(step, line, mode)
                if not s[key]:
                    continue
                a, c = med(s[key]), med(s[key + " cat"])
                rows.append(["%s, %s, %s (throughput)" % (what[step], LINE_LABELS[line], mode.name),
                             mbs(a), "cat of its bytes: " + mbs(c), "%.2f" % (a / c), ">= 0.9",
                             a / c >= 0.9])
    if s["find"]:
        f, g = med(s["find"]), med(s["find grep"])
        rows.append(["the viewer's / to the page of a hit %.0f KiB into the %d KiB item, "
                     "24 lines a page (pty)" % (setup.find.offset / 1024,
                                                setup.find.item_bytes // 1024),
                     "%.2f ms" % (f * 1e3), "grep -n -F -i -m 1: %.2f ms" % (g * 1e3),
                     "%.2f" % (f / g), "<= 1.0",
                     f / g <= 1.0])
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


def notes(s, hits, idle_seconds, modes, skipped, captures, utf8_library=None):
    """The lines under the table: hits, the line rows' details, the reader check."""
    extra = []
    # Lines of pairs left out by --only would say nan or None.
    if hits:
        extra.append("hits: full-text one word nelk %s / grep %s / rg -j1 %s / rg %s; three words "
                     "nelk %s / grep pipeline %s / awk %s / rg -j1 pipeline %s / rg pipeline %s; "
                     "keyword search %s" % tuple(hits.get(k) for k in (
                         "ft1", "grep1", "rg1j", "rg1", "ft3", "pipe3", "awk3", "rg3j", "rg3",
                         "kw")))
    one = {hits.get(k) for k in ("ft1", "grep1", "rg1j", "rg1") if k in hits}
    three = {hits.get(k) for k in ("ft3", "pipe3", "awk3", "rg3j", "rg3") if k in hits}
    if s["utf8"]:
        counts = [sorted(set(s[k + " hits"])) for k in ("utf8", "utf8 rg1j", "utf8 rg1")]
        extra.append("hits in the library in UTF-8 (%d items changed by it): nelk %s / rg -j1 %s / "
                     "rg %s; the plain library's word is in %d items" % (
                         (utf8_library.utf8_items,) + tuple(
                             ",".join(map(str, c)) for c in counts) +
                         (utf8_library.expected_hits,)))
        if any(c != [utf8_library.expected_hits] for c in counts):
            extra.append("**the hit counts in the library in UTF-8 differ: the pairs did not do "
                         "the same work**")
        extra.append("full-text search in the library in UTF-8: the CPU of all the door's "
                     "threads %.1f ms, measured in-process (search_bench)" %
                     (med(s["utf8_cpu"]) * 1e3))
    if len(one) > 1 or len(three) > 1:
        extra.append("**the hit counts of nelk and its peers differ: the pairs did not do the same "
                     "work**")
    details = []
    for step in LINE_STEPS:
        for line in LINES:
            for mode in modes:
                key = row_key(step, line, mode)
                if s[key]:
                    details.append("%s %s %s: %d bytes, door CPU %.1f ms, %.1f MB/s after "
                                   "the first read" % (step, line, mode.name,
                                                   len(captures.bytes[key]),
                                                   med(s[key + " cpu"]) * 1e3,
                                                   med(s[key + " steady"]) / 1e6))
    if details:
        extra.append("line rows (the peer cats the bytes the door sent in its first call; "
                     "reader: the compiled one): " + "; ".join(details))
    if captures.differed:
        extra.append("**the door sent other bytes than in its first call in: %s**" %
                     ", ".join(sorted(captures.differed)))
    same = [m.name for m in modes[1:] if sends_as_ansi(captures, m)]
    if same:
        extra.append("the door sent the same bytes in %s mode as in ANSI mode" %
                     " and ".join(same))
    for name, reason in skipped:
        extra.append("%s rows skipped: %s" % (name, reason))
    for line in LINES:
        if s["reader %s plain" % line]:
            extra.append(reader_check(s, line))
    if s["ft1"] or s["ft3"]:
        extra.append("full-text search: the CPU of all the door's threads %.1f ms (one word), "
                     "%.1f ms (three words), measured in-process (search_bench)" %
                     (med(s["ft1_cpu"]) * 1e3, med(s["ft3_cpu"]) * 1e3))
    if s["start_sock"]:
        extra.append("start-up over the socket: %.1f ms" % (med(s["start_sock"]) * 1e3))
    if s["idle_sched"]:
        extra.append("idle %g s: %.2f ms on the CPU (schedstat), %.0f wake-ups; "
                     "utime+stime %.0f ms (10 ms ticks)" %
                     (idle_seconds, med(s["idle_sched"]) * 1e3, med(s["idle_slices"]),
                      med(s["idle_stat"]) * 1e3))
    return extra


def reader_check(s, line):
    """The reader check's line for one kind of line: the medians, and the
    median ratio of each compiled reader's sample to the plain loop's sample
    taken right next to it (the line's throughput drifts between rounds)."""
    figures = {r: med(s["reader %s %s" % (line, r)]) / 1e6 for r in READERS}
    plain = s["reader %s plain" % line]

    def paired(reader):
        return med([a / b for a, b in zip(s["reader %s %s" % (line, reader)], plain)])

    return ("reader check, cat of the 1 MiB area file over the %s (%d samples each): bench.py's "
            "Python reader %.1f MB/s, the compiled reader %.1f MB/s with a count (the cat rows) "
            "and %.1f MB/s with a marker (the door's rows), a plain 64 KiB read() loop %.1f MB/s; "
            "sample by sample %.2f (Python), %.2f (count) and %.2f (marker) of the plain loop" % (
                LINE_LABELS[line], len(plain), figures["python"], figures["count"],
                figures["marker"], figures["plain"], paired("python"), paired("count"),
                paired("marker")))


def sends_as_ansi(captures, mode):
    """Whether every line row captured in mode holds the bytes of its ANSI twin."""
    pairs = [(row_key(st, li, mode), row_key(st, li, MODES[0]))
             for st in LINE_STEPS for li in LINES]
    pairs = [(k, a) for k, a in pairs if k in captures.bytes and a in captures.bytes]
    return bool(pairs) and all(captures.bytes[k] == captures.bytes[a] for k, a in pairs)


def render(rows, info, extra):
    lines = []
    lines.append("| work | nelk | peer | nelk/peer | target | met |")
    lines.append("|---|---|---|---|---|---|")
    for work, n, p, ratio, target, met in rows:
        shown = "" if met is None else "yes" if met else "**no**"
        lines.append("| %s | %s | %s | %s | %s | %s |" % (work, n, p, ratio, target, shown))
    lines.append("")
    lines.append("Machine: %d CPUs, %s, Linux %s. %d rounds after one warm-up round; "
                 "medians; ratios of the medians." %
                 (info["nproc"], info["cpu"], info["kernel"], info["rounds"]))
    lines.append("")
    for e in extra:
        lines.append("* " + e)
    return "\n".join(lines) + "\n"
