# The door served straight from a socket with -S, as systemd's socket activation or inetd serve it.
#
# Usage: socket_activation_test.py --door PATH [--nelkkey PATH] [--telnet PATH]
#
# systemd-socket-activate listens on a loopback port and starts the door for
# each connection the way a unit with Accept=yes does, with the connection as
# standard input and output (--inetd, the door's -P0) or as descriptor 3
# (-P3). inetutils telnet on a pseudo-terminal calls it: the door's -S opens
# the session, so the client goes to character mode with the door's echo,
# the menu answers, and log-off closes the connection.
import argparse
import os
import re
import shutil
import signal
import socket
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from client_support import ScratchSetup, TestFailure, check, run_bounded, skip, wait_for_log_end
from telnet_call_test import TelnetSession, find_telnet


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def serve(door, setup, inetd):
    """systemd-socket-activate serving the door on a free loopback port."""
    port = free_port()
    command = ["systemd-socket-activate", "-l", "127.0.0.1:%d" % port, "-a",
               "-E", "NELK=" + setup.dir, "-E", "NELK_DRIVE_N=" + setup.dir, "-E", "TZ=UTC"]
    if inetd:
        command.append("--inetd")
    command += [door, "-P0" if inetd else "-P3", "-S", "-NGUEST", "-ANSI"]
    env = {name: value for name, value in os.environ.items() if not name.startswith("NELK")}
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, env=env, start_new_session=True)
    # It says so once it listens; a probe connection would start a door.
    said = process.stderr.readline().decode("utf-8", "replace")
    check("Listening on" in said, "systemd-socket-activate did not listen: %r" % said)
    return process, port


def call(telnet, door, setup, inetd):
    server, port = serve(door, setup, inetd)
    session = None
    try:
        session = TelnetSession(telnet, port)
        session.screen.read_until(rb"Connected to 127\.0\.0\.1\.")
        session.prompt(rb"Language / Sprache:.*?\(Enter = 1\)\x1b\[[0-9;]*m:")
        session.wait_for_mode(line_mode=False)
        status = session.command(b"status", rb"Escape character is '\^\]'\.")
        for mode in (b"Operating in single character mode", b"Remote character echo"):
            check(mode in status, "telnet's status lacks %r: %r" % (mode, status))
        session.type(b"1\r")
        session.prompt(rb"Your choice:")
        session.type(b"G\r")
        session.prompt(rb"Do you really want to log off\? \(Y/n\) ")
        session.type(b"Y\r")
        session.screen.read_until(rb"Thank you for calling")
        session.screen.read_until(rb"Connection closed by foreign host\.")
        session.screen.read_to_end()
        status = session.wait_exit()
        check(os.WIFEXITED(status), "telnet ended by signal %d" % os.WTERMSIG(status))
        log = wait_for_log_end(setup, "* OFFLINE *")
        # As the socket unit's comment tells the sysop: the door's pid on
        # every line, the caller's address after the name.
        check(len(log) > 2 and log[0] == "Online: GUEST"
              and re.fullmatch(r"From: 127\.0\.0\.1 \d+", log[1])
              and log[2] == "MODE: ANSI / A", "NELK.LOG: %r" % log)
        pids = {pid for pid, _ in setup.log_entries()}
        check(len(pids) == 1 and None not in pids, "NELK.LOG's pids: %r" % pids)
    finally:
        if session:
            session.close()
        os.killpg(server.pid, signal.SIGTERM)
        server.wait(timeout=10)


def main():
    parser = argparse.ArgumentParser(description="The door with -S under socket activation.")
    parser.add_argument("--door", required=True, help="the nelk binary")
    parser.add_argument("--nelkkey", help="the index builder, to build an empty BASE.FIL")
    parser.add_argument("--telnet", help="the inetutils telnet client")
    options = parser.parse_args()

    def test():
        if shutil.which("systemd-socket-activate") is None:
            skip("no systemd-socket-activate (Debian's systemd package has it)")
            return
        telnet = find_telnet(options.telnet)
        for inetd in (True, False):
            with ScratchSetup(options.nelkkey) as setup:
                call(telnet, os.path.abspath(options.door), setup, inetd)
            print("socket activation (%s): passed" % ("inetd" if inetd else "descriptor 3"),
                  flush=True)

    return run_bounded(test, 100)


if __name__ == "__main__":
    sys.exit(main())
