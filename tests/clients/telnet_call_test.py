# A whole call with inetutils telnet on a pseudo-terminal against the try-out listener.
#
# Usage: telnet_call_test.py --door PATH [--nelkkey PATH] [--telnet PATH]
#
# The listener negotiates as a BBS does; the test checks from the client's
# own status that the session is in character mode with the server's echo,
# then answers the prompts with Enter in each form a telnet client sends:
# a bare CR (binary mode, as negotiated), CR NUL (after "toggle outbinary")
# and CR LF (after "toggle crlf"), searches, lists and logs off.
import argparse
import errno
import fcntl
import os
import pty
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
from client_support import (BOUND, ByteReader, Listener, ScratchSetup, TestFailure, check,
                            run_bounded, skip, wait_for_log_end)

ESCAPE = b"\x1d"  # telnet's escape character, ^]
SEARCH_WORD = b"MODEM"  # the sample library's items about modems


def find_telnet(given):
    """The inetutils telnet client; fails with the package to install."""
    for candidate in [given] if given else ["/usr/bin/inetutils-telnet", shutil.which("telnet")]:
        if candidate and os.access(candidate, os.X_OK):
            version = subprocess.run([candidate, "--version"], stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=10)
            if b"inetutils" in version.stdout:
                return candidate
    raise TestFailure("no inetutils telnet client: install the Debian package inetutils-telnet "
                      "(scripts/install-deps.sh does)")


def read_terminal(fd):
    try:
        return os.read(fd, 65536)
    except OSError as error:
        if error.errno == errno.EIO:  # telnet has exited and closed the terminal
            return b""
        raise


class TelnetSession:
    """inetutils telnet running on a pseudo-terminal of 80 by 24; the test
    types at the master and reads what telnet shows there."""

    def __init__(self, telnet, port):
        pid, fd = pty.fork()
        if pid == 0:
            try:
                env = {"PATH": "/usr/bin:/bin", "TERM": "ansi", "LANG": "C", "LC_ALL": "C",
                       "HOME": os.environ.get("HOME", "/")}
                os.execve(telnet, [telnet, "127.0.0.1", str(port)], env)
            finally:
                os._exit(127)
        self.pid = pid
        self.fd = fd
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
        self.screen = ByteReader(fd, lambda: read_terminal(fd), "telnet's terminal")
        self.status = None

    def type(self, keys):
        os.write(self.fd, keys)

    def wait_for_mode(self, line_mode):
        """Waits until telnet has put its terminal in line mode (its own
        prompt) or in character mode (the call): keys typed before the switch
        would be taken in the wrong mode."""
        deadline = time.monotonic() + BOUND
        while bool(termios.tcgetattr(self.fd)[3] & termios.ICANON) != line_mode:
            check(time.monotonic() < deadline, "telnet's terminal never went to %s mode"
                  % ("line" if line_mode else "character"))
            time.sleep(0.02)

    def prompt(self, pattern):
        """Waits for a prompt and checks that the door then waits for the
        caller: nothing visible follows it (a stray byte of an Enter would
        answer it and bring the next screen)."""
        found = self.screen.read_until(pattern)
        self.screen.settle()
        after = self.screen.data[self.screen.matched:]
        visible = re.sub(rb"\x1b\[[0-9;]*[A-Za-z]", b"", after).strip()
        check(not visible, "after the prompt %r the door went on without the caller: %r"
              % (pattern, after))
        return found

    def command(self, line, reply):
        """Runs one command at telnet's own prompt, which then returns to the
        call; gives what telnet printed up to the end of reply."""
        self.type(ESCAPE)
        start = self.screen.read_until(rb"telnet> ").end()
        self.wait_for_mode(line_mode=True)
        self.type(line + b"\r")
        end = self.screen.read_until(reply).end()
        self.wait_for_mode(line_mode=False)
        return self.screen.data[start:end]

    def wait_exit(self, timeout=BOUND):
        deadline = time.monotonic() + timeout
        while self.status is None and time.monotonic() < deadline:
            done, status = os.waitpid(self.pid, os.WNOHANG)
            if done:
                self.status = status
            else:
                time.sleep(0.05)
        check(self.status is not None, "telnet still runs %d s after the call ended" % timeout)
        return self.status

    def close(self):
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
            except (ProcessLookupError, ChildProcessError):
                pass
        os.close(self.fd)


def search(session, database):
    """A keyword search for nothing, then (with the sample library) one for
    its modem items; an empty answer then goes back to the menu."""
    session.type(b"K\r")
    session.prompt(rb"Keywords to search for: ")
    session.type(b"XYZZY\r")
    session.screen.read_until(rb"No item matches your search\.")
    session.prompt(rb"Keywords to search for: ")
    if database:
        search_and_list(session)
    session.type(b"\r")  # an empty answer leaves the search


def search_and_list(session):
    """Searches the modem items, shows them as a list and leaves it with Q."""
    session.type(SEARCH_WORD + b"\r")
    found = session.prompt(rb"(\d+) items found\. Show the list\? \(Y/n\) ")
    count = int(found.group(1))
    check(count >= 1, "the search for %s found %d items" % (SEARCH_WORD.decode(), count))
    session.type(b"Y\r")
    session.screen.read_until(rb"Items matching your search: +%d\b" % count)
    session.screen.read_until(rb"1\. \x1b\[[0-9;]*m[A-Za-z]")  # the first title
    session.prompt(rb"\[J\]ump - or a number: ")
    session.type(b"Q\r")
    session.prompt(rb"Keywords to search for: ")


def call(telnet, door, setup):
    listener = Listener(door, setup.dir)
    session = None
    try:
        session = TelnetSession(telnet, listener.port)
        screen = session.screen
        screen.read_until(rb"Connected to 127\.0\.0\.1\.")
        door_pid = int(listener.wait_for_line(r"door pid (\d+)$", BOUND).group(1))
        # An ANSI caller's screen is cleared with ESC [2J ESC [H.
        screen.read_until(rb"\x1b\[2J\x1b\[HLOADING NELK")
        session.prompt(rb"Language / Sprache:.*?\(Enter = 1\)\x1b\[[0-9;]*m:")
        session.wait_for_mode(line_mode=False)

        # The negotiation as the client sees it: character at a time, the far end echoes.
        status = session.command(b"status", rb"Escape character is '\^\]'\.")
        for mode in (b"Operating in single character mode", b"Remote character echo"):
            check(mode in status, "telnet's status lacks %r: %r" % (mode, status))

        session.type(b"1\r")  # binary mode: Enter is a bare CR
        session.prompt(rb"Your choice:")

        # Enter as CR NUL; the client tells the door WONT BINARY on the way.
        session.command(b"toggle outbinary", rb"Negotiating network ascii mode on output\.")
        search(session, setup.database)
        if not setup.database:
            skip("the list of a keyword search: " + setup.no_database_reason)
        session.prompt(rb"Your choice:")

        # Enter as CR LF.
        session.command(b"toggle crlf", rb"Will send carriage returns as telnet <CR><LF>\.")
        session.type(b"G\r")
        session.prompt(rb"Do you really want to log off\? \(Y/n\) ")
        session.type(b"Y\r")
        screen.read_until(rb"Thank you for calling")
        screen.read_until(rb"Connection closed by foreign host\.")
        screen.read_to_end()
        status = session.wait_exit()
        check(os.WIFEXITED(status), "telnet ended by signal %d" % os.WTERMSIG(status))

        listener.wait_for_line(r"door pid %d ended \(exit status 0\)" % door_pid, BOUND)
        log = wait_for_log_end(setup, "* OFFLINE *")
        # The listener's -CAUTO asked the terminal, which here (a test's
        # pseudo-terminal, no emulator behind it) gives no answer: CP437.
        # The caller's address follows the name; every line names the door.
        check(len(log) > 3 and log[:2] == ["Charset: CP437", "Online: GUEST"]
              and re.fullmatch(r"From: 127\.0\.0\.1 \d+", log[2])
              and log[3] == "MODE: ANSI / A", "NELK.LOG: %r" % log)
        pids = {pid for pid, _ in setup.log_entries()}
        check(pids == {door_pid}, "NELK.LOG's pids %r, the door's %d" % (pids, door_pid))
    finally:
        if session:
            session.close()
        listener.stop()


def main():
    parser = argparse.ArgumentParser(
        description="A whole call with inetutils telnet against the try-out listener.")
    parser.add_argument("--door", required=True, help="the nelk binary")
    parser.add_argument("--nelkkey", help="the index builder, to build an empty BASE.FIL")
    parser.add_argument("--telnet", help="the inetutils telnet client")
    options = parser.parse_args()

    def test():
        telnet = find_telnet(options.telnet)
        with ScratchSetup(options.nelkkey) as setup:
            call(telnet, os.path.abspath(options.door), setup)

    return run_bounded(test, 100)


if __name__ == "__main__":
    sys.exit(main())
