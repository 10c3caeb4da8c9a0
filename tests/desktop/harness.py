"""What the acceptance scenarios and the soak share: a run of the program on
the desktop with the checks a user and the modem see, the accessibility bus
the run needs, and the list of scenarios known to fail until their mends
merge.
"""

import fnmatch
import collections
import os
import re
import sqlite3
import sys
import time

from rig import Rig, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
# The start-up exchange has run once the worker has read the service record.
WORKER_STARTED = "DM_GET_SERVICE Start"
REMOVED = "REG_NOTIFY_ING: 05 "
HALTED = "MessageBox: Modem device has been removed !!. The Program has been halted. "
EXIT_SECONDS = 15.0
RETURN_SECONDS = 15.0
PIN = "1234"  # the card's PIN in every desktop run


class CheckFailed(AssertionError):
    pass


def ensure_session_bus(argv):
    """Runs this script again under its own D-Bus session (the accessibility
    bus is started from it), unless that was done already."""
    if os.environ.get("BRIVEX_DESKTOP_BUS") == "1":
        return
    os.environ["BRIVEX_DESKTOP_BUS"] = "1"
    # The accessibility bus puts its socket under XDG_RUNTIME_DIR (or the
    # home directory): a directory of its own keeps parallel runs, and other
    # desktops on the machine, apart.
    import tempfile
    os.environ["XDG_RUNTIME_DIR"] = tempfile.mkdtemp(prefix="brivex-desktop-")
    os.environ.pop("DBUS_SESSION_BUS_ADDRESS", None)
    os.environ.pop("AT_SPI_BUS_ADDRESS", None)
    os.environ["NO_AT_BRIDGE"] = "0"
    os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, *argv])


SKIPPED = 77  # ctest's SKIP_RETURN_CODE for these suites


def missing_tools():
    """The desktop tools this machine lacks (scripts/packages.txt has them)."""
    import shutil
    missing = [tool for tool in ("Xvfb", "openbox", "xdotool", "dbus-run-session", "import")
               if shutil.which(tool) is None]
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        missing.append("python3-pyatspi (for %s)" % sys.executable)
    return missing


def stop_on_sigterm():
    """SIGTERM (a time-out, a user) unwinds like Ctrl+C, so every process a
    run started is ended."""
    import signal

    def unwind(*_):
        raise KeyboardInterrupt()

    signal.signal(signal.SIGTERM, unwind)


def known_failing():
    """Patterns of run names known to fail, with the reason, from the file in
    $BRIVEX_DESKTOP_KNOWN_FAILING (default tests/desktop/known-failing.txt).
    The lead empties it as the mends merge; an empty value disables it."""
    path = os.environ.get("BRIVEX_DESKTOP_KNOWN_FAILING", os.path.join(HERE, "known-failing.txt"))
    patterns = []
    if not path or not os.path.exists(path):
        return patterns
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            pattern, _, reason = line.partition(" ")
            patterns.append((pattern, reason.strip()))
    return patterns


def known_reason(name, patterns):
    for pattern, reason in patterns:
        if fnmatch.fnmatchcase(name, pattern):
            return reason or "known"
    return None


class Session:
    """One program run on the desktop: start, press, type, check, end."""

    def __init__(self, desktop, build, scratch, name):
        self.desktop = desktop
        self.name = name
        self.rig = Rig(build, scratch, desktop)
        self.shots = 0
        self.notes = []

    # -- life ---------------------------------------------------------------

    def start(self, commands=(), wait_worker=True):
        self.rig.start_sim()
        for line in commands:
            self.rig.cmd(line)
        self.rig.start_brivex()
        if wait_worker:
            self.check(self.rig.wait_log(WORKER_STARTED, 30), "the worker did not start")
            self.window()

    def window(self, seconds=20):
        """The program's main X window, once it shows."""
        windows = wait_until(lambda: self.desktop.windows_of(self.rig.pid), seconds)
        self.check(bool(windows), "no window of the program showed")
        return windows[0]

    def stop(self):
        self.rig.stop()

    # -- checks -------------------------------------------------------------

    def check(self, condition, what):
        if not condition:
            raise CheckFailed(what)

    def shot(self, label):
        self.shots += 1
        return self.desktop.screenshot("%s-%02d-%s" % (self.name, self.shots, label))

    def wait_log(self, text, seconds=15.0, since=0):
        self.check(self.rig.wait_log(text, seconds, since), "the debug log never showed %r" % text)

    def wait_hex(self, pattern, seconds=15.0, since=0):
        self.check(self.rig.wait_hex(pattern, seconds, since), "the modem never got a request %s" % pattern)

    def no_box(self, prefix, since=0):
        boxes = [b for b in self.rig.message_boxes(since) if b.startswith(prefix)]
        self.check(not boxes, "a box %r showed" % boxes)

    def mark(self):
        """Offsets of both logs now, for checks on what comes after."""
        return len(self.rig.log()), len(self.rig.hexlog())

    def alive(self):
        self.check(self.rig.alive(), "the program ended (status %s)" % self.rig.brivex.poll())
        self.check(self.desktop.round_trip(self.rig.pid), "the program's window does not answer")

    def polling(self, seconds, why):
        self.check(self.rig.wait_polling(seconds), "no status poll reached the modem within %g s %s"
                   % (seconds, why))

    # -- input --------------------------------------------------------------

    def press(self, name, timeout=10.0, role="push button"):
        self.desktop.press(self.rig.pid, name, timeout, role=role)

    def press_away(self, name, seconds=3.0):
        """Clicks a button that closes its dialog, again if the first click
        only brought the dialog forward, until the button has gone."""
        for attempt in range(3):
            if attempt:
                # A dialog the window manager did not activate: activate the
                # window under the pointer first, as a user's click would.
                self.desktop.activate_under_pointer()
            self.press(name)
            if wait_until(lambda: not self.has(name), seconds, 0.25):
                return
        raise CheckFailed("%r stayed after three clicks (the pointer at %s)"
                          % (name, self.desktop.xdotool("getmouselocation", check=False)))

    def click(self, node):
        """Clicks a control found with desktop.find."""
        self.desktop.click_at(*self.desktop.centre(node, self.rig.pid))

    def has(self, name):
        return self.desktop.has(self.rig.pid, name)

    def wait_shown(self, name, seconds=10.0):
        self.check(wait_until(lambda: self.has(name), seconds, 0.25), "%r never showed; showing %r"
                   % (name, sorted(set(self.desktop.names(self.rig.pid)))))

    def wait_gone(self, name, seconds=10.0):
        self.check(wait_until(lambda: not self.has(name), seconds, 0.25), "%r stayed" % name)

    def activate(self):
        self.desktop.activate(self.window())

    def type_text(self, text):
        self.desktop.type_keys(text)

    def key(self, *names):
        self.desktop.key(*names)

    # -- the modem ----------------------------------------------------------

    def sim(self, line):
        return self.rig.cmd(line)

    def sim_status(self):
        return self.rig.status()

    # -- interruptions at a stage ---------------------------------------------

    def unplug_replug(self):
        """The modem goes away and comes back: the program notices both and
        polls the modem again within 15 s of its return."""
        log_at, _ = self.mark()
        self.sim("unplug")
        self.check(self.rig.wait_log(REMOVED, 15, log_at), "the removal was never noticed")
        # Boxes the removal raised (a dial error, for one) are the user's to close.
        time.sleep(0.5)
        self.sim("replug")
        # A card with its PIN on locks again at power-up: the user enters it.
        self.unlock_if_asked(RETURN_SECONDS)
        self.polling(RETURN_SECONDS, "after the modem returned")
        self.check(HALTED not in self.rig.log(), "the program halted after a replug")
        self.alive()

    def unlock_if_asked(self, seconds):
        """Enters the PIN when the card asks for it before the polls go on
        (waiting at most `seconds`), and closes the outcome's box."""
        if not wait_until(lambda: self.has("Verify") or self.rig.wait_polling(0.5), seconds, 0.2):
            return
        if self.has("Verify"):
            self.type_text(PIN)
            self.press("Verify", 3)
            if wait_until(lambda: self.has("OK"), 5, 0.3):
                self.press("OK", 3)

    def terminate(self):
        took = self.rig.terminate(EXIT_SECONDS)
        self.check(took is not None, "SIGTERM did not end the program within %g s" % EXIT_SECONDS)
        return took


# -- files that must stay whole ------------------------------------------------

def database_whole(path):
    """None when the SQLite file passes its integrity check, else the reason."""
    if not os.path.exists(path):
        return None
    try:
        db = sqlite3.connect("file:%s?mode=ro" % path, uri=True, timeout=5)
        try:
            result = db.execute("PRAGMA integrity_check").fetchall()
        finally:
            db.close()
    except sqlite3.Error as e:
        if "locked" in str(e):
            return None  # the program is writing: checked again at the next step
        return "%s: %s" % (path, e)
    if result != [("ok",)]:
        return "%s: %r" % (path, result)
    return None


INI_LINE = re.compile(r"^\s*(\[[^\]]*\]|[^=\[]+=.*|;.*|#.*)?\s*$")


def ini_whole(path):
    """None when every line of the INI file is a section, a key or a comment
    and each key reads back, else the reason."""
    if not os.path.exists(path):
        return None
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        return "%s: %s" % (path, e)
    if b"\0" in data:
        return "%s: NUL bytes" % path
    text = data.decode("utf-8", errors="replace")
    section = None
    for number, line in enumerate(text.splitlines(), 1):
        if not INI_LINE.match(line):
            return "%s:%d: unreadable line %r" % (path, number, line)
        line = line.strip()
        if line.startswith("["):
            section = line
        elif "=" in line and not line.startswith((";", "#")) and section is None:
            return "%s:%d: key outside a section" % (path, number)
    return None


def traffic_whole(path):
    if not os.path.exists(path):
        return None
    size = os.path.getsize(path)
    if size % 24 != 0:
        return "%s: %d bytes, not whole 24-byte records" % (path, size)
    return None


def files_whole(rig):
    """Every store, INI and traffic file of the run, checked."""
    problems = []
    work = rig.path("work")
    for name in ("OVL.MDB", "@OVL.MDB"):
        problems.append(database_whole(os.path.join(work, name)))
    sysdir = rig.exports.get("BRIVEX_SYSDIR", "")
    for name in ("fer_dialer.ini", "sysqor.ini"):
        problems.append(ini_whole(os.path.join(sysdir, name)))
    for name in ("PktFF.dat", "PktMF.dat", "PktLF.dat"):
        problems.append(traffic_whole(os.path.join(rig.path("traffic"), name)))
    return [p for p in problems if p]


def process_cpu_ticks(pid):
    """utime + stime of the whole process, in clock ticks."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def count_entries(path):
    try:
        return len(os.listdir(path))
    except OSError:
        return -1


def descriptors(pid):
    return count_entries("/proc/%d/fd" % pid)


def threads(pid):
    return count_entries("/proc/%d/task" % pid)


def _entries(path, read):
    found = collections.Counter()
    try:
        names = os.listdir(path)
    except OSError:
        return found
    for name in names:
        try:
            found[read(os.path.join(path, name))] += 1
        except OSError:
            pass
    return found


def thread_names(pid):
    """The process's threads counted by name."""
    def comm(task):
        with open(os.path.join(task, "comm")) as f:
            return f.read().strip()
    return _entries("/proc/%d/task" % pid, comm)


# A returned modem's ports are new terminals, and sockets and pipes are
# numbered afresh: only the kind of those counts.
RENUMBERED = re.compile(r"^(/dev/pts/|socket:|pipe:)\[?\d+\]?")


def descriptor_targets(pid):
    """The process's open descriptors counted by what they point at."""
    return _entries("/proc/%d/fd" % pid, lambda fd: RENUMBERED.sub(r"\1*", os.readlink(fd)))


def growth(before, after):
    """What `after` holds more of than `before`, as "name xN" texts."""
    grown = after - before
    return sorted("%s x%d" % (name, n) if n > 1 else name for name, n in grown.items())


CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_share(pid, seconds=2.0):
    """The share of one core the process used over `seconds`."""
    before = process_cpu_ticks(pid)
    time.sleep(seconds)
    after = process_cpu_ticks(pid)
    return (after - before) / CLOCK_TICKS / seconds

