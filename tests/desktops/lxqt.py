#!/usr/bin/python3
"""Velkin on LXQt, the session started here on a virtual X display and thrown
away afterwards: lxqt-session as startlxqt starts it, with openbox as its
window manager and lxqt-panel as its module, the panel's status-notifier
tray and its XEmbed tray both in it (Debian's default panel).

The icon is found on the panel by its picture; a right click on it opens
LXQt's own menu, drawn by the panel from the one the program
exports, and a left click is LXQt's activation. The session restarts a
panel that crashed; asked to stop the panel's module, it leaves it stopped.

Usage: lxqt.py EXE
       lxqt.py start DIR   a session to look at by hand
Exits 77 (skipped) when LXQt is not installed.
"""
import os
import shutil
import signal
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import icon_picture  # noqa: E402
import panel_row  # noqa: E402
import sessions  # noqa: E402
from sessions import poll, quiet  # noqa: E402
from sni import Bus  # noqa: E402
from velkin_desktops import X11Screen  # noqa: E402
from velkin_testing import missing_programs, run_scenario, skip_if_missing  # noqa: E402

PANEL_ENTRY = "/etc/xdg/autostart/lxqt-panel.desktop"
MODULE = "lxqt-panel.desktop"
TOOLS = ["lxqt-session", "lxqt-panel", "openbox", "Xvfb", "dbus-daemon", "xdotool", "xprop",
         "xwininfo", "wmctrl", "import", "compare"]


class LXQtDesktop(sessions.XDesktop):
    """Xvfb and a session bus, then lxqt-session with what startlxqt sets."""

    def __init__(self, work):
        super().__init__(work, window_manager=False)
        # The session's autostart holds the panel alone: the machine's own
        # folder has other desktops' services too, which an LXQt session
        # there would start as well. LXQt's defaults are under /usr/share.
        config_dirs = os.path.join(work, "xdg")
        os.makedirs(os.path.join(config_dirs, "autostart"))
        shutil.copy(PANEL_ENTRY, os.path.join(config_dirs, "autostart"))
        own = os.path.join(self.env["XDG_CONFIG_HOME"], "lxqt")
        os.makedirs(own, exist_ok=True)
        with open(os.path.join(own, "session.conf"), "w") as f:
            f.write("[General]\nwindow_manager=openbox\n")
        self.env.update(XDG_CONFIG_DIRS=config_dirs + ":/usr/share", QT_PLATFORM_PLUGIN="lxqt",
                        QT_QPA_PLATFORMTHEME="lxqt", XDG_MENU_PREFIX="lxqt-",
                        XDG_CURRENT_DESKTOP="LXQt")
        self.bus_client = Bus(self.env["DBUS_SESSION_BUS_ADDRESS"])
        try:
            self.spawn("session", ["lxqt-session"])
            self.wait_panel()
        except BaseException:
            self.stop()
            raise

    def panel_pid(self):
        found = panel_row.descendants(self.processes["session"].pid, "lxqt-panel")
        return found[0] if found else None

    def wait_panel(self, not_pid=None):
        """The panel up: its status-notifier host registered, its XEmbed
        tray's selection owned, its window shown."""
        poll("lxqt-panel", lambda: self.panel_pid() not in (None, not_pid), timeout=20)
        poll("lxqt-panel's status-notifier host", self.bus_client.host_registered, timeout=20)
        poll("lxqt-panel's XEmbed tray", self.xembed_tray_owned, timeout=10)
        poll("lxqt-panel's window", self.panel_window, timeout=10)

    def panel_window(self):
        """The panel's window on the screen (x, y, w, h)."""
        pid = self.panel_pid()
        for w in panel_row.own_windows(self.env, pid) if pid else []:
            if "_NET_WM_WINDOW_TYPE_DOCK" in quiet("xprop", "-id", str(w), "_NET_WM_WINDOW_TYPE",
                                                   env=self.env):
                return panel_row.window_rect(self.env, w)
        return None

    def session_call(self, method, *args):
        subprocess.run(["dbus-send", "--session", "--type=method_call", "--dest=org.lxqt.session",
                        "/LXQtSession", "org.lxqt.session." + method,
                        *("string:" + a for a in args)],
                       env=self.env, capture_output=True, check=True)


class LXQtPanel(panel_row.Panel):
    name = "lxqt-panel"
    area = {"status_notifier": True}

    def icon(self, program):
        # Where the program's Qt docked by XEmbed, the tray holds its window.
        window = panel_row.docked_window(self.desk.env, program)
        if window:
            return panel_row.window_rect(self.desk.env, window)
        if not self.desk.bus_client.items_of(program.pid):
            return None
        panel = self.desk.panel_window()
        shot = os.path.join(self.desk.work, "panel.png")
        self.desk.screenshot(shot)
        return panel and icon_picture.find(shot, panel, self.desk.work)

    def _click(self, icon, button):
        x, y, w, h = icon
        quiet("xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", str(button),
              env=self.desk.env)

    def open_menu(self, program, icon):
        self._click(icon, 3)
        return poll("LXQt's menu for the icon",
                    lambda: panel_row.popup_menus(self.desk.env, self.desk.panel_pid()),
                    timeout=5)

    def choose(self, program, icon, label, shot=None):
        self.open_menu(program, icon)
        if shot:
            sessions.settled_screenshot(self.desk, shot)
        panel_row.choose_by_keys(self.desk.env, label)

    def activate(self, program, icon):
        self._click(icon, 1)

    def restart(self):
        # A crash: the session starts the module again.
        old = self.desk.panel_pid()
        os.kill(old, signal.SIGKILL)
        self.desk.wait_panel(not_pid=old)

    def stop_for_good(self):
        self.desk.session_call("stopModule", MODULE)
        poll("lxqt-panel stopped", lambda: self.desk.panel_pid() is None, timeout=10)

    def start(self):
        self.desk.session_call("startModule", MODULE)
        self.desk.wait_panel()


def scenario(exe, work):
    desk = LXQtDesktop(work)
    with desk:
        panel_row.run_row(LXQtPanel(desk, X11Screen(desk.env)), exe, "lxqt")


def main():
    args = sys.argv[1:]
    if len(args) == 2 and args[0] == "start":
        work = os.path.abspath(args[1])
        os.makedirs(work, exist_ok=True)
        sessions.hold_by_hand(LXQtDesktop(work), ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS"))
        return
    if len(args) != 1:
        sys.exit(__doc__)
    skip_if_missing(missing_programs(TOOLS))
    exe = os.path.abspath(args[0])
    run_scenario("velkin-lxqt-", lambda work: scenario(exe, work))


if __name__ == "__main__":
    main()
