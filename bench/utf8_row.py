# The UTF-8 row: the full-text search in a library of UTF-8 items, beside ripgrep on the same files.
"""The UTF-8 row of the benchmark.

The benchmark's library with every item turned from CP437 into UTF-8, as a
sysop's editor of today writes it (the lines keep their CR LF), in a library
of its own (the corpus stays as make_corpus.py wrote it) indexed by nelkkey.
The door searches it for the rare word over a pseudo-terminal, as the
one-word full-text row does, and turns every block of a UTF-8 item into
CP437 on the way; its peers are `rg -j1 -F -i -l` and `rg -F -i -l` over the
same files. UTF-8 changes no ASCII word: every side must find the items the
plain library's word is in.
"""

import json
import os
import shutil
import subprocess

from lines import BenchError


class Utf8Library:
    """The corpus's library in UTF-8 in `directory`: the operator files of
    the benchmark's door, DIR.FIL, the items and BASE.FIL (built by nelkkey).
    Has what bench.Door, rg_one and full_text_in_process need of a setup."""

    def __init__(self, setup, directory):
        self.nelk = setup.nelk
        self.search_bench = setup.search_bench
        self.home = directory
        self.drive = os.path.join(directory, "drive")
        self.items = setup.items
        self.word = setup.words["one"]
        with open(os.path.join(os.path.dirname(setup.home), "corpus.json")) as f:
            self.expected_hits = len(json.load(f)["door"]["one_word_files"])
        for name in os.listdir(setup.home):
            path = os.path.join(setup.home, name)
            if os.path.isfile(path) and name not in ("BASE.FIL", "NELK.LOG"):
                shutil.copy(path, os.path.join(directory, name))
        self.utf8_items = 0
        for item in self.items:
            with open(os.path.join(setup.home, item), "rb") as f:
                text = f.read()
            utf8 = text.decode("cp437").encode("utf-8")
            self.utf8_items += utf8 != text
            os.makedirs(os.path.dirname(os.path.join(directory, item)), exist_ok=True)
            with open(os.path.join(directory, item), "wb") as f:
                f.write(utf8)
        env = dict(os.environ, NELK_DRIVE_X=self.drive)
        built = subprocess.run([setup.nelkkey], cwd=directory, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, timeout=120)
        if built.returncode != 0:
            raise BenchError("nelkkey ended with %d on the UTF-8 library" % built.returncode)


def utf8_round(library, door, pair, rg_one, in_process, got):
    """One round of the UTF-8 row in the door's call (bench.Door of the
    library): the door's search and the ripgrep peers, back to back; the
    seconds and the hits of each side."""

    def door_step():
        seconds, hits = door.full_text(library.word)
        got["utf8"].append(seconds)
        got["utf8 hits"].append(hits)
        got["utf8_cpu"].append(in_process(library, [library.word])[0])

    def peer_step():
        for key, one_thread in (("utf8 rg1j", True), ("utf8 rg1", False)):
            seconds, hits = rg_one(library, library.word, one_thread)
            got[key].append(seconds)
            got[key + " hits"].append(hits)

    pair(door_step, peer_step)
