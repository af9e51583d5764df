#!/usr/bin/env python3
# The benchmark library: a deterministic corpus of items, DIR.FIL, operator files and BASE.FIL.
"""Generates the benchmark database: items, DIR.FIL, the operator files and BASE.FIL.

The corpus is deterministic: the same options give the same bytes on every
machine (its own PRNG, a fixed word list), except that the text of an installed
fortunes package (/usr/share/games/fortunes) is mixed in when present; the
stamp in corpus.json records whether it was.

Layout under --out (default bench/corpus):

  door/                 the door's home and index directory (operator files, DIR.FIL, BASE.FIL)
  door/drive/lib/dNN/   the items, 20 directories, 1104 items; DIR.FIL names them X:\\LIB\\DNN
  door-Nx/              with --scales N: the same layout, every text N times as long
  builder-N/            the builder's index directory: DIR.FIL, 20 directories of N items
                        (hard links to the door's item files, so the disk holds them once)
  corpus.json           what the benchmark needs: search words, item paths, stamp
"""

import argparse
import bisect
import hashlib
import json
import math
import os
import shutil
import subprocess
import sys

DIRECTORIES = 20
DOOR_ITEMS = 1104
MIN_TEXT = 2 * 1024
MAX_TEXT = 200 * 1024
AREA_FILE_BYTES = 1024 * 1024
SEED = 0x6E656C6B  # "nelk"

# The one-word full-text search: in a few texts, in no keyword line.
ONE_WORD = "quartermaster"
ONE_WORD_EVERY = 97
# The three-word search: each word is ordinary (many lines hold one of them),
# all three stand on one line only in a few texts.
THREE_WORDS = ("copper", "kettle", "harbour")
THREE_WORDS_EVERY = 89
# The common word: every letter of it is among the commonest of the texts,
# so a finder keyed on one byte meets it everywhere; it stands in a few texts.
COMMON_WORD = "senator"
COMMON_WORD_EVERY = 101
# The keyword search: five words from the keyword vocabulary.
FIVE_KEYWORDS = ("modem", "cable", "speed", "serial", "error")

OPERATOR_FILES = [
    "MENU_A.ANS", "MENU_A.ASC", "MENU_B.ANS", "MENU_B.ASC", "LINES_A.FIL", "LINES_B.FIL",
    "COLOR.FIL", "LOGO.ANS", "LOGO.ASC", "EXIT.ANS", "EXIT.ASC", "HELP_A.TXT", "HELP_B.TXT",
    "AREAS_B.TXT",
]

WORDS = """
the of and to in a is that for it as was with be by on not he this are or his from at which
but have an they you were her she there been one all we their has would when if so no what
up out who more them some about into than then its time only could new these two may first
any like now my such make over our even most me state after also made many did must before
back see through way where get much go well your know should down work year because come
people just say each those take day good how long little use own man us here old very
under last right three year place while world small home hand great house again part water
light between high every call night under under city tree bird field river stone road
town window garden door table bread kettle copper harbour ship boat sail wind rain snow
morning evening summer winter spring autumn letter paper pencil book page story word song
music line sound voice number
village market baker farmer miller smith teacher doctor sailor captain mother father sister
brother child friend neighbour stranger traveller king queen castle bridge tower wall gate
hill valley forest meadow lake island shore sand sea wave cloud sun moon star sky fire smoke
ash iron silver gold tin wood glass clay wool cotton linen leather rope nail hammer saw
wheel cart horse cow sheep goat dog cat mouse fox wolf bear deer rabbit hen duck goose
apple pear plum cherry grape lemon orange onion potato carrot bean pea corn wheat barley
salt pepper sugar honey butter cheese milk egg soup stew pie cake tea coffee wine beer
cup plate bowl spoon knife fork pot pan oven stove lamp candle clock bell drum flute
fiddle horn chair bed blanket pillow coat hat boot shoe glove scarf button needle thread
basket box bag barrel bottle jar key lock chain ring coin purse ledger map compass
anchor mast deck cabin cargo trade price money penny shilling pound mile yard inch hour
minute second week month answer question reason idea thought dream memory hope fear joy
anger care trouble matter chance luck habit custom rule law court judge clerk office
school lesson chapter verse rhyme riddle puzzle game card dice board piece move turn
corner edge middle top bottom side front end beginning middle half quarter whole
quickly slowly quietly loudly gently carefully early late soon often never always
sometimes perhaps almost nearly already still again together alone away far near
open close begin end keep hold bring carry send give find lose leave stay walk run
jump climb fall rise sit stand lie sleep wake eat drink cook bake boil fry cut mend
build paint draw write read count sing play dance laugh cry shout whisper listen
watch look show hide seek wait hurry rest pull push lift drop throw catch fill empty
wash dry clean sweep dig plant grow pick gather sell buy pay owe lend borrow spend
warm cold hot cool wet dry soft hard heavy light dark bright quiet loud sweet sour
bitter fresh stale young old tall short wide narrow deep shallow thick thin round
flat sharp dull rough smooth strong weak rich poor busy lazy happy sad brave kind
proud humble clever simple honest wise foolish gentle fierce careful careless
red green blue yellow brown black white grey purple pink
""".split()

KEYWORD_WORDS = """
modem baud dialing standards cable serial parity error protocol transfer upload download
sysop caller board message mail echo network node door game chess puzzle riddle maze
recipe bread soup cookie pizza pancake chili oven flour yeast dough history timeline
punched card floppy disk home computer character printer terminal screen colour ansi
ascii keyboard joystick sound speaker memory processor assembler basic pascal compiler
editor archive compress backup virus scanner password etiquette handle alias offline
reader packet gateway fidonet uucp newsgroup telephone line speed fast slow error
correction compression hayes command register answer ring hangup carrier handshake
garden flower vegetable harvest weather storm travel hiking mountain map trail camping
tent fishing knot sailing boat engine repair bicycle car motor music guitar piano song
lyrics poem story fable legend myth science physics chemistry biology astronomy planet
telescope mathematics geometry algebra puzzle logic crossword language grammar spelling
dictionary translation german english french latin school lesson teacher student exam
health medicine herbs diet exercise sports football tennis swimming running marathon
""".split()

AREA_NAMES = """
BBS RECIPES GAMES HISTORY GERMAN SCIENCE MUSIC TRAVEL GARDEN HEALTH SPORTS LANGUAGE
SCHOOL TOOLS MOTORS SAILING STORIES POEMS LOGIC PUZZLES
""".split()


class Prng:
    """splitmix64: small, fast enough, and the same on every Python."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n

    def unit(self):
        return (self.next() >> 11) / float(1 << 53)


class ZipfPicker:
    """Picks words with weights 1/(rank + 10): a few frequent, many rare."""

    def __init__(self, words):
        self.words = words
        total = 0.0
        self.cumulative = []
        for rank in range(len(words)):
            total += 1.0 / (rank + 10)
            self.cumulative.append(total)
        self.total = total

    def pick(self, prng):
        return self.words[bisect.bisect_left(self.cumulative, prng.unit() * self.total)]


def fortune_lines():
    """Lines of an installed fortunes package, or none."""
    root = "/usr/share/games/fortunes"
    lines = []
    if not os.path.isdir(root):
        return lines
    for name in sorted(os.listdir(root)):
        path = os.path.join(root, name)
        if "." in name or not os.path.isfile(path):
            continue
        with open(path, "rb") as f:
            for raw in f.read().split(b"\n"):
                line = raw.rstrip()
                if line and line != b"%" and all(32 <= b < 127 for b in line):
                    lines.append(line[:78])
    return lines


def make_line_pool(prng, count, forbidden_together):
    """Ordinary text lines: sentences of Zipf-picked words, some capitals,
    a few inline colours and code-page bytes."""
    picker = ZipfPicker(WORDS)
    pool = []
    while len(pool) < count:
        words = []
        length = 0
        target = 50 + prng.below(28)
        while length < target:
            word = picker.pick(prng)
            if not words or prng.below(14) == 0:
                word = word.capitalize()
            words.append(word)
            length += len(word) + 1
        if prng.below(50) == 0:
            k = prng.below(len(words))
            words[k] = "\x1b[1;33m" + words[k] + "\x1b[0m"
        line = " ".join(words)
        if prng.below(9) == 0:
            line += "."
        if prng.below(200) == 0:
            line = "\xc4\xc4 " + line[:70] + " \x84\x94\x81"  # CP437 rule and umlauts
        upper = line.upper()
        if all(w.upper() in upper for w in forbidden_together):
            continue
        pool.append(line.encode("latin-1"))
    return pool


def keyword_line(prng, forbidden):
    """A keyword line whose stored form (blanks removed, capitals) holds none
    of the forbidden words, not even across word boundaries."""
    while True:
        count = 3 + prng.below(6)
        words = [KEYWORD_WORDS[prng.below(len(KEYWORD_WORDS))] for _ in range(count)]
        sep = ", " if prng.below(3) == 0 else " "
        line = sep.join(words)
        stored = line.replace(" ", "").upper()[:60]
        if not any(f.upper() in stored for f in forbidden):
            return line


def title_line(prng):
    picker = ZipfPicker(WORDS)
    words = [picker.pick(prng).capitalize() for _ in range(3 + prng.below(5))]
    return ("About " + " ".join(words))[:70]


def item_text(prng, n, pool, fortunes, size):
    """The text of item n: paragraphs of pool lines up to size bytes, headings
    in colour in some items, the planted search lines in a few."""
    coloured = prng.below(3) == 0
    lines = []
    length = 0
    plant_one = n % ONE_WORD_EVERY == 13
    plant_three = n % THREE_WORDS_EVERY == 7
    plant_common = n % COMMON_WORD_EVERY == 29
    while length < size:
        if coloured and prng.below(40) == 0:
            head = pool[prng.below(len(pool))][:40].upper()
            line = b"\x1b[1;36m" + head + b"\x1b[0m"
        elif fortunes and prng.below(25) == 0:
            line = fortunes[prng.below(len(fortunes))]
        elif prng.below(7) == 0:
            line = b""
        else:
            line = pool[prng.below(len(pool))]
        lines.append(line)
        length += len(line) + 2
    if plant_one:
        at = prng.below(len(lines))
        lines.insert(at, b"The Quartermaster kept the stores and counted every barrel twice.")
    if plant_three:
        at = prng.below(len(lines))
        lines.insert(at, b"Down at the Harbour the old copper KETTLE sang on the stove all night.")
    if plant_common:
        at = prng.below(len(lines))
        lines.insert(at, b"The old Senator read the letter twice and put it back in the drawer.")
    return lines


def area_file(prng):
    """An area list of about 1 MiB in the shape of the sample's: coloured
    names, descriptions, box lines in code-page bytes."""
    picker = ZipfPicker(WORDS)
    out = []
    size = 0
    box = b" \x1b[0;1;34m" + b"\xcd" * 78 + b"\x1b[0m"
    while size < AREA_FILE_BYTES:
        if prng.below(12) == 0:
            line = box
        else:
            name = AREA_NAMES[prng.below(len(AREA_NAMES))].ljust(9).encode()
            words = " ".join(picker.pick(prng) for _ in range(8 + prng.below(4)))[:62]
            line = b"  \x1b[1;33m" + name + b"\x1b[0m\x1b[0;37m" + words.encode() + b"\x1b[0m"
        out.append(line)
        size += len(line) + 2
    return b"\r\n".join(out) + b"\r\n"


def write_crlf(path, lines):
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines) + b"\r\n")


def stamp_of(fortunes_used):
    """Changes whenever the generator or the fortunes it mixes in change."""
    digest = hashlib.sha256()
    with open(os.path.abspath(__file__), "rb") as f:
        digest.update(f.read())
    digest.update(repr(fortunes_used).encode())
    return digest.hexdigest()[:16]


def make_door(out, examples, nelkkey, scale=1):
    """The door's home: the library of 1104 items, each text `scale` times
    as long as in the plain library (door/ for 1, door-<scale>x/ else)."""
    prng = Prng(SEED)
    fortunes = fortune_lines()
    forbidden = (ONE_WORD, COMMON_WORD) + THREE_WORDS
    pool = make_line_pool(prng, 30000, THREE_WORDS)
    pool = [line for line in pool if ONE_WORD.encode() not in line.lower()]
    home = os.path.join(out, door_directory(scale))
    if os.path.exists(home):
        shutil.rmtree(home)
    os.makedirs(home)
    for name in OPERATOR_FILES:
        shutil.copy(os.path.join(examples, name), os.path.join(home, name))
    with open(os.path.join(home, "AREAS_A.TXT"), "wb") as f:
        f.write(area_file(prng))
    dir_lines = [b"; DIR.FIL of the benchmark library (generated by bench/make_corpus.py)"]
    items = []
    one_word_files = []
    three_word_files = []
    log_min, log_max = math.log(MIN_TEXT), math.log(MAX_TEXT)
    n = 0
    for d in range(1, DIRECTORIES + 1):
        rel = os.path.join("drive", "lib", "d%02d" % d)
        os.makedirs(os.path.join(home, rel))
        dir_lines.append(("X:\\LIB\\D%02d  Benchmark area %d" % (d, d)).encode())
        per_dir = DOOR_ITEMS // DIRECTORIES + (1 if d <= DOOR_ITEMS % DIRECTORIES else 0)
        for _ in range(per_dir):
            n += 1
            name = "IT%06d.TXT" % n
            size = int(math.exp(log_min + (log_max - log_min) * prng.unit())) * scale
            head = [keyword_line(prng, forbidden).encode(), title_line(prng).encode()]
            body = item_text(prng, n, pool, fortunes, size)
            path = os.path.join(rel, name)
            write_crlf(os.path.join(home, path), head + body)
            items.append(path)
            if n % ONE_WORD_EVERY == 13:
                one_word_files.append(path)
            if n % THREE_WORDS_EVERY == 7:
                three_word_files.append(path)
    write_crlf(os.path.join(home, "DIR.FIL"), dir_lines)
    run_nelkkey(nelkkey, home)
    return {
        "items": items,
        "one_word_files": one_word_files,
        "three_word_files": three_word_files,
        "fortunes": len(fortunes) > 0,
        "home": home,
    }


def door_directory(scale):
    return "door" if scale == 1 else "door-%dx" % scale


def make_builder(out, door_items, per_dir, nelkkey):
    """20 directories of per_dir items, hard links to the door's files (copies
    where links cannot be made)."""
    home = os.path.join(out, "builder-%d" % per_dir)
    if os.path.exists(home):
        shutil.rmtree(home)
    os.makedirs(home)
    dir_lines = [b"; DIR.FIL of the builder benchmark (generated by bench/make_corpus.py)"]
    files = []
    k = 0
    for d in range(1, DIRECTORIES + 1):
        rel = os.path.join("drive", "lib", "d%02d" % d)
        os.makedirs(os.path.join(home, rel))
        dir_lines.append(("X:\\LIB\\D%02d  Builder area %d" % (d, d)).encode())
        for i in range(per_dir):
            source = os.path.join(out, "door", door_items[k % len(door_items)])
            k += 1
            target = os.path.join(rel, "B%02d%05d.TXT" % (d, i))
            try:
                os.link(source, os.path.join(home, target))
            except OSError:
                shutil.copy(source, os.path.join(home, target))
            files.append(target)
    write_crlf(os.path.join(home, "DIR.FIL"), dir_lines)
    run_nelkkey(nelkkey, home)
    return {"home": home, "files": files}


def run_nelkkey(nelkkey, home):
    env = dict(os.environ, NELK_DRIVE_X=os.path.join(home, "drive"))
    subprocess.run([os.path.abspath(nelkkey)], cwd=home, env=env, stdout=subprocess.DEVNULL, check=True,
                   timeout=600)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "corpus"))
    parser.add_argument("--examples", default=os.path.join(here, "..", "examples"))
    parser.add_argument("--nelkkey", required=True, help="the builder, to make BASE.FIL")
    parser.add_argument("--scales", type=lambda text: [int(x) for x in text.split(",") if x],
                        default=[], help="also libraries of texts this many times as long "
                        "(e.g. 4,16), made once each")
    parser.add_argument("--builder-items", type=int, default=1100,
                        help="items in each of the builder's 20 directories")
    options = parser.parse_args()
    out = os.path.abspath(options.out)
    os.makedirs(out, exist_ok=True)
    meta_path = os.path.join(out, "corpus.json")
    meta = {}
    if os.path.exists(meta_path):
        with open(meta_path) as f:
            meta = json.load(f)
    fortunes_used = len(fortune_lines()) > 0
    stamp = stamp_of(fortunes_used)
    if meta.get("stamp") != stamp or not os.path.exists(os.path.join(out, "door", "BASE.FIL")):
        print("make_corpus: generating the door's library (1104 items)...", file=sys.stderr)
        door = make_door(out, options.examples, options.nelkkey)
        meta = {"stamp": stamp, "door": door, "builders": {}}
    scaled = meta.setdefault("scaled", {})
    for scale in [s for s in options.scales if s != 1]:  # 1 is the door's own library
        if str(scale) not in scaled or not os.path.exists(
                os.path.join(scaled[str(scale)]["home"], "BASE.FIL")):
            print("make_corpus: generating the door's library of %dx texts..." % scale,
                  file=sys.stderr)
            scaled[str(scale)] = make_door(out, options.examples, options.nelkkey, scale)
    builders = meta.setdefault("builders", {})
    key = str(options.builder_items)
    if key not in builders or not os.path.exists(os.path.join(builders[key]["home"], "DIR.FIL")):
        print("make_corpus: linking the builder's library (20 x %d items)..." %
              options.builder_items, file=sys.stderr)
        builders[key] = make_builder(out, meta["door"]["items"], options.builder_items,
                                     options.nelkkey)
    meta["words"] = {"one": ONE_WORD, "three": list(THREE_WORDS), "five": list(FIVE_KEYWORDS),
                     "common": COMMON_WORD}
    with open(meta_path, "w") as f:
        json.dump(meta, f)
    print(meta_path)


if __name__ == "__main__":
    main()
