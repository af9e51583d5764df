# The caller's 80x24 screen as a terminal emulator (pyte) renders it, compared with golden screens.
#
# Usage: screen_golden_test.py --door PATH --mode ansi|ascii [--charset cp437|utf8]
#                              [--nelkkey PATH] [--update]
#
# A call of the sample setup through the try-out listener, from a plain
# socket client that answers the listener's negotiation as a telnet client
# does. The door's bytes, decoded from CP437 (or, with --charset utf8, sent
# by the door as UTF-8 for -CUTF8 and decoded so), are fed to pyte; the
# screens must be the same in both charsets; at the loading
# screen, the logo, the menu of set A, the first page of the list of all
# items and the viewer's first page of item 3 the screen is compared with
# golden/<screen>_<mode>.txt (the rows, trailing blanks cut) and, in ANSI
# mode, golden/<screen>_ansi.colours (the colours of every cell); an ANSI
# caller who then switches to ASCII must see the menu in the terminal's
# default colours. --update
# writes the goldens from this run instead; look at them before keeping them.
import argparse
import difflib
import os
import socket
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from client_support import (ByteReader, Listener, ScratchSetup, check, run_bounded, skip,
                            wait_for_log_end)

try:
    import pyte
except ImportError:  # reported as a failure in main(), with the package to install
    pyte = None

GOLDEN_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "golden")
COLUMNS, ROWS = 80, 24

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
BINARY, SGA = 0, 3


class TelnetClient:
    """The telnet side of a plain socket: agrees to what the listener
    negotiates, hands on the data bytes, and fails when the door itself
    sends a telnet command (it never does: the BBS negotiated the session)."""

    def __init__(self, connection):
        self.connection = connection
        self.pending = b""
        self.data_seen = False
        self.answered = set()

    def receive(self):
        """The data bytes of what arrived; None when it held none; b"" at the end."""
        raw = self.connection.recv(65536)
        if not raw:
            return b""
        data = bytearray()
        stream = self.pending + raw
        self.pending = b""
        at = 0
        while at < len(stream):
            byte = stream[at]
            if byte != IAC:
                data.append(byte)
                at += 1
                continue
            if at + 1 >= len(stream) or (stream[at + 1] in (WILL, WONT, DO, DONT)
                                          and at + 2 >= len(stream)):
                self.pending = stream[at:]  # the rest of the command comes later
                break
            command = stream[at + 1]
            if command == IAC:
                data.append(IAC)
                at += 2
                continue
            check(not self.data_seen and not data,
                  "a telnet command (255 %d) came after the door began" % command)
            if command in (WILL, DO):
                self._agree(command, stream[at + 2])
                at += 3
            elif command in (WONT, DONT):
                at += 3
            elif command == SB:
                end = stream.find(bytes([IAC, SE]), at)
                check(end >= 0, "an unfinished subnegotiation from the listener")
                at = end + 2
            else:
                at += 2
        if data:
            self.data_seen = True
            return bytes(data)
        return None

    def _agree(self, command, option):
        if (command, option) in self.answered:
            return
        self.answered.add((command, option))
        if command == WILL:
            reply = DO
        else:
            reply = WILL if option in (SGA, BINARY) else WONT
        self.connection.sendall(bytes([IAC, reply, option]))


class CallerScreen:
    """pyte's screen of 80 by 24, fed with the caller's bytes in order."""

    def __init__(self, charset):
        self.screen = pyte.Screen(COLUMNS, ROWS)
        self.stream = pyte.Stream(self.screen)
        self.charset = charset
        self.fed = 0

    def feed_to(self, data, end):
        """Feeds data[fed:end]."""
        chunk = data[self.fed:end]
        self.fed = end
        # BBS terminals clear the screen and home the cursor on a form feed
        # (the door sends one in ASCII mode only); pyte takes a form feed for a
        # line feed, so it gets the ANSI sequence.
        chunk = chunk.replace(b"\x0c", b"\x1b[2J\x1b[H")
        # A UTF-8 caller must never get a byte that is no UTF-8.
        self.stream.feed(chunk.decode("utf-8" if self.charset == "utf8" else "cp437"))

    def text(self):
        return "\n".join(row.rstrip() for row in self.screen.display) + "\n"

    def colours(self):
        """One letter per cell for its colours, with the legend: blank cells
        count by their background only; '.' is the default."""
        letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
        legend = {}
        rows = []
        for y in range(ROWS):
            row = ""
            for x in range(COLUMNS):
                row += self._letter(self.screen.buffer[y][x], legend, letters)
            rows.append(row.rstrip("."))
        lines = ["# The colours of each cell of the screen, one letter per cell;",
                 "# blank cells by their background alone.", "# . default"]
        for key, letter in sorted(legend.items(), key=lambda item: item[1]):
            lines.append("# %s %s" % (letter, key))
        return "\n".join(lines + rows) + "\n"

    @staticmethod
    def _letter(cell, legend, letters):
        if cell.data == " ":
            if cell.bg == "default" and not cell.reverse:
                return "."
            key = "blank on %s%s" % (cell.bg, " reverse" if cell.reverse else "")
        else:
            if cell.fg == "default" and cell.bg == "default" and not (
                    cell.bold or cell.reverse or cell.underscore):
                return "."
            key = "%s%s on %s%s%s" % ("bold " if cell.bold else "", cell.fg, cell.bg,
                                      " reverse" if cell.reverse else "",
                                      " underscore" if cell.underscore else "")
        if key not in legend:
            legend[key] = letters[len(legend)]
        return legend[key]

    def all_default_colours(self):
        return all(self._letter(self.screen.buffer[y][x], {}, "x") == "."
                   for y in range(ROWS) for x in range(COLUMNS))


class Goldens:
    """Compares screens with the golden files, or writes them with --update."""

    def __init__(self, mode, update):
        self.mode = mode
        self.update = update
        self.failures = []

    def compare(self, name, screen):
        self._file("%s_%s.txt" % (name, self.mode), screen.text())
        if self.mode == "ansi":
            self._file("%s_ansi.colours" % name, screen.colours())
        else:
            if not screen.all_default_colours():
                self.failures.append("%s: an ASCII caller's screen shows colours" % name)
        print("screen %s (%s): %s" % (name, self.mode, "written" if self.update else "compared"),
              flush=True)

    def _file(self, name, content):
        path = os.path.join(GOLDEN_DIR, name)
        if self.update:
            os.makedirs(GOLDEN_DIR, exist_ok=True)
            with open(path, "w", encoding="utf-8", newline="\n") as golden:
                golden.write(content)
            return
        try:
            with open(path, encoding="utf-8") as golden:
                expected = golden.read()
        except FileNotFoundError:
            self.failures.append("no golden %s: run with --update, then look at it" % name)
            return
        if expected != content:
            diff = "".join(difflib.unified_diff(expected.splitlines(True), content.splitlines(True),
                                                "golden/" + name, "this run"))
            self.failures.append("%s differs:\n%s" % (name, diff))


def call(door, setup, mode, charset, goldens):
    door_args = (["-ASCII"] if mode == "ascii" else []) + (["-CUTF8"] if charset == "utf8" else [])
    listener = Listener(door, setup.dir, door_args)
    connection = None
    try:
        connection = socket.create_connection(("127.0.0.1", listener.port), timeout=10)
        telnet = TelnetClient(connection)
        caller = ByteReader(connection.fileno(), telnet.receive, "the caller's socket")
        screen = CallerScreen(charset)

        def at_prompt(pattern):
            caller.read_until(pattern)
            caller.settle()
            screen.feed_to(caller.data, len(caller.data))

        def send(keys):
            connection.sendall(keys)

        # The logo is drawn below the loading screen, so both show the count of items.
        loading = caller.read_until(rb"ITEMS: +\d+\n\r")
        screen.feed_to(caller.data, loading.end())
        if setup.database:
            goldens.compare("loading", screen)
        at_prompt(rb"Language / Sprache:.*?\(Enter = 1\)")
        if setup.database:
            goldens.compare("logo", screen)
        else:
            skip("the loading and logo screens, which count the items: "
                 + setup.no_database_reason)
        send(b"1\r")
        at_prompt(rb"Your choice:")
        goldens.compare("menu", screen)
        if setup.database:
            send(b"L\r")  # the list of all items
            at_prompt(rb"\[J\]ump - or a number: ")
            goldens.compare("list", screen)
            send(b"3\r")  # item 3 in the viewer
            at_prompt(rb"\(Enter = next\): ")
            goldens.compare("viewer", screen)
            send(b"Q\r")
            at_prompt(rb"\[J\]ump - or a number: ")
            send(b"Q\r")
            at_prompt(rb"Your choice:")
        else:
            skip("the list and viewer screens: " + setup.no_database_reason)
        if mode == "ansi":
            send(b"A\r")  # the mode command: the menu again, for an ASCII caller
            at_prompt(rb"Your choice:")
            check(screen.all_default_colours(),
                  "the ASCII menu after the mode command shows the ANSI colours:\n"
                  + screen.colours())
        send(b"G\r")
        at_prompt(rb"Do you really want to log off\? \(Y/n\) ")
        send(b"Y\r")
        caller.read_until(rb"Thank you for calling")
        caller.read_to_end()
        log = wait_for_log_end(setup, "* OFFLINE *")
        check("MODE: %s / A" % mode.upper() in log, "NELK.LOG: %r" % log)
    finally:
        if connection:
            connection.close()
        listener.stop()


def main():
    parser = argparse.ArgumentParser(
        description="Golden screens of a call of the sample setup, rendered by pyte.")
    parser.add_argument("--door", required=True, help="the nelk binary")
    parser.add_argument("--mode", choices=["ansi", "ascii"], required=True)
    parser.add_argument("--charset", choices=["cp437", "utf8"], default="cp437")
    parser.add_argument("--nelkkey", help="the index builder, to build an empty BASE.FIL")
    parser.add_argument("--update", action="store_true", help="write the goldens from this run")
    options = parser.parse_args()

    def test():
        check(pyte is not None, "no pyte for %s: install the Debian package python3-pyte "
              "(scripts/install-deps.sh does)" % sys.executable)
        goldens = Goldens(options.mode, options.update)
        with ScratchSetup(options.nelkkey) as setup:
            call(os.path.abspath(options.door), setup, options.mode, options.charset, goldens)
        check(not goldens.failures, "\n".join(goldens.failures))

    return run_bounded(test, 100)


if __name__ == "__main__":
    sys.exit(main())
