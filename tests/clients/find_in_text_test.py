# Find in the text as a caller meets it: inetutils telnet on a pseudo-terminal, the sample library.
#
# Usage: find_in_text_test.py --door PATH [--nelkkey PATH] [--telnet PATH]
#
# Calls of the sample setup through the try-out listener, each a test:
# * jumps: a full-text search for WEEKLY, its list and the logbook item: "/"
#   shows the page whose fourth line holds the word, marked in reverse video,
#   and no line above it; "/" again the next; after the last the notice of
#   prompt line 41 and the page prompt; P the page shown before. The item
#   opened by name takes other words from "/thunder"; after a keyword search
#   a line with one of its words is a hit; in ASCII mode "/" jumps after a
#   form feed without marks.
# * stop key: an item of 64 MiB with no hit (one block written again and
#   again): a stop key typed with "/nowhere" leaves the viewer on its page,
#   without a page or the notice, and Enter shows the page after it.
import argparse
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from caller_keys_test import FULL_TEXT, KEYWORDS, LIST_PROMPT, PAGE_PROMPT, listener_call, log_off
from client_support import ScratchSetup, check, escaped, run_bounded, skip
from telnet_call_test import find_telnet

NAME_PROMPT = rb"\(file name without extension\): "
HITS = rb"items found\. Show the list\? \(Y/n\) "
CLEAR = b"\x1b[2J\x1b[H"  # an ANSI caller's form feed
MARK = re.compile(rb"\x1b\[7m([^\x1b]*)\x1b\[27m")
HUGE_ITEM_BYTES = 64 << 20


def reply(session, keys, prompt=PAGE_PROMPT):
    """Types keys and Enter; what the door sent up to the prompt after them."""
    start = len(session.screen.data)
    session.type(keys + b"\r")
    session.prompt(prompt)
    return session.screen.data[start:]


def page_lines(shown, clear=CLEAR):
    """The text lines of the page shown after the screen was cleared."""
    at = shown.rfind(clear)
    check(at >= 0, "no page on a cleared screen: %s" % escaped(shown))
    return shown[at + len(clear):].split(b"\n\r")


def jump(session, keys, *words):
    """A find reply: the page it showed must hold a marked word on its fourth
    line and none above it; gives the page's first four lines."""
    lines = page_lines(reply(session, keys))
    check(len(lines) > 4, "the jump showed no page: %r" % lines)
    marked = [m.upper() for m in MARK.findall(lines[3])]
    check(marked and all(m in words for m in marked),
          "the fourth line of the page is no marked hit of %r: %s" % (words, escaped(lines[3])))
    check(not any(MARK.search(line) for line in lines[:3]),
          "a line above the hit is marked: %r" % lines[:3])
    return lines[:4]


def open_item(session, name):
    session.type(b"O\r")
    session.prompt(NAME_PROMPT)
    session.type(name + b"\r")
    session.prompt(PAGE_PROMPT)


def leave_item(session):
    session.type(b"Q\r")
    session.prompt(NAME_PROMPT)
    session.type(b"\r")
    session.prompt(rb"Your choice:")


def full_text_jumps(session):
    session.type(b"F\r")
    session.prompt(FULL_TEXT)
    session.type(b"weekly\r")
    session.prompt(HITS)
    session.type(b"Y\r")
    session.prompt(LIST_PROMPT)
    session.type(b"1\r")
    session.prompt(PAGE_PROMPT)
    hits = [jump(session, b"/", b"WEEKLY") for _ in range(4)]
    check(len(set(map(tuple, hits))) == 4, "the jumps did not go on from hit to hit: %r" % hits)
    last = reply(session, b"/")
    check(b"No further hit." in last and CLEAR not in last,
          "after the last hit no notice, or a page: %s" % escaped(last))
    back = page_lines(reply(session, b"P"))
    check(back[:4] == hits[2], "P did not show the page before: %r" % back[:4])
    session.type(b"Q\r")
    session.prompt(LIST_PROMPT)
    session.type(b"Q\r")
    session.prompt(FULL_TEXT)
    session.type(b"\r")
    session.prompt(rb"Your choice:")


def other_and_keyword_words(session):
    open_item(session, b"SYSLOG")
    jump(session, b"/thunder", b"THUNDER")
    leave_item(session)
    # The keyword search's words: a line with only one of them is a hit.
    session.type(b"K\r")
    session.prompt(KEYWORDS)
    session.type(b"logbook sysop\r")
    session.prompt(HITS)
    session.type(b"\r")
    session.prompt(LIST_PROMPT)
    session.type(b"1\r")
    session.prompt(PAGE_PROMPT)
    line = jump(session, b"/", b"LOGBOOK", b"SYSOP")[3]
    check(b"logbook" not in line.lower(), "the first jump's line holds both words: %r" % line)
    session.type(b"Q\r")
    session.prompt(LIST_PROMPT)
    session.type(b"Q\r")
    session.prompt(KEYWORDS)
    session.type(b"\r")
    session.prompt(rb"Your choice:")


def ascii_jump(session):
    session.type(b"A\r")
    session.prompt(rb"Your choice:")
    open_item(session, b"SYSLOG")
    shown = reply(session, b"/weekly")
    lines = page_lines(shown, b"\f")
    check(b"weekly" in lines[3].lower(), "the ASCII jump's fourth line: %r" % lines[:4])
    check(b"\x1b" not in shown, "an ASCII caller got an escape sequence: %s" % escaped(shown))
    leave_item(session)


def jumps_call(telnet, door, setup):
    if not setup.database:
        skip("the find test needs the sample library: " + setup.no_database_reason)
        return
    with listener_call(telnet, door, setup) as session:
        full_text_jumps(session)
        other_and_keyword_words(session)
        ascii_jump(session)
        log_off(session, setup)


def add_huge_item(setup, nelkkey):
    """Adds an item of 64 MiB without a hit, its first rows numbered, and
    builds the index again."""
    block = b"".join(b"filler of the huge item, nothing to find here\r\n" for _ in range(1400))
    with open(setup.path("items/bbs/HUGE.TXT"), "wb") as item:
        item.write(b"huge\r\nAn item of 64 MiB\r\n")
        item.write(b"".join(b"row %d\r\n" % n for n in range(1, 101)))
        for _ in range(HUGE_ITEM_BYTES // len(block) + 1):
            item.write(block)
    built = subprocess.run([nelkkey], cwd=setup.dir, env=dict(os.environ, NELK_DRIVE_N=setup.dir),
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=60)
    check(built.returncode == 0, "nelkkey failed (%d): %s"
          % (built.returncode, escaped(built.stdout)))


def stop_call(telnet, door, setup, nelkkey):
    if not nelkkey:
        skip("the stop key test builds its index: no --nelkkey was given")
        return
    add_huge_item(setup, nelkkey)
    with listener_call(telnet, door, setup) as session:
        open_item(session, b"HUGE")
        # ^X is taken at the search's first look for a key; an ESC alone
        # would wait a quarter of a second to be told from a key's sequence.
        start = len(session.screen.data)
        session.type(b"/nowhere\r\x18")
        session.prompt(PAGE_PROMPT)
        stopped = session.screen.data[start:]
        check(CLEAR not in stopped and b"No further hit." not in stopped,
              "the stopped search showed a page or the notice: %s" % escaped(stopped))
        after = reply(session, b"")
        check(re.search(rb"\x1b\[[0-9;]*mrow 17\n\r", after) is not None,
              "Enter after the stop did not show the next page: %s" % escaped(after))
        leave_item(session)
        log_off(session, setup)


def main():
    parser = argparse.ArgumentParser(description="Find in the text with inetutils telnet.")
    parser.add_argument("--door", required=True, help="the nelk binary")
    parser.add_argument("--nelkkey", help="the index builder")
    parser.add_argument("--telnet", help="the inetutils telnet client")
    options = parser.parse_args()
    door = os.path.abspath(options.door)
    nelkkey = os.path.abspath(options.nelkkey) if options.nelkkey else None

    def in_scratch(call, *extra):
        def test():
            telnet = find_telnet(options.telnet)
            with ScratchSetup(nelkkey) as setup:
                call(telnet, door, setup, *extra)
        return test

    tests = [("jumps", in_scratch(jumps_call)), ("stop key", in_scratch(stop_call, nelkkey))]
    failed = 0
    for name, test in tests:
        print("test %s:" % name, flush=True)
        failed += run_bounded(test, 60)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
