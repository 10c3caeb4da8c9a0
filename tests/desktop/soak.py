#!/usr/bin/python3
"""Seeded soak: the real Brivex on the desktop against the simulated modem,
driven by a random sequence of user actions and modem events drawn from a
seed. After every step it checks that

  - the program is alive and its window answers an X round trip;
  - status polls reach the modem within 3 s (15 s after the modem returned);
  - no thread spins: under half a core over 2 s;
  - descriptors and threads come back to their level after unplug and replug;
  - SIGTERM (sent at random steps) ends the program within 15 s;
  - the store, the INI files and the traffic files are whole.

A violation prints the seed and the steps so far; the same seed replays the
same steps:

    tests/desktop/soak.py --build build --seed 7 --minutes 3
    tests/desktop/soak.py --build build --seed 7 --steps 40    # replay 40 steps
"""

import argparse
import os
import random
import shutil
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
from harness import CheckFailed, Session, ensure_session_bus  # noqa: E402
from desktop import Desktop, DesktopError  # noqa: E402
from rig import wait_until  # noqa: E402

POLL_SECONDS = 3.0
RETURN_SECONDS = 15.0
SPIN_SHARE = 0.5
POOLED_THREAD = "Thread (pooled)"
POOL_WAKEUP = "anon_inode:[eventfd]"
POOL_EXPIRY_SECONDS = 35
# The names of the boxes and dialogs a step may leave open, and how a user
# closes them (first name found wins).
CLOSERS = ("OK", "Yes", "Exit !")


class Soak:
    def __init__(self, desktop, build, out, seed):
        self.desktop = desktop
        self.build = build
        self.out = out
        self.seed = seed
        self.rng = random.Random(seed)
        self.steps = []
        self.session = None
        self.plugged = True
        self.locked = False
        self.known = harness.known_failing()
        self.log_at = 0

    # -- the program's life ----------------------------------------------

    def start(self):
        scratch = os.path.join(self.out, "run")
        shutil.rmtree(scratch, ignore_errors=True)
        os.makedirs(scratch)
        self.session = Session(self.desktop, self.build, scratch, "soak-%d" % self.seed)
        self.session.start(["pin %s" % harness.PIN, "phonebook add memory 1 5550101 Alice",
                            "phonebook add memory 2 5550102 Bob"])

    def restart(self):
        """After a SIGTERM: the same files, a new process."""
        self.session.rig.start_brivex()
        time.sleep(1)
        self.session.unlock_if_asked(30)
        s = self.session
        s.check(s.rig.wait_polling(30), "the program did not poll the modem after its restart")
        s.window()

    # -- steps -------------------------------------------------------------

    def plan(self):
        """The next step, drawn from the seed: (name, arguments)."""
        r = self.rng
        table = [
            (6, "press", lambda: r.choice(["Get Balance", "Get Phone Number", "Connect", "Disconnect",
                                           "Setting", "Traffic", "RCV/STV Activation"])),
            (5, "keypad", lambda: "".join(r.choice("0123456789*#") for _ in range(r.randint(1, 4)))
             + r.choice(["", "S", "E", "C"])),
            (3, "type", lambda: "".join(r.choice("0123456789p+") for _ in range(r.randint(1, 5)))),
            (3, "close", lambda: None),
            (2, "phonebook", lambda: "%s %s 55501%02d" % (r.choice(["edit", "delete", "look"]),
                                                          r.choice(["Alice", "Bob"]), r.randint(0, 99))),
            (2, "settings", lambda: r.choice(["0", "1", "2"])),
            (4, "call", lambda: r.choice(["incoming 5550%03d" % r.randint(0, 999), "giveup", "hangup",
                                          "incoming - restricted", "incoming 5550123 waiting"])),
            (3, "sms", lambda: "%d from=5550%03d note %d" % (r.randint(0, 9), r.randint(0, 999), r.randint(0, 99))),
            (1, "storagefull", lambda: r.choice(["0", "1"])),
            (1, "lock", lambda: r.choice(["1", "2"])),
            (4, "status", lambda: r.choice(["signal %d %d" % (r.randint(0, 31), r.randint(0, 31)),
                                            "servicestate %d" % r.randint(0, 4),
                                            "roaming %d" % r.randint(0, 2),
                                            "battery %d %d" % (r.randint(3300, 4200), r.randint(0, 2)),
                                            "sysmode %d" % r.choice([0, 2, 4])])),
            (3, "unplug", lambda: round(r.uniform(0.2, 4.0), 1)),
            (3, "fault", lambda: r.choice(["drop %d" % r.randint(1, 4), "corrupt %d" % r.randint(1, 4),
                                           "delay %d" % r.randint(100, 900), "garbage", "late",
                                           "unsolicited"])),
            (1, "sigterm", lambda: None),
        ]
        total = sum(w for w, _, _ in table)
        pick = r.uniform(0, total)
        for weight, name, args in table:
            pick -= weight
            if pick <= 0:
                return name, args()
        return table[-1][1], table[-1][2]()

    def run_step(self, name, arg):
        s = self.session
        try:
            getattr(self, "step_" + name)(s, arg)
        except CheckFailed:
            raise
        except Exception as e:
            # A control that went away under the pointer, as it does for a
            # user too: the invariants after the step decide.
            if not s.rig.alive():
                raise
            self.note("step not finished: %s" % str(e).splitlines()[0][:200])

    def step_press(self, s, name):
        if s.has(name):
            try:
                s.press(name, 2)
            except DesktopError:
                pass  # disabled at the moment: a user's click does nothing either

    def step_keypad(self, s, keys):
        names = {"S": "Send", "E": "End", "C": "Clear"}
        for key in keys:
            name = names.get(key, key)
            if s.has(name):
                try:
                    s.press(name, 1)
                except DesktopError:
                    pass

    def step_type(self, s, text):
        s.activate()
        s.type_text(text)

    def step_close(self, s, _):
        self.close_top(s)

    def step_phonebook(self, s, arg):
        # Every choice was drawn in plan(): what happens here never changes
        # the sequence of the later steps.
        what, name, number = arg.split()
        if what != "look" and self.avoid("phonebook-change"):
            what = "look"
        if not s.has("Delete All"):
            if s.has("Send") and not s.has("Delete All"):
                try:
                    s.press("Send", 1)
                except DesktopError:
                    return
            if not wait_until(lambda: s.has("Memory"), 3, 0.3):
                return
        try:
            s.press("Memory", 2)
            if what == "look" or not wait_until(lambda: s.has(name), 3, 0.3):
                return
            row = s.desktop.find(s.rig.pid, name, 2, enabled=False)
            s.click(row)
            if what == "edit":
                number = s.desktop.find(s.rig.pid, "Number", 2)
                s.click(number)
                s.key("ctrl+a")
                s.type_text(number)
                s.press("Insert New Item", 2)
            else:
                s.press("Delete", 2)
            if wait_until(lambda: s.has("Yes"), 3, 0.3):
                s.press("Yes", 2)
        except DesktopError:
            pass

    def step_settings(self, s, mode):
        try:
            if not s.has("Advanced"):
                s.press("Setting", 2)
            s.press("Advanced", 3)
            combo = s.desktop.find(s.rig.pid, None, 2, role="combo box")
            s.click(combo)
            s.press(["Hybrid", "BroadBand Only", "1X Only"][int(mode)], 2, role=None)
            s.press("Setting OK", 2)
        except DesktopError:
            pass

    def step_call(self, s, what):
        s.sim("call " + what)

    def step_sms(self, s, what):
        s.sim("sms " + what)

    def step_storagefull(self, s, value):
        s.sim("storagefull " + value)

    def step_lock(self, s, value):
        # The card asks at the next start of the worker (after a replug).
        s.sim("lock " + value)
        self.locked = value == "2"

    def step_status(self, s, line):
        s.sim(line)

    def step_fault(self, s, fault):
        if fault == "late":
            # Answers that come after the program has given up on them.
            s.sim("delay 2500")
            time.sleep(4)
        else:
            s.sim(fault)
            time.sleep(2)
        s.sim("clearfaults")

    def step_unplug(self, s, gap):
        if self.avoid("short-unplug"):
            gap = max(gap, 3.0)
        quiet = self.quiet(s)
        before = (harness.descriptor_targets(s.rig.pid), harness.thread_names(s.rig.pid)) if quiet else None
        s.sim("unplug")
        time.sleep(gap)
        s.sim("replug")
        self.session.unlock_if_asked(RETURN_SECONDS)
        s.check(s.rig.wait_polling(RETURN_SECONDS), "no status poll within %g s after the modem returned"
                % RETURN_SECONDS)
        s.check(harness.HALTED not in s.rig.log(), "the program halted after a %g s unplug" % gap)
        if before is not None:
            self.levels_back(s, before)

    def step_sigterm(self, s, _):
        took = s.terminate()
        self.note("SIGTERM ended the program in %.1f s" % took)
        s.check(s.rig.exit_status == 0, "the program ended with status %s" % s.rig.exit_status)
        self.restart()

    # -- helpers -----------------------------------------------------------------

    def avoid(self, trigger):
        """True while the known-failing list names `soak-avoid:<trigger>`: the
        step keeps its place in the sequence but stays clear of a known fault
        whose mend has not merged yet."""
        return harness.known_reason("soak-avoid:" + trigger, self.known) is not None

    def quiet(self, s):
        """No call, no connection, no dialog: the state the levels are for."""
        return (s.has("Connect") and not s.has("Disconnect") and s.sim_status()["callstate"] in ("0x82", "0x00")
                and not s.desktop.names(s.rig.pid, dialogs_only=True))

    def levels_back(self, s, before):
        """Descriptors and threads come back to their level. Qt's shared pool
        keeps an idle thread for 30 s before it ends it, so a grown pool (and
        the wake-up descriptors of its threads) is given that long; anything
        else has 10 s."""
        pid = s.rig.pid

        def grown():
            return (harness.growth(before[0], harness.descriptor_targets(pid)),
                    harness.growth(before[1], harness.thread_names(pid)))

        def back():
            return grown() == ([], [])

        def only_pool():
            # A pool thread that ran Qt objects has its own event loop, and
            # with it one wake-up descriptor; both go when the thread does.
            fds = harness.descriptor_targets(pid) - before[0]
            threads = harness.thread_names(pid) - before[1]
            pooled = sum(n for name, n in threads.items() if name.startswith(POOLED_THREAD))
            return (pooled == sum(threads.values()) and set(fds) <= {POOL_WAKEUP}
                    and fds[POOL_WAKEUP] <= pooled)

        if wait_until(back, 10, 0.5) or (only_pool() and wait_until(back, POOL_EXPIRY_SECONDS, 1)):
            return
        fds, threads = grown()
        raise CheckFailed("descriptors/threads did not come back after the replug: more descriptors %s, "
                          "more threads %s" % (fds or "none", threads or "none"))

    def close_top(self, s):
        """Closes the newest dialog or box, never the main window."""
        shown = s.desktop.names(s.rig.pid, dialogs_only=True)
        for name in CLOSERS:
            if name in shown:
                try:
                    s.desktop.press(s.rig.pid, name, 1, dialogs_only=True)
                except DesktopError:
                    continue
                return True
        return False

    def note(self, text):
        self.steps.append("    " + text)

    # -- the invariants after every step ----------------------------------------

    def check(self):
        s = self.session
        s.alive()
        # Boxes the worker waits on are the user's to close; once they are
        # all closed the polls must go on.
        for _ in range(10):
            self.session.unlock_if_asked(0.5)
            if not self.close_top(s) and not wait_until(lambda: s.desktop.names(s.rig.pid, dialogs_only=True), 0.7, 0.2):
                break
            time.sleep(0.3)
        for text in s.rig.message_boxes(self.log_at):
            self.note("box: " + text.strip())
        self.log_at = len(s.rig.log())
        s.check(s.rig.wait_polling(POLL_SECONDS), "no status poll reached the modem within %g s" % POLL_SECONDS)
        share = harness.cpu_share(s.rig.pid, 2.0)
        s.check(share < SPIN_SHARE, "the program used %.2f of a core over 2 s" % share)
        for problem in harness.files_whole(s.rig):
            raise CheckFailed(problem)

    # -- the run -------------------------------------------------------------------

    def run(self, deadline, max_steps):
        self.start()
        self.check()
        number = 0
        while time.monotonic() < deadline and (max_steps is None or number < max_steps):
            number += 1
            name, arg = self.plan()
            self.steps.append("%3d %s %s" % (number, name, "" if arg is None else arg))
            self.run_step(name, arg)
            self.check()
        return number


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True)
    parser.add_argument("--out")
    parser.add_argument("--display", default=os.environ.get("BRIVEX_DESKTOP_XVFB"))
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--minutes", type=float, default=None, help="how long (default 3, or no limit with --steps)")
    parser.add_argument("--steps", type=int, default=None, help="stop after this many steps")
    args = parser.parse_args()
    missing = harness.missing_tools()
    if missing:
        print("%s: skipped, missing: %s" % (os.path.basename(__file__), ", ".join(missing)))
        return harness.SKIPPED
    ensure_session_bus([os.path.abspath(__file__), *sys.argv[1:]])
    harness.stop_on_sigterm()
    seed = args.seed if args.seed is not None else int(os.environ.get("BRIVEX_SOAK_SEED", time.time_ns() % 100000))
    build = os.path.abspath(args.build)
    out = os.path.abspath(args.out or os.path.join(build, "soak"))
    os.makedirs(out, exist_ok=True)
    desktop = Desktop(args.display, os.path.join(out, "screenshots"))
    desktop.start()
    soak = Soak(desktop, build, out, seed)
    if args.minutes is None:
        args.minutes = 3.0 if args.steps is None else 24 * 60.0
    print("soak: seed %d, %g minutes%s" % (seed, args.minutes, "" if args.steps is None else ", %d steps" % args.steps),
          flush=True)
    status = 0
    started = time.monotonic()
    try:
        steps = soak.run(started + args.minutes * 60, args.steps)
        print("soak: seed %d: %d steps in %.0f s, every check held" % (seed, steps, time.monotonic() - started))
    except (CheckFailed, DesktopError, Exception) as e:
        status = 1
        detail = str(e) if isinstance(e, CheckFailed) else traceback.format_exc()
        try:
            soak.session.shot("violation")
        except Exception:
            pass
        print("soak: VIOLATION with seed %d after step %d: %s" % (seed, sum(1 for t in soak.steps if t[:3].strip().isdigit()), detail))
        print("soak: steps (replay with --seed %d):" % seed)
        print("\n".join(soak.steps))
        print("soak: logs in %s" % os.path.join(out, "run"))
    finally:
        if soak.session is not None:
            soak.session.stop()
        desktop.stop()
    return status


if __name__ == "__main__":
    sys.exit(main())
