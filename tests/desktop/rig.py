"""One run of the real program as scripts/demo.sh starts it: the simulated
modem in a scratch directory, a copy of the program's working directory, the
traffic folder in "[Curdir] dir", and Brivex started in that copy with the
simulator's export lines, a debug log and the pppd stand-in.
"""

import os
import re
import shutil
import signal
import socket
import subprocess
import time


class RigError(RuntimeError):
    pass


def wait_until(condition, seconds, step=0.1):
    end = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= end:
            return value
        time.sleep(step)


class Rig:
    """The simulator and one Brivex process in `scratch`."""

    def __init__(self, build, scratch, desktop):
        self.build = build
        self.scratch = scratch
        self.desktop = desktop
        self.sim = None
        self.brivex = None
        self.control = None
        self.exports = {}
        self.exit_status = None
        self.pppd_options = os.path.join(scratch, "pppd-options")

    # -- paths --------------------------------------------------------------

    def path(self, *parts):
        return os.path.join(self.scratch, *parts)

    @property
    def pid(self):
        return self.brivex.pid if self.brivex else None

    # -- the simulator ---------------------------------------------------

    def start_sim(self):
        os.makedirs(self.path("work"), exist_ok=True)
        os.makedirs(self.path("traffic"), exist_ok=True)
        out = open(self.path("modemsim.out"), "w")
        # The simulator ends at the end of its input: the pipe stays open.
        self.sim = subprocess.Popen(
            [os.path.join(self.build, "bin", "brivex-modemsim"), "--dir", self.path("sim"),
             "--hexlog", self.path("exchange.log")],
            stdin=subprocess.PIPE, stdout=out, stderr=subprocess.STDOUT)
        sock = self.path("sim", "modemsim.sock")

        def ready():
            text = self._read("modemsim.out")
            return "export BRIVEX_RUNDIR=" in text and "# control:" in text

        if not wait_until(ready, 10):
            raise RigError("the simulator did not start: " + self._read("modemsim.out"))
        for line in self._read("modemsim.out").splitlines():
            m = re.match(r"export (\w+)=(.*)", line)
            if m:
                self.exports[m.group(1)] = m.group(2)
        m = re.search(r"send lines to (\S+)", self._read("modemsim.out"))
        sock = m.group(1) if m else sock
        self.control = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.control.connect(sock)
        self.control_file = self.control.makefile("r")

    def cmd(self, line):
        """One simulator command; its answer line."""
        self.control.sendall((line + "\n").encode())
        self.control.settimeout(20)
        answer = self.control_file.readline().strip()
        if answer.startswith("error"):
            raise RigError("simulator: %s -> %s" % (line, answer))
        return answer

    def status(self):
        text = self.cmd("status")
        return dict(re.findall(r"(\w+)=(\S+)", text))

    # -- the program -----------------------------------------------------

    def start_brivex(self, extra_env=None):
        work = self.path("work")
        source = os.path.join(self.build, "bin", "OVL")
        if not os.listdir(work):
            for name in os.listdir(source):
                if name.startswith("@OVL.MDB"):
                    continue
                src = os.path.join(source, name)
                if os.path.isdir(src):
                    shutil.copytree(src, os.path.join(work, name))
                else:
                    shutil.copy2(src, os.path.join(work, name))
            with open(os.path.join(self.exports["BRIVEX_SYSDIR"], "fer_dialer.ini"), "a") as ini:
                ini.write("[Curdir]\ndir=%s/\n" % self.path("traffic"))
        env = self.desktop.env()
        env.update(self.exports)
        env.update({
            "BRIVEX_LOG": self.path("brivex.log"),
            "BRIVEX_PPPD": os.path.join(self.build, "tests", "dialup", "fake-pppd"),
            "BRIVEX_FAKE_PPPD_OPTIONS": self.pppd_options,
            "HOME": self.path("home"),
            "XDG_RUNTIME_DIR": self.path("xdg"),
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
        })
        for d in ("home", "xdg"):
            os.makedirs(self.path(d), mode=0o700, exist_ok=True)
        if extra_env:
            env.update(extra_env)
        self.exit_status = None
        out = open(self.path("brivex.out"), "a")
        self.brivex = subprocess.Popen(["./Brivex"], cwd=work, env=env, stdout=out, stderr=subprocess.STDOUT)

    def alive(self):
        return self.brivex is not None and self.brivex.poll() is None

    def terminate(self, seconds=15.0):
        """SIGTERM; the seconds the program took to end, or None if it did not."""
        if not self.alive():
            return 0.0
        start = time.monotonic()
        self.brivex.send_signal(signal.SIGTERM)
        try:
            self.exit_status = self.brivex.wait(seconds)
        except subprocess.TimeoutExpired:
            self.dump_stacks()
            return None
        return time.monotonic() - start

    def dump_stacks(self):
        """Every thread's stack of the program that does not end, for the
        report (stacks.txt in the scratch directory), when gdb is there."""
        if not shutil.which("gdb") or not self.alive():
            return
        with open(self.path("stacks.txt"), "w") as out:
            subprocess.run(["gdb", "-p", str(self.brivex.pid), "-batch", "-nx", "-ex", "thread apply all bt"],
                           stdout=out, stderr=subprocess.STDOUT, timeout=60)

    def stop(self):
        if self.alive():
            if self.terminate(15) is None:
                self.brivex.kill()
                self.brivex.wait()
        if self.sim is not None and self.sim.poll() is None:
            try:
                self.cmd("quit")
            except Exception:
                pass
            try:
                self.sim.wait(3)
            except subprocess.TimeoutExpired:
                self.sim.terminate()
                self.sim.wait()
        if self.control:
            self.control.close()
            self.control = None

    # -- what the program and the modem saw --------------------------------

    def _read(self, name):
        try:
            with open(self.path(name), "r", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def log(self):
        return self._read("brivex.log")

    def hexlog(self):
        return self._read("exchange.log")

    def wait_log(self, text, seconds=15.0, since=0):
        return bool(wait_until(lambda: text in self.log()[since:], seconds))

    def wait_hex(self, pattern, seconds=15.0, since=0):
        """A request the program sent, as hex bytes at the start of a diag rx line."""
        regex = re.compile(r"diag rx \[\d+\] " + re.escape(pattern))
        return bool(wait_until(lambda: regex.search(self.hexlog()[since:]), seconds))

    def message_boxes(self, since=0):
        return re.findall(r"MessageBox: (.*)", self.log()[since:])

    def status_polls(self, since=0):
        """The status reads that reached the modem (CF 01 00) after `since`."""
        return len(re.findall(r"diag rx \[\d+\] CF 01 00", self.hexlog()[since:]))

    def wait_polling(self, seconds, since=None):
        """True when a status read reaches the modem within `seconds`."""
        start = len(self.hexlog()) if since is None else since
        return bool(wait_until(lambda: self.status_polls(start) > 0, seconds))
