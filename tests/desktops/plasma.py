#!/usr/bin/python3
"""Velkin on KDE Plasma 5.27 or 6, the desktop started here and thrown away
afterwards: plasmashell's panel (system tray, task manager, clock) with
kded's status-notifier watcher, on X11 under kwin_x11 and on Wayland under
kwin_wayland's virtual output. Each scenario starts plasmashell once and
runs its checks in it.

What the panel shows is read from its accessibility tree (at-spi): the
tray's button for the icon, the task manager's button for the window. On
Wayland, KWin's scripting interface tells which windows there are and which
is active, and keys and clicks (the right click that opens Plasma's own
menu for the icon) go through KWin's fake input by the helper
VELKIN_KWIN_KEYS names (kwin_keys.cpp); without it the keyboard checks are
left out there and the menu's items are chosen over D-Bus instead.

Usage: plasma.py EXE x11|wayland
       plasma.py start x11|wayland DIR   a desktop to look at by hand: prints
                                         the variables that point a shell at
                                         it, keeps it up until interrupted
Exits 77 (skipped) when Plasma is not installed.
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import placement  # noqa: E402
import sessions  # noqa: E402
from sessions import Failure, poll, quiet  # noqa: E402
from sni import Bus  # noqa: E402
import velkin_session_end as session_end  # noqa: E402
from velkin_testing import (deadline, holds_within, missing_programs,  # noqa: E402
                            run_scenario, skip_if_missing, stretch_atspi_timeouts)
from velkin_desktops import (DIALOG, WAYLAND, Program, X11Screen,  # noqa: E402
                             check_finish_noticed, check_keyboard, check_stays_hidden,
                             focus_on, profile_text, ready_for_keys, type_steps, wait_hidden)

PYTHON = "/usr/bin/python3"  # Debian's, with python3-pyatspi and python3-dbus
DESKTOP_ENTRY = os.path.join(HERE, "..", "..", "packaging", "velkin.desktop")
# A picture that only the desktop entry names (its Icon line changed to
# PROBE_ICON): a task button showing it is matched to velkin.desktop. Under
# the name "velkin" it would not tell, as the task manager also looks an
# unmatched window's class up in the icon theme.
PROBE_ICON = "velkin-test-probe"
PROBE_COLOUR = "#ff00ff"
# Plasma 6 where its kded is installed, else Plasma 5: their daemon, cache
# builder and session version.
PLASMA = 6 if shutil.which("kded6") else 5
KDED, SYCOCA = f"kded{PLASMA}", f"kbuildsycoca{PLASMA}"
TOOLS = ["plasmashell", KDED, "kwin_x11", "kwin_wayland", SYCOCA, "Xvfb",
         "dbus-daemon", "dbus-update-activation-environment", "xdotool", "xprop", "xwininfo",
         "import", "convert"]
A11Y_BUS = "/usr/libexec/at-spi-bus-launcher"
# The helper that types on KWin's Wayland session (kwin_keys.cpp).
KEYS = os.environ.get("VELKIN_KWIN_KEYS")
# Linux input key codes for the keys the tests type, named as xdotool names them.
KEY_CODES = dict({"alt": 56, "shift": 42, "ctrl": 29, "Tab": 15, "Return": 28, "Escape": 1,
                  "Up": 103, "Down": 108, "0": 11}, **{str(n): n + 1 for n in range(1, 10)},
                 **{c: code for row, first in (("qwertyuiop", 16), ("asdfghjkl", 30),
                                               ("zxcvbnm", 44))
                    for code, c in enumerate(row, first)})


class PlasmaDesktop(sessions.Desktop):
    """Plasma as startplasma would set it up, less the session manager."""

    def __init__(self, work, wayland=False, probe_icon=True):
        super().__init__(work)
        self.wayland = wayland
        self.probe_icon = probe_icon
        try:
            self._start()
        except BaseException:
            self.stop()
            raise

    def _start(self):
        wayland = self.wayland
        self.env.update(KDE_FULL_SESSION="true", KDE_SESSION_VERSION=str(PLASMA),
                        XDG_CURRENT_DESKTOP="KDE",
                        XDG_SESSION_TYPE="wayland" if wayland else "x11",
                        XDG_DATA_HOME=os.path.join(self.home, ".local", "share"))
        if PLASMA == 6:
            # As startplasma sets it: Plasma 6's menu of applications is
            # plasma-applications.menu, and without it the services' cache
            # holds no application, so no window is matched to its entry.
            self.env["XDG_MENU_PREFIX"] = "plasma-"
        # The login manager's and the disks' services are asked for on the
        # system bus: a private one keeps them from waiting.
        self.start_system_bus()
        self.start_bus()
        if wayland:
            self._start_kwin_wayland()
        else:
            self._start_x11()
        self._install_desktop_entry()
        subprocess.run([SYCOCA], env=self.env, capture_output=True)
        # The panel's buttons are read from the accessibility tree, and keys
        # wait for what they change there.
        self.watch_accessibility()
        self.bus_client = Bus(self.env["DBUS_SESSION_BUS_ADDRESS"])
        self.spawn("kded", [KDED])
        self.start_shell()

    def _start_x11(self):
        display_file = os.path.join(self.work, "display")
        with open(display_file, "w") as out:
            self.spawn("xvfb", ["Xvfb", "-displayfd", str(out.fileno()), "-screen", "0",
                                "1280x800x24", "-nolisten", "tcp", "-noreset"],
                       pass_fds=(out.fileno(),))
        self.env["DISPLAY"] = ":" + poll("Xvfb", lambda: open(display_file).read().strip())
        poll("the display", lambda: quiet("xdpyinfo", env=self.env))
        self._share_display()
        self.spawn("kwin", ["kwin_x11", "--replace"], env=dict(self.env, KWIN_COMPOSE="N"))
        poll("KWin", lambda: placement.wm_running(self.env), timeout=20)

    def _start_kwin_wayland(self):
        # The installed binary carries a file capability (cap_sys_resource)
        # that this machine's bounding set lacks: its exec is refused. A copy
        # carries none.
        kwin = os.path.join(self.work, "kwin_wayland")
        shutil.copy(shutil.which("kwin_wayland"), kwin)
        socket = "wayland-velkin"
        self.spawn("kwin", [kwin, "--virtual", "--xwayland", "--socket", socket, "--width", "1280",
                            "--height", "800"], env=dict(self.env, KWIN_COMPOSE="Q"))
        poll("kwin_wayland's socket", lambda: os.path.exists(os.path.join(self.runtime, socket)),
             timeout=20)
        self.env.update(WAYLAND_DISPLAY=socket, QT_QPA_PLATFORM="wayland")
        self._share_display()
        poll("KWin on the bus", lambda: self.bus_owner("org.kde.KWin"), timeout=20)

    def _share_display(self):
        # kactivitymanagerd and kglobalaccel are started by the bus: they
        # need the display too, or they abort and plasmashell finds no
        # activity manager.
        subprocess.run(["dbus-update-activation-environment", "--all"], env=self.env,
                       capture_output=True, check=True)

    def bus_owner(self, name):
        return Bus(self.env["DBUS_SESSION_BUS_ADDRESS"]).owner_pid(name)

    def _install_desktop_entry(self):
        data = self.env["XDG_DATA_HOME"]
        os.makedirs(os.path.join(data, "applications"), exist_ok=True)
        with open(DESKTOP_ENTRY) as f:
            entry = f.read()
        if self.probe_icon:
            entry = re.sub(r"^Icon=.*$", "Icon=" + PROBE_ICON, entry, flags=re.M)
        with open(os.path.join(data, "applications", "velkin.desktop"), "w") as f:
            f.write(entry)
        if self.wayland and KEYS:
            # KWin offers its fake input only to a program whose desktop
            # entry asks for it.
            with open(os.path.join(data, "applications", "velkin-test-keys.desktop"), "w") as f:
                f.write("[Desktop Entry]\nType=Application\nName=Velkin test keys\n"
                        f"Exec={KEYS}\nNoDisplay=true\n"
                        "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n")
        icons = os.path.join(data, "icons", "hicolor", "48x48", "apps")
        os.makedirs(icons, exist_ok=True)
        if self.probe_icon:
            subprocess.run(["convert", "-size", "48x48", "xc:" + PROBE_COLOUR,
                            os.path.join(icons, PROBE_ICON + ".png")], check=True)
        else:
            shutil.copy(os.path.join(HERE, "..", "..", "assets", "icons", "png", "velkin-48.png"),
                        os.path.join(icons, "velkin.png"))

    def start_shell(self):
        self.spawn("plasmashell", ["plasmashell", "--no-respawn"],
                   env=dict(self.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
        poll("plasmashell's status-notifier host", self.bus_client.host_registered, timeout=40)
        poll("the panel", lambda: self.panel_button("Digital Clock"), timeout=20)

    def stop_shell(self):
        self.end("plasmashell")

    def panel(self):
        """The buttons of plasmashell's windows: name, description, place."""
        done = subprocess.run([PYTHON, os.path.abspath(__file__), "panel"], env=self.env,
                              capture_output=True, text=True, timeout=20)
        try:
            return json.loads(done.stdout)
        except ValueError:
            return []

    def panel_button(self, name):
        return next((b for b in self.panel() if b["name"] == name), None)

    def press_panel_button(self, name):
        """What a click on the button does, asked for through at-spi."""
        subprocess.run([PYTHON, os.path.abspath(__file__), "press", name], env=self.env,
                       capture_output=True, timeout=20, check=True)

    def stop(self):
        super().stop()
        # kactivitymanagerd, the accessibility registry, KIO workers.
        self.end_left_in_home()

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True)


# --- at-spi, in a process of its own (pyatspi keeps its bus for good) ---------

def panel_buttons(pyatspi):
    """plasmashell's push buttons, a window's own and those one level down
    (Plasma 6 puts the tray's icons in a container of their own)."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "plasmashell":
            continue
        for window in app:
            for node in window:
                if node is None:
                    continue
                for n in [node] + [child for child in node if child is not None]:
                    if n.getRole() == pyatspi.ROLE_PUSH_BUTTON:
                        yield n


def dump_panel():
    import pyatspi
    stretch_atspi_timeouts(pyatspi)
    found = []
    for node in panel_buttons(pyatspi):
        try:
            box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        except NotImplementedError:
            continue
        found.append({"name": node.name, "description": node.description,
                      "x": box.x, "y": box.y, "w": box.width, "h": box.height})
    print(json.dumps(found))


def press(name):
    import pyatspi
    for node in panel_buttons(pyatspi):
        if node.name == name:
            node.queryAction().doAction(0)
            return
    sys.exit(f"no button {name!r}")


# --- what the user sees on the Wayland session: KWin's own view ----------------

# KWin 6's names for the windows and the active one, and KWin 5's.
KWIN_NAMES = """
var six = workspace.windowList !== undefined;
function windows() { return six ? workspace.windowList() : workspace.clientList(); }
function activeWindow() { return six ? workspace.activeWindow : workspace.activeClient; }
function activate(c) { if (six) workspace.activeWindow = c; else workspace.activeClient = c; }
"""


class KWinScreen:
    """Windows as KWin lists them, through its scripting interface; their
    close box through KWin."""

    def __init__(self, desk):
        self.desk = desk
        self.count = 0

    def _script(self, body):
        self.count += 1
        mark = f"VELKIN-{os.getpid()}-{self.count}"
        path = os.path.join(self.desk.work, f"kwin-{self.count}.js")
        with open(path, "w") as f:
            f.write(KWIN_NAMES + body.replace("MARK", mark))
        name = f"velkin{self.count}"
        env = self.desk.env
        call = ["dbus-send", "--session", "--print-reply", "--dest=org.kde.KWin", "/Scripting"]
        subprocess.run(call + ["org.kde.kwin.Scripting.loadScript", "string:" + path,
                               "string:" + name], env=env, capture_output=True, check=True)
        subprocess.run(call + ["org.kde.kwin.Scripting.start"], env=env, capture_output=True,
                       check=True)
        log = os.path.join(self.desk.work, "kwin.log")

        def answer():
            with open(log, errors="replace") as f:
                for line in f:
                    # Whole lines only: KWin may be writing this one still.
                    if mark in line and line.endswith("\n"):
                        return line.split(mark, 1)[1].strip() or "-"
            return None

        try:
            return poll("KWin's script", answer, timeout=5)
        finally:
            subprocess.run(call + ["org.kde.kwin.Scripting.unloadScript", "string:" + name],
                           env=env, capture_output=True)

    def windows(self):
        out = self._script("""
var found = [];
var all = windows();
for (var i = 0; i < all.length; i++) {
    var c = all[i];
    var g = c.frameGeometry;
    found.push({id: String(c.internalId), caption: c.caption, pid: c.pid,
                desktopFileName: c.desktopFileName, active: c === activeWindow(),
                minimized: c.minimized, popup: c.popupWindow,
                x: g.x, y: g.y, w: g.width, h: g.height});
}
print("MARK " + JSON.stringify(found));
""")
        return json.loads(out)

    def window(self, program, name=DIALOG):
        return next((w for w in self.windows() if w["pid"] == program.pid and
                     w["caption"] == name and not w["minimized"]), None)

    def focused(self, window):
        return bool(window) and any(w["id"] == window["id"] and w["active"]
                                    for w in self.windows())

    def on_top(self, window):
        """Above every other program's window and dialog, in KWin's stacking
        order: Plasma's panel and desktop are neither (on Plasma 6's Wayland
        they carry no class to tell them by)."""
        out = self._script("""
var top = null;
var all = windows();
for (var i = 0; i < all.length; i++) {
    var c = all[i];
    if (!c.minimized && (c.normalWindow || c.dialog) &&
            (top === null || c.stackingOrder > top.stackingOrder))
        top = c;
}
print("MARK " + (top === null ? "-" : String(top.internalId)));
""")
        return bool(window) and out == window["id"]

    def _activate(self, window):
        self._script("""
var all = windows();
for (var i = 0; i < all.length; i++)
    if (String(all[i].internalId) == "%s") activate(all[i]);
print("MARK");
""" % window["id"])

    def press(self, window, *steps):
        """Keys named as xdotool names them ("Return", "alt+s"), each with
        what it changes (type_steps), typed into the window through KWin's
        fake input once KWin and then its program have made it active."""
        self._activate(window)
        poll("the window to type into active", lambda: self.focused(window), timeout=5)
        ready_for_keys(self.desk.a11y, window["pid"], window["caption"])
        type_steps(self.desk.a11y, window["pid"], self.type_key, steps)

    def type_key(self, key):
        """A key typed into whatever has the keyboard; the helper's run ends
        once KWin has taken it."""
        chord = "+".join(str(KEY_CODES[k]) for k in key.split("+"))
        subprocess.run([KEYS, chord], env=self.desk.env, capture_output=True, check=True)

    def click(self, x, y, button=272):
        """A click at x, y on the screen (evdev button: 272 left, 273 right)."""
        subprocess.run([KEYS, f"@{x},{y},{button}"], env=self.desk.env, capture_output=True,
                       check=True)

    def popups(self, pid):
        """The popup windows of the process: their places and sizes."""
        return [w for w in self.windows() if w["pid"] == pid and w["popup"]]

    def minimised(self, program):
        return next((w for w in self.windows() if w["pid"] == program.pid and w["minimized"]),
                    None)

    def close(self, window):
        self._script("""
var all = windows();
for (var i = 0; i < all.length; i++)
    if (String(all[i].internalId) == "%s") all[i].closeWindow();
print("MARK");
""" % window["id"])


# --- checks --------------------------------------------------------------------

def x11_focus(env):
    active = re.search(r"# (0x[0-9a-f]+)", quiet("xprop", "-root", "_NET_ACTIVE_WINDOW", env=env))
    focus = quiet("xdotool", "getwindowfocus", env=env).strip()
    return (int(active.group(1), 16) if active else None), (int(focus) if focus else None)


def check_focused(desk, screen, program, what):
    """The dialog is the active window and has the keyboard focus."""
    if desk.wayland:
        try:
            poll(what, lambda: (screen.window(program) or {}).get("active"), timeout=3)
        except Failure:
            active = [w["caption"] for w in screen.windows() if w["active"]]
            raise Failure(f"{what}: KWin's active window is {active}")
        return
    dialog = screen.window(program)
    try:
        poll(what, lambda: x11_focus(desk.env) == (dialog, dialog), timeout=3)
    except Failure:
        raise Failure(f"{what}: active window and focus {x11_focus(desk.env)}, "
                      f"the dialog is {dialog}")


def probe_share(desk, button):
    """The share of the task button's pixels in the probe's colour."""
    shot = os.path.join(desk.work, "task.png")
    desk.screenshot(shot)
    crop = f"{button['w']}x{button['h']}+{button['x']}+{button['y']}"
    # Every other colour black first, then the probe's white.
    out = subprocess.run(["convert", shot, "-crop", crop, "+repage", "-fuzz", "10%", "-fill",
                          "black", "+opaque", PROBE_COLOUR, "-fill", "white", "-opaque",
                          PROBE_COLOUR, "-colorspace", "gray", "-format", "%[fx:mean]", "info:"],
                         capture_output=True, text=True, check=True).stdout
    return float(out)


def check_task_entry(desk):
    """The task manager's button for the dialog shows the icon velkin.desktop
    names, not the window's own: the window was matched to the entry."""
    task = poll("the task manager's button for the dialog",
                lambda: desk.panel_button(DIALOG), timeout=5)
    if desk.wayland:
        # No screenshot there: KWin's screenshot effect needs OpenGL, which
        # its virtual output lacks. KWin's own match is checked instead.
        return
    share = poll("the task button showing velkin.desktop's icon",
                 lambda: probe_share(desk, task) > 0.1 and probe_share(desk, task), timeout=5)
    print(f"the task button: {share:.0%} in the desktop entry's icon colour")


def click_icon(desk, button, mouse_button=1):
    x, y = button["x"] + button["w"] // 2, button["y"] + button["h"] // 2
    quiet("xdotool", "mousemove", str(x), str(y), "click", str(mouse_button), env=desk.env)


def plasma_menu(desk, icon):
    """A right click on the icon in Plasma's tray: Plasma's own menu, drawn
    by plasmashell from the exported one."""
    shell = desk.processes["plasmashell"].pid

    def menu():
        for w in quiet("xdotool", "search", "--onlyvisible", "--pid", str(shell), "--name", "",
                       env=desk.env).split():
            if "_NET_WM_WINDOW_TYPE_POPUP_MENU" in quiet("xprop", "-id", w, "_NET_WM_WINDOW_TYPE",
                                                        env=desk.env):
                return w
        return None

    return open_menu(lambda: click_icon(desk, icon, 3), menu)


def open_menu(click, menu):
    """The menu that `click` opens on Plasma's tray. A click the panel took
    no notice of (it may still be setting the tray up) is made again, as a
    user would, until the deadline."""
    end = time.monotonic() + deadline(15)
    while True:
        click()
        if holds_within(menu, timeout=2):
            return menu()
        if time.monotonic() > end:
            raise Failure("timed out waiting for Plasma's menu for the icon")


def choose_in_plasma_menu(desk, icon, keys):
    """Plasma's menu opened, an item chosen by keyboard: Down selects its
    first item, Up its last. The menu has the keyboard: keys reach it in
    order."""
    plasma_menu(desk, icon)
    for key in keys + ["Return"]:
        quiet("xdotool", "key", key, env=desk.env)


def wayland_menu(desk, screen, icon, item):
    """A right click on the icon in Plasma's tray through KWin's fake input
    opens Plasma's own menu, a popup of plasmashell's; the item (Restore or
    Exit) is chosen by keyboard: Down selects the first, Up the last. The
    menu's size, as KWin has it."""
    shell = desk.processes["plasmashell"].pid
    x, y = icon["x"] + icon["w"] // 2, icon["y"] + icon["h"] // 2
    open_menu(lambda: screen.click(x, y, 273), lambda: next(iter(screen.popups(shell)), None))
    # Its items in place once it is laid out: the same size twice in a row.
    sizes = []

    def laid_out():
        menu = next(iter(screen.popups(shell)), None)
        sizes.append(menu and (menu["w"], menu["h"]))
        return len(sizes) > 1 and sizes[-1] == sizes[-2] and menu
    menu = poll("Plasma's menu laid out", laid_out, timeout=5, step=0.1)
    type_steps(desk.a11y, shell, screen.type_key,
               [("Down" if item == "Restore" else "Up", focus_on(item)), "Return"])
    poll("Plasma's menu closed", lambda: not screen.popups(shell), timeout=5)
    return menu["w"], menu["h"]


def icon_in_place(desk, what):
    """Velkin's button in Plasma's tray once it holds its place. A new icon
    grows into its place from a point (the tray's transition), and at-spi
    tells its corner of each moment with its full size: a click at the
    middle of an early one lands below and right of the small icon, on
    nothing. The same place twice in a row: it has grown."""
    last = [None]

    def held():
        button = desk.panel_button("Velkin")
        still, last[0] = button is not None and button == last[0], button
        return still and button
    return poll(what, held, timeout=10)


def check_icon(desk, bus, program):
    item = poll("the item's registration with kded's watcher", lambda: bus.items_of(program.pid),
                timeout=10)[0]
    icon = icon_in_place(desk, "Velkin's icon in place in Plasma's system tray")
    labels = [label for _, label in bus.menu(item) or []]
    if labels != ["Restore", "Exit"]:
        raise Failure(f"the menu Plasma shows is {labels!r}")
    return item, icon


def tray_restart(desk, screen, program):
    """plasmashell goes while the dialog is hidden: the dialog comes back;
    it comes back: so does the icon, and the close box hides again."""
    desk.stop_shell()
    poll("the dialog back when Plasma's tray went", lambda: screen.window(program), timeout=5)
    since = program.mark()
    desk.start_shell()
    icon = icon_in_place(desk, "the icon in place in the new tray")
    program.wait_area("the program to see the new tray", since, status_notifier=True)
    # Once, the new plasmashell just up, the dialog was found not viewable
    # here: awaited, one that stays away fails with the logs, not with a
    # close box sent to no window.
    dialog = poll("the dialog shown with the new tray", lambda: screen.window(program), timeout=5)
    screen.close(dialog)
    wait_hidden(screen, program, "the close box to hide the dialog with the new tray")
    return icon


def check_session_end(desk, screen, exe):
    """SIGTERM, as the session's end sends it, with a countdown armed and
    fields changed since, the dialog shown: restarted, the countdown runs
    on to its message and the fields are kept."""
    p = Program(desk, exe, profile=profile_text(
        extra=[f'Msg="{session_end.MESSAGE}"', "EnableMsg=0"]))
    try:
        session_end.arm_then_change(screen, p)
        p.process.send_signal(signal.SIGTERM)
        if p.wait_exit(5) != 0:
            raise Failure("SIGTERM ended the program unsaved")
    finally:
        p.stop()
    session_end.expect_entries(p, session_end.CHANGED, "after SIGTERM")
    session_end.check_countdown_runs_again(desk, screen, exe, p.home)


def scenario_x11(exe, work):
    desk = PlasmaDesktop(work)
    with desk:
        screen = X11Screen(desk.env, desk.a11y)
        bus = desk.bus_client
        p = Program(desk, exe, ["/m"], profile=profile_text(message="Done by keyboard"))
        try:
            item, icon = check_icon(desk, bus, p)
            check_stays_hidden(screen, p)
            click_icon(desk, icon)
            poll("the dialog after a click on the icon", lambda: screen.window(p), timeout=5)
            check_focused(desk, screen, p, "the dialog focused after a click on the icon")
            check_task_entry(desk)
            take_shots(desk, icon)
            screen.close(screen.window(p))
            wait_hidden(screen, p, "the close box to hide the dialog")

            choose_in_plasma_menu(desk, icon, ["Down"])
            dialog = poll("the dialog after Restore in Plasma's menu", lambda: screen.window(p),
                          timeout=5)
            check_focused(desk, screen, p, "the dialog focused after Restore")
            check_keyboard(screen, p, dialog)
            screen.close(screen.window(p))
            wait_hidden(screen, p, "the close box to hide the dialog")

            icon = tray_restart(desk, screen, p)
            choose_in_plasma_menu(desk, icon, ["Up"])
            if p.wait_exit() != 0:
                raise Failure("Exit in Plasma's menu did not end the program with 0")
            if "Version=1.1" not in p.profile():
                raise Failure("Exit saved no profile")
        finally:
            p.stop()
        check_finish_noticed(desk, screen, exe,
                             shot=os.path.join(sessions.shots_folder(), "plasma-x11-finish.png"))
        check_session_end(desk, screen, exe)
        # KWin with Plasma's panel at the bottom.
        poll("the panel left out of the available area",
             lambda: placement.work_area(desk.env) not in (None, (0, 0, 1280, 800)), timeout=10)
        placement.check_stored_places_fit(desk, exe, "Plasma (kwin_x11)")


def scenario_wayland(exe, work):
    desk = PlasmaDesktop(work, wayland=True)
    with desk:
        screen = KWinScreen(desk)
        bus = desk.bus_client
        p = Program(desk, exe, ["/m"], profile=profile_text(message="Done by keyboard"),
                    env_extra=WAYLAND)
        try:
            item, icon = check_icon(desk, bus, p)
            check_stays_hidden(screen, p)
            desk.press_panel_button("Velkin")
            poll("the dialog after a click on the icon", lambda: screen.window(p), timeout=5)
            check_focused(desk, screen, p, "the dialog focused after a click on the icon")
            window = screen.window(p)
            # The app id names the entry exactly: file names are case-sensitive.
            if window["desktopFileName"] != "velkin":
                raise Failure(f"KWin matched the window to {window['desktopFileName']!r}, "
                              "not velkin.desktop")
            check_task_entry(desk)
            screen.close(screen.window(p))
            wait_hidden(screen, p, "the close box to hide the dialog")

            if KEYS:
                size = wayland_menu(desk, screen, icon, "Restore")
                print(f"Plasma's menu for the icon: {size[0]}x{size[1]}")
            else:
                # The click Plasma sends when Restore is chosen in its menu.
                bus.choose(item, "Restore")
            poll("the dialog after Restore", lambda: screen.window(p), timeout=5)
            check_focused(desk, screen, p, "the dialog focused after Restore")
            screen.close(screen.window(p))
            wait_hidden(screen, p, "the close box to hide the dialog")

            if KEYS:
                bus.choose(item, "Restore")
                check_keyboard(screen, p, poll("the dialog", lambda: screen.window(p), timeout=5))
                screen.close(screen.window(p))
                wait_hidden(screen, p, "the close box to hide the dialog")
            icon = tray_restart(desk, screen, p)
            if KEYS:
                wayland_menu(desk, screen, icon, "Exit")
            else:
                bus.choose(poll("the item", lambda: bus.items_of(p.pid), timeout=10)[0], "Exit")
            if p.wait_exit() != 0:
                raise Failure("Exit did not end the program with 0")
        finally:
            p.stop()
        if not KEYS:
            print("no key helper (VELKIN_KWIN_KEYS): the keyboard checks were left out")
            return
        check_finish_noticed(desk, screen, exe, env_extra=WAYLAND,
                             other_env={"GDK_BACKEND": "wayland"})
        # The session's own QT_QPA_PLATFORM makes Velkin a Wayland client here.
        check_session_end(desk, screen, exe)


def take_shots(desk, icon):
    """The dialog over Plasma's panel, and Plasma's menu for the icon."""
    folder = sessions.shots_folder()
    sessions.settled_screenshot(desk, os.path.join(folder, "plasma-x11.png"))
    menu = plasma_menu(desk, icon)
    sessions.settled_screenshot(desk, os.path.join(folder, "plasma-x11-menu.png"))
    quiet("xdotool", "key", "Escape", env=desk.env)
    poll("Plasma's menu closed", lambda: "IsViewable" not in quiet(
        "xwininfo", "-id", menu, env=desk.env), timeout=5)


SCENARIOS = {"x11": scenario_x11, "wayland": scenario_wayland}


def by_hand(kind, work):
    os.makedirs(work, exist_ok=True)
    # With Velkin's own icon, as a user who installed it sees the panel.
    desk = PlasmaDesktop(work, wayland=(kind == "wayland"), probe_icon=False)
    sessions.hold_by_hand(desk, ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                 "DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS",
                                 "XDG_RUNTIME_DIR", "XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION"))


def main():
    args = sys.argv[1:]
    if args[:1] == ["panel"]:
        return dump_panel()
    if args[:1] == ["press"] and len(args) == 2:
        return press(args[1])
    if args[:1] == ["start"] and len(args) == 3 and args[1] in SCENARIOS:
        return by_hand(args[1], os.path.abspath(args[2]))
    if len(args) != 2 or args[1] not in SCENARIOS:
        sys.exit(__doc__)
    exe, name = os.path.abspath(args[0]), args[1]
    skip_if_missing(missing_programs(TOOLS) + ([] if os.path.exists(A11Y_BUS) else [A11Y_BUS]))
    run_scenario(f"velkin-plasma-{name}-", lambda work: SCENARIOS[name](exe, work),
                 parent=os.environ.get("VELKIN_DESKTOP_WORK"))


if __name__ == "__main__":
    main()
