#!/usr/bin/python3
"""Reliability of the built Velkin on a desktop of its own: the profile under
SIGKILL, a full or read-only disk and two instances at once, and the faults a
desktop throws at it (tray host restarts, no sound server, a hostile run text).

Usage: velkin_reliability.py --exe VELKIN --dump PROFILE_DUMP --shim SHIM.so [--ping PING]
                             [--malloc-limit SHIM.so] SCENARIO [COUNT]

Each run starts its own display, tray host, sound server and D-Bus session
through scripts/desktop-session.sh, so it disturbs no other test. Exits 77
(skipped) when that desktop cannot be had. Prints its figures; the full
counts (1000 kills, 20 tray restarts) are run by hand, CI runs fewer.
"""
import argparse
import datetime
import json
import math
import os
import random
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import velkin_e2e as e2e  # noqa: E402  (the e2e tests' helpers: Program, poll, tray menu)
from velkin_e2e import DeadMount, Failure, RecordingOpener, deadline, poll, run  # noqa: E402
from velkin_testing import missing_programs, missing_xembed_tray  # noqa: E402

SKIP = 77
CAPTION = "Varez Velkin"
ORGANIZATION = "Tandrel Software"
SESSION_SCRIPT = os.path.join(ROOT, "scripts", "desktop-session.sh")


# --- the desktop --------------------------------------------------------------

class Desktop:
    """A private display, tray host, sound server and D-Bus session."""

    def __init__(self):
        missing = missing_programs(["Xvfb"]) + missing_xembed_tray()
        if missing:
            print("cannot start a desktop, not installed:", ", ".join(missing))
            sys.exit(SKIP)
        self.dir = tempfile.mkdtemp(prefix="velkin-rel-desktop-")
        started = subprocess.run([SESSION_SCRIPT, "start", self.dir], capture_output=True, text=True)
        if started.returncode != 0:
            print(started.stderr)
            sys.exit(SKIP)
        for name, value in re.findall(r"export (\w+)='([^']*)'", started.stdout):
            os.environ[name] = value

    def tray_pid(self):
        with open(os.path.join(self.dir, "tray.pid")) as f:
            return int(f.read())

    def restart_tray(self):
        subprocess.run([SESSION_SCRIPT, "tray", self.dir], check=True, stderr=subprocess.DEVNULL)

    def close(self):
        subprocess.run([SESSION_SCRIPT, "stop", self.dir], capture_output=True)
        shutil.rmtree(self.dir, ignore_errors=True)


class HomeProgram(e2e.Program):
    """A run of Velkin in a home that outlives it: the next run (or a second
    instance) reads and writes the same profile."""

    def __init__(self, exe, home, args=(), env_extra=None):
        self.home = home
        self.config = os.path.join(home, ".config")
        self.profile_path = os.path.join(self.config, ORGANIZATION, "Velkin.conf")
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=self.config,
                   XDG_RUNTIME_DIR=os.path.join(home, "run"))
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        env.pop("QT_QPA_PLATFORM", None)
        env.update(env_extra or {})
        self.started = time.monotonic()
        self.process = subprocess.Popen([exe, *args], env=env, cwd=home, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

    def kill(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
        self.process.wait()

    def stop(self):
        e2e.stop_process(self.process)


def make_home(profile_text=None):
    home = tempfile.mkdtemp(prefix="velkin-rel-")
    folder = os.path.join(home, ".config", ORGANIZATION)
    os.makedirs(folder)
    if profile_text is not None:
        with open(os.path.join(folder, "Velkin.conf"), "w", encoding="utf-8") as f:
            f.write(profile_text)
    return home


def profile_text(settings, stop_date=None):
    """A profile in the program's own file format."""
    lines = []
    if stop_date:
        lines.append("[StopDate]")
        lines += [f"{k}={v}" for k, v in stop_date.items()]
        lines.append("")
    lines.append("[Settings]")
    for key, value in settings.items():
        key = key.replace(" ", "%20")
        # A line end inside a text is written as the format's escape.
        text = value if isinstance(value, int) else e2e.ini_text(value).replace("\n", "\\n")
        lines.append(f"{key}={text}")
    return "\n".join(lines) + "\n"


# --- driving the dialog ---------------------------------------------------------

def dialog_of(p, timeout=15.0):
    return poll("the dialog", lambda: p.viewable(CAPTION), timeout=timeout, step=0.01)


def icon_of(p):
    # Generous: on a loaded machine the tray host may take its time to dock.
    return poll("the docked icon", p.docked_icon, timeout=20)


def close_box(p, dialog):
    """Alt+F4 to the dialog once it has the keyboard (no window manager
    turns the close box into a close here): the program saves and hides
    the dialog."""
    e2e.focus_window(dialog)
    run("xdotool", "key", "alt+F4")


def wait_hidden(p, timeout=5.0):
    poll("the dialog to hide", lambda: not p.viewable(CAPTION), timeout=timeout, step=0.005)


def restore(p, icon, timeout=15.0):
    """A double-click on the icon; the dialog that comes back."""
    e2e.double_click(icon, 11, 15)
    return dialog_of(p, timeout=timeout)


def close_and_wait(p, dialog):
    """The close box, and the dialog hidden."""
    close_box(p, dialog)
    wait_hidden(p)


def dump(args, path):
    done = subprocess.run([args.dump, path], capture_output=True, text=True)
    if done.returncode != 0:
        raise Failure("the profile reader failed: " + done.stderr)
    return json.loads(done.stdout)


def leftovers(folder):
    """Temporary files of an interrupted save, and a left lock."""
    names = os.listdir(folder)
    temps = [n for n in names if n.startswith("Velkin.conf.") and n != "Velkin.conf.lock"]
    return temps, "Velkin.conf.lock" in names


# --- the profile under SIGKILL --------------------------------------------------

def left_lock_holds_up(folder, pid):
    """Whether a lock file left by a killed run makes the toolkit wait until
    the file is 30 s old: an empty one (killed between creating it and
    writing its holder), or one whose holder's number this run or one of its
    threads has got since (the process numbers wrap)."""
    try:
        with open(os.path.join(folder, "Velkin.conf.lock")) as f:
            holder = f.readline().strip()
        return not holder.isdigit() or holder in os.listdir(f"/proc/{pid}/task")
    except OSError:
        return False


LONG_MESSAGE = ("Tea is ready; \"quoted\" 'single' $(not run) && back\\slash %20 ümlaut € " * 30).strip()
SETTINGS = {
    "Edit Days": 1, "Edit Hours": 2, "Edit Minutes": 3, "Edit Seconds": 4,
    "Run": "/usr/bin/true", "Sound": "bell", "Msg": LONG_MESSAGE,
    "EnableSound": 0, "EnableMsg": 1, "EnableLink": 0, "EnableRepeat": 1, "Version": "1.1",
}
POSITIONS = [(40, 60), (300, 200)]


def expected_settings(args, home, exe):
    """The values every save writes, and the window record for each of the
    two places the dialog alternates between: learnt from one clean run."""
    p = HomeProgram(exe, home)
    try:
        dialog = dialog_of(p)
        icon = icon_of(p)
        records = []
        for x, y in POSITIONS:
            run("xdotool", "windowmove", str(dialog), str(x), str(y))
            poll("the move", lambda: e2e.geometry(dialog)[:2] == (x, y), timeout=5)
            close_and_wait(p, dialog)
            poll("the save to end", lambda: not leftovers(os.path.dirname(p.profile_path))[1], timeout=5)
            records.append(dump(args, p.profile_path)["values"]["Settings/WindowPos"]["value"])
            dialog = restore(p, icon)
        values = dump(args, p.profile_path)["values"]
    finally:
        p.kill()
    if records[0] == records[1]:
        raise Failure("moving the dialog did not change its stored place")
    return values, set(records)


def broken_reason(state, baseline, records):
    if state["status"] != "ok":
        return "the file does not parse: " + state["status"]
    values = state["values"]
    for key, want in baseline.items():
        got = values.get(key)
        if got is None:
            return f"{key} is missing"
        if key == "Settings/WindowPos":
            if got["kind"] != "bytes" or got["value"] not in records:
                return f"{key} is neither the old nor the new record: {got}"
        elif got != want:
            return f"{key} is {got}, was {want}"
    return None


def where_it_waits(p):
    """The stacks of a program that stopped answering, for the report."""
    if p.process.poll() is not None or not shutil.which("gdb"):
        return ""
    e2e.screenshot("crash-kills-stuck")
    return run("gdb", "-p", str(p.process.pid), "-batch", "-ex", "thread apply all bt 25")


def scenario_crash_kills(args, desktop, count):
    """The program saves in a loop (close box, restore from the tray, the
    dialog moved between saves); SIGKILL at a random moment, `count` times.
    After each kill the profile must read back whole."""
    count = int(count or 1000)
    rng = random.Random(int(os.environ.get("VELKIN_SEED", "1")))
    home = make_home(profile_text(SETTINGS, {"ButtonMode": 1}))
    folder = os.path.join(home, ".config", ORGANIZATION)
    try:
        baseline, records = expected_settings(args, home, args.exe)
        broken, during_write, saves, stalls = 0, 0, 0, 0
        for kill in range(count):
            p = HomeProgram(args.exe, home)
            try:
                try:
                    dialog = dialog_of(p)
                except Failure:
                    raise Failure("no dialog after the start")
                icon = icon_of(p)
                cycles = rng.randint(1, 3)
                for cycle in range(cycles):
                    x, y = POSITIONS[(kill + cycle) % 2]
                    run("xdotool", "windowmove", str(dialog), str(x), str(y))
                    saves += 1
                    if cycle == cycles - 1:
                        # The last save of the run is cut short somewhere in its course.
                        close_box(p, dialog)
                        time.sleep(rng.uniform(0.0, 0.07))
                        break
                    close_and_wait(p, dialog)
                    try:
                        dialog = restore(p, icon)
                    except Failure:
                        if not left_lock_holds_up(folder, p.process.pid):
                            raise
                        stalls += 1
                        print(f"run {kill + 1}: the save waits for a lock left by a killed run")
                        dialog = dialog_of(p, timeout=40)
            except Failure as failure:
                alive = "running" if p.process.poll() is None else f"ended ({p.process.returncode})"
                print(where_it_waits(p), flush=True)
                lock = os.path.join(folder, "Velkin.conf.lock")
                if os.path.exists(lock):
                    with open(lock, "rb") as f:
                        print("left lock:", f.read(), flush=True)
                raise Failure(f"run {kill + 1}: {failure}; the program is {alive}, "
                              f"windows {p.windows()}, leftovers {leftovers(folder)}")
            finally:
                p.kill()
            temps, locked = leftovers(folder)
            during_write += 1 if locked or temps else 0
            reason = broken_reason(dump(args, os.path.join(folder, "Velkin.conf")), baseline, records)
            if reason:
                broken += 1
                print(f"kill {kill + 1}: broken profile: {reason}")
        temps, _ = leftovers(folder)
        print(f"kills: {count}, saves started: {saves}, kills inside a write: {during_write}, "
              f"broken profiles: {broken}, temporary files left: {len(temps)}, "
              f"saves held up ~30 s by a left lock: {stalls}")
        if broken:
            raise Failure(f"{broken} of {count} profiles broken")
    finally:
        shutil.rmtree(home, ignore_errors=True)


def scenario_left_lock(args, desktop, _count=None):
    """A lock file that a killed run left behind must not hold up the next
    run's save: the dialog answers a restore within a few seconds of the
    close box, whether the lock is empty or names one of this run's threads
    (the toolkit's own lock would wait until the file is 30 s old)."""
    slow = []
    for kind in ("empty", "thread"):
        home = make_home(profile_text(SETTINGS, {"ButtonMode": 1}))
        folder = os.path.join(home, ".config", ORGANIZATION)
        p = HomeProgram(args.exe, home)
        try:
            dialog = dialog_of(p)
            icon = icon_of(p)
            holder = ""
            if kind == "thread":
                threads = [t for t in os.listdir(f"/proc/{p.process.pid}/task") if t != str(p.process.pid)]
                holder = f"{threads[0]}\nVelkin\n{socket.gethostname()}\n"
            with open(os.path.join(folder, "Velkin.conf.lock"), "w") as f:
                f.write(holder)
            started = time.monotonic()
            close_and_wait(p, dialog)
            restore(p, icon, timeout=60)
            took = time.monotonic() - started
            print(f"{kind} lock: the dialog answered {took:.1f} s after the close box")
            # A lock that holds the save up does so until it is 30 s old:
            # far beyond a slow machine's few seconds.
            if took > min(deadline(5), 20):
                slow.append(f"{kind} lock held the save up {took:.0f} s")
        finally:
            p.kill()
            shutil.rmtree(home, ignore_errors=True)
    if slow:
        raise Failure("; ".join(slow))


# --- a full disk, a read-only folder, two instances --------------------------------

FINISHED_REPEAT = {"ButtonMode": 2, "LoadDate": 1, "Hour": 0, "Minute": 0, "Second": 0,
                   "Year": 2001, "Month": 1, "Day": 1}


def running_stop(stop):
    """The stop date of a countdown running to the moment `stop`."""
    return {"ButtonMode": 2, "LoadDate": 1, "Hour": stop.hour, "Minute": stop.minute,
            "Second": stop.second, "Year": stop.year, "Month": stop.month, "Day": stop.day}


def scenario_disk_faults(args, desktop, _count=None):
    """Every write into the profile's folder fails (ENOSPC, then EROFS): the
    program runs on, its saves and the repeating countdown's writes fail
    unnoticed, the old profile stays byte for byte, and Exit still works."""
    for mode in ("full", "readonly"):
        try:
            run_on_failing_disk(args, mode)
        except Failure as failure:
            raise Failure(f"{mode}: {failure}")
        print(f"{mode}: ran on through failing writes, profile unchanged, Exit gave 0")


def run_on_failing_disk(args, mode):
    settings = dict(SETTINGS, **{"Edit Days": 0, "Edit Hours": 0, "Edit Minutes": 0,
                                 "Edit Seconds": 1, "EnableMsg": 0})
    home = make_home(profile_text(settings, FINISHED_REPEAT))
    folder = os.path.join(home, ".config", ORGANIZATION)
    path = os.path.join(folder, "Velkin.conf")
    with open(path, "rb") as f:
        before = f.read()
    refusals = os.path.join(home, "refused.log")

    def refused():
        if not os.path.exists(refusals):
            return 0
        with open(refusals) as f:
            return f.read().count("\n")

    p = HomeProgram(args.exe, home, env_extra={
        "LD_PRELOAD": args.shim, "VELKIN_FULL_DIR": folder, "VELKIN_FULL_MODE": mode,
        "VELKIN_FULL_LOG": refusals})
    try:
        dialog = dialog_of(p)
        icon = icon_of(p)
        # The countdown finishes at once and re-arms every second: each time
        # it writes its stop time, and the close box saves everything.
        for _ in range(3):
            close_and_wait(p, dialog)
            dialog = restore(p, icon)
        if not refused():
            raise Failure("no write into the profile's folder was refused: the saves never tried")
        # A re-arm after the saves, its write refused too.
        seen = refused()
        poll("a re-armed countdown's refused write", lambda: refused() > seen, timeout=5)
        if p.process.poll() is not None:
            raise Failure(f"the program ended ({p.process.returncode})")
        menu = e2e.open_tray_menu(p, icon)
        e2e.choose_menu_item(menu, 1)
        code = p.wait_exit()
        if code != 0:
            raise Failure(f"exit status {code}")
        with open(path, "rb") as f:
            if f.read() != before:
                raise Failure("the old profile changed")
        temps, _ = leftovers(folder)
        if temps:
            raise Failure(f"left {temps}")
    finally:
        p.stop()
        shutil.rmtree(home, ignore_errors=True)


def scenario_two_instances(args, desktop, count):
    """Two instances of different settings save the same profile at the same
    moments: the file stays valid throughout, each value is one of theirs,
    and afterwards whichever saves last has its values in the file."""
    rounds = int(count or 10)
    a_settings = dict(SETTINGS, Msg="from A", Run="/bin/a", **{"Edit Minutes": 11, "EnableSound": 1})
    b_settings = dict(SETTINGS, Msg="from B", Run="/bin/b", **{"Edit Minutes": 22, "EnableLink": 1})
    home = make_home(profile_text(a_settings, {"ButtonMode": 1}))
    folder = os.path.join(home, ".config", ORGANIZATION)
    path = os.path.join(folder, "Velkin.conf")
    a = HomeProgram(args.exe, home)
    b = None
    try:
        dialog_a = dialog_of(a)
        icon_a = icon_of(a)
        with open(path, "w", encoding="utf-8") as f:
            f.write(profile_text(b_settings, {"ButtonMode": 1}))
        b = HomeProgram(args.exe, home)
        dialog_b = dialog_of(b)
        icon_b = icon_of(b)

        def values_of(settings):
            return {f"Settings/{k}": str(v) for k, v in settings.items()}

        want_a, want_b = values_of(a_settings), values_of(b_settings)
        for r in range(rounds):
            close_box(a, dialog_a)
            close_box(b, dialog_b)
            for p in (a, b):
                wait_hidden(p)
            poll("both saves to end", lambda: not leftovers(folder)[1], timeout=5)
            state = dump(args, path)
            if state["status"] != "ok":
                raise Failure(f"round {r + 1}: the file does not parse")
            for key in want_a:
                got = state["values"].get(key, {}).get("value")
                if got not in (want_a[key], want_b[key]):
                    raise Failure(f"round {r + 1}: {key} is {got!r}")
            dialog_a = restore(a, icon_a)
            dialog_b = restore(b, icon_b)

        for last, want, dialog in ((a, want_a, dialog_a), (b, want_b, dialog_b)):
            close_and_wait(last, dialog)

            def wrong_values():
                values = dump(args, path)["values"]
                return {k: values.get(k, {}).get("value") for k in want
                        if values.get(k, {}).get("value") != want[k]}

            # The window hides as the save begins: on a busy machine the file
            # may still hold the other save for a moment.
            try:
                poll("the last save to win", lambda: not wrong_values(), timeout=5)
            except Failure:
                raise Failure(f"the last save did not win: {wrong_values()}")
        print(f"two instances, {rounds} rounds of saves at once: file valid each time, last save wins")
    finally:
        a.kill()
        if b:
            b.kill()
        shutil.rmtree(home, ignore_errors=True)


# --- desktop faults -------------------------------------------------------------

def scenario_tray_restarts(args, desktop, count):
    """The tray host killed and restarted `count` times: the icon docks
    again each time, and the menu's Exit still ends the program."""
    count = int(count or 20)
    p = e2e.Program(args.exe, ["/m"])
    restored = 0
    try:
        icon_of(p)
        for i in range(count):
            os.kill(desktop.tray_pid(), signal.SIGKILL)
            poll("the icon leaving the dead tray", lambda: not p.docked_icon(), timeout=5)
            desktop.restart_tray()
            try:
                poll("the icon back", p.docked_icon, timeout=10)
                restored += 1
            except Failure:
                print(f"restart {i + 1}: no icon")
        print(f"icons restored: {restored}/{count}")
        icon = icon_of(p)
        menu = e2e.open_tray_menu(p, icon)
        e2e.choose_menu_item(menu, 1)
        code = p.wait_exit()
        if restored != count or code != 0:
            raise Failure(f"{restored}/{count} icons back, exit status {code}")
        print("Exit works after the restarts")
    finally:
        p.stop()


def message_box(p):
    """The message box: a top-level window titled with the program's name
    (the docked icon carries that name too, inside the tray)."""
    for w in p.windows("Velkin"):
        info = run("xwininfo", "-id", str(w), "-tree")
        if "Parent window id:" not in info:
            continue  # the window went away between the search and the look
        if "(the root window)" in info.split("Parent window id:")[1].split("\n")[0] and \
                "Map State: IsViewable" in run("xwininfo", "-id", str(w)):
            return w
    return None


def dismiss(box):
    run("xdotool", "windowfocus", str(box))
    run("xdotool", "key", "Return")


def start_sound_server(folder):
    # Off the session bus: the desktop's own server holds the bus name there.
    quiet = {k: v for k, v in os.environ.items() if k not in ("DBUS_SESSION_BUS_ADDRESS", "DISPLAY")}
    server = subprocess.Popen(
        ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
         "--disable-shm=yes", "-L", f"module-native-protocol-unix auth-anonymous=1 socket={folder}/native",
         "-L", "module-null-sink sink_name=rel_sink", "-L", "module-always-sink"],
        env=quiet, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = dict(os.environ, PULSE_SERVER=f"unix:{folder}/native")
    poll("the sound server", lambda: subprocess.run(["pactl", "info"], env=env,
                                                      capture_output=True).returncode == 0, timeout=10)
    subprocess.run(["pactl", "set-default-sink", "rel_sink"], env=env, capture_output=True)
    return server


def scenario_no_sound_server(args, desktop, _count=None):
    """No sound server at the finish: the message box still shows and the
    repeat still arms; the server back: the next finish is heard."""
    folder = tempfile.mkdtemp(prefix="velkin-rel-pulse-")
    client_conf = os.path.join(folder, "client.conf")
    with open(client_conf, "w") as f:
        f.write("autospawn = no\n")
    settings = {"Version": "1.1", "EnableSound": 1, "EnableMsg": 1, "Msg": "Tea is ready",
                "EnableRepeat": 1, "Edit Seconds": 4}
    home = make_home(profile_text(settings, FINISHED_REPEAT))
    p = HomeProgram(args.exe, home, ["/m"], env_extra={
        "PULSE_SERVER": f"unix:{folder}/native", "PULSE_CLIENTCONFIG": client_conf})
    server = None
    try:
        box = poll("the message box with no sound server", lambda: message_box(p), timeout=10)
        dismiss(box)
        poll("the box to close", lambda: not message_box(p), timeout=5)
        # Back in time for the re-armed countdown's next finish, 4 s on.
        server = start_sound_server(folder)
        os.environ["PULSE_SERVER"] = f"unix:{folder}/native"
        os.environ["VELKIN_PULSE_SINK"] = "rel_sink"
        peak = e2e.record_while(lambda: poll("the repeat's message box", lambda: message_box(p),
                                             timeout=8), seconds_after=2.5)
        print(f"first finish: box shown without a sound server; repeat armed; next finish peak {peak}")
        if peak < 0.05:
            raise Failure(f"the finish after the server came back was silent (peak {peak})")
    finally:
        p.kill()
        if server:
            server.terminate()
            server.wait()
        shutil.rmtree(home, ignore_errors=True)
        shutil.rmtree(folder, ignore_errors=True)


def children_of(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(c) for c in f.read().split()]
    except OSError:
        return []


def scenario_run_text(args, desktop, _count=None):
    """Run texts full of shell metacharacters reach the desktop's opener
    unchanged, as one argument each, and no shell runs: the program's
    process tree starts the opener and nothing else."""
    work = tempfile.mkdtemp(prefix="velkin-rel-open-")
    opener = RecordingOpener(work)
    # A shell would leave marker files in the program's working folder.
    hostile = " a \"b\" 'c'; touch pwned1 && touch pwned2 | $(touch pwned3) `touch pwned4` > x"
    document = os.path.join(work, "notes" + hostile + ".txt")
    open(document, "w").close()
    address = "https://example.com/q?a='1';b=$(touch pwned5)&&c=`touch pwned6`|d=\"e f\"#top"
    cases = [
        ("document", document,
         lambda a: urllib.parse.unquote(urllib.parse.urlparse(a).path) == document),
        ("address", address, lambda a: urllib.parse.unquote(a) == urllib.parse.unquote(address)),
    ]
    failures = []
    try:
        for name, text, same in cases:
            opener.clear()
            home = make_home(profile_text({"Version": "1.1", "EnableSound": 0, "EnableLink": 1,
                                           "Run": text}, FINISHED_REPEAT))
            trace = os.path.join(work, f"{name}.trace")
            p = HomeProgram("/usr/bin/strace", home,
                            ["-f", "-qq", "-e", "trace=execve", "-o", trace, args.exe, "/m"],
                            opener.env())
            try:
                got = poll("the opened text", opener.calls)[-1]
                # Something that must not happen: a shell started for the
                # text leaving its marker files; it would have by now.
                time.sleep(deadline(0.2))
            finally:
                # The traced program first: strace ends with it, while a
                # signal to strace alone left the program running.
                for child in children_of(p.process.pid):
                    os.kill(child, signal.SIGTERM)
                p.stop()
                hits = [m for m in os.listdir(home) + os.listdir(work) if m.startswith("pwned")]
                shutil.rmtree(home, ignore_errors=True)
            with open(trace) as f:
                started = re.findall(r'execve\("([^"]+)"', f.read())
            programs = [os.path.basename(s) for s in started]
            ok = len(got) == 1 and same(got[0])
            shells = [s for s in programs if s in ("sh", "bash", "dash")]
            print(f"{name}: opener got {got!r}; started {programs}")
            if not ok:
                failures.append(f"{name}: the opener got {got!r} for {text!r}")
            if shells:
                failures.append(f"{name}: a shell ran: {shells}")
            if hits:
                failures.append(f"{name}: shell commands in the text ran: {hits}")
        if failures:
            raise Failure("; ".join(failures))
    finally:
        shutil.rmtree(work, ignore_errors=True)


# --- alerts that must never freeze the dialog --------------------------------------

FREEZE_GOAL_MS = 100


def freeze_cases(work):
    """(name, settings) for each hostile alert: sounds that never end or
    cannot be read, run texts that look like options or are huge, a huge
    message. Each runs once when the countdown finishes."""
    fifo = os.path.join(work, "sound.fifo")
    os.mkfifo(fifo)
    big = os.path.join(work, "huge.wav")
    with open(big, "wb") as f:
        f.truncate(1 << 30)  # 1 GB, sparse
    quiet = {"Version": "1.1", "EnableSound": 0, "EnableMsg": 0, "EnableLink": 0}
    long_message = ("Tea is ready, \"quoted\" ümlaut € " * 2100)[:65536]
    cases = [(f"sound {what}", dict(quiet, EnableSound=1, Sound=path))
             for what, path in (("a FIFO nobody writes", fifo), ("/dev/zero", "/dev/zero"),
                                ("a 1 GB file", big))]
    cases += [(f"run text {what}", dict(quiet, EnableLink=1, Run=text))
              for what, text in (("-x", "-x"), ("--help", "--help"), ("-x:y", "-x:y"),
                                 ("with newlines", "/usr/bin/true\n--help\nmore"),
                                 ("of 64 KB", "/tmp/" + "a" * 65531))]
    cases.append(("a message of 64 KB", dict(quiet, EnableMsg=1, Msg=long_message)))
    return cases


def scenario_alert_freeze(args, desktop, _count=None):
    """Each hostile alert fires as a countdown finishes, while the dialog is
    pinged from outside every 5 ms: the longest time it does not answer is
    printed for each. No run text may reach the desktop's opener as an
    option. The sound on a dead mount is tried where a FUSE file system can
    be mounted. The cases run side by side, each program with a home and an
    opener of its own, their countdowns finishing at the same moment."""
    if not args.ping:
        print("no ping helper")
        sys.exit(SKIP)
    work = tempfile.mkdtemp(prefix="velkin-rel-freeze-")
    failures, worst = [], 0.0
    dead = DeadMount(work, os.path.join(os.path.dirname(args.exe), "alarm.wav"))
    runs = []
    try:
        cases = freeze_cases(work)
        if dead.path:
            cases.append(("sound on a dead mount", dict(cases[0][1], Sound=dead.path)))
            dead.stop()
        # Time for every program to start and show its dialog, so that each
        # is pinged before its finish and for two seconds after it.
        started = time.monotonic()
        stop = datetime.datetime.now().replace(microsecond=0) + \
            datetime.timedelta(seconds=math.ceil(deadline(1)) + 2)
        finish = started + (stop - datetime.datetime.now()).total_seconds()
        for number, (name, settings) in enumerate(cases):
            opener = RecordingOpener(os.path.join(work, f"case-{number}"))
            home = make_home(profile_text(settings, running_stop(stop)))
            runs.append((name, opener, home, HomeProgram(args.exe, home, env_extra=opener.env())))
        pings = []
        for name, _opener, _home, p in runs:
            dialog = dialog_of(p)
            if time.monotonic() >= finish:
                raise Failure(f"{name}: the dialog showed only after its countdown had finished")
            pings.append(subprocess.Popen([args.ping, str(dialog), f"{finish + 2 - time.monotonic():.2f}"],
                                          stdout=subprocess.PIPE, text=True))
        print(f"{len(runs)} dialogs shown {time.monotonic() - started:.1f} s after their start, "
              f"{finish - time.monotonic():.1f} s before their finish")
        for (name, opener, _home, p), ping in zip(runs, pings):
            out = ping.communicate()[0]
            figures = dict(zip(out.split()[::2], out.split()[1::2]))
            longest = float(figures.get("longest_ms", "inf"))
            alive = p.process.poll() is None
            opened = opener.calls()
            worst = max(worst, longest)
            note = f"; opener got {[a[0][:40] for a in opened]}" if "run text" in name else ""
            print(f"{name}: longest time without an answer {longest:.0f} ms over "
                  f"{figures.get('pings')} pings{note}")
            if not alive or figures.get("window_gone") == "1":
                failures.append(f"{name}: the program ended")
            # The dialog may wait its turn on a busy machine; a frozen one
            # does not answer until the ping gives up.
            if longest > deadline(1.0) * 1000:
                failures.append(f"{name}: the dialog did not answer for {longest:.0f} ms")
            options = [a for a in opened if any(arg.startswith("-") for arg in a)]
            if options:
                failures.append(f"{name}: the opener got an option: {options}")
        if not dead.path:
            print("a sound on a dead mount: not tried (no bindfs, or no right to mount)")
        print(f"longest time without an answer over all: {worst:.0f} ms "
              f"(goal {FREEZE_GOAL_MS} ms: {'met' if worst < FREEZE_GOAL_MS else 'missed'})")
        if failures:
            raise Failure("; ".join(failures))
    finally:
        for _name, _opener, home, p in runs:
            p.kill()
            shutil.rmtree(home, ignore_errors=True)
        dead.close()
        shutil.rmtree(work, ignore_errors=True)


# --- one full run under memcheck -------------------------------------------------

MEMCHECK_ERRORS = re.compile(r"^==\d+== (Invalid (read|write|free)|Mismatched free|Conditional jump"
                             r"|Use of uninitialised|Syscall param|Source and destination overlap"
                             r"|\S+ bytes in \S+ blocks are definitely lost)")


def our_source_files():
    names = set()
    for folder, _dirs, files in os.walk(os.path.join(ROOT, "src")):
        names.update(f for f in files if f.endswith((".cpp", ".h")))
    return names


def memcheck_records(log_text):
    """Each error or definite-leak record of the log with its stack."""
    records, current = [], None
    for line in log_text.splitlines():
        if MEMCHECK_ERRORS.match(line):
            current = [line]
            records.append(current)
        elif current is not None:
            if re.match(r"^==\d+== *$", line):
                current = None
            else:
                current.append(line)
    return records


def innermost_is_ours(record, ours):
    """Whether the innermost frame past the allocator, the C and C++ runtime
    and inlined standard headers lies in our sources."""
    for line in record[1:]:
        frame = re.search(r"(?:at|by) 0x[0-9A-F]+: (.*)$", line)
        if not frame:
            continue
        where = frame.group(1)
        source = re.search(r"\(([^():]+):\d+\)$", where)
        if source and source.group(1) in ours:
            return True
        if "vgpreload" in where or re.search(r"\(in .*/(libc|libstdc\+\+|libm)[.-]", where):
            continue
        if source and not source.group(1) in ours and source.group(1).endswith((".h", ".tcc")) \
                and "/" not in source.group(1) and source.group(1).startswith(("std_", "stl_", "new_", "alloc")):
            continue
        return False
    return False


def scenario_memcheck(args, desktop, _count=None):
    """One run under Valgrind's memcheck: a countdown finishes with all three
    alerts (open, sound, message box) and re-arms, then the close box, a
    restore from the tray and Exit. No invalid access and no definite leak
    in our code; what the toolkit's libraries do is counted apart."""
    if not shutil.which("valgrind"):
        print("no valgrind")
        sys.exit(SKIP)
    work = tempfile.mkdtemp(prefix="velkin-rel-memcheck-")
    opener = RecordingOpener(work)
    document = os.path.join(work, "notes.txt")
    open(document, "w").close()
    settings = {"Version": "1.1", "EnableSound": 1, "EnableMsg": 1, "Msg": "Tea is ready",
                "EnableLink": 1, "Run": document, "EnableRepeat": 1, "Edit Seconds": 40}
    home = make_home(profile_text(settings, FINISHED_REPEAT))
    # One log per process: the opener's forked helper writes its own.
    log_pattern = os.path.join(work, "memcheck.%p.log")
    p = HomeProgram("valgrind", home,
                    ["--tool=memcheck", "--leak-check=full", "--show-leak-kinds=definite",
                     "--errors-for-leak-kinds=definite", "--num-callers=40", f"--log-file={log_pattern}",
                     args.exe],
                    opener.env())
    slow = 90
    try:
        box = poll("the message box", lambda: message_box(p), timeout=slow)
        poll("the opened document", opener.calls, timeout=slow)
        dismiss(box)
        poll("the box to close", lambda: not message_box(p), timeout=slow)
        dialog = dialog_of(p, timeout=slow)
        icon = poll("the docked icon", p.docked_icon, timeout=slow)
        close_box(p, dialog)
        wait_hidden(p, timeout=slow)
        restore(p, icon, timeout=slow)
        menu = e2e.open_tray_menu(p, icon)
        e2e.choose_menu_item(menu, 1)
        code = p.wait_exit(timeout=slow)
        if code != 0:
            raise Failure(f"exit status {code}")
        log = log_pattern.replace("%p", str(p.process.pid))
        with open(log, errors="replace") as f:
            text = f.read()
        summary = re.search(r"definitely lost: ([\d,]+ bytes in [\d,]+ blocks)", text)
        if "ERROR SUMMARY" not in text:
            raise Failure("memcheck wrote no summary")
        records = memcheck_records(text)
        ours = our_source_files()
        mine = [r for r in records if innermost_is_ours(r, ours)]
        invalid = [r for r in records if "definitely lost" not in r[0]]
        leaks = [r for r in records if "definitely lost" in r[0]]
        print(f"memcheck: {len(invalid)} invalid-access records ({sum(r in mine for r in invalid)} in our code), "
              f"{len(leaks)} definite leaks ({sum(r in mine for r in leaks)} in our code); "
              f"definitely lost: {summary.group(1) if summary else '0 bytes'}")
        for r in mine:
            print("\n".join(r[:25]))
        if mine:
            raise Failure(f"{len(mine)} memcheck records in our code (log: {log})")
        shutil.rmtree(work, ignore_errors=True)
    finally:
        p.stop()
        shutil.rmtree(home, ignore_errors=True)


# --- values in the toolkit's encoded forms ------------------------------------------

# Forms of the toolkit's own that the program never writes. Decoded by the
# toolkit, the first (the input the profile's fuzz target found) asked for
# 20 GB at once, the second for 64 GB, and the third recursed until the
# stack ran out.
FOREIGN_VALUES = [
    ("the fuzz target's list of 624 million elements", r"@Variant(\0\0\0\t\x25\x32\x30\x44)"),
    ("a list claiming 2^31 elements", r"@Variant(\0\0\0\t\x80\0\0\0)"),
    ("a list nested 50,000 deep", "@Variant(" + r"\0\0\0\t\0\0\0\x1" * 50000 + r"\0\0\0\n\0\0\0\0)"),
    ("an unknown type id", r"@Variant(\0\0\x30\x39\0)"),
    ("a byte array longer than the file", r"@Variant(\0\0\0\f\x7f\xff\xff\xff)"),
]
PROFILE_ENTRIES = {
    "StopDate": ["ButtonMode", "LoadDate", "Hour", "Minute", "Second", "Year", "Month", "Day"],
    "Settings": ["Version", "WindowPos", "Edit Days", "Edit Hours", "Edit Minutes", "Edit Seconds",
                 "Run", "Sound", "Msg", "EnableSound", "EnableMsg", "EnableLink", "EnableRepeat"],
}


def every_entry_holding(stored):
    return "".join(f"[{section}]\n" + "".join(f"{key.replace(' ', '%20')}={stored}\n" for key in keys)
                   for section, keys in PROFILE_ENTRIES.items())


def saved_at_sigterm(args, profile):
    """The program started on `profile` under the fuzzer's allocation limit,
    the same text written over the profile once its dialog is up (its save
    then reads the file anew), and SIGTERM: the exit status, what the limit
    refused, the encoded values left in the profile, and the profile as read
    (None while encoded values are left: the reader's toolkit would decode
    them). A start without a profile when `profile` is None."""
    home = make_home(profile)
    report = os.path.join(home, "malloc-limit.txt")
    p = HomeProgram(args.exe, home, env_extra={"LD_PRELOAD": args.malloc_limit,
                                              "VELKIN_MALLOC_LIMIT_REPORT": report})
    try:
        poll("the dialog or the program's end",
             lambda: p.process.poll() is not None or p.viewable(CAPTION), timeout=15, step=0.01)
        if p.process.poll() is None and profile is not None:
            with open(p.profile_path, "w", encoding="utf-8") as f:
                f.write(profile)
            later = os.stat(p.profile_path).st_mtime_ns + 2_000_000_000
            os.utime(p.profile_path, ns=(later, later))
        p.process.terminate()
        code = p.wait_exit()
        refused = open(report).read().strip() if os.path.exists(report) else ""
        with open(p.profile_path, encoding="utf-8", errors="replace") as f:
            left = [line[:60] for line in f if "@Variant(" in line]
        return code, refused, left, None if left else dump(args, p.profile_path)
    finally:
        p.kill()
        shutil.rmtree(home, ignore_errors=True)


def scenario_foreign_values(args, desktop, _count=None):
    """Every entry of the profile holds one of the toolkit's encoded values,
    at the start and written over the profile while the program runs: the
    program starts, saves at SIGTERM and exits 0, and the profile then holds
    what a start without a profile saves, with no such value left."""
    if not args.malloc_limit:
        print("no allocation limit shim")
        sys.exit(SKIP)
    code, refused, _left, own = saved_at_sigterm(args, None)
    if code != 0 or own["status"] != "ok":
        raise Failure(f"a start without a profile: exit status {code}, profile {own['status']} {refused}")
    failures = []
    for name, stored in FOREIGN_VALUES:
        code, refused, left, saved = saved_at_sigterm(args, every_entry_holding(stored))
        print(f"{name}: exit status {code}, {len(left)} encoded values left"
              f"{'; ' + refused if refused else ''}")
        if code != 0:
            failures.append(f"{name}: exit status {code} {refused}".strip())
        elif left:
            failures.append(f"{name}: the profile still holds {left}")
        elif saved != own:
            differ = {k: (saved["values"].get(k), own["values"].get(k))
                      for k in sorted(set(saved["values"]) | set(own["values"]))
                      if saved["values"].get(k) != own["values"].get(k)}
            failures.append(f"{name}: the profile's values differ from the program's own "
                            f"(saved, own): {differ}")
    if failures:
        raise Failure("; ".join(failures))


SCENARIOS = {
    "crash-kills": scenario_crash_kills,
    "disk-faults": scenario_disk_faults,
    "two-instances": scenario_two_instances,
    "tray-restarts": scenario_tray_restarts,
    "no-sound-server": scenario_no_sound_server,
    "run-text": scenario_run_text,
    "memcheck": scenario_memcheck,
    "left-lock": scenario_left_lock,
    "alert-freeze": scenario_alert_freeze,
    "foreign-values": scenario_foreign_values,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--exe", required=True)
    parser.add_argument("--dump", required=True)
    parser.add_argument("--shim", required=True)
    parser.add_argument("--ping", help="velkin_dialog_ping, for alert-freeze")
    parser.add_argument("--malloc-limit", help="velkin_malloc_limit_shim, for foreign-values")
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("count", nargs="?")
    args = parser.parse_args()
    desktop = Desktop()
    try:
        SCENARIOS[args.scenario](args, desktop, args.count)
    except Failure as failure:
        print("FAILED:", failure)
        sys.exit(1)
    finally:
        desktop.close()
    print("ok")


if __name__ == "__main__":
    main()
