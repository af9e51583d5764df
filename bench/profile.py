#!/usr/bin/env python3
# One step of the benchmark call of the door under a profiler.
"""Runs one step of the benchmark's door call under a profiler, for a look at a missed target.

  bench/profile.py STEP [--line pty|socket] [--times N] -- WRAPPER...

STEP is fulltext1, fulltext3, area or idle; the door runs as
`WRAPPER... nelk -P0|-P3 ...` on the benchmark corpus (bench/run.sh makes it),
for example:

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


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    build = os.path.join(here, "..", "build", "bench")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("step", choices=["fulltext1", "fulltext3", "area", "idle"])
    parser.add_argument("--line", choices=["pty", "socket"], default="pty")
    parser.add_argument("--times", type=int, default=3)
    parser.add_argument("--corpus", default=os.path.join(here, "corpus"))
    parser.add_argument("--nelk", default=os.path.join(build, "src", "door", "nelk"))
    argv = sys.argv[1:]
    cut = argv.index("--") if "--" in argv else len(argv)
    args = parser.parse_args(argv[:cut])
    wrap = argv[cut + 1:]
    with open(os.path.join(args.corpus, "corpus.json")) as f:
        corpus = json.load(f)
    options = argparse.Namespace(nelk=args.nelk, nelkkey=args.nelk, search_bench=args.nelk,
                                 corpus=args.corpus, builder_items=next(iter(corpus["builders"])))
    setup = bench.Setup(options, corpus)
    bench.STEP_TIMEOUT = 600.0  # a profiler slows the door down
    door = bench.Door(setup, args.line, wrap)
    for _ in range(args.times):
        if args.step == "fulltext1":
            seconds, hits = door.full_text(setup.words["one"])
            print("full-text one word: %.1f ms, %d hits, door CPU %.1f ms" %
                  (seconds * 1e3, hits, door.step_cpu * 1e3))
        elif args.step == "fulltext3":
            seconds, hits = door.full_text(" ".join(setup.words["three"]))
            print("full-text three words: %.1f ms, %d hits, door CPU %.1f ms" %
                  (seconds * 1e3, hits, door.step_cpu * 1e3))
        elif args.step == "area":
            request, steady = door.area_list(setup.area_bytes)
            print("area list: %.1f MB/s from the key (%.1f MB/s from the first byte), "
                  "door CPU %.1f ms" % (request / 1e6, steady / 1e6, door.step_cpu * 1e3))
        else:
            door.line.pump(10.0)
            print("idled 10 s")
    door.log_off()


if __name__ == "__main__":
    main()
