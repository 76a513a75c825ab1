#!/usr/bin/python3
"""Velkin on MATE (mate-panel 1.27 on Debian 12 and 13) on X11, as
mate-session starts it: marco, the window manager, then mate-panel, whose
notification area (an applet in a process of its own, started over the
bus) takes XEmbed icons and status-notifier items alike and draws the
items' menus. The row of checks is panel_row.py's (gtk_panels.py).

Usage: mate.py EXE
       mate.py start DIR   the desktop by hand, until interrupted
Exits 77 (skipped) when MATE is not installed.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gtk_panels  # noqa: E402
from sessions import poll  # noqa: E402
from sni import WATCHER  # noqa: E402


class MateDesktop(gtk_panels.PanelDesktop):
    name = "MATE"
    panel_package = "mate-panel"
    session_env = {"XDG_CURRENT_DESKTOP": "MATE", "XDG_SESSION_DESKTOP": "mate",
                   "DESKTOP_SESSION": "mate"}

    def start_session(self):
        self.spawn("marco", ["marco"])
        poll("marco", self.wm_running, timeout=10)
        self.start_panel()

    def start_panel(self):
        self.spawn("mate-panel", ["mate-panel"])
        poll("the notification area's status-notifier host", self.host_registered, timeout=20)
        poll("the notification area's XEmbed tray", self.xembed_tray_owned, timeout=10)

    def stop_panel(self):
        self.end("mate-panel")
        # The notification area goes with it.
        poll("the notification area gone", lambda: not self.bus_client.owner_pid(WATCHER),
             timeout=10)

    def menu_process(self):
        # The notification area's applet, which owns the watcher.
        return self.bus_client.owner_pid(WATCHER)


if __name__ == "__main__":
    gtk_panels.main(MateDesktop, ["marco", "mate-panel"], "mate", __doc__)
