#!/usr/bin/env python3
# One step of the benchmark call of the door under a profiler.
"""Runs one step of the benchmark's door call under a profiler, for a look at a missed target.

  bench/profile.py STEP [--line pty|socket] [--mode ANSI|ASCII|UTF-8] [--times N] -- WRAPPER...

STEP is fulltext1, fulltext3, area, viewer or idle; the door runs as
`WRAPPER... nelk -P0|-P3 ...` on the benchmark corpus (bench/run.sh makes it
and the compiled reader), for example:

  bench/profile.py area --line socket -- /usr/bin/strace -c -f -o /tmp/area.strace
  bench/profile.py fulltext1 -- /usr/bin/perf record -g -o /tmp/ft.data
  bench/profile.py area -- /usr/bin/valgrind --tool=callgrind --callgrind-out-file=/tmp/cg.out
"""

import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench  # noqa: E402
import lines  # noqa: E402
from rows import MODES  # noqa: E402


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    build = os.path.join(here, "..", "build", "bench")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("step", choices=["fulltext1", "fulltext3", "area", "viewer", "idle"])
    parser.add_argument("--line", choices=["pty", "socket"], default="pty")
    parser.add_argument("--mode", choices=[m.name for m in MODES], default=MODES[0].name)
    parser.add_argument("--times", type=int, default=3)
    parser.add_argument("--corpus", default=os.path.join(here, "corpus"))
    parser.add_argument("--nelk", default=os.path.join(build, "src", "door", "nelk"))
    parser.add_argument("--reader", default=os.path.join(build, "caller_reader"))
    argv = sys.argv[1:]
    cut = argv.index("--") if "--" in argv else len(argv)
    args = parser.parse_args(argv[:cut])
    wrap = argv[cut + 1:]
    with open(os.path.join(args.corpus, "corpus.json")) as f:
        corpus = json.load(f)
    options = argparse.Namespace(nelk=args.nelk, nelkkey=args.nelk, search_bench=args.nelk,
                                 corpus=args.corpus, builder_items=next(iter(corpus["builders"])))
    setup = bench.Setup(options, corpus)
    lines.READER = os.path.abspath(args.reader)
    lines.STEP_TIMEOUT = 600.0  # a profiler slows the door down
    mode = next(m for m in MODES if m.name == args.mode)
    door = bench.Door(setup, args.line, mode, wrap)
    for _ in range(args.times):
        if args.step == "fulltext1":
            seconds, hits = door.full_text(setup.words["one"])
            print("full-text one word: %.1f ms, %d hits, door CPU %.1f ms" %
                  (seconds * 1e3, hits, door.step_cpu * 1e3))
        elif args.step == "fulltext3":
            seconds, hits = door.full_text(" ".join(setup.words["three"]))
            print("full-text three words: %.1f ms, %d hits, door CPU %.1f ms" %
                  (seconds * 1e3, hits, door.step_cpu * 1e3))
        elif args.step in ("area", "viewer"):
            step = door.line_step(args.step)
            size = len(step.data)
            print("%s: %d bytes, %.1f MB/s from the keys (%.1f MB/s after the first read), "
                  "door CPU %.1f ms" % (args.step, size, size / step.seconds / 1e6,
                                        step.steady / 1e6, step.cpu * 1e3))
        else:
            door.line.pump(10.0)
            print("idled 10 s")
    door.log_off()


if __name__ == "__main__":
    main()
