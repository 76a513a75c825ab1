"""What every test that drives the real program needs: a failure to raise,
a wait for a condition, a command's output, the end of a started program,
the shown windows, a popup menu and the docked tray icon among them, a
desktop opener that only writes down its calls, a share that stops
answering, the skip and the work folder of a test that runs one scenario,
and the note of a desktop started again."""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77  # the exit status ctest counts as skipped (SKIP_RETURN_CODE)


def time_scale():
    """How many times longer than on an idle machine a deadline is: set by
    the build (VELKIN_TEST_TIME_SCALE) from the size of the machine."""
    try:
        return max(1.0, float(os.environ.get("VELKIN_TEST_TIME_SCALE", "1")))
    except ValueError:
        return 1.0


def deadline(seconds):
    """A deadline of so many seconds on an idle machine, stretched for this
    one. Only a wait that never sees its condition runs to it."""
    return seconds * time_scale()


class Failure(Exception):
    pass


def test_name():
    """The test's name as ctest knows it (VELKIN_TEST_NAME), else the script
    and its arguments after the program under test."""
    return os.environ.get("VELKIN_TEST_NAME") or " ".join(
        [os.path.basename(sys.argv[0])] + sys.argv[2:])


def note_retry(what):
    """Tells that an outside desktop is started again after a failed start;
    `what` names the desktop and why. Printed as "retry: TEST: WHAT" and,
    where the test command asks for it (VELKIN_TEST_RETRIES names a file),
    added to that file as one line: its summary counts them."""
    line = f"retry: {test_name()}: {' '.join(what.split())}"
    print(line, flush=True)
    record = os.environ.get("VELKIN_TEST_RETRIES")
    if record:
        with open(record, "a") as f:
            f.write(line + "\n")


def missing_programs(names):
    """Those of the named programs that are not on PATH."""
    return [n for n in names if not shutil.which(n)]


# Runs the XEmbed tray host of the tests in the foreground: trayer, or
# stalonetray where the release has no trayer.
XEMBED_TRAY = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                           "scripts", "xembed-tray.sh")


def xembed_tray_host():
    """The name of the XEmbed tray host that XEMBED_TRAY runs here, or None."""
    done = subprocess.run([XEMBED_TRAY, "--which"], capture_output=True, text=True)
    return done.stdout.strip() if done.returncode == 0 else None


def missing_xembed_tray():
    """For missing_programs' list: the XEmbed tray host, if there is none."""
    return [] if xembed_tray_host() else ["an XEmbed tray host (trayer or stalonetray)"]


def skip_if_missing(missing, separator=" "):
    """Ends the test as skipped, saying what is not installed, if anything is."""
    if missing:
        print("not installed:", separator.join(missing))
        sys.exit(SKIP)


def run_scenario(prefix, scenario, parent=None):
    """Runs scenario(work) in a new work folder (under `parent` when given)
    and prints "ok"; on a Failure prints it and the end of each log the
    scenario left in the folder and exits 1. The folder goes either way."""
    work = tempfile.mkdtemp(prefix=prefix, dir=parent)
    try:
        scenario(work)
    except Failure as failure:
        print("FAILED:", failure)
        for log in sorted(os.listdir(work)):
            if log.endswith(".log"):
                with open(os.path.join(work, log), errors="replace") as f:
                    tail = f.read()[-1500:]
                print(f"--- {log} ---\n{tail}")
        sys.exit(1)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok")


def run(*args, check=False, env=None):
    done = subprocess.run(args, capture_output=True, text=True, env=env)
    if check and done.returncode != 0:
        raise Failure(f"{args[0]} failed: {done.stderr.strip()}")
    return done.stdout


def poll(what, condition, timeout=10.0, step=0.02, between=None):
    """The condition's first true value within the deadline (`timeout`
    seconds on an idle machine); `between` runs before each try (an event
    pump)."""
    end = time.monotonic() + deadline(timeout)
    while True:
        if between:
            between()
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(step)


def stretch_atspi_timeouts(pyatspi):
    """AT-SPI gives a program 0.8 s to answer each question (15 s after its
    start): a busy machine's program answers later, and the question fails
    with "Did not receive a reply". Stretched like every other deadline."""
    pyatspi.setTimeout(round(deadline(10.0) * 1000), round(deadline(15.0) * 1000))


def holds_within(condition, timeout):
    """Whether the condition comes true within the deadline: for what is
    only reported, never checked."""
    try:
        return bool(poll("", condition, timeout=timeout))
    except Failure:
        return False


def wait_exit(process, timeout=10.0):
    try:
        return process.wait(deadline(timeout))
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end")


def stop_process(process):
    """SIGTERM, and SIGKILL when that has not ended it within 5 s (on an
    idle machine)."""
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(deadline(5))
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def shown_windows():
    """The ids of the windows shown on the display."""
    return set(int(w) for w in run("xdotool", "search", "--onlyvisible", "--name", "").split())


def popup_menu(before):
    """The override-redirect popup shown since `before` (shown_windows())."""
    for w in shown_windows() - before:
        attrs = run("xwininfo", "-id", str(w))
        if "Map State: IsViewable" in attrs and "Override Redirect State: yes" in attrs:
            return w
    return None


def plain_key(name):
    """What to give "xdotool key" for the key of that keysym pressed alone:
    its keycode on this display. By its name, xdotool 3.20160805 types a
    keysym at whichever level of its key it finds first, and in xkb-data
    2.48's keymap (Debian testing) that is F1's level with Alt: "xdotool key
    F1" sent Alt+F1."""
    import ctypes
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.restype = ctypes.c_ubyte
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise Failure("cannot open the display to look up a key")
    try:
        code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(name.encode()))
    finally:
        x11.XCloseDisplay(display)
    if not code:
        raise Failure(f"no key on this display types {name}")
    return str(code)


def docked_icon(windows):
    """Of a program's X windows, the icon a tray host has taken in: shown,
    and a child of something other than the root window."""
    for w in windows:
        info = run("xwininfo", "-id", str(w), "-tree", "-stats")
        parent = re.search(r"Parent window id: (\S+) (.*)", info)
        if parent and "(the root window)" not in parent.group(2) and \
                "Map State: IsViewable" in info:
            return w
    return None


class DeadMount:
    """A folder of a FUSE file system whose server is stopped: every access
    below it waits, as on a network share whose server went away. Needs
    bindfs and the right to mount (root here); `path` is None without."""

    def __init__(self, work, sound):
        self.path, self.server = None, None
        self.source, self.mount = os.path.join(work, "share"), os.path.join(work, "mnt")
        if os.geteuid() != 0 or not shutil.which("bindfs") or not os.path.exists("/dev/fuse"):
            return
        os.makedirs(self.source)
        os.makedirs(self.mount)
        shutil.copy(sound, self.source)
        # In the foreground: its process is the file system's server.
        self.server = subprocess.Popen(["bindfs", "-f", self.source, self.mount],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            poll("the FUSE mount", lambda: os.path.ismount(self.mount), timeout=5)
        except Failure:
            self.close()
            return
        self.path = os.path.join(self.mount, os.path.basename(sound))

    def stop(self):
        self.server.send_signal(signal.SIGSTOP)

    def close(self):
        if self.server:
            self.server.send_signal(signal.SIGCONT)
            subprocess.run(["fusermount3", "-u", self.mount], capture_output=True)
            self.server.terminate()
            self.server.wait()
            self.server = None


class RecordingOpener:
    """A desktop opener (xdg-open) in a folder of its own, first on PATH for
    the program, that only writes down the arguments of each call."""

    def __init__(self, work):
        self.record = os.path.join(work, "opened.jsonl")
        self.bin_dir = os.path.join(work, "bin")
        os.makedirs(self.bin_dir, exist_ok=True)
        self.script = ("#!/usr/bin/python3\nimport json, sys\n"
                       f"open({self.record!r}, 'a').write(json.dumps(sys.argv[1:]) + '\\n')\n")
        self.install(os.path.join(self.bin_dir, "xdg-open"))

    def install(self, path):
        """Writes the recorder as an executable file at the path."""
        with open(path, "w") as f:
            f.write(self.script)
        os.chmod(path, 0o755)

    def env(self):
        return {"PATH": self.bin_dir + os.pathsep + os.environ.get("PATH", "")}

    def clear(self):
        if os.path.exists(self.record):
            os.unlink(self.record)

    def calls(self):
        """The arguments of each finished call, in order."""
        if not os.path.exists(self.record):
            return []
        with open(self.record) as f:
            lines = f.read().splitlines(keepends=True)
        return [json.loads(line) for line in lines if line.endswith("\n")]
