#!/usr/bin/python3
"""Velkin on Budgie (10.7 on Debian 12, 10.9 on Debian 13) on X11, as its
session starts it, phase by phase: budgie-wm, the window manager, then
budgie-panel with its own tray applet, then budgie-daemon. Budgie 10.7's
tray is an XEmbed tray; 10.9's shows status-notifier items and draws their
menus, and its watcher is budgie-daemon's. The row of checks is
panel_row.py's (gtk_panels.py).

Usage: budgie.py EXE
       budgie.py start DIR   the desktop by hand, until interrupted
Exits 77 (skipped) when Budgie is not installed.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gtk_panels  # noqa: E402
from sessions import poll  # noqa: E402

# The names the tray applets and budgie-daemon own as hosts on Budgie 10.9.
HOST = "org.freedesktop.StatusNotifierHost-budgie_"


class BudgieDesktop(gtk_panels.PanelDesktop):
    name = "Budgie"
    panel_package = "budgie-core"
    session_env = {"XDG_CURRENT_DESKTOP": "Budgie:GNOME", "XDG_SESSION_DESKTOP": "budgie-desktop",
                   "DESKTOP_SESSION": "budgie-desktop"}

    def start_session(self):
        self.spawn("budgie-wm", ["budgie-wm"])
        poll("budgie-wm", self.wm_running, timeout=20)
        self.start_panel()
        self.spawn("budgie-daemon", ["budgie-daemon"])
        poll("budgie-panel's tray", self.tray_ready, timeout=20)

    def tray_ready(self):
        """Budgie 10.7's XEmbed tray, or 10.9's applet registered as a host
        (budgie-daemon registers a host of its own, panel or not)."""
        return self.xembed_tray_owned() or any(
            n.startswith(HOST) and n != HOST + "daemon" for n in self.bus_client.names())

    def start_panel(self):
        self.spawn("budgie-panel", ["budgie-panel"])
        if self.alive("budgie-daemon"):
            poll("budgie-panel's tray", self.tray_ready, timeout=20)

    def stop_panel(self):
        self.end("budgie-panel")

    def menu_process(self):
        return self.processes["budgie-panel"].pid


if __name__ == "__main__":
    gtk_panels.main(BudgieDesktop, ["budgie-wm", "budgie-panel", "budgie-daemon"], "budgie",
                    __doc__)
