"""What the desktop accessibility tests share: a D-Bus session and an
accessibility bus of their own, with a screen reader's switch turned on, the
built Velkin started on the display of scripts/desktop-session.sh, and its
AT-SPI tree read with pyatspi.

The buses are private so that no other test's program turns its
accessibility bridge on, and so that this program sees exactly what it would
see with a screen reader running: the bus launcher's IsEnabled set before it
starts, and no QT_LINUX_ACCESSIBILITY_ALWAYS_ON.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "common"))
import velkin_testing  # noqa: E402
from velkin_testing import (Failure, docked_icon, popup_menu, run, shown_windows,  # noqa: E402,F401
                            stop_process, wait_exit)


def pump():
    """Lets the accessibility client take in the events that keep its cache
    of names and states current."""
    if "pyatspi" not in sys.modules:
        return
    from gi.repository import GLib
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def poll(what, condition, timeout=10.0, step=0.05):
    """The condition's first true value within the deadline, the
    accessibility events pumped before each try."""
    return velkin_testing.poll(what, condition, timeout, step, between=pump)


def require_display():
    if not os.environ.get("DISPLAY"):
        print("no DISPLAY: start scripts/desktop-session.sh first")
        sys.exit(SKIP)
    for tool in ("dbus-daemon", "xdotool"):
        if not shutil.which(tool):
            print(f"no {tool}")
            sys.exit(SKIP)
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        print("no at-spi-bus-launcher (package at-spi2-core)")
        sys.exit(SKIP)


class Buses:
    """A private session bus with the accessibility bus launched inside it,
    and optionally a fake status-notifier host on it."""

    def __init__(self, status_notifier=False):
        self.dir = tempfile.mkdtemp(prefix="velkin-a11y-bus-")
        self.helpers = []
        runtime = os.path.join(self.dir, "run")
        os.makedirs(runtime, mode=0o700)
        address_file = os.path.join(self.dir, "address")
        with open(address_file, "w") as out:
            self._start(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                         f"--address=unix:path={self.dir}/bus", "--print-address=1"],
                        stdout=out)
        self.address = poll("the private session bus",
                            lambda: open(address_file).readline().strip())
        # The a11y bus socket goes under XDG_RUNTIME_DIR: ours, not the
        # user's, which other runs share. The launcher keeps the switch set
        # below in the desktop's settings: in memory here, or it would stay
        # on in the user's own settings, for every later login and test.
        self.env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address,
                        XDG_RUNTIME_DIR=runtime, GSETTINGS_BACKEND="memory")
        self.env.pop("AT_SPI_BUS_ADDRESS", None)
        self._start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        poll("the accessibility bus", lambda: "unix:" in self._bus_call("GetAddress"))
        # What a screen reader does when it starts. IsEnabled, which every
        # launcher has; newer ones (at-spi2-core 2.62) have no ScreenReaderEnabled.
        run("dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
            "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
            "string:IsEnabled", "variant:boolean:true", check=True, env=self.env)
        self.items_file = None
        if status_notifier:
            self.items_file = os.path.join(self.dir, "items")
            watcher = self._start(
                ["/usr/bin/python3", os.path.join(HERE, "..", "e2e", "fake_sni_watcher.py"),
                 self.items_file], stdout=subprocess.PIPE)
            if watcher.stdout.readline().strip() != b"ready":
                raise Failure("the fake status-notifier host did not start")
        # pyatspi finds the accessibility bus through the session bus.
        os.environ.update(DBUS_SESSION_BUS_ADDRESS=self.address, XDG_RUNTIME_DIR=runtime)

    def _start(self, args, stdout=subprocess.DEVNULL):
        process = subprocess.Popen(args, env=getattr(self, "env", None), stdout=stdout,
                                   stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        self.helpers.append(process)
        return process

    def _bus_call(self, method):
        return run("dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                   "/org/a11y/bus", f"org.a11y.Bus.{method}", env=self.env)

    def status_notifier_item(self):
        if not self.items_file or not os.path.exists(self.items_file):
            return None
        with open(self.items_file) as f:
            return f.readline().strip() or None

    def close(self):
        for helper in reversed(self.helpers):
            stop_process(helper)
        shutil.rmtree(self.dir, ignore_errors=True)


class Program:
    """One run of Velkin with a home of its own, on the given buses."""

    def __init__(self, exe, buses, args=(), profile=None, env_extra=None):
        self.home = tempfile.mkdtemp(prefix="velkin-a11y-")
        self.config = os.path.join(self.home, ".config")
        self.profile_path = os.path.join(self.config, "Tandrel Software", "Velkin.conf")
        if profile is not None:
            os.makedirs(os.path.dirname(self.profile_path))
            with open(self.profile_path, "w", encoding="utf-8") as f:
                f.write(profile)
        env = dict(buses.env, HOME=self.home, XDG_CONFIG_HOME=self.config)
        for name in ("QT_QPA_PLATFORM", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY"):
            env.pop(name, None)
        env.update(env_extra or {})
        self.process = subprocess.Popen([os.path.abspath(exe), *args], env=env, cwd=self.home,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def wait_exit(self, timeout=10.0):
        return wait_exit(self.process, timeout)

    def stop(self):
        stop_process(self.process)
        shutil.rmtree(self.home, ignore_errors=True)

    def x_windows(self, name=None):
        args = ["xdotool", "search", "--pid", str(self.process.pid)]
        if name is not None:
            args += ["--all", "--name", "^" + re.escape(name) + "$"]
        return [int(w) for w in run(*args).split()]

    def viewable(self, name):
        for w in self.x_windows(name):
            if "Map State: IsViewable" in run("xwininfo", "-id", str(w)):
                return w
        return None


# --- the AT-SPI side -----------------------------------------------------------

def atspi():
    """pyatspi, imported once the private buses are in the environment."""
    import pyatspi
    velkin_testing.stretch_atspi_timeouts(pyatspi)
    return pyatspi


def application(program, timeout=10.0):
    """The program's node on the AT-SPI desktop."""
    pyatspi = atspi()

    def find():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            try:
                app = desktop.getChildAtIndex(i)
                if app is not None and app.get_process_id() == program.process.pid:
                    return app
            except Exception:
                continue
        return None

    return poll("the program on the accessibility bus", find, timeout=timeout)


def role(node):
    """The node's role by the names of libatspi 2.46 (Debian 12): 2.56
    (Debian 13) names the same push-button role "button"."""
    pyatspi = atspi()
    if node.getRole() == pyatspi.ROLE_PUSH_BUTTON:
        return "push button"
    return node.getRoleName()


def window(app, name, role_name="dialog", timeout=10.0):
    def find():
        for i in range(app.childCount):
            child = app.getChildAtIndex(i)
            if child is not None and role(child) == role_name and child.name == name:
                return child
        return None

    return poll(f"the {role_name} {name!r}", find, timeout=timeout)


def children(node):
    return [c for c in (node.getChildAtIndex(i) for i in range(node.childCount)) if c is not None]


def descendants(node):
    for child in children(node):
        yield child
        yield from descendants(child)


def states(node):
    pyatspi = atspi()
    state_set = node.getState()
    return {name for name, value in (("focused", pyatspi.STATE_FOCUSED),
                                     ("active", pyatspi.STATE_ACTIVE),
                                     ("checked", pyatspi.STATE_CHECKED),
                                     ("enabled", pyatspi.STATE_ENABLED),
                                     ("showing", pyatspi.STATE_SHOWING),
                                     ("focusable", pyatspi.STATE_FOCUSABLE))
            if state_set.contains(value)}


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, -1)


def labelled_by(node):
    pyatspi = atspi()
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def find(node, role_name, name):
    for d in descendants(node):
        if role(d) == role_name and d.name == name:
            return d
    raise Failure(f"no {role_name} named {name!r}; the tree has:\n" + dump(node))


def focused(node):
    for d in descendants(node):
        if "focused" in states(d):
            return d
    return None


def dump(node, depth=0):
    lines = []
    for child in children(node):
        lines.append("  " * depth + f"{role(child)} {child.name!r} "
                     f"desc={child.description!r} labelled_by={labelled_by(child)}")
        lines.append(dump(child, depth + 1))
    return "\n".join(line for line in lines if line)


def main(scenarios, doc):
    if len(sys.argv) < 3 or sys.argv[2] not in scenarios:
        sys.exit(doc)
    require_display()
    exe, scenario = sys.argv[1], sys.argv[2]
    try:
        scenarios[scenario](exe, *sys.argv[3:])
    except Failure as failure:
        print("FAILED:", failure)
        sys.exit(1)
    print("ok")
