#!/usr/bin/python3
"""Real desktops for the tests, each private and thrown away afterwards:

  XDesktop     a virtual X display (Xvfb) with a D-Bus session, optionally a
               window manager (openbox) and a notification area: trayer
               (XEmbed only; stalonetray where the release has no trayer)
               or xfce4-panel with its systray plugin (status-notifier
               items and XEmbed icons alike);
  SwayDesktop  a headless Wayland session (sway) with a D-Bus session and,
               optionally, waybar with its tray module (a status-notifier
               host); XWayland for X clients.

sway refuses to run as root; as_session_user() runs the calling script again
as a throwaway unprivileged user when needed.

By hand:  sessions.py xfce|openbox|trayer|sway|waybar DIR
starts that desktop in DIR, prints the variables that point a shell at it
and keeps it up until interrupted.
"""
import array
import fcntl
import glob
import json
import os
import pwd
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SINK = "desktop_sink"
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "common"))
from velkin_testing import XEMBED_TRAY, Failure, deadline, holds_within, poll  # noqa: E402


def quiet(*args, env=None):
    """A command's stdout; its failures count as an empty answer."""
    try:
        done = subprocess.run(args, capture_output=True, text=True, env=env, timeout=10)
    except (OSError, subprocess.TimeoutExpired):
        return ""
    return done.stdout if done.returncode == 0 else ""


class Desktop:
    """The processes of one session, each ended by its own PID."""

    def __init__(self, work):
        self.work = work
        self.home = os.path.join(work, "home")
        self.runtime = os.path.join(work, "run")
        os.makedirs(self.home, exist_ok=True)
        os.makedirs(self.runtime, mode=0o700, exist_ok=True)
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                 "QT_QPA_PLATFORM", "SWAYSOCK", "SESSION_MANAGER")}
        self.env.update(HOME=self.home, XDG_RUNTIME_DIR=self.runtime,
                        XDG_CONFIG_HOME=os.path.join(self.home, ".config"))
        self.processes = {}
        self.bus = False  # a session bus of its own
        self.a11y = None  # an AccessibilityWatch once watch_accessibility() started it

    def spawn(self, name, args, env=None, **kwargs):
        log = open(os.path.join(self.work, name + ".log"), "w")
        self.processes[name] = subprocess.Popen(
            args, env=env or self.env, stdin=subprocess.DEVNULL, stdout=log,
            stderr=subprocess.STDOUT, cwd=self.home, **kwargs)
        log.close()
        return self.processes[name]

    def alive(self, name):
        p = self.processes.get(name)
        return p is not None and p.poll() is None

    def end(self, name, sig=signal.SIGTERM):
        p = self.processes.pop(name, None)
        if p is None or p.poll() is not None:
            return
        p.send_signal(sig)
        try:
            p.wait(deadline(5))
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()

    def start_bus(self):
        address_file = os.path.join(self.work, "bus-address")
        with open(address_file, "w") as out:
            # The address on a descriptor of its own: services the bus starts
            # write to its stdout.
            self.spawn("dbus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                f"--address=unix:path={self.work}/bus",
                                f"--print-address={out.fileno()}"], pass_fds=(out.fileno(),))
        address = poll("the session bus", lambda: open(address_file).readline().strip())
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.bus = True

    def start_system_bus(self):
        """An empty system bus of the session's own, for desktop shells that
        ask the system bus for services at start-up."""
        socket = os.path.join(self.work, "system-bus")
        self.spawn("system-bus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                  f"--address=unix:path={socket}"])
        poll("the private system bus", lambda: os.path.exists(socket))
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=" + socket

    def start_sound(self):
        """A sound server with one null sink, whose monitor can be recorded."""
        socket = os.path.join(self.work, "pulse")
        self.spawn("pulse", [
            "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
            "--disable-shm=yes", "-L", f"module-native-protocol-unix auth-anonymous=1 socket={socket}",
            "-L", f"module-null-sink sink_name={SINK}", "-L", "module-always-sink"])
        self.env["PULSE_SERVER"] = "unix:" + socket
        poll("the sound server", lambda: quiet("pactl", "info", env=self.env))
        quiet("pactl", "set-default-sink", SINK, env=self.env)

    def record(self, until, loud, timeout):
        """The peak amplitude (0 to 1) on the sink, recorded from before
        `until` runs until the peak reaches `loud` or the deadline passes
        (`timeout` seconds on an idle machine, from the end of `until`)."""
        raw = os.path.join(self.work, "recording.raw")
        with open(raw, "wb") as out:
            recorder = subprocess.Popen(["parec", f"--device={SINK}.monitor", "--format=s16le",
                                         "--rate=48000", "--channels=2", "--latency-msec=20"],
                                        env=self.env, stdout=out)
        peak = [0, 0]  # the loudest sample so far, and how far the file is read

        def loudest():
            with open(raw, "rb") as f:
                f.seek(peak[1])
                data = f.read()
            samples = array.array("h", data[:len(data) // 2 * 2])
            peak[1] += len(samples) * 2
            peak[0] = max([peak[0]] + [abs(n) for n in samples])
            return peak[0] / 32768
        try:
            # Under way once the monitor's sound (silence, so far) comes in.
            poll("the recording", lambda: os.path.getsize(raw) > 0, timeout=5)
            until()
            holds_within(lambda: loudest() >= loud, timeout=timeout)
        finally:
            recorder.terminate()
            recorder.wait()
        return loudest()

    def watch_accessibility(self):
        """From now on, what the programs started on this desktop tell a
        screen reader is recorded (self.a11y), for the waits after keys;
        Velkin's Program turns its accessibility on for it."""
        if not self.a11y:
            self.a11y = AccessibilityWatch(self)
        return self.a11y

    def stop(self):
        for name in reversed(list(self.processes)):
            self.end(name)

    def end_left_in_home(self):
        """Ends what the buses started for the desktop (they run in the
        session's home, as the bus does) and outlived them."""
        for pid in os.listdir("/proc"):
            try:
                if pid.isdigit() and os.readlink(f"/proc/{pid}/cwd").startswith(self.home):
                    os.kill(int(pid), signal.SIGKILL)
            except OSError:
                pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


A11Y_BUS = "/usr/libexec/at-spi-bus-launcher"


def accessibility_missing():
    """What an AccessibilityWatch needs that is not installed."""
    return [name for name, path in ((A11Y_BUS, A11Y_BUS),
                                    ("python3-pyatspi", "/usr/lib/python3/dist-packages/pyatspi"))
            if not os.path.exists(path)]


class AccessibilityWatch:
    """The desktop's programs as a screen reader hears them, through
    atspi_watch.py on the desktop's accessibility bus: the focus, check,
    text and name changes of their controls, for the wait that follows
    each key, and whether a window is its program's active one, for the
    wait before the first."""

    def __init__(self, desktop):
        self.log = os.path.join(desktop.work, "a11y-events.log")
        open(self.log, "w").close()
        from sni import Bus
        if not Bus(desktop.env["DBUS_SESSION_BUS_ADDRESS"]).owner_pid("org.a11y.Bus"):
            desktop.spawn("a11y-bus", [A11Y_BUS, "--launch-immediately"])
        self.process = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(HERE, "atspi_watch.py"), self.log],
            env=desktop.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, text=True, cwd=desktop.home)
        desktop.processes["a11y-watch"] = self.process
        if self._answer(20) != "ready":
            raise Failure("the accessibility watch did not start")

    def _answer(self, timeout):
        ready, _, _ = select.select([self.process.stdout], [], [], deadline(timeout))
        if not ready:
            raise Failure("the accessibility watch did not answer")
        return self.process.stdout.readline().strip()

    def active(self, pid, title):
        """Whether the program's window of that title is its active window,
        and the name of the control in it that has the keyboard focus."""
        self.process.stdin.write(f"active {pid} {title}\n")
        self.process.stdin.flush()
        return json.loads(self._answer(10))

    def mark(self):
        """Where the record ends now: what comes later lies past it."""
        return os.path.getsize(self.log)

    def events(self, since=0):
        with open(self.log, errors="replace") as f:
            f.seek(since)
            return [json.loads(line) for line in f.read().splitlines(keepends=True)
                    if line.endswith("\n")]


# --- X11 ---------------------------------------------------------------------

XFCE_PANEL = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="icon-size" type="uint" value="22"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
        <value type="int" value="3"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="tasklist"/>
    <property name="plugin-2" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-3" type="string" value="systray"/>
  </property>
</channel>
"""


def displays_in_use():
    """The X display numbers taken on this machine: by a lock file, a socket
    file, or an abstract socket. Xvfb's own choice (-displayfd) goes by the
    lock files alone, and those of running servers have been seen to vanish
    here (other sessions' X servers in the same network namespace); a
    client of the display then reaches the other server's abstract socket
    first, and a window manager started there failed to open the display."""
    used = set()
    for pattern, form in (("/tmp/.X*-lock", r"/tmp/\.X(\d+)-lock"),
                          ("/tmp/.X11-unix/X*", r"/tmp/\.X11-unix/X(\d+)")):
        for path in glob.glob(pattern):
            found = re.fullmatch(form, path)
            if found:
                used.add(int(found.group(1)))
    try:
        with open("/proc/net/unix") as f:
            used.update(int(n) for n in re.findall(r"@/tmp/\.X11-unix/X(\d+)\s*$", f.read(),
                                                   re.M))
    except OSError:
        pass
    return used


class XDesktop(Desktop):
    def __init__(self, work, window_manager=True, bus=True):
        super().__init__(work)
        # One test at a time chooses, until its server holds the number;
        # above the numbers X servers take for themselves from 0 on.
        with open(os.path.join(tempfile.gettempdir(), "velkin-x-displays.lock"), "a") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            number = min(set(range(20, 1000)) - displays_in_use())
            # -noreset: a server whose last client (the check below) leaves
            # resets, and a client connecting meanwhile may be refused.
            xvfb = self.spawn("xvfb", ["Xvfb", f":{number}", "-screen", "0", "1280x800x24",
                                       "-nolisten", "tcp", "-noreset"])
            self.env["DISPLAY"] = f":{number}"

            def answers():
                if xvfb.poll() is not None:
                    raise Failure(f"Xvfb could not take the display :{number}: see xvfb.log")
                return quiet("xdpyinfo", env=self.env)
            poll("the display", answers)
        # Configuration the panel's settings daemon finds when the bus starts it.
        channel = os.path.join(self.env["XDG_CONFIG_HOME"], "xfce4", "xfconf",
                               "xfce-perchannel-xml")
        os.makedirs(channel, exist_ok=True)
        with open(os.path.join(channel, "xfce4-panel.xml"), "w") as f:
            f.write(XFCE_PANEL)
        if bus:
            self.start_bus()
        else:
            # Nowhere to connect, and no X11 autolaunch of a bus either.
            self.env["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={work}/no-bus-here"
        if window_manager:
            self.spawn("openbox", ["openbox", "--sm-disable"])
            poll("the window manager", lambda: "_NET_SUPPORTING_WM_CHECK" in quiet(
                "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=self.env))

    def xembed_tray_owned(self):
        return subprocess.run([os.path.join(HERE, "..", "..", "scripts", "tray-selection-owned.py")],
                              env=self.env).returncode == 0

    def start_panel(self, kind):
        if kind == "trayer":
            self.spawn("panel", [XEMBED_TRAY])
            poll("the XEmbed tray host", self.xembed_tray_owned)
        elif kind == "xfce4-panel":
            self.spawn("panel", ["xfce4-panel", "--disable-wm-check"])
            from sni import Bus
            bus = Bus(self.env["DBUS_SESSION_BUS_ADDRESS"])
            poll("xfce4-panel's status-notifier host", lambda: bus.host_registered(), timeout=20)
            poll("xfce4-panel's XEmbed tray", self.xembed_tray_owned)
        else:
            raise ValueError(kind)

    def stop_panel(self):
        self.end("panel")

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True)


# --- Wayland -----------------------------------------------------------------

WAYBAR = """{"layer": "top", "position": "top", "height": 30,
 "modules-left": [], "modules-center": [], "modules-right": ["tray"],
 "tray": {"icon-size": 22, "spacing": 6}}
"""


class SwayDesktop(Desktop):
    def __init__(self, work, extra_config=""):
        # wlroots hands keymaps and screen copies to its clients in shared
        # memory files there: without it Qt loses its connection at the first
        # key and grim copies nothing.
        if not os.access("/dev/shm", os.W_OK | os.X_OK):
            raise Failure("/dev/shm is not writable here: the system (or root) lacks its "
                          "tmpfs (mode 1777), which sway's clients need")
        super().__init__(work)
        self.start_bus()
        config = os.path.join(work, "sway.conf")
        with open(config, "w") as f:
            f.write("output HEADLESS-1 resolution 1280x800\n"
                    "xwayland enable\n" + extra_config)
        with open(os.path.join(work, "waybar.json"), "w") as f:
            f.write(WAYBAR)
        sway_env = dict(self.env, WLR_BACKENDS="headless", WLR_RENDERER="pixman",
                        WLR_LIBINPUT_NO_DEVICES="1")
        before = set(glob.glob(os.path.join(self.runtime, "wayland-*")))
        self.spawn("sway", ["sway", "-c", config], env=sway_env)
        socket = poll("sway's socket", lambda: [s for s in glob.glob(
            os.path.join(self.runtime, "wayland-*")) if not s.endswith(".lock") and s not in before],
            timeout=15)[0]
        self.env["WAYLAND_DISPLAY"] = os.path.basename(socket)
        self.env["SWAYSOCK"] = poll("sway's IPC socket", lambda: glob.glob(
            os.path.join(self.runtime, "sway-ipc.*.sock")))[0]
        poll("sway's answers", lambda: quiet("swaymsg", "-t", "get_version", env=self.env))
        if shutil.which("wtype"):
            # A virtual keyboard that stays for the whole session: one that
            # comes and goes with each key reaches a client before its
            # keyboard focus does, and the key is lost.
            keyboards = self.keyboards()
            self.spawn("keyboard", ["wtype", "-s", "3600000", "-k", "F24"])
            poll("the session's virtual keyboard", lambda: self.keyboards() > keyboards)

    def keyboards(self):
        """How many keyboards sway has."""
        import json
        inputs = json.loads(quiet("swaymsg", "-r", "-t", "get_inputs", env=self.env) or "[]")
        return sum(1 for i in inputs if i.get("type") == "keyboard")

    def start_waybar(self, name="waybar"):
        from sni import Bus
        bus = Bus(self.env["DBUS_SESSION_BUS_ADDRESS"])
        self.spawn(name, ["waybar", "-c", os.path.join(self.work, "waybar.json")])
        poll("waybar's status-notifier host", lambda: bus.host_registered(), timeout=15)

    def stop_waybar(self, name="waybar"):
        self.end(name)

    def xwayland_display(self):
        """The DISPLAY sway gives its X clients."""
        record = os.path.join(self.work, "xwayland-display")
        subprocess.run(["swaymsg", "exec", f"echo $DISPLAY > {record}"], env=self.env,
                       capture_output=True, check=True)
        return poll("XWayland's display", lambda: os.path.exists(record) and
                    open(record).read().strip())

    def screenshot(self, path):
        subprocess.run(["grim", path], env=self.env, check=True)


def small_change(before, after, stride, channels, most=(3, 40)):
    """Whether two pictures of one size differ at most within a box of
    `most` (width, height) pixels."""
    rows = [y for y in range(len(after) // stride)
            if before[y * stride:(y + 1) * stride] != after[y * stride:(y + 1) * stride]]
    if not rows:
        return True
    if rows[-1] - rows[0] + 1 > most[1]:
        return False
    columns = [x // channels for y in rows for x in range(stride)
               if before[y * stride + x] != after[y * stride + x]]
    return max(columns) - min(columns) + 1 <= most[0]


def settled_screenshot(desktop, path):
    """A screenshot for the pictures, once it is drawn and still: taken again
    until two in a row are alike (the windows painted, a menu faded in) but
    for a blinking caret, a line a few pixels wide. Should it never settle,
    the last one is kept, since no check reads it."""
    import gi
    gi.require_version("GdkPixbuf", "2.0")
    from gi.repository import GdkPixbuf
    last = [None]

    def settled():
        desktop.screenshot(path)
        shot = GdkPixbuf.Pixbuf.new_from_file(path)
        pixels, before = shot.get_pixels(), last[0]
        last[0] = pixels
        if before is None or len(before) != len(pixels):
            return False
        return small_change(before, pixels, shot.get_rowstride(), shot.get_n_channels())
    if not holds_within(settled, timeout=5):
        print(f"{os.path.basename(path)}: the screen did not hold still; the last picture kept")


# --- running as a throwaway user for sway -------------------------------------

def shots_folder():
    folder = os.environ.get("VELKIN_SHOTS") or os.path.join(tempfile.gettempdir(),
                                                            "velkin-desktop-shots")
    os.makedirs(folder, exist_ok=True)
    return folder


X11_SOCKETS = "/tmp/.X11-unix"


def system_x11_sockets():
    """The folder of the X servers' sockets as a machine's start-up makes
    it: root's, open to all, sticky. Made instead by a throwaway user's
    XWayland it would be that user's, and X servers of anyone else refuse
    it (wlroots' XWayland: "not owned by root or us"; labwc then does not
    start). As root only: the throwaway users are gone after their run."""
    if os.getuid() != 0:
        return
    os.makedirs(X11_SOCKETS, exist_ok=True)
    if os.stat(X11_SOCKETS).st_uid != 0:
        os.chown(X11_SOCKETS, 0, 0)
    os.chmod(X11_SOCKETS, 0o1777)


def detached_process(name, own):
    """The PID of a running process called `name` whose arguments (bytes)
    `own` takes for this session's, or None: for a program its session
    started detached, no longer a child of anything the test knows."""
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                args = f.read().split(b"\0")
        except OSError:
            continue
        if os.path.basename(args[0]) == name.encode() and own(args):
            return int(entry)
    return None


def processes_of(user):
    """The PIDs of the user's processes in this PID namespace. A process
    that runs in a namespace below this one, with the same user id, is
    another user's: a Debian root run beside this system's tests has its
    own /etc/passwd, which numbers its throwaway users from the same first
    id, and its processes are seen from here."""
    return [int(pid) for pid in quiet("pgrep", "-u", user, "--ns", str(os.getpid()),
                                      "--nslist", "pid").split()]


def as_session_user(argv, files, collect=None):
    """When root: run argv again as a new unprivileged user that owns copies
    of `files` (the program under test and these scripts) in a folder of its
    own, and return its exit status; the user and the folder go afterwards,
    the pictures in its subfolder `collect` go to shots_folder() first.
    Otherwise None: the caller goes on as itself."""
    if os.getuid() != 0:
        return None
    system_x11_sockets()
    # Runs beside each other in one Debian root share its users but each has
    # a PID namespace of its own, where the same PID may come up: a user is
    # named for its runner's PID and namespace, and only a user of this
    # namespace whose runner is gone (a run that was killed outright) is
    # taken for left over.
    space = os.stat("/proc/self/ns/pid").st_ino
    for entry in pwd.getpwall():
        left = re.fullmatch(r"velkin-dt(\d+)-(\d+)", entry.pw_name)
        if left and int(left.group(2)) == space and not os.path.exists(f"/proc/{left.group(1)}"):
            subprocess.run(["userdel", entry.pw_name], capture_output=True)
    name = f"velkin-dt{os.getpid()}-{space}"
    work = tempfile.mkdtemp(prefix="velkin-desktop-user-")
    os.chmod(work, 0o755)
    subprocess.run(["useradd", "-M", "-d", work, "-s", "/bin/sh", name], check=True)
    try:
        copies = {}
        for path in files:
            copy = os.path.join(work, os.path.basename(path))
            shutil.copy2(path, copy)
            copies[path] = copy
        uid = pwd.getpwnam(name).pw_uid
        for root, dirs, names in os.walk(work):
            for entry in [root] + [os.path.join(root, n) for n in names]:
                os.chown(entry, uid, -1)
        args = [copies.get(a, a) for a in argv]
        env = dict(os.environ, HOME=work, VELKIN_DESKTOP_WORK=work)
        env.pop("XDG_RUNTIME_DIR", None)
        # Retries are noted in a file the user may write, and passed on.
        retries = os.environ.get("VELKIN_TEST_RETRIES")
        if retries:
            env["VELKIN_TEST_RETRIES"] = os.path.join(work, "retries")
        status = subprocess.run(["runuser", "-u", name, "--", *args], env=env,
                                cwd=work).returncode
        if retries and os.path.exists(env["VELKIN_TEST_RETRIES"]):
            with open(env["VELKIN_TEST_RETRIES"]) as noted, open(retries, "a") as record:
                record.write(noted.read())
        if collect:
            for picture in glob.glob(os.path.join(work, collect, "*.png")):
                shutil.copy(picture, shots_folder())
        return status
    finally:
        # Whatever the run left behind ends with it, each by its PID.
        for pid in processes_of(name):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        subprocess.run(["userdel", name], capture_output=True)
        shutil.rmtree(work, ignore_errors=True)


def hold_by_hand(desktop, keys):
    """Prints those of the desktop's variables named in `keys` as a shell's
    exports, keeps the desktop up until interrupted, then stops it."""
    # Held until sigwait takes them, so the desktop is always stopped (and
    # only now: the desktop's processes would inherit the mask).
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGINT, signal.SIGTERM})
    for key in keys:
        if key in desktop.env:
            print(f"export {key}='{desktop.env[key]}'", flush=True)
    try:
        signal.sigwait({signal.SIGINT, signal.SIGTERM})
    finally:
        desktop.stop()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    kind, work = sys.argv[1], os.path.abspath(sys.argv[2])
    os.makedirs(work, exist_ok=True)
    if kind in ("sway", "waybar"):
        desktop = SwayDesktop(work)
        if kind == "waybar":
            desktop.start_waybar()
    else:
        desktop = XDesktop(work, window_manager=True)
        if kind in ("xfce", "trayer"):
            desktop.start_panel("xfce4-panel" if kind == "xfce" else "trayer")
    hold_by_hand(desktop, ("DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "DBUS_SESSION_BUS_ADDRESS",
                           "XDG_RUNTIME_DIR"))


if __name__ == "__main__":
    sys.path.insert(0, HERE)
    main()
