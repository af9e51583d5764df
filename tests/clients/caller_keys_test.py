# The keys of today's terminals as callers meet them: inetutils telnet on a pseudo-terminal.
#
# Usage: caller_keys_test.py --door PATH [--nelkkey PATH] [--telnet PATH]
#
# Calls of the sample setup, each a test of its own:
# * keys: through the try-out listener (a CP437 caller): Backspace, which
#   telnet sends as DEL, erases one typed character (modx DEL em finds what
#   modem finds); an umlaut is echoed once and erased by one Backspace;
#   MÄRCHEN finds what märchen finds; the no-match notice stays about 2
#   seconds before the prompt takes its line; Down and Page Down page the
#   result list and the viewer, and nothing of them is echoed.
# * utf8: the listener with -CUTF8: an umlaut typed in UTF-8 is echoed once,
#   as UTF-8, and erased by one Backspace.
# * escape stops, search notice: a library with a 64 GiB item (a sparse
#   file): ESC alone stops the full-text search, and the search tells the
#   caller while it runs that ESC stops it.
# * naws: the door served straight from the socket with -S, telnet's window
#   100 by 40: the client's window size makes pages of 40 rows.
import argparse
import contextlib
import fcntl
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import termios
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from client_support import (Listener, ScratchSetup, TestFailure, check, escaped, run_bounded,
                            skip, wait_for_log_end)
from socket_activation_test import serve
from telnet_call_test import TelnetSession, find_telnet

try:
    import pyte
except ImportError:  # reported as a failure of the naws test, with the package to install
    pyte = None

DEL = b"\x7f"  # what telnet sends for Backspace
ERASE = b"\x08 \x08"  # the door's erase of one character
UTF8_A_UMLAUT = b"\xc3\xa4"
KEYWORDS = rb"Keywords to search for: "
LIST_PROMPT = rb"\[J\]ump - or a number: "
PAGE_PROMPT = rb"\(Enter = next\): "
FULL_TEXT = rb"Words to search for in the full texts: "
PAGE_DOWN, DOWN = b"\x1b[6~", b"\x1b[B"
ESCAPES = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]")
HUGE_ITEM_BYTES = 64 << 30


def typed(session, keys):
    """Types keys and gives exactly what the door sent back until it was quiet."""
    screen = session.screen
    start = len(screen.data)
    session.type(keys)
    screen.settle()
    screen.matched = len(screen.data)
    return screen.data[start:]


def titles_found(session, keys):
    """Types a keyword answer; the titles of the result list it gives."""
    session.type(keys + b"\r")
    session.prompt(rb"\d+ items found\. Show the list\? \(Y/n\) ")
    start = len(session.screen.data)
    session.type(b"Y\r")
    session.prompt(LIST_PROMPT)
    shown = session.screen.data[start:]
    session.type(b"Q\r")
    session.prompt(KEYWORDS)
    return re.findall(rb" \d+\. \x1b\[[0-9;]*m([^\x1b\r\n]*)", shown)


def paged(session, key, prompt, expected):
    """Pages with key; fails unless the page holds expected and nothing of the
    key was echoed."""
    start = len(session.screen.data)
    session.type(key)
    session.prompt(prompt)
    shown = session.screen.data[start:]
    check(expected in shown, "%r did not bring the page with %r: %s"
          % (key, expected, escaped(shown)))
    visible = ESCAPES.sub(b"", shown)
    check(key[1:] not in visible, "%r was echoed: %s" % (key, escaped(shown)))


def start_call(session):
    session.screen.read_until(rb"Connected to 127\.0\.0\.1\.")
    session.prompt(rb"Language / Sprache:.*?\(Enter = 1\)\x1b\[[0-9;]*m:")
    session.wait_for_mode(line_mode=False)
    session.type(b"1\r")
    session.prompt(rb"Your choice:")


def log_off(session, setup):
    session.type(b"G\r")
    session.prompt(rb"Do you really want to log off\? \(Y/n\) ")
    session.type(b"Y\r")
    session.screen.read_until(rb"Thank you for calling")
    wait_for_log_end(setup, "* OFFLINE *")


@contextlib.contextmanager
def telnet_call(telnet, port, stop, window=None):
    """telnet calling the port, at the menu of set A; stop() ends the server.
    window: the rows and columns telnet's terminal has instead of 24 by 80."""
    session = None
    try:
        session = TelnetSession(telnet, port)
        if window:
            # The pty tells telnet (SIGWINCH), which reports the size when asked.
            fcntl.ioctl(session.fd, termios.TIOCSWINSZ, struct.pack("HHHH", *window, 0, 0))
        start_call(session)
        yield session
    finally:
        if session:
            session.close()
        stop()


@contextlib.contextmanager
def listener_call(telnet, door, setup, door_args=()):
    """A call through the try-out listener, at the menu of set A."""
    listener = Listener(door, setup.dir, door_args)
    with telnet_call(telnet, listener.port, listener.stop) as session:
        yield session


def answers(session):
    """Backspace and umlauts in answers, case folding of umlauts, the notice."""
    session.type(b"K\r")
    session.prompt(KEYWORDS)
    modem = titles_found(session, b"modem")
    check(modem, "modem found nothing")
    check(typed(session, b"modx") == b"modx", "modx was not echoed as typed")
    erased = typed(session, DEL)
    check(erased == ERASE, "DEL gave %s, not one erase" % escaped(erased))
    check(titles_found(session, b"em") == modem, "modx DEL em did not find what modem finds")

    echo = typed(session, b"\x84")
    check(echo == b"\x84", "the CP437 a-umlaut was echoed as %s" % escaped(echo))
    erased = typed(session, DEL)
    check(erased == ERASE, "DEL after the umlaut gave %s, not one erase" % escaped(erased))
    small = titles_found(session, b"m\x84rchen")
    check(b"Das M\x84rchen vom Modem, das nicht schlafen wollte" in small,
          "the small umlaut did not find the fairy tale: %r" % small)
    capitals = titles_found(session, b"M\x8eRCHEN")
    check(capitals == small, "capitals found %r, small letters %r" % (capitals, small))

    # The notice stays readable: the prompt does not take its line at once.
    session.type(b"XYZZY\r")
    session.screen.read_until(rb"No item matches your search\.")
    shown = time.monotonic()
    session.prompt(KEYWORDS)
    stayed = time.monotonic() - shown
    check(stayed >= 1.5, "the no-match notice stayed %.2f seconds, not 2" % stayed)
    session.type(b"\r")
    session.prompt(rb"Your choice:")


def page_keys(session):
    """Down and Page Down in the list of all items and in the viewer."""
    session.type(b"L\r")
    session.prompt(LIST_PROMPT)
    paged(session, PAGE_DOWN, LIST_PROMPT, b" 21. ")
    session.type(b"P\r")
    session.prompt(LIST_PROMPT)
    paged(session, DOWN, LIST_PROMPT, b" 21. ")
    session.type(b"Q\r")
    session.prompt(rb"Your choice:")
    session.type(b"O\r")
    session.prompt(rb"\(file name without extension\): ")
    session.type(b"SYSLOG\r")
    session.prompt(PAGE_PROMPT)
    paged(session, PAGE_DOWN, PAGE_PROMPT, b"Sun 02 Jan 1994")
    paged(session, DOWN, PAGE_PROMPT, b"Fri 07 Jan 1994")
    session.type(b"Q\r")
    session.prompt(rb"\(file name without extension\): ")
    session.type(b"\r")
    session.prompt(rb"Your choice:")


def keys_call(telnet, door, setup):
    if not setup.database:
        skip("the keys test needs the sample library: " + setup.no_database_reason)
        return
    with listener_call(telnet, door, setup) as session:
        answers(session)
        page_keys(session)
        log_off(session, setup)


def utf8_call(telnet, door, setup):
    with listener_call(telnet, door, setup, ["-CUTF8"]) as session:
        session.type(b"K\r")
        session.prompt(KEYWORDS)
        echo = typed(session, UTF8_A_UMLAUT)
        check(echo == UTF8_A_UMLAUT, "the UTF-8 a-umlaut was echoed as %s" % escaped(echo))
        erased = typed(session, DEL)
        check(erased == ERASE, "DEL after the umlaut gave %s, not one erase" % escaped(erased))
        session.type(b"\r")
        session.prompt(rb"Your choice:")
        log_off(session, setup)


def add_huge_item(setup, nelkkey):
    """Adds an item of 64 GiB of NULs (a sparse file) and builds the index again."""
    huge = setup.path("items/bbs/HUGE.TXT")
    with open(huge, "wb") as item:
        item.write(b"huge\r\nAn item of nothing but NULs\r\n")
    os.truncate(huge, HUGE_ITEM_BYTES)
    built = subprocess.run([nelkkey], cwd=setup.dir, env=dict(os.environ, NELK_DRIVE_N=setup.dir),
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, timeout=60)
    check(built.returncode == 0, "nelkkey failed (%d): %s"
          % (built.returncode, escaped(built.stdout)))


def full_text_call(telnet, door, setup, nelkkey, look):
    """A full-text search through the huge item; look(session) checks it."""
    if not nelkkey:
        skip("the full-text tests build their index: no --nelkkey was given")
        return
    add_huge_item(setup, nelkkey)
    with listener_call(telnet, door, setup) as session:
        session.type(b"F\r")
        session.prompt(FULL_TEXT)
        session.type(b"nowhere\r")
        look(session)
        session.prompt(FULL_TEXT)
        session.type(b"\r")
        session.prompt(rb"Your choice:")
        log_off(session, setup)


def stopped_by_escape(session):
    """ESC alone, typed while the search reads the huge item, stops it."""
    time.sleep(0.5)
    pressed = time.monotonic()
    session.type(b"\x1b")
    session.screen.read_until(rb"Search interrupted\.", timeout=5)
    took = time.monotonic() - pressed
    check(took < 3, "ESC stopped the search only after %.1f seconds" % took)


def told_while_searching(session):
    """The caller is told how to stop the search while it runs."""
    told = True
    try:
        session.screen.read_until(rb"press ESC to stop\.\.\.", timeout=3)
    except TestFailure:
        told = False
    session.type(b"\x1b")
    session.screen.read_until(rb"Search interrupted\.")
    check(told, "the search's notice (press ESC to stop) reached the caller only after the "
          "search had ended")


def naws_call(telnet, door, setup):
    check(pyte is not None, "no pyte for %s: install the Debian package python3-pyte "
          "(scripts/install-deps.sh does)" % sys.executable)
    if not setup.database:
        skip("the naws test needs the sample library: " + setup.no_database_reason)
        return
    if shutil.which("systemd-socket-activate") is None:
        skip("the naws test: no systemd-socket-activate (Debian's systemd package has it)")
        return
    server, port = serve(door, setup, inetd=False)

    def stop():
        os.killpg(server.pid, signal.SIGTERM)
        server.wait(timeout=10)

    with telnet_call(telnet, port, stop, window=(40, 100)) as session:
        session.type(b"L\r")
        session.prompt(LIST_PROMPT)
        shown = session.screen.data[session.screen.data.rfind(b"All items in the library"):]
        check(b" 32. " in shown and b"End of the list." in shown,
              "the list's first page of 40 rows does not hold all 32 items: %s" % escaped(shown))
        session.type(b"Q\r")
        session.prompt(rb"Your choice:")
        session.type(b"O\r")
        session.prompt(rb"\(file name without extension\): ")
        start = len(session.screen.data)
        session.type(b"SYSLOG\r")
        session.prompt(PAGE_PROMPT)
        terminal = pyte.Screen(100, 40)
        pyte.Stream(terminal).feed(session.screen.data[start:].decode("cp437"))
        rows = [row.rstrip() for row in terminal.display]
        check(rows[0].startswith("NELK v5.0") and rows[39].startswith("[N]ext page"),
              "the viewer's first page does not fill 40 rows:\n" + "\n".join(rows))
        log_off(session, setup)


def main():
    parser = argparse.ArgumentParser(
        description="The keys of today's terminals with inetutils telnet against the door.")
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

    tests = [("keys", in_scratch(keys_call)), ("utf8", in_scratch(utf8_call)),
             ("escape stops", in_scratch(full_text_call, nelkkey, stopped_by_escape)),
             ("search notice", in_scratch(full_text_call, nelkkey, told_while_searching)),
             ("naws", in_scratch(naws_call))]
    failed = 0
    for name, test in tests:
        print("test %s:" % name, flush=True)
        failed += run_bounded(test, 45)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
