#!/usr/bin/python3
"""End-to-end checks of the built Velkin on a real X display with a real
XEmbed tray host (trayer) and a real sound server, as a user would see it.

Usage: velkin_e2e.py EXE SCENARIO [ARG]

Needs DISPLAY (and, for sound, PULSE_SERVER and VELKIN_PULSE_SINK) from
scripts/desktop-session.sh; exits 77 (skipped) when there is no display.
Every run uses a home folder of its own, so scenarios can run side by side.
"""
import array
import ctypes
import datetime
import functools
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "common"))
from velkin_testing import (DeadMount, Failure, RecordingOpener, deadline, docked_icon,  # noqa: E402,F401
                            plain_key, poll, popup_menu, run, shown_windows, stop_process,
                            wait_exit)

SKIP = 77


class Program:
    """One run of Velkin with a home of its own."""

    def __init__(self, exe, args=(), env_extra=None, profile=None):
        self.home = tempfile.mkdtemp(prefix="velkin-e2e-")
        self.config = os.path.join(self.home, ".config")
        self.profile_path = os.path.join(self.config, "Tandrel Software", "Velkin.conf")
        if profile is not None:
            os.makedirs(os.path.dirname(self.profile_path))
            with open(self.profile_path, "w", encoding="utf-8") as f:
                f.write(profile)
        env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=self.config,
                   XDG_RUNTIME_DIR=os.path.join(self.home, "run"))
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        env.pop("QT_QPA_PLATFORM", None)
        env.update(env_extra or {})
        self.started = time.monotonic()
        # To a file, not a pipe: nobody reads a pipe while the program runs,
        # and a full one would stop it at its next warning.
        self.log_path = os.path.join(self.home, "stderr.log")
        with open(self.log_path, "w") as log:
            self.process = subprocess.Popen([os.path.abspath(exe), *args], env=env, cwd=self.home,
                                            stdout=subprocess.DEVNULL, stderr=log)

    def log(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def windows(self, name=None, only_shown=False):
        args = ["xdotool", "search", "--pid", str(self.process.pid)]
        if only_shown:
            args.append("--onlyvisible")
        if name is not None:
            # Both conditions: xdotool's default is either of them.
            args += ["--all", "--name", "^" + re.escape(name) + "$"]
        return [int(w) for w in run(*args).split()]

    def docked_icon(self):
        """The icon's window once a tray host has taken it in."""
        return docked_icon(self.windows())

    def viewable(self, name):
        """The shown window of that name."""
        shown = self.windows(name, only_shown=True)
        return shown[0] if shown else None

    def top_level(self, name):
        """A shown window of that name that is no child of another, as a
        message box is (the docked icon, named after the program too, lives
        inside the tray)."""
        for w in self.windows(name, only_shown=True):
            tree = run("xwininfo", "-id", str(w), "-tree")
            parent = re.search(r"Parent window id: \S+ (.*)", tree)
            if parent and "(the root window)" in parent.group(1):
                return w
        return None

    def wait_exit(self, timeout=10.0):
        return wait_exit(self.process, timeout)

    def stop(self):
        stop_process(self.process)
        shutil.rmtree(self.home, ignore_errors=True)


def geometry(window):
    info = run("xwininfo", "-id", str(window))
    get = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
    return get("Absolute upper-left X"), get("Absolute upper-left Y"), get("Width"), get("Height")


def distinct_colours(window):
    """How many colours a window shows on screen: one or two for an empty
    square, dozens for a picture."""
    shot = subprocess.run(["import", "-window", str(window), "png:-"], capture_output=True)
    count = subprocess.run(["convert", "-", "-format", "%k", "info:"], input=shot.stdout,
                           capture_output=True).stdout.strip()
    return int(count) if count.isdigit() else 0


def wait_drawn(window, what):
    """Until the window shows more than an empty square's colours: its
    first paint is in."""
    poll(f"{what} drawn", lambda: distinct_colours(window) > 8, timeout=5)


def focus_window(window):
    """Gives the window the X focus and waits until the server says it has it."""
    run("xdotool", "windowfocus", "--sync", str(window), check=True)


def window_icon_pixels(window):
    """The visible pixels of the first picture in a window's _NET_WM_ICON
    (width, height, then width*height ARGB values); 0 when it has none."""
    text = run("xprop", "-id", str(window), "-notype", "-f", "_NET_WM_ICON", "32c",
               "=$0+\n", "_NET_WM_ICON")
    values = [int(v) for v in re.findall(r"\d+", text.partition("=")[2])]
    if len(values) < 2:
        return 0
    width, height = values[0], values[1]
    argb = values[2:2 + width * height]
    if width * height == 0 or len(argb) < width * height:
        return 0
    return sum(1 for v in argb if v >> 24)


@functools.lru_cache(maxsize=None)
def _xlib():
    """libX11 and the X server's test extension, called directly."""
    x11, xtst = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                          ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                          ctypes.c_ulong]
    return x11, xtst


def double_click(window, x, y):
    """A double-click with the left button at (x, y) inside the window.
    The four button events reach the server in one batch, so they make a
    double-click however late this process is scheduled; the two clicks of
    xdotool's can land further apart than the toolkit's double-click time
    on a busy machine. The server plays them 10 ms apart: Qt 6.11 takes two
    presses of one and the same moment for no double-click."""
    left, top = geometry(window)[:2]
    x11, xtst = _xlib()
    display = x11.XOpenDisplay(None)
    if not display:
        raise Failure("cannot open the display for a double-click")
    try:
        xtst.XTestFakeMotionEvent(display, -1, left + x, top + y, 0)
        for n, press in enumerate((1, 0, 1, 0)):
            xtst.XTestFakeButtonEvent(display, 1, press, 10 if n else 0)
        x11.XSync(display, 0)
    finally:
        x11.XCloseDisplay(display)


def shots_folder():
    """Where the tests leave their pictures and other evidence."""
    folder = os.environ.get("VELKIN_SHOTS") or os.path.join(tempfile.gettempdir(), "velkin-shots")
    os.makedirs(folder, exist_ok=True)
    return folder


def screenshot(name):
    path = os.path.join(shots_folder(), name + ".png")
    run("import", "-window", "root", path)
    print("screenshot:", path)


def open_tray_menu(program, icon):
    before = shown_windows()
    run("xdotool", "mousemove", "--window", str(icon), "11", "15", "click", "3", check=True)
    return poll("the tray menu", lambda: popup_menu(before), timeout=5)


def choose_menu_item(menu, index, count=2):
    x, y, w, h = geometry(menu)
    # Items are of equal height between the menu's small top and bottom margins.
    row = h / count
    # Pointer events reach the menu in the order sent, and a press picks
    # the item under the pointer: nothing to wait for in between.
    run("xdotool", "mousemove", str(x + w // 2), str(int(y + row * index + row / 2)),
        "click", "1", check=True)


def read_profile(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def ini_text(value):
    return '"' + value.replace("\\", "\\\\").replace('"', '\\"') + '"'


def finished_profile(**settings):
    """A profile whose running countdown passed its stop time a minute ago:
    the program finishes it one second after it starts."""
    return running_profile(datetime.datetime.now() - datetime.timedelta(minutes=1), **settings)


def running_profile(stop, **settings):
    """A profile with a countdown running to the stop time."""
    lines = ["[StopDate]", "ButtonMode=2", "LoadDate=1", f"Hour={stop.hour}",
             f"Minute={stop.minute}", f"Second={stop.second}", f"Year={stop.year}",
             f"Month={stop.month}", f"Day={stop.day}", "", "[Settings]"]
    for key, value in settings.items():
        lines.append(f"{key}={value if isinstance(value, int) else ini_text(value)}")
    return "\n".join(lines) + "\n"


# --- scenarios ---------------------------------------------------------------

def scenario_start_and_exit(exe):
    """Icon docks, the dialog shows after its hold, the tray menu's Exit ends
    the program with status 0 and leaves a profile. Started from a folder
    whose name begins with m, which must not read as "/m"."""
    folder = tempfile.mkdtemp(prefix="velkin-music-")
    link = os.path.join(folder, "music", "Velkin")
    os.makedirs(os.path.dirname(link))
    os.symlink(os.path.abspath(exe), link)
    p = Program(link)
    try:
        icon = poll("the docked icon", p.docked_icon)
        dialog = poll("the dialog", lambda: p.viewable("Varez Velkin"))
        x, y, w, h = geometry(dialog)
        if w < 300 or h < 300:
            raise Failure(f"the dialog is only {w}x{h}")
        # The pictures come from resources compiled into a static library,
        # which the linker once dropped: both icons were drawn blank.
        colours = 0

        def icon_drawn():
            nonlocal colours
            colours = distinct_colours(icon)
            return colours > 8

        try:
            poll("the tray icon's picture", icon_drawn, timeout=3)
        except Failure:
            raise Failure(f"the tray icon shows {colours} colour(s): no picture")
        if window_icon_pixels(dialog) == 0:
            raise Failure("the dialog has no window icon (_NET_WM_ICON empty or missing)")
        wait_drawn(dialog, "the dialog")
        screenshot("dialog")
        menu = open_tray_menu(p, icon)
        screenshot("tray-menu")
        choose_menu_item(menu, 1)
        status = p.wait_exit()
        if status != 0:
            raise Failure(f"exit status {status}")
        profile = read_profile(p.profile_path)
        if "Version=1.1" not in profile or not re.search(r'WindowPos="?@ByteArray\(', profile):
            raise Failure("the profile lacks the saved settings:\n" + profile)
    finally:
        p.stop()
        shutil.rmtree(folder, ignore_errors=True)


def scenario_minimized_start(exe):
    """With /m only the icon shows; a double-click on it restores the dialog."""
    p = Program(exe, ["/m"])
    try:
        icon = poll("the docked icon", p.docked_icon)
        # Something that must not happen: the dialog shows when the start-up
        # hold (0.1 s) ends, if at all, well within this.
        time.sleep(deadline(0.5))
        if p.viewable("Varez Velkin"):
            raise Failure("the dialog showed despite /m")
        double_click(icon, 11, 15)
        poll("the restored dialog", lambda: p.viewable("Varez Velkin"), timeout=5)
        # Restore from the menu works too once the dialog is closed again.
        menu = open_tray_menu(p, icon)
        choose_menu_item(menu, 0)
        if not p.viewable("Varez Velkin"):
            raise Failure("Restore did not keep the dialog shown")
    finally:
        p.stop()


def scenario_help_box(exe):
    """/? shows the help box only, ends with 0 after OK, writes no profile."""
    p = Program(exe, ["/?"])
    try:
        box = poll("the help box", lambda: p.viewable("Velkin"))
        if p.docked_icon() or p.viewable("Varez Velkin"):
            raise Failure("/? started more than the help box")
        wait_drawn(box, "the help box")
        screenshot("help-box")
        # Through the keyboard itself (XTEST), never sent to the window: a key
        # sent to a window that closes on its press stays down for the server.
        focus_window(box)
        run("xdotool", "key", "Return", check=True)
        status = p.wait_exit()
        if status != 0:
            raise Failure(f"exit status {status}")
        if os.path.exists(os.path.dirname(p.profile_path)):
            raise Failure("/? created a profile")
    finally:
        p.stop()


def scenario_tray_restart(exe):
    """The tray host goes away and comes back: the icon docks again."""
    session = os.environ.get("VELKIN_SESSION_DIR")
    if not session:
        print("no VELKIN_SESSION_DIR: the tray host is not ours to restart")
        sys.exit(SKIP)
    p = Program(exe, ["/m"])
    try:
        poll("the docked icon", p.docked_icon)
        with open(os.path.join(session, "tray.pid")) as f:
            tray_pid = int(f.read())
        os.kill(tray_pid, signal.SIGTERM)
        poll("the icon leaving the dead tray", lambda: not p.docked_icon(), timeout=5)
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                              "..", "..", "scripts", "desktop-session.sh")
        subprocess.run([script, "tray", session], check=True, stderr=subprocess.DEVNULL)
        poll("the icon back in the new tray", p.docked_icon, timeout=10)
    finally:
        p.stop()


class PrivateSound:
    """A sound server of the test's own with one null sink, for as long as
    the test records: the session's server is shared by the whole run, and
    any other test's program that reaches a finish plays into it."""

    SINK = "velkin_e2e_sink"

    def __init__(self, work):
        socket = os.path.join(work, "pulse-native")
        self.log = open(os.path.join(work, "pulse.log"), "w")
        # Off the session's bus, whose name for a sound server the session's
        # own holds, and without DISPLAY, by which it would start a bus of its
        # own; its home and runtime folder its own too.
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        env["HOME"] = work
        env["XDG_RUNTIME_DIR"] = os.path.join(work, "pulse-runtime")
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--disable-shm=yes", "-L", f"module-native-protocol-unix auth-anonymous=1 socket={socket}",
             "-L", f"module-null-sink sink_name={self.SINK}", "-L", "module-always-sink"],
            env=env, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log, cwd=work)
        self.saved = {k: os.environ.get(k) for k in ("PULSE_SERVER", "VELKIN_PULSE_SINK")}
        os.environ["PULSE_SERVER"] = "unix:" + socket
        os.environ["VELKIN_PULSE_SINK"] = self.SINK
        poll("the test's own sound server", lambda: self.process.poll() is not None or
             subprocess.run(["pactl", "info"], capture_output=True).returncode == 0, timeout=10)
        if self.process.poll() is not None:
            self.close()
            raise Failure(f"pulseaudio did not start (status {self.process.returncode})")
        run("pactl", "set-default-sink", self.SINK)

    def close(self):
        stop_process(self.process)
        self.log.close()
        for key, value in self.saved.items():
            if value is None:
                os.environ.pop(key, None)
            else:
                os.environ[key] = value


def record_while(action, seconds_after=2.5, heard=0.05):
    """Records the null sink's monitor around an action; the peak amplitude
    (0 to 1), once it reaches `heard` or once `seconds_after` of sound past
    the action are in (stretched for this machine: a busy one may take
    seconds to start the program and its sound). Time is counted in
    recorded sound, not on the clock: the monitor of an idle null sink
    starts only after about 2 s and may fall behind. A silence counts only
    when the recording went on, and a sound only when the sink was quiet
    before the action."""
    sink = os.environ.get("VELKIN_PULSE_SINK")
    if not os.environ.get("PULSE_SERVER") or not sink:
        print("no private sound server (PULSE_SERVER, VELKIN_PULSE_SINK)")
        sys.exit(SKIP)
    rate, frame = 48000, 4
    # Small fragments: by default the server hands the recording over in
    # blocks of 2 s, so what has come in lags the sink by as much.
    recorder = subprocess.Popen(["parec", f"--device={sink}.monitor", "--format=s16le",
                                 f"--rate={rate}", "--channels=2", "--latency-msec=50"],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    os.set_blocking(recorder.stdout.fileno(), False)
    samples = array.array("h")
    pending = b""
    peak = 0
    received = 0
    # All of it, kept for a look when nothing was heard.
    recording = bytearray()

    def take():
        nonlocal pending, peak, received
        chunk = recorder.stdout.read()
        if not chunk:
            return
        received += len(chunk)
        recording.extend(chunk)
        pending += chunk
        whole = len(pending) // 2 * 2
        samples.frombytes(pending[:whole])
        pending = pending[whole:]
        if samples:
            peak = max(peak, max(samples), -min(samples))
        del samples[:]

    def seconds_recorded(since=0):
        return (received - since) / (rate * frame)

    def read_while(going, limit):
        """Takes in what the recorder sends, as it comes, while `going` holds,
        for at most `limit` seconds."""
        end = time.monotonic() + limit
        while time.monotonic() < end and going() and recorder.poll() is None:
            select.select([recorder.stdout], [], [], 0.05)
            take()

    def broken(what):
        recorder.terminate()
        errors = recorder.communicate()[1].decode(errors="replace").strip()
        return Failure(f"the recording {what}: {errors or 'parec said nothing'}")

    try:
        read_while(lambda: seconds_recorded() < 0.5, deadline(10.0))
        if seconds_recorded() < 0.5:
            raise broken(f"did not start within {deadline(10.0):.0f} s")
        if peak / 32768 >= heard:
            raise Failure(f"the sink was not quiet before the start (peak {peak / 32768:.2f}): "
                          "another program plays into it")
        at_action = received
        started = time.monotonic()
        action()
        # The action's own time, then `seconds_after`; a little over that on
        # the clock, for a recording that falls behind.
        wanted = time.monotonic() - started + deadline(seconds_after)
        read_while(lambda: peak / 32768 < heard and seconds_recorded(at_action) < wanted,
                   wanted + deadline(5.0) - (time.monotonic() - started))
        if peak / 32768 >= heard:
            print(f"heard {time.monotonic() - started:.1f} s after the start")
        else:
            handle, kept = tempfile.mkstemp(prefix="silent-recording-", suffix=".raw",
                                            dir=shots_folder())
            with os.fdopen(handle, "wb") as f:
                f.write(recording)
            print(f"nothing heard; the recording ({seconds_recorded():.1f} s, the start at "
                  f"{seconds_recorded() - seconds_recorded(at_action):.1f} s, s16le 48000 Hz "
                  f"stereo) is kept in {kept}")
        if peak / 32768 < heard and seconds_recorded(at_action) < wanted:
            raise broken(f"held {seconds_recorded(at_action):.1f} s of the {wanted:.1f} s "
                         f"after the start")
    finally:
        if recorder.poll() is None:
            recorder.terminate()
            recorder.wait()
    return min(peak, 32767) / 32768


def where_it_is(p):
    """For a silent finish: whether the program got as far as its icon,
    what each of its threads waits in, and the streams the sound server
    plays."""
    threads = []
    folder = f"/proc/{p.process.pid}/task"
    for tid in sorted(os.listdir(folder), key=int) if os.path.isdir(folder) else []:
        try:
            with open(f"{folder}/{tid}/comm") as f, open(f"{folder}/{tid}/wchan") as g:
                threads.append(f"{f.read().strip()} in {g.read().strip() or 'nothing'}")
        except OSError:
            continue
    streams = run("pactl", "list", "short", "sink-inputs").strip() or "none"
    sink = os.environ.get("VELKIN_PULSE_SINK", "")
    mute = run("pactl", "get-sink-mute", sink).strip()
    volume = run("pactl", "get-sink-volume", sink).split("\n")[0].strip()
    return (f"; its icon is {'docked' if p.docked_icon() else 'not docked'}; "
            f"its threads: {', '.join(threads)}; the sound server's streams: {streams}; "
            f"the sink: {mute}, {volume}")


def scenario_sound(exe, name):
    """A countdown finishes and its sound reaches the sound server: the
    default alarm.wav, a sound-theme name, or the theme's default sound for
    an unknown name, a file that is no sound file but a pipe nobody writes,
    or a file on a share that stopped answering."""
    settings = {"Version": "1.1", "EnableSound": 1}
    if not os.environ.get("PULSE_SERVER"):
        print("no sound session (PULSE_SERVER)")
        sys.exit(SKIP)
    work = tempfile.mkdtemp(prefix="velkin-e2e-sound-")
    sound = PrivateSound(work)
    dead = None
    programs = []

    def start():
        programs.append(Program(exe, ["/m"], profile=finished_profile(**settings)))

    # Whatever is made from here on goes at the end, a stopped share first of
    # all: its frozen server would hang every process that looks at mounts.
    try:
        if name == "fifo":
            name = os.path.join(work, "alarm.wav")
            os.mkfifo(name)
        elif name == "dead-mount":
            dead = DeadMount(work, os.path.join(os.path.dirname(exe), "alarm.wav"))
            if not dead.path:
                print("no FUSE mount here (bindfs, /dev/fuse and root are needed)")
                sys.exit(SKIP)
            dead.stop()
            name = dead.path
        if name != "default":
            settings["Sound"] = name
        # A share that does not answer is given up on after 2 s.
        peak = record_while(start, seconds_after=12.0 if dead else 10.0)
        print(f"peak amplitude {peak}")
        if peak < 0.05:
            state = "running" if programs and programs[0].process.poll() is None else "ended"
            log = programs[0].log().strip() if programs else ""
            seen = where_it_is(programs[0]) if state == "running" else ""
            raise Failure(f"the finish was silent (peak {peak}); the program is {state}; "
                          f"its output: {log or 'none'}{seen}")
    finally:
        for p in programs:
            p.stop()
        if dead:
            dead.close()
        sound.close()
        shutil.rmtree(work, ignore_errors=True)


def scenario_open(exe, kind):
    """The run text reaches the desktop's opener as one argument, unchanged;
    an executable file is started with no arguments."""
    work = tempfile.mkdtemp(prefix="velkin-open-")
    opener = RecordingOpener(work)

    if kind == "address":
        text = "https://example.com/search?q=tea%20time&x='1';y=$(true)#top"
        expect = lambda args: args == [text]
    elif kind == "document":
        text = os.path.join(work, "my notes; $(touch pwned) 'q' & more.txt")
        open(text, "w").close()
        expect = lambda args: (len(args) == 1 and args[0].startswith("file://") and
                               urllib.parse.unquote(urllib.parse.urlparse(args[0]).path) == text)
    elif kind == "program":
        text = os.path.join(work, "a program with spaces")
        opener.install(text)
        expect = lambda args: args == []
    else:
        raise Failure("unknown kind " + kind)

    p = Program(exe, ["/m"], env_extra=opener.env(),
                profile=finished_profile(Version="1.1", EnableSound=0, EnableLink=1, Run=text))
    try:
        args = poll("the opened text", opener.calls)[-1]
        if not expect(args):
            raise Failure(f"the opener got {args!r} for {text!r}")
        if os.path.exists(os.path.join(p.home, "pwned")) or os.path.exists("pwned"):
            raise Failure("the text went through a shell")
    finally:
        p.stop()
        shutil.rmtree(work, ignore_errors=True)


def installed_layout(exe, work):
    """lib/velkin/Velkin with its alarm.wav, and two ways in from bin/: a
    symlink and a wrapper script that names the program "velkin"."""
    lib = os.path.join(work, "lib", "velkin")
    bin_dir = os.path.join(work, "bin")
    os.makedirs(lib)
    os.makedirs(bin_dir)
    real = os.path.join(lib, "Velkin")
    shutil.copy2(exe, real)
    alarm = os.path.join(os.path.dirname(os.path.abspath(exe)), "alarm.wav")
    if os.path.exists(alarm):
        shutil.copy2(alarm, lib)
    link = os.path.join(bin_dir, "velkin")
    os.symlink(os.path.join("..", "lib", "velkin", "Velkin"), link)
    wrapper = os.path.join(bin_dir, "velkin-wrapper")
    with open(wrapper, "w") as f:
        f.write(f'#!/bin/bash\nexec -a velkin {real!r} "$@"\n')
    os.chmod(wrapper, 0o755)
    return link, wrapper


def scenario_installed_name(exe):
    """Started as "velkin" (a symlink or a wrapper in bin/), the program is
    still Velkin: the help box's caption and the profile's file name."""
    work = tempfile.mkdtemp(prefix="velkin-installed-")
    link, wrapper = installed_layout(exe, work)
    record = os.path.join(work, "ran")
    program = os.path.join(work, "record")
    with open(program, "w") as f:
        f.write(f"#!/bin/sh\ntouch {record!r}\n")
    os.chmod(program, 0o755)
    help_run = Program(wrapper, ["/?"])
    try:
        box = poll("the help box", lambda: help_run.viewable("Velkin"), timeout=5)
        focus_window(box)
        run("xdotool", "key", "Return", check=True)
        if help_run.wait_exit() != 0:
            raise Failure("the help box did not end the program with 0")
    finally:
        help_run.stop()
    # The stored countdown has run out; it opens the program only if the
    # profile read was Velkin.conf.
    p = Program(link, ["/m"], profile=finished_profile(Version="1.1", EnableSound=0,
                                                       EnableLink=1, Run=program))
    try:
        poll("the stored countdown to finish", lambda: os.path.exists(record))
    finally:
        p.stop()
        shutil.rmtree(work, ignore_errors=True)


def scenario_help_key(exe):
    """F1 in a picker, in the date picker's calendar and in a field opens the
    guide beside the program through the desktop's opener. Without the
    guide, F1 shows a box captioned Velkin that names the file it looked
    for, and the countdown goes on behind it: it finishes, and its run alert
    opens its address, while the box is still open."""
    work = tempfile.mkdtemp(prefix="velkin-help-")
    link, _ = installed_layout(exe, work)
    guide = os.path.join(work, "lib", "velkin", "Velkin.html")
    shutil.copy2(os.path.join(os.path.dirname(os.path.abspath(exe)), "Velkin.html"), guide)
    opener = RecordingOpener(work)

    def key(window, *keys):
        focus_window(window)
        run("xdotool", "key", *keys, check=True)

    p = Program(link, env_extra=opener.env())
    try:
        dialog = poll("the dialog", lambda: p.viewable("Varez Velkin"))
        width, height = geometry(dialog)[2:]

        def shown():
            return [w for w in p.windows() if "IsViewable" in run("xwininfo", "-id", str(w))]

        without_calendar = []

        def open_calendar():
            # A click on the date picker's arrow, at its place in dialog
            # units (the dialog is 252 by 274 of them). Once the calendar
            # is up the toolkit gives it every key the program gets.
            without_calendar.append(len(shown()))
            run("xdotool", "mousemove", "--window", str(dialog), str(width * 218 // 252),
                str(height * 28 // 274), "click", "1", check=True)
            poll("the calendar", lambda: len(shown()) > without_calendar[0], timeout=5)

        def close_calendar_and_go_to_days():
            key(dialog, "Escape")
            poll("the calendar to close", lambda: len(shown()) == without_calendar[0], timeout=5)
            # Within the dialog: the key after it goes to the field Tab moved to.
            key(dialog, "Tab")

        # The focus starts on the time picker.
        steps = [("the time picker", lambda: focus_window(dialog)),
                 ("the date's calendar", open_calendar),
                 ("the days field", close_calendar_and_go_to_days)]
        for n, (where, before) in enumerate(steps, start=1):
            before()
            run("xdotool", "key", plain_key("F1"), check=True)
            calls = poll(f"the opener after F1 in {where}", lambda: len(opener.calls()) >= n and opener.calls())
            if calls[-1] != ["file://" + urllib.parse.quote(guide)]:
                raise Failure(f"F1 in {where} opened {calls[-1]!r}, not {guide}")
    finally:
        p.stop()

    os.unlink(guide)
    opener.clear()
    finish = "https://example.com/finished"
    # A countdown of two seconds started by the keyboard, F1 right behind
    # it: the program takes the two keys in turn, so the box is up long
    # before the finish, however slow the machine.
    p = Program(link, env_extra=opener.env(),
                profile="[Settings]\nVersion=1.1\nEnableSound=0\nEnableLink=1\n"
                        f"Run={ini_text(finish)}\nEdit%20Seconds=2\n")
    try:
        dialog = poll("the dialog", lambda: p.viewable("Varez Velkin"))
        key(dialog, "alt+s", plain_key("F1"))
        box = poll("the missing guide's box", lambda: p.top_level("Velkin"), timeout=5)
        wait_drawn(box, "the missing guide's box")
        screenshot("help-missing")
        text = run("xdotool", "getwindowname", str(box)).strip()
        if text != "Velkin":
            raise Failure(f"the box is captioned {text!r}")
        calls = poll("the finish behind the box", opener.calls, timeout=5)
        if calls != [[finish]]:
            raise Failure(f"the opener got {calls!r}; the guide must not be opened")
        if not p.top_level("Velkin"):
            raise Failure("the box closed by itself")
    finally:
        p.stop()
        shutil.rmtree(work, ignore_errors=True)


SCENARIOS = {
    "start-and-exit": scenario_start_and_exit,
    "minimized-start": scenario_minimized_start,
    "help-box": scenario_help_box,
    "tray-restart": scenario_tray_restart,
    "sound": scenario_sound,
    "open": scenario_open,
    "installed-name": scenario_installed_name,
    "help-key": scenario_help_key,
}


def main():
    if len(sys.argv) < 3 or sys.argv[2] not in SCENARIOS:
        sys.exit(__doc__)
    if not os.environ.get("DISPLAY"):
        print("no DISPLAY: start scripts/desktop-session.sh first")
        sys.exit(SKIP)
    exe, scenario = sys.argv[1], sys.argv[2]
    try:
        SCENARIOS[scenario](exe, *sys.argv[3:])
    except Failure as failure:
        print("FAILED:", failure)
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
