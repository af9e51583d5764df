# The find row: the viewer's "/" to a hit 150 KiB into the long item, against grep -n finding that line.
"""The find row of the benchmark.

The door's viewer shows the benchmark's long item (the longest with
coloured headings) page by page, 24 lines a screen, and "/" shows the page
whose line holds the viewer's word: a line planted where 150 KiB of the text
lie before it, in a copy of the item in a library of its own (the corpus
stays as make_corpus.py wrote it). The door's time runs from "/" sent at the
first page's prompt to the prompt under the page with the hit; the peer's
from the start of `grep -n -F -i -m 1 WORD ITEM` to its end, which finds and
prints the same line.
"""

import os
import re
import shutil
import subprocess

from lines import BenchError, tool
from rows import Mode

WORD = b"lamplighter"
PLANT_AT = 150 * 1024
PLANTED = b"At dusk the lamplighter came along the harbour wall, as on every evening."
# The viewer pages the item at 24 lines a screen (a later -L wins).
MODE = Mode("ANSI", ["-ANSI", "-L24"])
NAME_Q = b"Name of the item (file name without extension):"
PAGE_Q = b"(Enter = next):"
MENU_Q = b"Your choice:"
MARKED = b"\x1b[7m" + WORD + b"\x1b[27m"
REPEATS = 3  # door/grep pairs a round


class FindLibrary:
    """A library of one item in `directory`: the long item with the planted
    line, the operator files of the benchmark's door, DIR.FIL and BASE.FIL
    (built by nelkkey). Has what bench.Door needs of a setup."""

    def __init__(self, setup, directory):
        self.nelk = setup.nelk
        self.home = directory
        self.drive = os.path.join(directory, "drive")
        for name in os.listdir(setup.home):
            path = os.path.join(setup.home, name)
            if os.path.isfile(path) and name not in ("BASE.FIL", "DIR.FIL", "NELK.LOG"):
                shutil.copy(path, os.path.join(directory, name))
        os.makedirs(os.path.join(self.drive, "find"))
        self.name = setup.long_item_name.encode()
        self.item = os.path.join(self.drive, "find", os.path.basename(setup.long_item))
        with open(os.path.join(setup.home, setup.long_item), "rb") as f:
            text = f.read()
        if WORD in text.lower():
            raise BenchError("the long item holds %r already" % WORD)
        self.offset, self.line_number = _line_at(text, PLANT_AT)
        with open(self.item, "wb") as f:
            f.write(text[:self.offset] + PLANTED + b"\r\n" + text[self.offset:])
        self.item_bytes = os.path.getsize(self.item)
        with open(os.path.join(directory, "DIR.FIL"), "wb") as f:
            f.write(b"X:\\FIND  The find row's library\r\n")
        env = dict(os.environ, NELK_DRIVE_X=self.drive)
        built = subprocess.run([setup.nelkkey], cwd=directory, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, timeout=60)
        if built.returncode != 0:
            raise BenchError("nelkkey ended with %d on the find row's library" % built.returncode)


def _line_at(text, least):
    """The offset and the number (from 1) of the first line that begins at
    least `least` bytes into the text after its keyword and title lines."""
    start = text.index(b"\r\n", text.index(b"\r\n") + 2) + 2
    offset = text.index(b"\r\n", start + least) + 2
    return offset, text.count(b"\r\n", 0, offset) + 1


def find_round(library, door, run_timed, pair, r, got, repeats=REPEATS):
    """One round of the find row in the door's call (bench.Door of the
    library in MODE): the item opened by name, its word taken with a first
    "/lamplighter" and P back to page 1; then pairs of "/" (and P again,
    untimed) and grep, which goes first turning with the round r."""
    door.answer(b"O\r", NAME_Q)
    door.answer(library.name + b"\r", PAGE_Q)
    door.answer(b"/" + WORD + b"\r", PAGE_Q)
    door.answer(b"P\r", PAGE_Q)

    def door_step():
        step = door.timed_step(b"/\r", PAGE_Q)
        if MARKED not in step.data:
            raise BenchError("the page after / holds no marked %r" % WORD)
        got["find"].append(step.seconds)
        door.answer(b"P\r", PAGE_Q)

    def peer_step():
        out = os.path.join(library.home, "grep.out")
        argv = [tool("grep"), "-n", "-F", "-i", "-m", "1", WORD.decode(), library.item]
        wall, _, status = run_timed(argv, library.home, dict(os.environ, LC_ALL="C"), out)
        with open(out, "rb") as f:
            found = re.match(rb"(\d+):", f.read())
        if status != 0 or not found or int(found.group(1)) != library.line_number:
            raise BenchError("grep did not find the planted line %d" % library.line_number)
        got["find grep"].append(wall)

    for k in range(repeats):
        pair(door_step, peer_step, (r + k) % 2 == 0)
    door.answer(b"Q\r", NAME_Q)
    door.answer(b"\r", MENU_Q)
