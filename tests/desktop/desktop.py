"""The desktop the acceptance suite and the soak drive the program on: an X
server (Xvfb, or the display in $BRIVEX_DESKTOP_DISPLAY to watch a run), the
openbox window manager, the accessibility bus, and real input through xdotool.

Controls are found by their accessible names over AT-SPI and clicked with the
mouse at the place AT-SPI reports, so a test presses "Get Balance" as a person
does, and a control without a name cannot be pressed at all.
"""

import os
import shutil
import subprocess
import time

# Imported lazily: the module is only there under Debian's own python3.
pyatspi = None


def _atspi():
    global pyatspi
    if pyatspi is None:
        import pyatspi as module  # noqa: PLC0415
        pyatspi = module
    return pyatspi


class DesktopError(RuntimeError):
    pass


class Desktop:
    """One X display with a window manager, for one run of the suite."""

    def __init__(self, display, screenshots):
        self.display = display
        self.screenshots = screenshots
        self.owned = []  # processes this object started, ended in reverse order
        os.makedirs(screenshots, exist_ok=True)

    # -- life -------------------------------------------------------------

    def start(self):
        own = os.environ.get("BRIVEX_DESKTOP_DISPLAY")
        if own:
            # Watching a run: the caller's display, a window manager is theirs.
            self.display = own
        else:
            self._start_xvfb()
        os.environ["DISPLAY"] = self.display
        if not own:
            openbox = subprocess.Popen(["openbox", "--sm-disable"], env=self.env(),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.owned.append(openbox)
            time.sleep(0.5)
        # Asking for the registry starts the accessibility bus, which the
        # program must find running when it starts.
        self.application(-1)

    def _start_xvfb(self):
        screen = ["-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"]
        if self.display:
            lock = "/tmp/.X%s-lock" % self.display.lstrip(":")
            if os.path.exists(lock):
                raise DesktopError("display %s is taken (%s)" % (self.display, lock))
            xvfb = subprocess.Popen(["Xvfb", self.display, *screen],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        else:
            # No display given: the X server takes a free one and says which.
            read, write = os.pipe()
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), *screen], pass_fds=(write,),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write)
            with os.fdopen(read) as f:
                number = f.readline().strip()
            if not number:
                raise DesktopError("Xvfb did not start")
            self.display = ":" + number
        self.owned.append(xvfb)
        self._wait(lambda: self._xdotool_ok(), 10, "the X server on %s" % self.display)

    def stop(self):
        for process in reversed(self.owned):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        self.owned = []

    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        return env

    def _xdotool_ok(self):
        result = subprocess.run(["xdotool", "getmouselocation"], env=self.env(),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return result.returncode == 0

    @staticmethod
    def _wait(condition, seconds, what):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if condition():
                return
            time.sleep(0.1)
        raise DesktopError("timed out waiting for %s" % what)

    # -- X -----------------------------------------------------------------

    def xdotool(self, *args, check=True, timeout=10):
        result = subprocess.run(["xdotool", *[str(a) for a in args]], env=self.env(), capture_output=True,
                                text=True, timeout=timeout)
        if check and result.returncode != 0:
            raise DesktopError("xdotool %s: %s" % (" ".join(map(str, args)), result.stderr.strip()))
        return result.stdout.strip()

    def windows_of(self, pid):
        out = self.xdotool("search", "--onlyvisible", "--pid", pid, check=False)
        return [w for w in out.split() if w]

    def round_trip(self, pid, timeout=5):
        """True when the X server answers for the program's windows in time."""
        try:
            windows = self.windows_of(pid)
            if not windows:
                return True  # minimised to the tray: the X server itself answered
            self.xdotool("getwindowname", windows[0], timeout=timeout)
            return True
        except (DesktopError, subprocess.TimeoutExpired):
            return False

    def activate(self, window):
        self.xdotool("windowactivate", "--sync", window, check=False)

    def activate_under_pointer(self):
        out = self.xdotool("getmouselocation", "--shell", check=False)
        for line in out.splitlines():
            if line.startswith("WINDOW="):
                self.activate(line.split("=", 1)[1])

    def click_at(self, x, y):
        # No --sync: it waits for ever when the pointer is there already.
        self.xdotool("mousemove", x, y)
        time.sleep(0.1)
        self.xdotool("click", "1")

    def type_keys(self, text):
        # One key at a time with a pause: the keypad sends a tone per key.
        self.xdotool("type", "--delay", "250", text)

    def key(self, *names):
        self.xdotool("key", "--delay", "120", *names)

    def screenshot(self, name):
        path = os.path.join(self.screenshots, name + ".png")
        if shutil.which("import"):
            subprocess.run(["import", "-window", "root", path], env=self.env(),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)
        return path

    # -- AT-SPI ------------------------------------------------------------

    def application(self, pid):
        atspi = _atspi()
        desktop = atspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            try:
                app = desktop.getChildAtIndex(index)
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:  # an application that went away meanwhile
                continue
        return None

    def accessibles(self, pid, dialogs_only=False):
        """Every showing accessible of the program: window by window, the
        newest window first, each breadth first. The main window is the
        first one the program made; `dialogs_only` leaves it out."""
        app = self.application(pid)
        if app is None:
            return []
        found = []
        tops = []
        for index in range(min(self._count(app), 50)):
            try:
                tops.append(app.getChildAtIndex(index))
            except Exception:
                continue
        if dialogs_only:
            tops = tops[1:]
        for top in reversed(tops):
            if self._showing(top):
                found.append(top)
                self._walk(top, found)
        return found

    @staticmethod
    def _count(node):
        try:
            return node.childCount
        except Exception:
            return 0

    @staticmethod
    def _showing(node):
        try:
            return node is not None and node.getState().contains(_atspi().STATE_SHOWING)
        except Exception:
            return False

    def _walk(self, top, found):
        queue = [top]
        while queue and len(found) < 5000:
            node = queue.pop(0)
            for index in range(min(self._count(node), 500)):
                try:
                    child = node.getChildAtIndex(index)
                except Exception:
                    continue
                if self._showing(child):
                    found.append(child)
                    queue.append(child)

    def names(self, pid, dialogs_only=False):
        out = []
        for node in self.accessibles(pid, dialogs_only):
            try:
                out.append(node.name)
            except Exception:
                pass
        return out

    def find(self, pid, name, timeout=10.0, enabled=True, role=None, dialogs_only=False):
        """The showing control called `name` (enabled if asked), or an error.
        With a role and no name: the newest control of that role."""
        atspi = _atspi()
        end = time.monotonic() + timeout
        while True:
            # The newest window comes first: a dialog's "Exit !" before the
            # main window's.
            for node in self.accessibles(pid, dialogs_only):
                try:
                    if name is not None and node.name != name:
                        continue
                    if role is not None and node.getRoleName() != role:
                        continue
                    if enabled and not node.getState().contains(atspi.STATE_ENABLED):
                        continue
                    return node
                except Exception:
                    continue
            if time.monotonic() >= end:
                raise DesktopError("no %scontrol named %r; showing: %r"
                                   % ("enabled " if enabled else "", name, sorted(set(self.names(pid)))))
            time.sleep(0.25)

    def has(self, pid, name):
        return any(n == name for n in self.names(pid))

    def geometry(self, window):
        """(x, y, width, height) of an X window on the screen."""
        out = self.xdotool("getwindowgeometry", "--shell", window, check=False)
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        try:
            return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        except (KeyError, ValueError):
            return None

    def centre(self, node, pid=None):
        """The screen point at the middle of a control. A dialog that has just
        been placed by the window manager may still report its controls at
        its old place; then the control's place in its window and the X
        window's place on the screen give the point."""
        atspi = _atspi()
        box = node.queryComponent().getExtents(atspi.DESKTOP_COORDS)
        x, y = box.x + box.width // 2, box.y + box.height // 2
        if pid is None:
            return x, y
        places = [g for g in (self.geometry(w) for w in self.windows_of(pid)) if g]
        if any(gx <= x < gx + gw and gy <= y < gy + gh for gx, gy, gw, gh in places):
            return x, y
        top = node
        try:
            while top.parent is not None and top.parent.getRoleName() != "application":
                top = top.parent
            size = top.queryComponent().getExtents(atspi.DESKTOP_COORDS)
            inner = node.queryComponent().getExtents(atspi.WINDOW_COORDS)
        except Exception:
            return x, y
        same = [g for g in places if g[2] == size.width and g[3] == size.height]
        if not same:
            return x, y
        gx, gy = same[-1][0], same[-1][1]
        return gx + inner.x + inner.width // 2, gy + inner.y + inner.height // 2

    def press(self, pid, name, timeout=10.0, dialogs_only=False, role="push button"):
        """Clicks the button (or the control of `role`) called `name` with
        the mouse. The role matters: a status line may read "5" too."""
        for attempt in range(3):
            node = self.find(pid, name, timeout, dialogs_only=dialogs_only, role=role)
            try:
                # A window that has just shown may still be placed by the
                # window manager: click where the control has come to rest.
                x, y = self.centre(node, pid)
                for _ in range(10):
                    time.sleep(0.15)
                    settled = self.centre(node, pid)
                    if settled == (x, y):
                        break
                    x, y = settled
            except Exception as e:  # the control went away meanwhile (its window was rebuilt)
                if attempt == 2:
                    raise DesktopError("%r went away while it was clicked: %s" % (name, e))
                continue
            self.click_at(x, y)
            return
