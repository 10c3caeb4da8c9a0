#!/usr/bin/python3
"""Desktop acceptance suite: the real Brivex on an X display with a window
manager, against the simulated modem, driven from outside with the mouse and
the keyboard. One scenario per user story; each marks its stages, and the
suite runs every scenario once to its end, then again stopped at each stage
by an unplug and replug of the modem (the program must take it up again) and
by SIGTERM (the program must end within 15 s).

    tests/desktop/acceptance.py --build build            # the whole suite
    tests/desktop/acceptance.py --build build --list     # the run names
    tests/desktop/acceptance.py --build build --only 'balance*'

Screenshots, logs and the modem's exchange log of every run are kept under
--out (default <build>/desktop). BRIVEX_DESKTOP_DISPLAY=:0 runs on a display
you watch instead of a private Xvfb.
"""

import argparse
import fnmatch
import os
import shutil
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
from harness import CheckFailed, Session, ensure_session_bus  # noqa: E402
from desktop import Desktop  # noqa: E402
from rig import wait_until  # noqa: E402

SCENARIOS = []


def scenario(fn):
    SCENARIOS.append(fn)
    return fn


PIN = harness.PIN
CALLER = "5550123"
SEND_KEY = "20 00 50"
END_KEY = "20 00 51"


def sent_messages(s):
    return int(s.sim_status()["sent"])


# -- start and status -----------------------------------------------------------

@scenario
def start_and_status(s):
    """The window opens, the status poll runs, and what the modem reports is shown."""
    s.start(["signal 25 18", "battery 3900 0", "roaming 1", "banner Brivex Net"])
    s.polling(5, "after the start")
    yield "running"
    s.sim("signal 5 0")
    s.sim("battery 3400 0")
    s.polling(5, "after the modem's state changed")
    s.shot("status")
    s.check(s.has("Get Balance") and s.has("Connect") and s.has("Setting"), "the main buttons are not shown")
    s.no_box("")
    yield "status changed"


# -- operator requests ------------------------------------------------------------

def operator_request(s, button):
    s.start()
    s.press(button)
    yield "request sent"
    s.check(wait_until(lambda: sent_messages(s) == 1, 10), "the request did not reach the modem once")
    s.shot("sent")
    # The answer comes as a message; no summary box for a send from outside,
    # neither at once nor when the send timers run out.
    time.sleep(12)
    s.check(sent_messages(s) == 1, "the request went out %d times" % sent_messages(s))
    s.no_box("Sending messages have")
    s.alive()
    s.polling(5, "after the request")
    yield "after the request"


@scenario
def balance(s):
    yield from operator_request(s, "Get Balance")


@scenario
def own_number(s):
    yield from operator_request(s, "Get Phone Number")


@scenario
def recharge_voucher(s):
    s.start()
    s.press("RCV/STV Activation")
    s.wait_shown("Active")
    yield "voucher dialog"
    s.type_text("1234567890123456")
    s.press("Active")
    s.check(wait_until(lambda: sent_messages(s) == 1, 10), "the voucher did not reach the modem once")
    s.shot("voucher sent")
    time.sleep(12)
    s.check(sent_messages(s) == 1, "the voucher went out %d times" % sent_messages(s))
    s.no_box("Sending messages have")
    s.alive()
    yield "after the voucher"


# -- voice calls -------------------------------------------------------------------

@scenario
def incoming_call(s):
    """Answered from the keypad, tones typed on the keyboard after the window
    was activated, hung up, and logged in the history."""
    s.start()
    s.sim("call incoming %s" % CALLER)
    s.wait_shown("Send")
    s.shot("ringing")
    yield "ringing"
    s.press("Send")
    s.wait_hex(SEND_KEY)
    s.check(wait_until(lambda: s.sim_status()["callstate"] == "0x86", 5), "the call was not answered")
    yield "in a call"
    # The user works elsewhere, comes back and types the tones.
    s.desktop.xdotool("mousemove", "600", "600")
    s.desktop.click_at(700, 700)
    s.activate()
    _, hex_at = s.mark()
    s.type_text("12")
    s.wait_hex("20 00 31", 5, hex_at)
    s.wait_hex("20 00 32", 5, hex_at)
    s.check("20 01 FF" not in s.rig.hexlog()[hex_at:] and "20 01 31" not in s.rig.hexlog()[hex_at:],
            "the tones went out in continuous mode")
    s.shot("tones")
    yield "tones sent"
    s.press("End")
    s.wait_hex(END_KEY)
    s.check(wait_until(lambda: s.sim_status()["callstate"] != "0x86", 5), "the call did not end")
    s.polling(5, "after the call")
    yield "hung up"
    # An empty SEND opens the call history, where the call is listed.
    time.sleep(1)
    s.press("Send")
    s.check(wait_until(lambda: s.has("Delete All"), 10), "an empty SEND after the call did not open the call history")
    s.check(wait_until(lambda: any(CALLER in n for n in s.desktop.names(s.rig.pid)), 5),
            "the call is not listed in the history")
    s.shot("history")
    s.press("Exit !")
    s.wait_gone("Delete All")
    took = s.terminate()
    s.check(history_has(s, CALLER), "the call is not in the saved call history")
    s.notes.append("ended in %.1f s" % took)


@scenario
def answered_call_ended(s):
    """Answered from the keypad, ended with End, and SEND pressed at once with
    the number empty: the call is still ending, yet the history opens."""
    s.start()
    s.sim("call incoming %s" % CALLER)
    s.wait_shown("Send")
    s.press("Send")
    s.wait_hex(SEND_KEY)
    s.check(wait_until(lambda: s.sim_status()["callstate"] == "0x86", 5), "the call was not answered")
    time.sleep(2)
    yield "in a call"
    s.press("End")
    s.wait_hex(END_KEY)
    yield "hung up"
    s.press("Send")
    s.check(wait_until(lambda: s.has("Delete All"), 10), "an empty SEND just after End did not open the call history")
    s.shot("history")
    s.press("Exit !")
    s.wait_gone("Delete All")


def history_has(s, number):
    """The number is in the call history the program saved."""
    import sqlite3
    for name in ("OVL.MDB", "@OVL.MDB"):
        path = os.path.join(s.rig.path("work"), name)
        if not os.path.exists(path):
            continue
        db = sqlite3.connect("file:%s?mode=ro" % path, uri=True, timeout=5)
        try:
            for (table,) in db.execute("SELECT name FROM sqlite_master WHERE type='table'"):
                for row in db.execute('SELECT * FROM "%s"' % table.replace('"', '""')):
                    if any(number in str(v) for v in row):
                        return True
        finally:
            db.close()
    return False


@scenario
def missed_call(s):
    s.start()
    s.sim("call incoming %s" % CALLER)
    s.wait_shown("Send")
    yield "ringing"
    s.sim("call giveup")
    s.check(wait_until(lambda: any(n.startswith("Missed call") for n in s.desktop.names(s.rig.pid)), 10),
            "no \"Missed call\" shown")
    s.shot("missed")
    yield "missed"
    # An empty SEND opens the call history, where the missed call is.
    s.press("Send")
    s.check(wait_until(lambda: s.has("Delete All"), 10), "an empty SEND did not open the call history")
    s.check(wait_until(lambda: any(CALLER in n for n in s.desktop.names(s.rig.pid)), 5),
            "the missed call is not listed")
    s.shot("history")
    yield "history open"
    s.press("Exit !")
    s.wait_gone("Delete All")
    s.polling(5, "after the history closed")


@scenario
def call_back_after_missed_call(s):
    """The caller gave up; the user dials the number back from the keypad
    that stayed open: every digit goes out."""
    s.start()
    miss_a_call(s)
    yield "missed"
    time.sleep(3)
    dial(s, CALLER)
    yield "dialling"
    s.press("End")
    s.wait_hex(END_KEY)


def miss_a_call(s):
    """A call rings and is given up: "Missed call" shows, the keypad stays."""
    s.sim("call incoming 5550100")
    s.wait_shown("Send", 15)
    s.sim("call giveup")
    s.check(wait_until(lambda: any(n.startswith("Missed call") for n in s.desktop.names(s.rig.pid)), 10),
            "no \"Missed call\" shown")


def open_keypad(s):
    """The main window has no keypad button: a call answered and ended by
    the other side leaves the keypad open."""
    s.sim("call incoming 5550100")
    s.press("Send", 15)
    s.check(wait_until(lambda: s.sim_status()["callstate"] == "0x86", 5), "the call was not answered")
    time.sleep(2)  # a short talk: the window sees the call up
    s.sim("call hangup")
    s.check(wait_until(lambda: s.sim_status()["callstate"] != "0x86", 5), "the call did not end")
    # The window takes the end of the call from the next status poll.
    time.sleep(3)


def dial(s, number):
    for digit in number:
        s.press(digit)
    s.press("Send")
    s.check(wait_until(lambda: s.sim_status()["dialled"] == number, 10),
            "%s was not dialled (the modem got %s)" % (number, s.sim_status()["dialled"]))


@scenario
def outgoing_call(s):
    s.start()
    open_keypad(s)
    dial(s, "5550199")
    s.shot("dialling")
    yield "dialling"
    s.press("End")
    s.wait_hex(END_KEY)
    s.polling(5, "after the call")
    yield "ended"


# -- messages -----------------------------------------------------------------------

@scenario
def sms_popup(s):
    s.start()
    s.sim("sms 3 from=5550123 Meet at noon")
    s.wait_shown("OK", 15)
    s.shot("popup")
    yield "pop-up"
    s.press_away("OK")
    s.wait_hex("D0 02 00 03 00 00 00 06 00 00 00")
    s.polling(5, "after the pop-up")
    yield "deleted"


# -- the card's PIN --------------------------------------------------------------------

@scenario
def pin_entered(s):
    s.start(["lock 2", "pin %s" % PIN], wait_worker=False)
    s.wait_shown("Verify", 30)
    s.shot("pin asked")
    yield "pin asked"
    field = s.desktop.find(s.rig.pid, None, role="password text")
    s.click(field)
    s.type_text(PIN)
    s.press("Verify")
    s.check(wait_until(lambda: s.sim_status()["lock"] == "3", 10), "the PIN was not verified")
    s.wait_log("MessageBox: Successful Pin Code Verification.")
    s.shot("pin verified")
    yield "verified"
    s.press("OK")
    s.polling(10, "after the PIN")


@scenario
def pin_left(s):
    s.start(["lock 2", "pin %s" % PIN], wait_worker=False)
    s.wait_shown("Verify", 30)
    yield "pin asked"
    s.press("Exit !")
    s.check(wait_until(lambda: not s.rig.alive(), harness.EXIT_SECONDS), "leaving the PIN dialog did not end the program")
    s.check(s.rig.brivex.returncode == 0, "the program ended with status %s" % s.rig.brivex.returncode)


# -- the data connection ------------------------------------------------------------------

def write_pppd_options(s, text):
    with open(s.rig.pppd_options, "w") as f:
        f.write(text)


@scenario
def connect_disconnect(s):
    s.start()
    write_pppd_options(s, "fake-delay 100\n")
    s.press("Connect")
    s.check(wait_until(lambda: s.has("Disconnect"), 30, 0.5), "the connection did not come up")
    # Up means the link is counted, not only the button swapped.
    s.wait_log("RAS ori=", 30)
    s.shot("connected")
    yield "connected"
    s.polling(5, "while connected")
    s.press("Disconnect")
    s.check(wait_until(lambda: s.has("Connect"), 20, 0.5), "the connection did not end")
    s.polling(5, "after the connection ended")
    s.shot("disconnected")
    yield "disconnected"


@scenario
def dial_error(s):
    s.start()
    write_pppd_options(s, "fake-fail chat 8\nfake-delay 100\n")
    log_at, _ = s.mark()
    s.press("Connect")
    s.check(wait_until(lambda: any(True for _ in s.rig.message_boxes(log_at)), 30, 0.5), "no dial error shown")
    s.shot("dial error")
    yield "error shown"
    s.press("OK")
    s.check(wait_until(lambda: s.has("Connect"), 20, 0.5), "Connect is not offered again")
    s.polling(5, "after the dial error")
    yield "error closed"


# -- settings and traffic ------------------------------------------------------------------

@scenario
def preferred_mode(s):
    s.start(["prefmode 4"])
    s.press("Setting")
    s.wait_shown("Advanced")
    s.press("Advanced")
    s.wait_shown("Pref Mode :")
    yield "settings open"
    # Qt names a combo box by its current entry.
    combo = s.desktop.find(s.rig.pid, None, role="combo box")
    s.click(combo)
    s.press("1X Only", role=None)
    s.press("Setting OK")
    s.check(wait_until(lambda: s.sim_status()["prefmode"] == "9", 15), "the preferred mode did not change")
    s.wait_log("MessageBox: Your changes were saved.")
    s.shot("mode changed")
    yield "mode changed"
    s.press("OK")
    s.press("Exit !")
    s.wait_gone("Setting OK")
    s.polling(5, "after the settings closed")


@scenario
def traffic_page(s):
    s.start()
    s.press("Traffic")
    s.wait_shown("Setting OK")
    s.shot("traffic")
    yield "traffic page"
    s.press("Exit !")
    s.wait_gone("Setting OK")
    s.polling(5, "after the traffic page")


# -- phonebook ------------------------------------------------------------------------------

@scenario
def phonebook_edit(s):
    s.start(["phonebook add memory 1 5550101 Alice", "phonebook add memory 2 5550102 Bob",
             "phonebook add memory 3 5550103 Carol"])
    miss_a_call(s)
    # An empty SEND opens the call history, and from there the phonebook.
    s.press("Send")
    s.wait_shown("Memory", 15)
    s.press("Memory")
    s.wait_shown("Alice", 10)
    s.shot("phonebook")
    yield "phonebook open"
    # Change Bob's number: select the row, edit the field, save, confirm.
    row = s.desktop.find(s.rig.pid, "Bob", enabled=False)
    s.click(row)
    number = s.desktop.find(s.rig.pid, "Number")
    s.click(number)
    s.key("ctrl+a")
    s.type_text("5550999")
    _, hex_at = s.mark()
    s.press("Insert New Item")
    s.press("Yes")
    # The modem has no rewrite: the old entry goes, the new one is written.
    s.wait_hex("D1 03 00", 10, hex_at)
    s.wait_hex("D1 01 00", 10, hex_at)
    s.check(wait_until(lambda: any("5550999" in n for n in s.desktop.names(s.rig.pid)), 10),
            "the changed entry is not listed")
    # Polling goes on after both hand-overs.
    s.polling(5, "after the entry was changed")
    s.shot("changed")
    yield "entry changed"
    row = s.desktop.find(s.rig.pid, "Carol", enabled=False)
    s.click(row)
    _, hex_at = s.mark()
    s.press("Delete")
    s.press("Yes")
    s.wait_hex("D1 03 00", 10, hex_at)
    s.check(wait_until(lambda: s.sim_status()["pb_memory"].startswith("2/"), 10), "the entry was not deleted")
    s.polling(5, "after the entry was deleted")
    yield "entry deleted"
    s.press("Exit !")
    s.wait_gone("Memory")
    s.polling(5, "after the phonebook closed")


# -- the runner ---------------------------------------------------------------------------

def run_one(desktop, build, out, fn, mode, stage):
    """One run: to the end (mode None) or stopped at stage `stage` by
    'unplug' or 'term'. Returns (name, error or None, seconds, notes)."""
    base = fn.__name__.replace("_", "-")
    name = base if mode is None else "%s@%s-%d" % (base, mode, stage)
    scratch = os.path.join(out, name)
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    s = Session(desktop, build, scratch, name)
    started = time.monotonic()
    error = None
    reached = 0
    try:
        steps = fn(s)
        for label in steps:
            reached += 1
            if mode is not None and reached == stage:
                s.notes.append("stopped at %r" % label)
                if mode == "unplug":
                    s.unplug_replug()
                    s.shot("replugged")
                took = s.terminate()
                s.notes.append("SIGTERM took %.1f s" % took)
                steps.close()
                break
        if mode is not None and reached < stage:
            error = "stage %d never reached" % stage
        elif mode is None:
            if s.rig.alive():
                took = s.terminate()
                s.notes.append("SIGTERM took %.1f s" % took)
            s.check(s.rig.exit_status in (0, None), "the program ended with status %s" % s.rig.exit_status)
        for problem in harness.files_whole(s.rig):
            raise CheckFailed(problem)
    except CheckFailed as e:
        error = str(e)
    except Exception:
        error = traceback.format_exc()
    finally:
        if error:
            try:
                s.shot("failed")
            except Exception:
                pass
        s.stop()
    return name, error, time.monotonic() - started, s.notes, reached


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True)
    parser.add_argument("--out")
    parser.add_argument("--display", default=os.environ.get("BRIVEX_DESKTOP_XVFB"),
                        help="the Xvfb display to start (default: a free one)")
    parser.add_argument("--only", action="append", help="run names matching these patterns")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--no-stages", action="store_true", help="only the runs to the end")
    parser.add_argument("--jobs", type=int, default=int(os.environ.get("BRIVEX_DESKTOP_JOBS", "1")),
                        help="runs at once, each on its own X display (--display takes a comma list)")
    parser.add_argument("--shard", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if not args.shard and not args.list:
        # Screenshots of an earlier run would read as this run's.
        shutil.rmtree(os.path.join(os.path.abspath(args.out or os.path.join(args.build, "desktop")), "screenshots"),
                      ignore_errors=True)
    if args.jobs > 1 and not args.shard and not args.list:
        harness.stop_on_sigterm()
        return run_shards(args)
    build = os.path.abspath(args.build)
    out = os.path.abspath(args.out or os.path.join(build, "desktop"))
    os.makedirs(out, exist_ok=True)
    stages = stage_counts()
    runs = []
    for fn in SCENARIOS:
        runs.append((fn, None, 0))
        if not args.no_stages:
            for mode in ("unplug", "term"):
                for k in range(1, stages[fn.__name__] + 1):
                    runs.append((fn, mode, k))

    def run_name(run):
        fn, mode, k = run
        base = fn.__name__.replace("_", "-")
        return base if mode is None else "%s@%s-%d" % (base, mode, k)

    if args.only:
        runs = [r for r in runs if any(fnmatch.fnmatchcase(run_name(r), p) for p in args.only)]
    if args.shard:
        index, count = (int(v) for v in args.shard.split("/"))
        runs = runs[index::count]
    if args.list:
        for r in runs:
            print(run_name(r))
        return 0
    missing = harness.missing_tools()
    if missing:
        print("%s: skipped, missing: %s" % (os.path.basename(__file__), ", ".join(missing)))
        return harness.SKIPPED
    ensure_session_bus([os.path.abspath(__file__), *sys.argv[1:]])
    harness.stop_on_sigterm()
    known = harness.known_failing()
    desktop = Desktop(args.display, os.path.join(out, "screenshots"))
    desktop.start()
    failed, expected, passed_known = [], [], []
    try:
        for fn, mode, k in runs:
            name, error, seconds, notes, _ = run_one(desktop, build, out, fn, mode, k)
            reason = harness.known_reason(name, known)
            if error is None:
                verdict = "ok" if reason is None else "ok (listed as known to fail: %s)" % reason
                if reason:
                    passed_known.append(name)
            elif reason is not None:
                verdict = "known failure (%s)" % reason
                expected.append(name)
            else:
                verdict = "FAILED"
                failed.append(name)
            print("%-34s %-8s %5.1f s  %s" % (name, verdict, seconds, "; ".join(notes)), flush=True)
            if error:
                print("    " + error.strip().replace("\n", "\n    "), flush=True)
    finally:
        desktop.stop()
    print("desktop: %d runs, %d failed, %d known failures, %d listed but passed"
          % (len(runs), len(failed), len(expected), len(passed_known)))
    if passed_known:
        print("desktop: these pass now; take them off the known-failing list: " + " ".join(passed_known))
    if failed:
        print("desktop: failed: " + " ".join(failed))
    return 1 if failed else 0


def run_shards(args):
    """Runs the suite in `jobs` processes, each with its own X display and
    session bus, and passes their lines on as they come."""
    import subprocess
    import threading
    displays = (args.display or "").split(",") if args.display else []
    children = []
    for index in range(args.jobs):
        argv = [sys.executable, os.path.abspath(__file__), "--shard", "%d/%d" % (index, args.jobs),
                "--jobs", "1", "--build", args.build]
        if args.out:
            argv += ["--out", args.out]
        if index < len(displays):
            argv += ["--display", displays[index]]
        for pattern in args.only or []:
            argv += ["--only", pattern]
        if args.no_stages:
            argv.append("--no-stages")
        children.append(subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True))
    summaries = []
    lock = threading.Lock()

    def forward(child):
        for line in child.stdout:
            if "dbus-daemon" in line or "SpiRegistry" in line:
                continue
            with lock:
                if line.startswith("desktop:"):
                    summaries.append(line.rstrip())
                else:
                    print(line, end="", flush=True)

    threads = [threading.Thread(target=forward, args=(c,)) for c in children]
    for t in threads:
        t.start()
    try:
        for t in threads:
            t.join()
    except KeyboardInterrupt:
        for child in children:
            child.terminate()
        raise
    status = 0
    for child in children:
        status |= child.wait()
    for line in summaries:
        print(line)
    return 1 if status else 0


# Each scenario's stages, counted once from its yields (kept in step with
# the code by the check in run_one: a stage that is never reached fails).
def stage_counts():
    import ast
    import inspect
    counts = {}
    source = ast.parse(inspect.getsource(sys.modules[__name__]))
    functions = {n.name: n for n in source.body if isinstance(n, ast.FunctionDef)}

    def count(node):
        total = 0
        for sub in ast.walk(node):
            if isinstance(sub, ast.Yield):
                total += 1
            elif isinstance(sub, ast.YieldFrom) and isinstance(sub.value, ast.Call):
                callee = getattr(sub.value.func, "id", None)
                if callee in functions:
                    total += count(functions[callee])
        return total

    for fn in SCENARIOS:
        counts[fn.__name__] = count(functions[fn.__name__])
    return counts


if __name__ == "__main__":
    sys.exit(main())
