#!/usr/bin/env python3
# The caller's end of the benchmark's lines: ptys, sockets, their readers, and cat to a line.
"""The caller's end of a pty or a loopback socket, as the benchmark reads it.

The prompts between the timed spans are read in Python (Channel); every timed
span is read by the compiled reader (caller_reader.cpp), whose 64 KiB read()s
keep up with a plain read() loop, so that the reader is not what limits a
line's throughput. cat_over() is the peer of the line rows, and of the
reader check, which runs it through each of READERS.
"""

import collections
import fcntl
import os
import select
import shutil
import signal
import socket
import time
import tty

# The longest any one step may take (profile.py sets more: a profiler slows the door down).
STEP_TIMEOUT = 30.0
SETTLE = 0.05         # after a prompt, before the next keys (outside every timed span)

# The compiled caller end (caller_reader.cpp) that reads the timed spans; set by
# bench.py's main() (and profile.py).
READER = None

now = time.perf_counter


def step_timeout(timeout):
    """timeout, or STEP_TIMEOUT as it is set now."""
    return STEP_TIMEOUT if timeout is None else timeout


now = time.perf_counter


class BenchError(Exception):
    pass


def set_nonblocking(fd):
    fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) | os.O_NONBLOCK)


# How one wait of the compiled reader ended: the time the step began (what
# action() returned), the arrival of the first and of the completing byte,
# the bytes received, the offset just past the marker or the count, and the
# bytes of the first read.
Reading = collections.namedtuple("Reading", "began first last data end first_count")


def read_pipe(fd, size, deadline):
    """size bytes from a pipe (None: up to its end), bounded by deadline."""
    out = bytearray()
    while size is None or len(out) < size:
        ready, _, _ = select.select([fd], [], [], max(0.0, deadline - now()))
        if not ready:
            raise BenchError("caller_reader did not answer in time")
        chunk = os.read(fd, 1 << 20 if size is None else size - len(out))
        if not chunk:
            break
        out += chunk
    return bytes(out)


def read_pipe_line(fd, deadline):
    line = bytearray()
    while not line.endswith(b"\n"):
        byte = read_pipe(fd, 1, deadline)
        if not byte:
            raise BenchError("caller_reader ended without an answer")
        line += byte
    return bytes(line[:-1])


def compiled_read(fd, until, action, timeout=None):
    """Reads fd (a pty master or a socket) through the compiled reader: it
    starts, then action() sends the keys or starts the writer and returns the
    time the step began, and the reader reads with 64 KiB read()s until
    `until` is met: ("marker", bytes), ("bytes", n) or ("plain", n), the last
    keeping and looking at nothing. The Reading; BenchError on a timeout or
    an end of the line before it."""
    kind, what = until
    timeout = step_timeout(timeout)
    argv = [READER, str(fd), kind, what.hex() if kind == "marker" else str(what),
            "%.3f" % timeout]
    out_r, out_w = os.pipe()
    # The descriptor is inherited by this one child only: cat and the door must not hold it.
    os.set_inheritable(fd, True)
    try:
        pid = os.posix_spawn(READER, argv, os.environ, file_actions=[
            (os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
            (os.POSIX_SPAWN_DUP2, out_w, 1)])
    finally:
        os.set_inheritable(fd, False)
        os.close(out_w)
    try:
        if read_pipe_line(out_r, now() + STEP_TIMEOUT) != b"ready":
            raise BenchError("caller_reader did not start")
        began = action()
        deadline = now() + timeout + STEP_TIMEOUT
        status, first, last, count, end, first_count = read_pipe_line(out_r, deadline).split()
        data = read_pipe(out_r, int(count), deadline) if kind != "plain" else b""
    except BaseException:
        os.kill(pid, signal.SIGKILL)
        raise
    finally:
        os.close(out_r)
        reap(pid)
    if status != b"ok":
        raise BenchError("waited in vain (%s) for %r; last bytes %r" %
                         (status.decode(), until, data[-200:]))
    return Reading(began, float(first), float(last), data, int(end), int(first_count))


class Channel:
    """The caller's end of a line (a pty master or a socket): everything
    received is kept, with the time each chunk arrived. The prompts between
    the timed spans are read here; the timed spans by the compiled reader."""

    def __init__(self, fd):
        self.fd = fd
        set_nonblocking(fd)
        self.data = bytearray()
        self.scan = 0  # waits look for markers from here on
        self.ended = False
        self.first_at = None  # arrival of the first byte after the last mark()

    def _read_ready(self):
        got = False
        while True:
            try:
                chunk = os.read(self.fd, 1 << 20)
            except BlockingIOError:
                return got
            except OSError:  # EIO: the pty's other side has gone
                self.ended = True
                return got
            if not chunk:
                self.ended = True
                return got
            if self.first_at is None:
                self.first_at = now()
            self.data += chunk
            got = True

    def pump(self, timeout):
        """Waits up to timeout for data and reads all that is there."""
        if self.ended:
            return False
        ready, _, _ = select.select([self.fd], [], [], max(0.0, timeout))
        return bool(ready) and self._read_ready()

    def mark(self):
        self.scan = len(self.data)
        self.first_at = None

    def wait_for(self, marker, timeout=None):
        """The time the chunk holding marker (past the mark) arrived."""
        deadline = now() + step_timeout(timeout)
        start = self.scan
        while True:
            at = self.data.find(marker, start)
            if at >= 0:
                arrived = now()
                self.scan = at + len(marker)
                return arrived
            # Only what comes next can complete the marker.
            start = max(start, len(self.data) - len(marker) + 1)
            if self.ended or now() >= deadline:
                raise BenchError("waited in vain for %r; last bytes %r" %
                                 (marker, bytes(self.data[-200:])))
            self.pump(deadline - now())

    def wait_bytes(self, count, timeout=None):
        """Reads until count bytes arrived past the mark; the arrival time of the last."""
        deadline = now() + step_timeout(timeout)
        while len(self.data) - self.scan < count:
            if self.ended or now() >= deadline:
                raise BenchError("got %d of %d bytes" % (len(self.data) - self.scan, count))
            self.pump(deadline - now())
        return now()

    def timed_read(self, until, action, timeout=None):
        """Marks, then reads what comes next through the compiled reader (see
        compiled_read); the bytes are kept as pump() keeps them, the scan
        goes on after the marker. The Reading."""
        self.mark()
        reading = compiled_read(self.fd, until, action, timeout)
        self.data += reading.data
        self.scan += reading.end
        self.first_at = reading.first
        return reading

    def settle(self):
        self.pump(SETTLE)
        deadline = now() + SETTLE
        while now() < deadline:
            self.pump(deadline - now())

    def send(self, data):
        deadline = now() + STEP_TIMEOUT
        while data:
            try:
                n = os.write(self.fd, data)
                data = data[n:]
            except BlockingIOError:
                self.pump(0.01)
            if now() > deadline:
                raise BenchError("could not send")


def open_pty():
    """A pty in raw mode: the master, and the slave's path for the child."""
    master, slave = os.openpty()
    tty.setraw(slave)
    name = os.ttyname(slave)
    os.close(slave)
    return master, name


def tcp_pair():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    client = socket.create_connection(listener.getsockname(), timeout=10)
    server, _ = listener.accept()
    listener.close()
    client.setblocking(False)
    return client, server


def reap(pid, timeout=None):
    """Waits for the child; kills it after timeout. The rusage of the child."""
    deadline = now() + step_timeout(timeout)
    while True:
        got, status, usage = os.wait4(pid, os.WNOHANG)
        if got == pid:
            return status, usage
        if now() >= deadline:
            os.kill(pid, signal.SIGKILL)
            os.wait4(pid, 0)
            raise BenchError("pid %d did not end in time" % pid)
        time.sleep(0.0005)


def spawn(argv, cwd, env, actions, setsid=False):
    """posix_spawn (no fork of the Python process) in cwd; the time just before."""
    old = os.getcwd()
    os.chdir(cwd)
    try:
        t0 = now()
        pid = os.posix_spawn(argv[0], argv, env, file_actions=actions, setsid=setsid)
    finally:
        os.chdir(old)
    return pid, t0


def tool(name, package=None):
    path = shutil.which(name)
    if path is None:
        raise BenchError("%s is not installed (Debian package %s: apt-get install -y %s)" %
                         (name, package or name, package or name))
    return path


# The readers of the reader check: bench.py's own Python reader, the compiled
# reader as the cat peers use it (a byte count) and as the door's rows use it
# (a marker: the file's last bytes), and a plain 64 KiB read() loop.
READERS = ["python", "count", "marker", "plain"]


def cat_over(line, paths, cwd, reader="count"):
    """cat of the files to a raw pty or a loopback socket, read on the other
    side by `reader` (READERS): seconds from the spawn to the last byte."""
    files = [os.path.join(cwd, p) for p in paths]
    total = sum(os.path.getsize(f) for f in files)
    if line == "pty":
        master, name = open_pty()
        actions = [(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
                   (os.POSIX_SPAWN_OPEN, 1, name, os.O_WRONLY | os.O_NOCTTY, 0),
                   (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0),
                   (os.POSIX_SPAWN_CLOSE, master)]
        channel = Channel(master)
        server = None
        # The harness holds the slave open too: once cat's end closes, a
        # master with no slave left may report EIO before every byte is read.
        slave = os.open(name, os.O_RDWR | os.O_NOCTTY)
    else:
        client, server = tcp_pair()
        actions = [(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
                   (os.POSIX_SPAWN_DUP2, server.fileno(), 1),
                   (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0),
                   (os.POSIX_SPAWN_CLOSE, client.fileno())]
        channel = Channel(client.fileno())
    box = {}

    def start():
        box["pid"], t0 = spawn([tool("cat")] + list(paths), cwd, os.environ, actions)
        if server is not None:
            server.close()
        return t0

    try:
        if reader == "python":
            t0 = start()
            t_last = channel.wait_bytes(total)
        else:
            until = {"count": ("bytes", total), "plain": ("plain", total)}.get(reader) or \
                ("marker", last_bytes(files))
            reading = channel.timed_read(until, start)
            if reading.end != total:
                raise BenchError("cat's last bytes arrived at %d of %d" % (reading.end, total))
            t0, t_last = reading.began, reading.last
        reap(box["pid"])
    finally:
        if server is None:
            os.close(slave)
            os.close(master)
        else:
            client.close()
    return t_last - t0


def last_bytes(files, length=64):
    """The last bytes of the files, as a marker that stands nowhere earlier."""
    with open(files[-1], "rb") as f:
        data = f.read()
    marker = data[-length:]
    if len(data) < length or data.find(marker) != len(data) - length:
        raise BenchError("%s ends in bytes that stand earlier too" % files[-1])
    return marker
