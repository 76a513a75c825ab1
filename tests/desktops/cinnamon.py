#!/usr/bin/python3
"""Velkin on Cinnamon (5.6 on Debian 12, 6.4 on Debian 13) on X11, as
cinnamon-session starts it: cinnamon, which is window manager and panel in
one, then xapp-sn-watcher, which shows status-notifier items in the panel
as XApp status icons and draws their menus. Cinnamon restarted
(cinnamon --replace) is the panel's restart; with it gone for good, muffin
alone manages the windows. The row of checks is panel_row.py's
(gtk_panels.py).

Usage: cinnamon.py EXE
       cinnamon.py start DIR   the desktop by hand, until interrupted
Exits 77 (skipped) when Cinnamon is not installed.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gtk_panels  # noqa: E402
from sessions import poll  # noqa: E402
from sni import WATCHER  # noqa: E402

# The name Cinnamon's panel owns while it shows XApp status icons.
MONITOR = "org.x.StatusIconMonitor.cinnamon_0"
# The watcher as the session starts it (its place differs between releases).
AUTOSTART = "/etc/xdg/autostart/xapp-sn-watcher.desktop"


def watcher_command():
    try:
        with open(AUTOSTART) as f:
            return re.search(r"^Exec=(\S+)", f.read(), re.M).group(1)
    except (OSError, AttributeError):
        return "xapp-sn-watcher"


class CinnamonDesktop(gtk_panels.PanelDesktop):
    name = "Cinnamon"
    panel_package = "cinnamon"
    session_env = {"XDG_CURRENT_DESKTOP": "X-Cinnamon", "XDG_SESSION_DESKTOP": "cinnamon",
                   "DESKTOP_SESSION": "cinnamon"}

    def start_session(self):
        # Before any item: the watcher reads an item's menu when it registers.
        self.spawn("menu-reads", ["dbus-monitor", "--session",
                                  "type='method_call',member='GetLayout'", "type='method_return'"])
        poll("the bus monitor", lambda: os.path.getsize(self.menu_reads()) > 0)
        # cinnamon in the session's window-manager phase, the watcher in its
        # panel phase, after it.
        self.start_panel()
        self.spawn("sn-watcher", [watcher_command()])
        poll("xapp-sn-watcher's host", self.host_registered, timeout=10)

    def start_panel(self):
        self.end("muffin")
        self.spawn("cinnamon", ["cinnamon", "--replace"])
        poll("Cinnamon's window manager", self.wm_running, timeout=20)
        poll("Cinnamon's panel showing status icons", lambda: self.bus_client.owner_pid(MONITOR),
             timeout=20)
        poll("Cinnamon's XEmbed tray", self.xembed_tray_owned, timeout=10)
        if self.alive("sn-watcher"):
            poll("xapp-sn-watcher's host", self.host_registered, timeout=10)

    def stop_panel(self):
        self.end("cinnamon")
        # Cinnamon's window manager alone keeps the windows framed.
        self.spawn("muffin", ["muffin", "--replace"])
        poll("muffin", self.wm_running, timeout=20)

    def menu_process(self):
        # The panel may have had the bus start the watcher before the session
        # did: the one that owns the name.
        return self.bus_client.owner_pid(WATCHER)

    def menu_reads(self):
        return os.path.join(self.work, "menu-reads.log")

    def menu_read(self, program):
        """xapp-sn-watcher builds the menu it shows from the exported one
        when the item registers, before any click, and keeps it while
        Cinnamon restarts: a right click before it has the answer opens
        nothing. Told by the bus: its GetLayout call answered."""
        watcher = self.bus_client.owner_name(WATCHER)
        program_names = {service for service, _ in self.bus_client.items_of(program.pid)}
        calls, answered = set(), False
        with open(self.menu_reads(), errors="replace") as f:
            for line in f:
                fields = dict(re.findall(r"(\w+)=(\S+)", line))
                route = (fields.get("sender"), fields.get("destination"))
                if line.startswith("method call") and route[0] == watcher and \
                        route[1] in program_names:
                    calls.add((route, fields.get("serial")))
                elif line.startswith("method return") and \
                        ((route[1], route[0]), fields.get("reply_serial")) in calls:
                    answered = True
        return answered


if __name__ == "__main__":
    gtk_panels.main(CinnamonDesktop, ["cinnamon", "muffin", watcher_command()], "cinnamon",
                    __doc__)
