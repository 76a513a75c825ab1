#!/usr/bin/python3
"""Velkin on labwc (Debian 13), a wlroots stacking compositor, run headless
here and thrown away afterwards: labwc with its built-in defaults (and one
window rule, below), its autostart file starting waybar with its tray (a
status-notifier host), as a labwc session is set up; Velkin a native
Wayland client, or under the XWayland that labwc starts for X clients.

labwc has no window list of its own to ask: windows are seen through its
foreign-toplevel interface (wlrctl), which tells a window's title and its
states (active, minimised) but neither its process nor its place, and
where things are on the screen comes from screenshots (grim). The pointer
and the keys are virtual devices of the session (wlrctl, wtype). Nothing
restarts a waybar that ended; the user starts it again. The close box is
labwc's Close, bound to Alt+F4, since where the box is is not known.

Usage: labwc.py EXE wayland|xwayland
       labwc.py start DIR   a session to look at by hand
Exits 77 (skipped) when labwc is not installed (Debian 12 has none).
"""
import glob
import os
import re
import signal
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import icon_picture  # noqa: E402
import panel_row  # noqa: E402
import placement  # noqa: E402
import sessions  # noqa: E402
from sessions import Failure, poll  # noqa: E402
from sni import Bus  # noqa: E402
from velkin_desktops import (DIALOG, OTHER, Program, check_finish_noticed,  # noqa: E402
                             profile_text, shots_folder, type_steps, wtype_key)
from velkin_testing import missing_programs, run_scenario, skip_if_missing  # noqa: E402

TOOLS = ["labwc", "waybar", "wlrctl", "wtype", "grim", "Xwayland", "dbus-daemon", "xdotool",
         "xprop", "xwininfo", "convert", "compare"]
SCREEN = (0, 0, 1280, 720)  # the headless output's size
BAR = (0, 0, 1280, 30)  # waybar's height in sessions.WAYBAR
TRAY = (960, 0, 320, 30)  # its right end, where sessions.WAYBAR has the tray
# The window the user types into opens maximised (labwc's window rule):
# whatever shows over its page is above it.
RC_XML = f"""<?xml version="1.0"?>
<labwc_config>
  <windowRules>
    <windowRule title="{OTHER}"><action name="Maximize"/></windowRule>
  </windowRules>
</labwc_config>
"""
# Below the other window's title bar and the line typed into its page.
PAGE_TOP = 100
MENU = ["Restore", "Exit"]  # the icon's menu, as waybar draws it


def load_picture(path):
    import gi
    gi.require_version("GdkPixbuf", "2.0")
    from gi.repository import GdkPixbuf
    return GdkPixbuf.Pixbuf.new_from_file(path)


def region(shot, rect):
    """The pixels of a part of a picture, to compare."""
    return load_picture(shot).new_subpixbuf(*rect).copy().get_pixels()


class LabwcDesktop(sessions.Desktop):
    def __init__(self, work):
        # wlroots hands keymaps and screen copies to its clients there.
        if not os.access("/dev/shm", os.W_OK | os.X_OK):
            raise Failure("/dev/shm is not writable here: the system (or root) lacks its "
                          "tmpfs (mode 1777), which labwc's clients need")
        super().__init__(work)
        self.start_bus()
        self.bus_client = Bus(self.env["DBUS_SESSION_BUS_ADDRESS"])
        config = os.path.join(self.env["XDG_CONFIG_HOME"], "labwc")
        os.makedirs(config)
        self.waybar_config = os.path.join(work, "waybar.json")
        with open(self.waybar_config, "w") as f:
            f.write(sessions.WAYBAR)
        self.display_record = os.path.join(work, "xwayland-display")
        with open(os.path.join(config, "rc.xml"), "w") as f:
            f.write(RC_XML)
        with open(os.path.join(config, "autostart"), "w") as f:
            f.write(f'echo "$DISPLAY" > {self.display_record}\n'
                    f'waybar -c {self.waybar_config} > {work}/waybar.log 2>&1 &\n')
        try:
            self._start_labwc()
        except BaseException:
            self.stop()
            raise

    def _start_labwc(self):
        labwc_env = dict(self.env, WLR_BACKENDS="headless", WLR_RENDERER="pixman",
                         WLR_LIBINPUT_NO_DEVICES="1")
        sessions.system_x11_sockets()
        before = set(glob.glob(os.path.join(self.runtime, "wayland-*")))
        self.spawn("labwc", ["labwc"], env=labwc_env)

        def socket_made():
            if not self.alive("labwc"):
                raise Failure("labwc ended as it started (its log says why)")
            return [s for s in glob.glob(os.path.join(self.runtime, "wayland-*"))
                    if not s.endswith(".lock") and s not in before]
        socket = poll("labwc's socket", socket_made, timeout=15)[0]
        self.env["WAYLAND_DISPLAY"] = os.path.basename(socket)
        self.env["DISPLAY"] = poll("the autostart's record of XWayland's display", lambda:
                                   os.path.exists(self.display_record) and
                                   open(self.display_record).read().strip(), timeout=10)
        self.wait_bar()
        # A virtual keyboard that stays for the whole session: one that comes
        # and goes with each key may reach a window before its keyboard
        # focus does. It is there once it has sent its first key and sleeps.
        keyboard = self.spawn("keyboard", ["wtype", "-s", "3600000", "-k", "F24"])
        poll("the session's virtual keyboard", lambda: "nanosleep" in
             open(f"/proc/{keyboard.pid}/wchan").read(), timeout=5)

    def bar_pid(self):
        # The autostart's shell ends at once, leaving its waybar to the
        # system: this session's is known by its configuration file.
        return sessions.detached_process("waybar", lambda args: self.waybar_config.encode() in args)

    def wait_bar(self, not_pid=None):
        poll("waybar", lambda: self.bar_pid() not in (None, not_pid), timeout=15)
        poll("waybar's status-notifier host", self.bus_client.host_registered, timeout=15)

    def screenshot(self, path):
        subprocess.run(["grim", path], env=self.env, check=True)

    def wlrctl(self, *args):
        return subprocess.run(["wlrctl", *args], env=self.env, capture_output=True,
                              timeout=10).returncode == 0

    def pointer_at(self, x, y):
        """The pointer moved to (x, y): the virtual pointer moves only by
        steps, and labwc keeps it on the screen, so the far corner first."""
        self.wlrctl("pointer", "move", "-10000", "-10000")
        self.wlrctl("pointer", "move", str(x), str(y))


class LabwcScreen:
    """Windows as labwc's foreign-toplevel interface tells them: by title,
    since it tells no process (each check runs one Velkin at a time); a
    hidden window has no entry there, a minimised one is marked so."""

    def __init__(self, desk, x11=False):
        self.desk, self.env, self.x11 = desk, desk.env, x11

    def _find(self, title, *states):
        return self.desk.wlrctl("toplevel", "find", "title:" + title,
                                *("state:" + s for s in states))

    def window(self, program, name=DIALOG):
        return {"title": name} if self._find(name, "unminimized") else None

    def minimised(self, program):
        return {"title": DIALOG} if self._find(DIALOG, "minimized") else None

    def focused(self, window):
        return bool(window) and self._find(window["title"], "active")

    def _focus(self, window):
        self.desk.wlrctl("toplevel", "focus", "title:" + window["title"])
        poll(f"{window['title']} focused", lambda: self.focused(window), timeout=5)

    def press(self, window, *steps):
        """Keys as xdotool names them, once the window has the keyboard
        (steps as velkin_desktops.type_steps takes them; their Effects are
        not awaited here); into the other program's window once it is
        maximised (its white page reaching the screen's far corner: the
        foreign-toplevel state did not say maximised here)."""
        self._focus(window)
        if window["title"] == OTHER:
            poll(f"{OTHER} maximised", lambda: self.page_fills_screen(), timeout=5)
        type_steps(None, None, self._type, steps)

    def _type(self, key):
        if self.x11:
            # Into XWayland through its own XTEST: the virtual keyboard's
            # keymap, made anew for each key, does not reach X clients.
            sessions.quiet("xdotool", "key", key, env=self.env)
        else:
            wtype_key(self.env, key)

    def close(self, window):
        # Alt+F4 is labwc's own binding for Close, what its close box does:
        # the compositor takes the key and asks the window to close.
        self._focus(window)
        wtype_key(self.env, "alt+F4")

    def unminimise(self, window):
        self._focus(window)

    def on_top(self, window):
        """Active, and above the other program's window: that one is
        maximised, so a window shown over it covers part of its page, which
        is otherwise all of one colour below its first lines."""
        if not self.focused(window):
            return False
        shot = os.path.join(self.desk.work, "on-top.png")
        self.desk.screenshot(shot)
        # The finish's box covers about 5 % of the page; a caret far less.
        return covered_share(shot) > 0.01

    def page_fills_screen(self):
        shot = os.path.join(self.desk.work, "page.png")
        self.desk.screenshot(shot)
        x, y, w, h = SCREEN
        return region(shot, (w - 1, h - 1, 1, 1))[:3] == bytes([255, 255, 255])


class Waybar(panel_row.Panel):
    name = "waybar"
    area = {"status_notifier": True}

    def icon(self, program):
        if not self.desk.bus_client.items_of(program.pid):
            return None
        shot = os.path.join(self.desk.work, "bar.png")
        self.desk.screenshot(shot)
        return icon_picture.find(shot, TRAY, self.desk.work)

    def _click(self, icon, button):
        x, y, w, h = icon
        self.desk.pointer_at(x + w // 2, y + h // 2)
        self.desk.wlrctl("pointer", "click", button)
        # Off the bar again, where its hover would change the icon's look.
        self.desk.pointer_at(SCREEN[2] // 2, SCREEN[3] - 1)

    def open_menu(self, program, icon):
        """A right click on the icon; waybar draws the menu the program
        exports at the pointer, a white box (the GTK theme's) that nothing
        else on this screen shows. It is open once such a box of two items'
        size is there and holds still; where it is (x, y, w, h)."""
        self._click(icon, "right")
        shot = os.path.join(self.desk.work, "menu.png")
        last = [None]

        def opened():
            self.desk.screenshot(shot)
            box = white_box(shot, (0, 0, SCREEN[2], 200))
            still, last[0] = box == last[0], box
            return still and box and box[2] >= 60 and box[3] >= 40 and box
        return poll("waybar's menu for the icon", opened, timeout=5)

    def choose(self, program, icon, label, shot=None):
        """The menu opened, and its item clicked: waybar's menu takes no
        keys, since labwc gives the bar's popups no keyboard."""
        x, y, w, h = self.open_menu(program, icon)
        if shot:
            sessions.settled_screenshot(self.desk, shot)
        row = h / 2
        self.desk.pointer_at(x + w // 2, int(y + row * MENU.index(label) + row / 2))
        self.desk.wlrctl("pointer", "click", "left")

    def activate(self, program, icon):
        self._click(icon, "left")

    def restart(self):
        # Ended (a crash, or the user), and started again as the user does:
        # nothing in a labwc session restarts it.
        self.stop_for_good()
        self.start()

    def stop_for_good(self):
        os.kill(self.desk.bar_pid(), signal.SIGTERM)
        poll("waybar gone", lambda: self.desk.bar_pid() is None, timeout=10)

    def start(self):
        self.desk.spawn("waybar", ["waybar", "-c", self.desk.waybar_config])
        self.desk.wait_bar()

    def work_area(self):
        # As labwc tells XWayland's clients: the screen less the bar.
        return placement.work_area(self.desk.env)


def covered_share(shot):
    """How much of the maximised other window's page, below its first
    lines, is not of the page's colour (its commonest)."""
    x, y, w, h = SCREEN
    histogram = subprocess.run(
        ["convert", shot, "-crop", f"{w}x{h - PAGE_TOP}+0+{PAGE_TOP}", "+repage", "-format", "%c",
         "histogram:info:"], capture_output=True, text=True, check=True).stdout
    counts = [int(n) for n in re.findall(r"^\s*(\d+):", histogram, re.M)]
    return 1 - max(counts) / sum(counts)


def white_box(shot, rect):
    """The box (x, y, w, h) around the rows inside rect that are white
    for more than 40 pixels (a menu's, not a tooltip's letters), or None."""
    x0, y0, w, h = rect
    pixels = region(shot, rect)
    stride = len(pixels) // h
    n = stride // w
    white = bytes([255, 255, 255])
    rows, columns = [], set()
    for y in range(h):
        row = pixels[y * stride:y * stride + w * n]
        found = [x for x in range(w) if row[x * n:x * n + 3] == white]
        if len(found) > 40:
            rows.append(y)
            columns.update(found)
    if not rows:
        return None
    return x0 + min(columns), y0 + rows[0], max(columns) - min(columns) + 1, rows[-1] - rows[0] + 1


def run_row(desk, kind):
    """Each check of the row in one session, as panel_row.run_row runs them;
    the stored place only under XWayland: a Wayland client is never told
    where its window is, and keeps no place."""
    bar = Waybar(desk, LabwcScreen(desk, x11=(kind == "xwayland")))
    shot_name = "labwc" if kind == "wayland" else "labwc-xwayland"
    p = Program(desk, desk.exe, ["/m"], profile=profile_text(message="Done by keyboard"))
    try:
        panel_row.check_icon_and_menu(bar, p, shot_name)
        icon = panel_row.check_restart(bar, p)
        panel_row.check_exit(bar, p, icon)
    finally:
        p.stop()
    panel_row.check_panel_gone(bar, desk.exe)
    bar.start()
    check_finish_noticed(desk, bar.screen, desk.exe,
                         other_env={"GDK_BACKEND": "wayland" if kind == "wayland" else "x11"},
                         shot=os.path.join(shots_folder(), shot_name + "-finish.png"))
    if kind == "xwayland":
        # labwc tells its X clients nothing of the frame it draws around
        # them (no _NET_FRAME_EXTENTS): what the program can keep inside
        # the work area is its window, and labwc's title bar goes above it.
        placement.check_stored_places_fit(desk, desk.exe, "labwc under XWayland",
                                          area=placement.work_area(desk.env))


def scenario(exe, work, kind):
    desk = LabwcDesktop(work)
    with desk:
        desk.exe = exe
        desk.env["QT_QPA_PLATFORM"] = "wayland" if kind == "wayland" else "xcb"
        run_row(desk, kind)


def main():
    args = sys.argv[1:]
    if len(args) == 2 and args[0] == "start":
        work = os.path.abspath(args[1])
        os.makedirs(work, exist_ok=True)
        sessions.hold_by_hand(LabwcDesktop(work), ("WAYLAND_DISPLAY", "DISPLAY",
                                                  "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"))
        return
    if len(args) != 2 or args[1] not in ("wayland", "xwayland"):
        sys.exit(__doc__)
    missing = missing_programs(TOOLS)
    if "labwc" in missing:
        print("labwc is not installed: Debian ships it from Debian 13 on, none in Debian 12")
    skip_if_missing(missing)
    exe, kind = os.path.abspath(args[0]), args[1]
    run_scenario(f"velkin-labwc-{kind}-", lambda work: scenario(exe, work, kind))


if __name__ == "__main__":
    main()
