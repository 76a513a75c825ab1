#!/usr/bin/python3
"""The built Velkin on real Linux desktops, each started here and thrown away
afterwards: real notification areas (trayer, xfce4-panel, waybar under sway),
native Wayland and XWayland, desktops without any notification area, and odd
ones (no session bus, a watcher without a host, a host that dies while its
menu is open, two hosts, a new watcher whose host registers after the icon).

Usage: velkin_desktops.py EXE SCENARIO

Needs no display of its own. The sway scenarios run as a throwaway user when
started as root (sway refuses root). Exits 77 (skipped) when a desktop's
programs are not installed.
"""
import datetime
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import sessions  # noqa: E402
from sessions import Failure, poll, quiet  # noqa: E402
from velkin_testing import (deadline, holds_within, missing_programs,  # noqa: E402
                            missing_xembed_tray, run_scenario, skip_if_missing, stop_process,
                            wait_exit)
import sni  # noqa: E402
from sni import Bus  # noqa: E402

DIALOG = "Varez Velkin"
# How long the program holds a change of the notification areas before it
# acts on it (a watcher denies its host for an instant while a second host
# registers), and well past it: for the checks that it does NOT act on one.
SETTLE = 1.0


def profile_text(stop_in=None, message=None, extra=None):
    """A profile as a previous run leaves it; with `stop_in` seconds, a
    countdown that is running, with a message at its end."""
    lines = []
    if stop_in is not None:
        stop = datetime.datetime.now() + datetime.timedelta(seconds=stop_in)
        lines += ["[StopDate]", "ButtonMode=2", "LoadDate=1", f"Hour={stop.hour}",
                  f"Minute={stop.minute}", f"Second={stop.second}", f"Year={stop.year}",
                  f"Month={stop.month}", f"Day={stop.day}", ""]
    lines += ["[Settings]", "Version=1.1"]
    if not any(line.startswith("EnableSound=") for line in extra or []):
        lines.append("EnableSound=0")
    if message:
        lines += ["EnableMsg=1", f'Msg="{message}"']
    lines += extra or []
    return "\n".join(lines) + "\n"


class Program:
    """One run of Velkin on a desktop, with a home and a log of its own. The
    log holds what the program says of the desktop (the notification areas
    it sees, whether the dialog shows at start): the waits below read it."""

    def __init__(self, desktop, exe, args=(), profile=None, home=None, env_extra=None):
        self.home = home or tempfile.mkdtemp(prefix="velkin-home-", dir=desktop.work)
        self.profile_path = os.path.join(self.home, ".config", "Tandrel Software", "Velkin.conf")
        if profile is not None:
            os.makedirs(os.path.dirname(self.profile_path), exist_ok=True)
            with open(self.profile_path, "w", encoding="utf-8") as f:
                f.write(profile)
        env = dict(desktop.env, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   QT_LOGGING_RULES="velkin.desktop.debug=true")
        if desktop.a11y:
            # What it tells a screen reader is what the waits after keys read.
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env.update(env_extra or {})
        handle, self.log_path = tempfile.mkstemp(prefix="velkin-", suffix=".log", dir=desktop.work)
        self.log = os.fdopen(handle, "w")
        self.process = subprocess.Popen([exe, *args], env=env, cwd=self.home,
                                        stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        self.pid = self.process.pid

    def profile(self):
        with open(self.profile_path, encoding="utf-8") as f:
            return f.read()

    def window_pos(self):
        found = re.search(r"^WindowPos=(.*)$", self.profile(), re.M)
        return found and found.group(1)

    def said(self, since=0):
        """The whole lines the program has logged, from the offset `since`
        on (a mark())."""
        with open(self.log_path, errors="replace") as f:
            f.seek(since)
            return [line for line in f.read().splitlines(keepends=True) if line.endswith("\n")]

    def mark(self):
        """Where the log ends now: what the program says later lies past it."""
        return os.path.getsize(self.log_path)

    def wait_started(self):
        """The start-up hold over: whether the dialog was shown ("shown") or
        kept in the notification area ("hidden")."""
        said = poll("the program's start-up", lambda: next(
            (m.group(1) for line in self.said()
             if (m := re.search(r"start-up over: the dialog (\w+)", line))), None), timeout=10)
        return said

    def wait_area(self, what, since, status_notifier=None, xembed=None):
        """The program's latest account of the notification areas, after the
        mark `since`, has a status-notifier host and an XEmbed tray as asked
        (None: either); the program has acted on it by then."""
        def latest():
            reports = [re.search(r"notification area \w+: (a|no) status-notifier host, "
                                 r"(an|no) XEmbed tray", line) for line in self.said(since)]
            reports = [r for r in reports if r]
            return reports and (reports[-1].group(1) == "a", reports[-1].group(2) == "an")

        def seen():
            now = latest()
            return bool(now) and status_notifier in (None, now[0]) and xembed in (None, now[1])
        try:
            poll(what, seen, timeout=10)
        except Failure:
            raise Failure(f"{what}: the program last saw (status-notifier host, XEmbed tray) "
                          f"{latest() or 'no change'}")

    def wait_exit(self, timeout=10.0):
        return wait_exit(self.process, timeout)

    def running(self):
        return self.process.poll() is None

    def stop(self):
        stop_process(self.process)
        self.log.close()


def check_stays_hidden(screen, program):
    """Started with /m where a notification area is: the start-up ends with
    the dialog kept hidden."""
    if program.wait_started() != "hidden" or screen.window(program):
        raise Failure("the dialog showed despite /m")


# --- keys, and what each changes ---------------------------------------------

class Effect:
    """What a key changes in the program it goes to, as the program tells a
    screen reader: an event of the kind (a prefix of its type) from the
    control of the name (None: any) with the detail (None: any)."""

    def __init__(self, what, kind, name=None, detail=None):
        self.what, self.kind, self.name, self.detail = what, kind, name, detail

    def seen(self, events, pid):
        return any(e["pid"] == pid and e["type"].startswith(self.kind) and
                   self.name in (None, e["name"]) and self.detail in (None, e["detail1"])
                   for e in events)


def checked(name, on=True):
    return Effect(f"{name!r} {'checked' if on else 'unchecked'}", "object:state-changed:checked",
                  name, 1 if on else 0)


def focus_on(name):
    return Effect(f"the focus on {name!r}", "object:state-changed:focused", name, 1)


def text_in(name=None):
    return Effect(f"a change of {repr(name) if name else 'the text'}", "object:text-changed", name)


def renamed(name):
    return Effect(f"a control named {name!r}", "object:property-change:accessible-name", name)


def arm_keys(seconds):
    """The keys that arm a countdown of so many seconds in the dialog, the
    focus anywhere in it, each with what it changes. A Tab moves the focus
    before the program takes the next key: the digit's change shows where
    it went (a window its program does not count as active, as under
    XWayland, tells no focus change)."""
    return [("alt+p", checked("Play a Sound...")),  # the focus there, and back off
            ("alt+p", checked("Play a Sound...", on=False)),
            "shift+Tab",  # to the seconds, which it selects
            *[(digit, text_in("Seconds")) for digit in str(seconds)],
            ("alt+s", renamed("Stop Timer"))]  # "Start Timer"


def ready_for_keys(a11y, pid, title):
    """The program's window of that title is its active window and a control
    in it has the focus. For a Wayland client: the compositor's focus comes
    first, and a mnemonic (Alt+S) before the program has made the window
    active goes nowhere. (An X client takes its keys with the X focus.)"""
    try:
        poll(f"{title!r} active in its program, a control focused",
             lambda: (lambda state: state["active"] and state["focus"] is not None)(
                 a11y.active(pid, title)), timeout=5)
    except Failure:
        raise Failure(f"{title!r} is not the active window of its program, with a control "
                      f"focused: {a11y.active(pid, title)}")


def type_steps(a11y, pid, send, steps):
    """Each step a key, or a key and the Effect it has: sent with send(key)
    and, where the desktop watches its programs' accessibility (a11y), its
    effect in the program `pid` awaited before the next key. (A mnemonic
    clicks its button a moment after the key; the same mnemonic again
    within that moment makes no second click.) A key with no effect given
    is followed by nothing: its caller waits for what it does."""
    for step in steps:
        key, effect = step if isinstance(step, tuple) else (step, None)
        since = a11y.mark() if a11y else 0
        send(key)
        if a11y and effect:
            try:
                poll(effect.what, lambda: effect.seen(a11y.events(since), pid), timeout=5)
            except Failure:
                raise Failure(f"the key {key} did not bring {effect.what}")


# --- what the user sees, per display kind --------------------------------------

class X11Screen:
    """Windows on an X display, through xdotool, xwininfo and xprop; keys
    awaited by what they change where `a11y` (the desktop's
    AccessibilityWatch) is given."""

    def __init__(self, env, a11y=None):
        self.env = env
        self.a11y = a11y

    def _run(self, *args):
        return quiet(*args, env=self.env)

    def _windows(self, program, name):
        out = self._run("xdotool", "search", "--all", "--pid", str(program.pid),
                        "--name", "^" + re.escape(name) + "$")
        return [int(w) for w in out.split()]

    def _viewable(self, w):
        return "Map State: IsViewable" in self._run("xwininfo", "-id", str(w))

    def window(self, program, name=DIALOG):
        for w in self._windows(program, name):
            if self._viewable(w):
                return w
        return None

    def minimised(self, program):
        for w in self._windows(program, DIALOG):
            if "Iconic" in self._run("xprop", "-id", str(w), "WM_STATE"):
                return w
        return None

    def close(self, w):
        # What the close box asks the window manager for (_NET_CLOSE_WINDOW).
        self._run("wmctrl", "-i", "-c", hex(w))

    def press(self, w, *steps):
        """Keys as xdotool names them ("Return", "alt+s"), one after another,
        once the window has the keyboard: the X server hands them on in
        order, and the program moves its focus within the window itself.
        Each may come with its Effect (type_steps)."""
        self._run("xdotool", "windowactivate", "--sync", str(w))
        poll("the keyboard focus in the window to type into",
             lambda: self._run("xdotool", "getwindowfocus").strip() == str(w), timeout=5)
        pid = int(self._run("xdotool", "getwindowpid", str(w)).strip() or 0)
        type_steps(self.a11y, pid, lambda key: self._run("xdotool", "key", key), steps)

    def unminimise(self, w):
        # What a click on its taskbar button does.
        self._run("xdotool", "windowactivate", "--sync", str(w))

    def focused(self, w):
        active = re.search(r"window id # (0x[0-9a-f]+)",
                           self._run("xprop", "-root", "_NET_ACTIVE_WINDOW"))
        return bool(active) and int(active.group(1), 16) == w

    def demands_attention(self, w):
        return "_NET_WM_STATE_DEMANDS_ATTENTION" in self._run("xprop", "-id", str(w),
                                                              "_NET_WM_STATE")

    def on_top(self, w):
        """Above every other shown window but the panels, in the window
        manager's stacking order."""
        stack = [int(n, 16) for n in re.findall(
            r"0x[0-9a-f]+", self._run("xprop", "-root", "_NET_CLIENT_LIST_STACKING"))]
        shown = [n for n in stack if self._viewable(n) and "_NET_WM_WINDOW_TYPE_DOCK" not in
                 self._run("xprop", "-id", str(n), "_NET_WM_WINDOW_TYPE")]
        return bool(shown) and shown[-1] == w


def wtype_key(env, key):
    """A key named as xdotool names it ("Return", "alt+s"), typed into a
    wlroots compositor's focused window; wtype ends only once the
    compositor has taken it."""
    *modifiers, name = key.split("+")
    args = [a for m in modifiers for a in ("-M", m)]
    args += ["-k", name] if len(name) > 1 else [name]
    args += [a for m in modifiers for a in ("-m", m)]
    subprocess.run(["wtype", *args], env=env, capture_output=True)


class SwayScreen:
    """Windows as sway lists them; input through sway's own commands and wtype."""

    def __init__(self, env):
        self.env = env

    def _nodes(self):
        import json
        out = quiet("swaymsg", "-r", "-t", "get_tree", env=self.env)
        if not out:
            return []
        found = []

        def walk(node):
            if node.get("pid"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(json.loads(out))
        return found

    def window(self, program, name=DIALOG):
        for node in self._nodes():
            if node["pid"] == program.pid and node.get("name") == name and node.get("visible"):
                return node
        return None

    def minimised(self, program):
        # sway has no minimised state: a minimised window stays on screen.
        return self.window(program)

    def geometry(self, node):
        r = node["rect"]
        return r["x"], r["y"], r["width"], r["height"]

    def _focus(self, node):
        quiet("swaymsg", f"[con_id={node['id']}] focus", env=self.env)
        poll("the window focused", lambda: self.focused(node), timeout=5)

    def close(self, node):
        quiet("swaymsg", f"[con_id={node['id']}] kill", env=self.env)

    def press(self, node, *steps):
        """Keys named as xdotool names them ("Return", "alt+s"), once the
        window has the keyboard; each wtype ends only once sway has taken its
        key, so they reach the window in order. Their Effects (type_steps)
        are not awaited here."""
        self._focus(node)
        type_steps(None, node["pid"], self._type, steps)

    def _type(self, key):
        wtype_key(self.env, key)

    def unminimise(self, node):
        self._focus(node)

    def focused(self, node):
        return any(n["id"] == node["id"] and n.get("focused") for n in self._nodes())

    def demands_attention(self, node):
        return any(n["id"] == node["id"] and n.get("urgent") for n in self._nodes())

    def on_top(self, node):
        """Floating, and the last of the floating windows (sway draws them
        in that order, above the tiled ones)."""
        import json
        tree = json.loads(quiet("swaymsg", "-r", "-t", "get_tree", env=self.env) or "{}")

        def floating(n):
            found = list(n.get("floating_nodes", []))
            for child in n.get("nodes", []):
                found += floating(child)
            return found

        stack = [n["id"] for n in floating(tree) if n.get("visible")]
        return bool(stack) and stack[-1] == node["id"]


# --- checks shared by the desktops -------------------------------------------

def wait_hidden(screen, program, what):
    """Hidden, not merely minimised (an iconic window is unmapped as well)."""
    poll(what, lambda: not screen.window(program) and not screen.minimised(program), timeout=5)


def check_message_box(screen, program):
    """The countdown's message box shows; Enter dismisses it and the program
    goes on."""
    box = poll("the message box", lambda: screen.window(program, "Velkin"), timeout=15)
    screen.press(box, "Return")
    poll("the message box to close", lambda: not screen.window(program, "Velkin"), timeout=5)
    if not program.running():
        raise Failure("the program ended with its message box")


OTHER = "Notes"  # another program's window, which the user types into
# Seconds on an idle machine from arming a countdown to its finish, enough
# to put the dialog away and type into another window first.
FINISH_IN = 2


def start_other_window(desktop, env_extra=None):
    """A window of another program (GTK), shown, on the given backend."""
    env = dict(desktop.env, **(env_extra or {"GDK_BACKEND": "x11"}))
    process = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "busy_window.py"), OTHER],
                               env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               text=True)
    if process.stdout.readline().strip() != "ready":
        raise Failure("the other program's window did not show")
    return process


def check_finish_noticed(desktop, screen, exe, env_extra=None, other_env=None, shot=None,
                         put_away=None, focus_refused=False):
    """The user closes the dialog (hidden with a tray, minimised without),
    or puts it away with `put_away`, and goes on typing in another
    program's window; the countdown finishes: its message box is above
    every other window and has the keyboard focus, so the Enter meant for
    the other window dismisses it instead. Where the compositor is told to
    refuse it the focus (`focus_refused`), the box is above the others and
    marked as wanting attention instead, where the program's Qt can say so."""
    other = start_other_window(desktop, other_env)
    p = Program(desktop, exe, env_extra=env_extra, profile=profile_text(message="Tea is ready"))
    try:
        # Armed by keyboard just before the dialog is put away, to finish
        # once the steps below are done even on a slow machine.
        seconds = min(59, round(deadline(FINISH_IN)))
        screen.press(poll("the dialog", lambda: screen.window(p), timeout=5), *arm_keys(seconds))
        armed = time.monotonic()
        (put_away or screen.close)(screen.window(p))
        poll("the dialog put away", lambda: not screen.window(p), timeout=5)
        window = poll("the other window", lambda: screen.window(other, OTHER), timeout=5)
        screen.press(window, *[(key, text_in()) for key in "tea"])
        took = time.monotonic() - armed
        print(f"from the start of the {seconds} s countdown to the keys taken: {took:.1f} s")
        if screen.window(p, "Velkin"):
            raise Failure(f"the countdown finished before the other window was typed in "
                          f"({took:.1f} s of {seconds} s)")
        if not screen.focused(screen.window(other, OTHER)):
            raise Failure("the other window did not take the keys")
        try:
            box = poll("the message box", lambda: screen.window(p, "Velkin"), timeout=10)
        except Failure:
            raise Failure("the finish's message box did not show")
        if focus_refused:
            check_attention_asked(screen, p)
        else:
            # The window manager's answer to a new window may take a moment.
            try:
                poll("the message box on top with the focus",
                     lambda: screen.on_top(screen.window(p, "Velkin")) and
                     screen.focused(screen.window(p, "Velkin")), timeout=2)
            except Failure:
                marked = ""
                if hasattr(screen, "demands_attention"):
                    # The program's own mark comes half a second after it is
                    # refused the focus.
                    asked = holds_within(lambda: screen.demands_attention(
                        screen.window(p, "Velkin")), timeout=2)
                    marked = "; it " + ("demands" if asked else "does not demand") + " attention"
                box = screen.window(p, "Velkin")
                raise Failure(f"the finish's message box is {'' if screen.on_top(box) else 'not '}"
                              f"on top and has {'' if screen.focused(box) else 'no '}focus{marked}")
        if shot:
            sessions.settled_screenshot(desktop, shot)
        check_message_box(screen, p)
    finally:
        p.stop()
        stop_process(other)


def qt_version(exe):
    """The version of the Qt the program loads, as a tuple of numbers."""
    found = re.search(r"libQt6Gui\.so\.6 => (\S+)", quiet("ldd", exe))
    number = found and re.search(r"\.so\.(\d+(?:\.\d+)+)$", os.path.realpath(found.group(1)))
    return tuple(int(n) for n in number.group(1).split(".")) if number else ()


# Qt 6.8 asks a Wayland compositor for attention through xdg-activation;
# Qt 6.4 asks nothing. (The versions between were not tried.)
QT_ASKS_ATTENTION_ON_WAYLAND = (6, 8)


def check_attention_asked(screen, program):
    """The finish's box, refused the focus, is above the other windows and,
    where Qt can ask for it, marked as wanting attention."""
    box = screen.window(program, "Velkin")
    if not screen.on_top(box):
        raise Failure("the finish's message box is not on top")
    version = qt_version(program.process.args[0])
    if version < QT_ASKS_ATTENTION_ON_WAYLAND:
        print(f"Qt {'.'.join(map(str, version))} asks for no attention on Wayland: not checked")
    else:
        try:
            poll("the box marked as wanting attention",
                 lambda: screen.demands_attention(screen.window(program, "Velkin")), timeout=3)
        except Failure:
            raise Failure("the finish's message box, refused the focus, is not marked urgent")
    if screen.focused(screen.window(program, "Velkin")):
        raise Failure("the compositor gave the box the focus it was told to refuse")


def check_status_notifier_round(desktop, screen, program, restart_host):
    """On a status-notifier host: registered, tooltip, exported menu with
    Restore and Exit, activation, close, host restart."""
    bus = Bus(desktop.env["DBUS_SESSION_BUS_ADDRESS"])
    item = poll("the item's registration with the watcher", lambda: bus.items_of(program.pid),
                timeout=10)[0]
    if bus.tooltip_title(item) != "Velkin":
        raise Failure(f"tooltip {bus.tooltip_title(item)!r}")
    labels = [label for _, label in bus.menu(item) or []]
    if labels != ["Restore", "Exit"]:
        raise Failure(f"the exported menu is {labels!r}")
    check_stays_hidden(screen, program)

    bus.activate(item)
    dialog = poll("the dialog after an activation", lambda: screen.window(program), timeout=5)
    screen.close(dialog)
    wait_hidden(screen, program, "the close box to hide the dialog")
    bus.choose(item, "Restore")
    dialog = poll("the dialog after Restore", lambda: screen.window(program), timeout=5)

    # The host goes while the dialog is hidden: the dialog comes back; the
    # host comes back: so does the icon.
    screen.close(dialog)
    wait_hidden(screen, program, "the close box to hide the dialog")
    restart_host(stop=True)
    poll("the dialog back when the host went", lambda: screen.window(program), timeout=5)
    since = program.mark()
    restart_host(stop=False)
    # The item as registered once the program has seen the host: a watcher's
    # first host makes it register anew.
    program.wait_area("the program to see the new host", since, status_notifier=True)
    item = poll("the item registered with the new host", lambda: bus.items_of(program.pid),
                timeout=10)[0]
    screen.close(screen.window(program))
    wait_hidden(screen, program, "the close box to hide the dialog again")
    return bus, item


def exit_from_menu(bus, item, program):
    bus.choose(item, "Exit")
    status = program.wait_exit()
    if status != 0:
        raise Failure(f"exit status {status}")
    if "Version=1.1" not in program.profile():
        raise Failure("Exit saved no profile")


LOUD = 0.05  # a peak amplitude (0 to 1) above any silence on the null sink


def check_running_countdown(desktop, screen, exe, env_extra=None, sound=False):
    """A restart with a countdown still running: it goes on and ends with its
    message, and with its sound when asked for."""
    programs = []

    def start_and_wait():
        programs.append(Program(desktop, exe, ["/m"], env_extra=env_extra, profile=profile_text(
            stop_in=2, message="Tea is ready", extra=["EnableSound=1"] if sound else [])))
        poll("the message box", lambda: screen.window(programs[0], "Velkin"), timeout=15)

    try:
        if sound:
            # The sound starts with the box: heard within a few seconds of it.
            peak = desktop.record(start_and_wait, LOUD, timeout=3)
            print(f"the finish's sound: peak amplitude {peak:.3f}")
            if peak < LOUD:
                raise Failure(f"the finish was silent (peak {peak:.3f})")
        else:
            start_and_wait()
        check_message_box(screen, programs[0])
    finally:
        for p in programs:
            p.stop()


def check_no_tray_round(desktop, screen, exe, start_host):
    """No notification area: "/m" shows the dialog, the close box minimises
    it and saves its place, a host that starts later takes the icon and the
    close box hides again."""
    p = Program(desktop, exe, ["/m"], profile=profile_text(message="Done by keyboard"))
    try:
        dialog = poll("the dialog despite /m, with no tray", lambda: screen.window(p), timeout=5)
        check_keyboard(screen, p, dialog)
        screen.close(screen.window(p))
        poll("the minimised dialog", lambda: screen.minimised(p), timeout=5)
        # Saved before the minimise: the window's normal place.
        poll("the place saved on close", lambda: p.window_pos(), timeout=5)
        # What is checked: the program does not end a moment after its close box.
        time.sleep(deadline(0.3))
        if not p.running():
            raise Failure("the close box ended the program")
        screen.unminimise(screen.minimised(p))
        since = p.mark()
        start_host()
        bus = Bus(desktop.env["DBUS_SESSION_BUS_ADDRESS"])
        # xfce4-panel offers both kinds; the one there first may take it.
        kind = poll("the icon in the late tray",
                    lambda: (docked_icon(desktop, p) and "xembed") or
                    (desktop.bus and bus.items_of(p.pid) and "status_notifier"), timeout=10)
        p.wait_area("the program to see the late tray", since, **{kind: True})
        dialog = poll("the dialog", lambda: screen.window(p), timeout=5)
        screen.close(dialog)
        wait_hidden(screen, p, "the close box to hide the dialog once a tray is there")
    finally:
        p.stop()


def docked_icon(desktop, program):
    """The program's XEmbed icon window once a tray host has taken it in: a
    small window with a parent other than the root (a window manager's frame
    holds the dialog)."""
    env = desktop.env
    for w in quiet("xdotool", "search", "--pid", str(program.pid), env=env).split():
        tree = quiet("xwininfo", "-id", w, "-tree", env=env)
        parent = re.search(r"Parent window id: (\S+) (.*)", tree)
        info = quiet("xwininfo", "-id", w, env=env)
        size = [int(n) for n in re.findall(r"(?:Width|Height): (\d+)", info)]
        if parent and "(the root window)" not in parent.group(2) and \
                "Map State: IsViewable" in info and size and max(size) <= 64:
            return int(w)
    return None


def shots_folder():
    # As the throwaway user, in its own folder: the caller collects them.
    folder = os.path.join(os.environ["VELKIN_DESKTOP_WORK"], "shots") \
        if os.environ.get("VELKIN_DESKTOP_WORK") else sessions.shots_folder()
    os.makedirs(folder, exist_ok=True)
    return folder


# --- scenarios ---------------------------------------------------------------

def scenario_xfce4_panel(exe, work):
    """xfce4-panel's systray plugin as status-notifier host under X11."""
    desk = sessions.XDesktop(work)
    with desk:
        desk.start_panel("xfce4-panel")
        screen = X11Screen(desk.env)
        p = Program(desk, exe, ["/m"], profile=profile_text(message="Done by keyboard"))
        try:
            def restart(stop):
                if stop:
                    desk.stop_panel()
                else:
                    desk.start_panel("xfce4-panel")

            bus, item = check_status_notifier_round(desk, screen, p, restart)
            take_xfce_menu_shot(desk, p)
            bus.activate(item)
            check_keyboard(screen, p, poll("the dialog", lambda: screen.window(p), timeout=5))
            exit_from_menu(bus, item, p)
        finally:
            p.stop()
        check_running_countdown(desk, screen, exe)
        check_finish_noticed(desk, screen, exe)


def take_xfce_menu_shot(desk, program):
    """The icon in the panel and its menu opened by a right click on it."""
    env = desk.env
    folder = shots_folder()
    desk.screenshot(os.path.join(folder, "xfce4-panel-icon.png"))
    # The systray's icons sit at the panel's right end.
    menu = open_popup(env, "xfce4-panel's menu for the icon", lambda: quiet(
        "xdotool", "mousemove", "1265", "15", "click", "3", env=env))
    desk.screenshot(os.path.join(folder, "xfce4-panel-menu.png"))
    quiet("xdotool", "key", "Escape", env=env)
    poll("the panel's menu closed", lambda: menu not in popup_windows(env), timeout=5)


def scenario_trayer(exe, work):
    """trayer, XEmbed only: close hides, the tray going away brings the
    hidden dialog back, the new tray takes the icon."""
    desk = sessions.XDesktop(work)
    with desk:
        desk.start_panel("trayer")
        screen = X11Screen(desk.env)
        p = Program(desk, exe, ["/m"], profile=profile_text(message="Done by keyboard"))
        try:
            poll("the docked icon", lambda: docked_icon(desk, p))
            check_stays_hidden(screen, p)
            desk.stop_panel()
            poll("the dialog back when the tray went", lambda: screen.window(p), timeout=5)
            since = p.mark()
            desk.start_panel("trayer")
            icon = poll("the icon in the new tray", lambda: docked_icon(desk, p), timeout=10)
            p.wait_area("the program to see the new tray", since, xembed=True)
            screen.close(screen.window(p))
            wait_hidden(screen, p, "the close box to hide the dialog")
            choose_from_tray_menu(desk, icon, 0)  # Restore
            dialog = poll("the dialog after Restore", lambda: screen.window(p), timeout=5)
            check_keyboard(screen, p, dialog)
            choose_from_tray_menu(desk, icon, 1)  # Exit
            if p.wait_exit() != 0:
                raise Failure("Exit did not end the program with 0")
        finally:
            p.stop()
        check_running_countdown(desk, screen, exe)


def popup_windows(env):
    """The shown override-redirect windows on the X display: menus."""
    found = set()
    for w in quiet("xdotool", "search", "--onlyvisible", "--name", "", env=env).split():
        attrs = quiet("xwininfo", "-id", w, env=env)
        if "Map State: IsViewable" in attrs and "Override Redirect State: yes" in attrs:
            found.add(w)
    return found


def open_popup(env, what, click):
    """The menu window that `click` opens."""
    before = popup_windows(env)
    click()
    return poll(what, lambda: next(iter(popup_windows(env) - before), None), timeout=5)


def open_tray_menu(desk, icon):
    """A right click on the docked icon; the menu's window."""
    return open_popup(desk.env, "the tray menu", lambda: quiet(
        "xdotool", "mousemove", "--window", str(icon), "11", "15", "click", "3", env=desk.env))


def choose_from_tray_menu(desk, icon, index, count=2):
    """The tray menu opened, then a click on its item."""
    env = desk.env
    menu = open_tray_menu(desk, icon)
    info = quiet("xwininfo", "-id", menu, env=env)
    x, y, w, h = (int(re.search(k + r":\s+(-?\d+)", info).group(1)) for k in
                  ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
    row = h / count
    # The X server hands the menu the move before the click.
    quiet("xdotool", "mousemove", str(x + w // 2), str(int(y + row * index + row / 2)), "click",
          "1", env=env)


def scenario_x11_no_tray(exe, work):
    """X11 with a window manager and no notification area at all; then
    xfce4-panel starts."""
    desk = sessions.XDesktop(work)
    with desk:
        screen = X11Screen(desk.env)
        check_no_tray_round(desk, screen, exe, lambda: desk.start_panel("xfce4-panel"))
        desk.stop_panel()
        check_running_countdown(desk, screen, exe)


def scenario_no_session_bus(exe, work):
    """No D-Bus session at all: the XEmbed tray still takes the icon; without
    a tray the dialog still shows."""
    desk = sessions.XDesktop(work, bus=False)
    with desk:
        screen = X11Screen(desk.env)
        check_no_tray_round(desk, screen, exe, lambda: desk.start_panel("trayer"))


def scenario_watcher_without_host(exe, work):
    """A status-notifier watcher with no host behind it counts as no tray.
    Beside it an XEmbed tray takes the icon where Qt docks by XEmbed; where Qt
    puts the icon on the watcher all the same (Qt 6.8 does whenever a watcher
    is there), nothing shows it, and the dialog stays within reach until a
    host registers with that watcher."""
    desk = sessions.XDesktop(work)
    with desk:
        record = os.path.join(work, "items")
        watcher = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(HERE, "..", "e2e", "fake_sni_watcher.py"), record,
             "--no-host"], env=desk.env, stdout=subprocess.PIPE, text=True)
        try:
            if watcher.stdout.readline().strip() != "ready":
                raise Failure("the watcher did not start")
            screen = X11Screen(desk.env)
            p = Program(desk, exe, ["/m"])
            try:
                poll("the dialog despite /m: no host", lambda: screen.window(p), timeout=5)
                since = p.mark()
                desk.start_panel("trayer")
                where = poll("the icon docked in trayer or registered with the watcher",
                             lambda: (docked_icon(desk, p) and "trayer") or
                             (os.path.exists(record) and os.path.getsize(record) and "watcher"),
                             timeout=10)
                print("the icon went to the", where)
                p.wait_area("the program to see trayer", since, xembed=True)
                if where == "watcher":
                    screen.close(screen.window(p))
                    try:
                        poll("the minimised dialog", lambda: screen.minimised(p), timeout=5)
                    except Failure:
                        raise Failure("the close box hid the dialog while its icon was on a "
                                      "watcher with no host")
                    screen.unminimise(screen.minimised(p))
                    since = p.mark()
                    watcher.send_signal(signal.SIGUSR1)  # a host registers with the watcher
                    p.wait_area("the program to see the host", since, status_notifier=True)
                screen.close(poll("the dialog", lambda: screen.window(p), timeout=5))
                wait_hidden(screen, p, "the close box to hide the dialog")
            finally:
                p.stop()
        finally:
            watcher.terminate()
            watcher.wait()


def start_fake_watcher(desk, record, *args):
    """tests/e2e/fake_sni_watcher.py on the desktop's bus, once it owns the
    watcher's name; it writes each item's registration to `record`."""
    watcher = subprocess.Popen(
        ["/usr/bin/python3", os.path.join(HERE, "..", "e2e", "fake_sni_watcher.py"), record,
         *args], env=desk.env, stdout=subprocess.PIPE, text=True)
    if watcher.stdout.readline().strip() != "ready":
        stop_process(watcher)
        raise Failure("the fake watcher did not start")
    return watcher


def registrations(record):
    if not os.path.exists(record):
        return 0
    with open(record) as f:
        return len(f.read().splitlines())


def scenario_host_of_new_watcher(exe, work):
    """A watcher that comes while the program runs, as when a bar is started
    again: Qt registers the icon with it as it comes, and its first host,
    registering a moment later, may have read the watcher's items before
    the icon was among them (waybar 0.12's then never shows it). Once that
    host is there, the icon registers anew."""
    desk = sessions.XDesktop(work)
    with desk:
        watchers = [start_fake_watcher(desk, os.path.join(work, "items-first"))]
        try:
            p = Program(desk, exe, ["/m"])
            try:
                poll("the item registered with the first watcher",
                     lambda: registrations(os.path.join(work, "items-first")), timeout=10)
                stop_process(watchers.pop())
                record = os.path.join(work, "items-second")
                watchers.append(start_fake_watcher(desk, record, "--no-host"))
                poll("the item registered with the watcher that came",
                     lambda: registrations(record), timeout=10)
                before = registrations(record)
                watchers[-1].send_signal(signal.SIGUSR1)  # its first host registers
                poll("the item registered anew after the new watcher's first host",
                     lambda: registrations(record) > before, timeout=10)
            finally:
                p.stop()
        finally:
            for watcher in watchers:
                stop_process(watcher)


def scenario_host_dies_mid_menu(exe, work):
    """The panel dies while the icon's menu is open on it (the panel's own on
    xfce4-panel, the program's on trayer): the program goes on and its hidden
    dialog comes back."""
    desk = sessions.XDesktop(work)
    with desk:
        desk.start_panel("trayer")
        screen = X11Screen(desk.env)
        p = Program(desk, exe, ["/m"])
        try:
            icon = poll("the docked icon", lambda: docked_icon(desk, p))
            check_stays_hidden(screen, p)
            open_tray_menu(desk, icon)
            desk.end("panel", signal.SIGKILL)
            poll("the dialog back when the tray died", lambda: screen.window(p), timeout=5)
            # What is checked: the program does not end a moment later.
            time.sleep(deadline(0.5))
            if not p.running():
                raise Failure(f"the program ended with its tray ({p.process.returncode})")
        finally:
            p.stop()
    desk = sessions.XDesktop(work)
    with desk:
        desk.start_panel("xfce4-panel")
        screen = X11Screen(desk.env)
        p = Program(desk, exe, ["/m"])
        try:
            bus = Bus(desk.env["DBUS_SESSION_BUS_ADDRESS"])
            poll("the item", lambda: bus.items_of(p.pid), timeout=10)
            check_stays_hidden(screen, p)
            open_popup(desk.env, "xfce4-panel's menu for the icon", lambda: quiet(
                "xdotool", "mousemove", "1265", "15", "click", "3", env=desk.env))
            desk.end("panel", signal.SIGKILL)
            poll("the dialog back when the host died", lambda: screen.window(p), timeout=5)
            if not p.running():
                raise Failure("the program ended with its host")
        finally:
            p.stop()


def sway_desktop(work):
    return sessions.SwayDesktop(work)


def waybar_restart(desk):
    def restart(stop):
        if stop:
            desk.stop_waybar()
        else:
            desk.start_waybar()
    return restart


def scenario_waybar(exe, work):
    """waybar's tray under sway, the program a native Wayland client: the
    round on a status-notifier host, keyboard use, the countdown with its
    message and sound."""
    desk = sway_desktop(work)
    with desk:
        desk.start_waybar()
        screen = SwayScreen(desk.env)
        p = Program(desk, exe, ["/m"], profile=profile_text(message="Done by keyboard"),
                    env_extra=WAYLAND)
        try:
            bus, item = check_status_notifier_round(desk, screen, p, waybar_restart(desk))
            bus.activate(item)
            dialog = poll("the dialog", lambda: screen.window(p), timeout=5)
            # Raised and focused only as far as the compositor lets a client.
            print("Wayland: focused after the activation:",
                  holds_within(lambda: screen.focused(dialog), timeout=1))
            check_fixed_size(screen, dialog)
            sessions.settled_screenshot(desk, os.path.join(shots_folder(), "waybar.png"))
            check_keyboard(screen, p, dialog)
            exit_from_menu(bus, item, p)
        finally:
            p.stop()
        desk.start_sound()
        check_running_countdown(desk, screen, exe, env_extra=WAYLAND, sound=True)
        check_finish_noticed(desk, screen, exe, env_extra=WAYLAND,
                             other_env={"GDK_BACKEND": "wayland"})


WAYLAND = {"QT_QPA_PLATFORM": "wayland"}


def check_fixed_size(screen, dialog):
    x, y, w, h = screen.geometry(dialog)
    if w < 300 or h < 300:
        raise Failure(f"the dialog maps at only {w}x{h}")
    if not dialog.get("floating") and dialog.get("type") != "floating_con":
        raise Failure("the fixed-size dialog was tiled instead of floating")


def check_keyboard(screen, program, dialog):
    """Seconds typed and the start button pressed, all by keyboard: the
    countdown runs and ends with the stored message."""
    screen.press(dialog, *arm_keys(2))
    check_message_box(screen, program)


def close_and_wait_saved(screen, program, window):
    """The close box, and the profile it saves before the window is hidden or
    minimised; where the log ended before it."""
    since = program.mark()
    written = os.stat(program.profile_path).st_mtime_ns if os.path.exists(
        program.profile_path) else None
    screen.close(window)
    poll("the profile saved on close", lambda: os.path.exists(program.profile_path) and
         os.stat(program.profile_path).st_mtime_ns != written, timeout=5)
    return since


def scenario_waybar_late_host(exe, work):
    """sway without a bar first, then waybar: the dialog shows despite /m,
    close minimises, the late host gets the icon and the menu works."""
    desk = sway_desktop(work)
    with desk:
        screen = SwayScreen(desk.env)
        p = Program(desk, exe, ["/m"], env_extra=WAYLAND)
        try:
            dialog = poll("the dialog despite /m, with no tray", lambda: screen.window(p), timeout=5)
            closed = close_and_wait_saved(screen, p, dialog)
            if not screen.window(p):
                raise Failure("the close box hid the dialog with no tray to bring it back")
            desk.start_waybar()
            bus = Bus(desk.env["DBUS_SESSION_BUS_ADDRESS"])
            # The item as registered once the program has seen the host (it
            # registers anew for a watcher's first host).
            p.wait_area("the program to see the late host", closed, status_notifier=True)
            item = poll("the item registered with the late host", lambda: bus.items_of(p.pid),
                        timeout=10)[0]
            if [label for _, label in bus.menu(item) or []] != ["Restore", "Exit"]:
                raise Failure("the late icon has no menu with Restore and Exit")
            screen.close(screen.window(p))
            wait_hidden(screen, p, "the close box to hide the dialog once the bar is there")
            bus.choose(item, "Restore")
            poll("the dialog after Restore", lambda: screen.window(p), timeout=5)
            exit_from_menu(bus, item, p)
        finally:
            p.stop()


def scenario_sway_no_tray(exe, work):
    """sway without any bar: nothing is lost, the countdown runs to its
    message, Escape ends the program."""
    desk = sway_desktop(work)
    with desk:
        screen = SwayScreen(desk.env)
        check_running_countdown(desk, screen, exe, env_extra=WAYLAND)
        p = Program(desk, exe, ["/m"], profile=profile_text(message="Done by keyboard"),
                    env_extra=WAYLAND)
        try:
            dialog = poll("the dialog despite /m, with no tray", lambda: screen.window(p), timeout=5)
            check_keyboard(screen, p, dialog)
            close_and_wait_saved(screen, p, screen.window(p))
            dialog = screen.window(p)
            if not dialog:
                raise Failure("the close box hid the dialog with no tray to bring it back")
            screen.press(dialog, "Escape")
            if p.wait_exit() != 0:
                raise Failure("Escape did not end the program with 0")
        finally:
            p.stop()


def scenario_sway_no_focus(exe, work):
    """sway told never to focus the program's windows (no_focus): the
    finish's box still shows above the other window the user types in and
    asks for attention. The focus stays refused: no recent input in the
    program backs its activation, and no_focus holds against one that is."""
    desk = sessions.SwayDesktop(work, extra_config='no_focus [title="Velkin$"]\n')
    with desk:
        desk.start_waybar()
        check_finish_noticed(desk, SwayScreen(desk.env), exe, env_extra=WAYLAND,
                             other_env={"GDK_BACKEND": "wayland"}, focus_refused=True)


def placement_record(left, top, width=445, height=482):
    """A window placement as the profile stores it (11 little-endian 32-bit
    fields), in the profile's escaped text form."""
    import struct
    data = struct.pack("<11i", 44, 0, 1, -1, -1, -1, -1, left, top, left + width, top + height)
    return "@ByteArray(" + "".join(f"\\x{b:02x}" for b in data) + ")"


def scenario_xwayland(exe, work):
    """Under XWayland the program knows where its window is and stores it; a
    native Wayland run afterwards, which cannot know, keeps that placement.
    (sway centres every floating window it maps, X11 ones too, and ignores
    their moves: a stored place cannot be honoured there.)"""
    desk = sway_desktop(work)
    with desk:
        desk.start_waybar()
        screen = SwayScreen(desk.env)
        bus = Bus(desk.env["DBUS_SESSION_BUS_ADDRESS"])
        xcb = {"QT_QPA_PLATFORM": "xcb", "DISPLAY": desk.xwayland_display()}
        home = tempfile.mkdtemp(prefix="velkin-home-", dir=work)
        stored = placement_record(120, 160)
        p = Program(desk, exe, profile=profile_text(extra=[f"WindowPos={stored}"]), home=home,
                    env_extra=xcb)
        try:
            dialog = poll("the dialog under XWayland", lambda: screen.window(p), timeout=10)
            print("XWayland: the dialog at %d,%d, %dx%d" % screen.geometry(dialog))
            check_fixed_size(screen, dialog)
            item = poll("the item on waybar", lambda: bus.items_of(p.pid), timeout=10)[0]
            exit_from_menu(bus, item, p)
            saved = p.window_pos()
            if not saved or saved == stored:
                raise Failure(f"the XWayland run stored {saved!r}, not where its window was")
        finally:
            p.stop()
        p = Program(desk, exe, home=home, env_extra=WAYLAND)
        try:
            dialog = poll("the dialog under Wayland", lambda: screen.window(p), timeout=10)
            screen.close(dialog)
            wait_hidden(screen, p, "the close box")
            item = poll("the item", lambda: bus.items_of(p.pid), timeout=10)[0]
            exit_from_menu(bus, item, p)
            if p.window_pos() != saved:
                raise Failure(f"the Wayland run replaced the placement {saved} by {p.window_pos()}")
        finally:
            p.stop()


def scenario_host_registers_twice(exe, work):
    """A second bar starts: it takes the watcher over from the first, and the
    icon must be registered with it anew; when that bar goes, the first one's
    watcher comes back, and the icon with it."""
    desk = sway_desktop(work)
    with desk:
        desk.start_waybar()
        screen = SwayScreen(desk.env)
        bus = Bus(desk.env["DBUS_SESSION_BUS_ADDRESS"])
        p = Program(desk, exe, ["/m"], env_extra=WAYLAND)
        try:
            poll("the item", lambda: bus.items_of(p.pid), timeout=10)
            check_stays_hidden(screen, p)
            second = desk.spawn("waybar-2", ["waybar", "-c", os.path.join(work, "waybar.json")])
            poll("the second bar's watcher", lambda: bus.owner_pid(sni.WATCHER) == second.pid,
                 timeout=10)
            poll("the item registered with the second bar's watcher",
                 lambda: len(bus.items_of(p.pid)) == 1, timeout=10)
            if screen.window(p):
                raise Failure("the dialog showed though a host is there")
            # The first bar takes its watcher back and the icon follows it.
            desk.stop_waybar("waybar-2")
            poll("the first bar's watcher again",
                 lambda: bus.owner_pid(sni.WATCHER) == desk.processes["waybar"].pid, timeout=10)
            item = poll("the item registered with it again", lambda: bus.items_of(p.pid),
                        timeout=10)[0]
            # What is checked: the program does not take the swap of watchers
            # for the host going, once it would have acted on it.
            time.sleep(deadline(SETTLE))
            if screen.window(p):
                raise Failure("the dialog showed though a host is there")
            exit_from_menu(bus, item, p)
        finally:
            p.stop()


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in SCENARIOS:
        sys.exit(__doc__)
    exe, name = os.path.abspath(sys.argv[1]), sys.argv[2]
    tools = (["sway", "waybar", "grim", "wtype", "swaymsg", "Xwayland"] if name in SWAY_SCENARIOS
             else ["Xvfb", "openbox", "xfce4-panel", "xdotool", "wmctrl"])
    skip_if_missing(missing_programs(tools + ["dbus-daemon", "pulseaudio"]) +
                    ([] if name in SWAY_SCENARIOS else missing_xembed_tray()))
    if name in SWAY_SCENARIOS:
        alarm = os.path.join(os.path.dirname(exe), "alarm.wav")
        files = [exe, os.path.abspath(__file__), os.path.join(HERE, "sessions.py"),
                 os.path.join(HERE, "sni.py"), os.path.join(HERE, "busy_window.py"),
                 os.path.join(os.path.dirname(HERE), "common", "velkin_testing.py")] + \
            ([alarm] if os.path.exists(alarm) else [])
        status = sessions.as_session_user([sys.executable, os.path.abspath(__file__), exe, name],
                                          files, collect="shots")
        if status is not None:
            sys.exit(status)
    run_scenario(f"velkin-{name}-", lambda work: SCENARIOS[name](exe, work),
                 parent=os.environ.get("VELKIN_DESKTOP_WORK"))


SCENARIOS = {
    "xfce4-panel": scenario_xfce4_panel,
    "trayer": scenario_trayer,
    "x11-no-tray": scenario_x11_no_tray,
    "no-session-bus": scenario_no_session_bus,
    "watcher-without-host": scenario_watcher_without_host,
    "host-dies-mid-menu": scenario_host_dies_mid_menu,
    "waybar": scenario_waybar,
    "waybar-late-host": scenario_waybar_late_host,
    "sway-no-tray": scenario_sway_no_tray,
    "sway-no-focus": scenario_sway_no_focus,
    "xwayland": scenario_xwayland,
    "host-registers-twice": scenario_host_registers_twice,
    "host-of-new-watcher": scenario_host_of_new_watcher,
}
SWAY_SCENARIOS = {"waybar", "waybar-late-host", "sway-no-tray", "sway-no-focus", "xwayland",
                  "host-registers-twice"}

if __name__ == "__main__":
    main()
