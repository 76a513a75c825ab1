"""Cinnamon, MATE and Budgie on X11 (cinnamon.py, mate.py, budgie.py): each
session's window manager and panel on a virtual display, started as the
desktop's own session starts them (its session manager left out), and the
panel as panel_row.py's row of checks needs it.

Where the program's icon is a status-notifier item, the panel draws it:
it is found on the screen by its picture, in the right half of the panels'
rows (the left holds the task lists, which show it for the dialog); the
menu is the panel's own, a popup window of the process that draws it, and
a click activates. An XEmbed icon is the program's own window in the tray,
with its own menu, and a double click restores.
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import icon_picture  # noqa: E402
import panel_row  # noqa: E402
import placement  # noqa: E402
import sessions  # noqa: E402
from sessions import poll, quiet  # noqa: E402
from sni import Bus  # noqa: E402
from velkin_desktops import X11Screen  # noqa: E402
from velkin_testing import missing_programs, run_scenario, skip_if_missing  # noqa: E402

TOOLS = ["Xvfb", "dbus-daemon", "dbus-update-activation-environment", "xdotool", "xprop",
         "xwininfo", "wmctrl", "import", "convert", "compare"]


class PanelDesktop(sessions.XDesktop):
    """Xvfb, the session bus and an empty system bus, the session's
    variables, then what the subclass starts. It names the session (`name`,
    `session_env`, `panel_package`, whose version the test prints)."""

    name = ""
    session_env = {}
    panel_package = ""

    def __init__(self, work):
        super().__init__(work, window_manager=False)
        try:
            self.env.update(XDG_SESSION_TYPE="x11", **self.session_env)
            # What the buses start (the panel's applets, the watcher) gets the
            # session's variables too.
            subprocess.run(["dbus-update-activation-environment", "--all"], env=self.env,
                           capture_output=True, check=True)
            self.start_system_bus()
            self.bus_client = Bus(self.env["DBUS_SESSION_BUS_ADDRESS"])
            self.start_session()
        except BaseException:
            self.stop()
            raise

    def start_session(self):
        """The window manager, the panel and what runs beside them."""
        raise NotImplementedError

    def start_panel(self):
        """The panel (again), as the session starts it; back once it says so."""
        raise NotImplementedError

    def stop_panel(self):
        raise NotImplementedError

    def menu_process(self):
        """The PID of the process that draws a status-notifier item's menu."""
        raise NotImplementedError

    def menu_read(self, program):
        """Whether the panel is ready to show the program's menu; one that
        reads it only when asked to show it always is."""
        return True

    def wm_running(self):
        return placement.wm_running(self.env)

    def host_registered(self):
        return self.bus_client.host_registered()

    def stop(self):
        super().stop()
        self.end_left_in_home()


def panel_rows(env):
    """The panels' rows, above and below the work area, as (x, y, w, h)."""
    area = placement.work_area(env)
    if not area:
        return []
    _, y, _, h = area
    width, height = panel_row.FULL_SCREEN[2:]
    return [(0, top, width, bottom - top) for top, bottom in ((0, y), (y + h, height))
            if bottom - top >= 16]


def tray_rows(env):
    """The right half of the panels' rows."""
    return [(x + w // 2, y, w // 2, h) for x, y, w, h in panel_rows(env)]


def inside(rect, area):
    x, y, w, h = rect
    ax, ay, aw, ah = area
    return x >= ax and y >= ay and x + w <= ax + aw and y + h <= ay + ah


def command_of(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return os.path.basename(f.read().split(b"\0")[0].decode())
    except (OSError, TypeError, IndexError):
        return "?"


class GtkPanel(panel_row.XEmbedPanel):
    """The panel of a PanelDesktop, for either kind of icon."""

    def __init__(self, desk, screen):
        super().__init__(desk, screen)
        self.name = f"{desk.name}'s panel"
        self.said_kind = False

    def _item(self, program):
        return self.desk.bus_client.items_of(program.pid)

    def icon(self, program):
        if not self._item(program):
            self.area = {"xembed": True}
            # Once the tray has laid it out inside the panel.
            rect = super().icon(program)
            return rect if rect and any(inside(rect, rows) for rows in
                                        panel_rows(self.desk.env)) else None
        self.area = {"status_notifier": True}
        shot = os.path.join(self.desk.work, "panel.png")
        self.desk.screenshot(shot)
        for rows in tray_rows(self.desk.env):
            found = icon_picture.find(shot, rows, self.desk.work)
            if found:
                return found
        return None

    def open_menu(self, program, icon):
        if not self._item(program):
            # Where the icon is now: a tray may lay its icons out anew.
            menu = super().open_menu(program, self.icon(program) or icon)
            self._say("an XEmbed icon", "the program's own")
            return menu
        poll(f"{self.name} to read the icon's menu", lambda: self.desk.menu_read(program),
             timeout=10)
        self._click(icon, "3")
        pid = self.desk.menu_process()
        menu = poll(f"{self.name}'s own menu for the icon",
                    lambda: panel_row.popup_menus(self.desk.env, pid), timeout=5)
        self._say("a status-notifier item", f"the desktop's own, drawn by {command_of(pid)}")
        return menu

    def _say(self, kind, menu):
        if not self.said_kind:
            print(f"{self.desk.name}: the icon is {kind}; its menu {menu}")
            self.said_kind = True

    def activate(self, program, icon):
        if self._item(program):
            self._click(icon, "1")
        else:
            super().activate(program, icon)

    def restart(self):
        self.desk.stop_panel()
        self.desk.start_panel()

    def stop_for_good(self):
        self.desk.stop_panel()

    def start(self):
        self.desk.start_panel()


def main(desktop, tools, shot_name, doc):
    """The test of one desktop: EXE as its only argument; `start DIR`
    starts the desktop to look at by hand instead."""
    args = sys.argv[1:]
    if args[:1] == ["start"] and len(args) == 2:
        work = os.path.abspath(args[1])
        os.makedirs(work, exist_ok=True)
        return sessions.hold_by_hand(desktop(work), (
            "DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS", "XDG_RUNTIME_DIR",
            "XDG_CURRENT_DESKTOP"))
    if len(args) != 1:
        sys.exit(doc)
    exe = os.path.abspath(args[0])
    skip_if_missing(missing_programs(TOOLS + tools))

    def scenario(work):
        desk = desktop(work)
        with desk:
            version = quiet("dpkg-query", "-W", "-f", "${Version}", desk.panel_package).strip()
            print(f"{desk.name}: {desk.panel_package} {version}")
            panel_row.run_row(GtkPanel(desk, X11Screen(desk.env)), exe, shot_name)
    run_scenario(f"velkin-{shot_name}-", scenario, parent=os.environ.get("VELKIN_DESKTOP_WORK"))

