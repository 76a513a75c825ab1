#!/usr/bin/python3
"""Velkin on LXDE, started here on a virtual X display and thrown away
afterwards: startlxde, as the display manager runs it, whose lxsession
starts openbox-lxde and lxpanel with the LXDE profile, the panel's XEmbed
tray in it (lxpanel has no status-notifier host).

lxsession starts a crashed panel again and leaves one that the user ended
(SIGTERM) ended. It also starts the machine's autostart entries, other
desktops' services among them here (their tray icons too): the session's
user has switched those off, as lxsession-edit does, with entries of their
own that hide them.

Usage: lxde.py EXE
       lxde.py start DIR   a session to look at by hand
Exits 77 (skipped) when LXDE is not installed.
"""
import glob
import os
import signal
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import panel_row  # noqa: E402
import placement  # noqa: E402
import sessions  # noqa: E402
from sessions import poll  # noqa: E402
from velkin_desktops import X11Screen  # noqa: E402
from velkin_testing import missing_programs, run_scenario, skip_if_missing  # noqa: E402

LXDE_CONFIG = ["lxsession/LXDE", "lxpanel/LXDE"]
SYSTEM_AUTOSTART = "/etc/xdg/autostart"
TOOLS = ["startlxde", "lxsession", "lxpanel", "openbox", "Xvfb", "dbus-daemon", "xdotool",
         "xprop", "xwininfo", "wmctrl", "import", "compare"]


class LXDEDesktop(sessions.XDesktop):
    def __init__(self, work):
        super().__init__(work, window_manager=False)
        own = os.path.join(self.env["XDG_CONFIG_HOME"], "autostart")
        os.makedirs(own)
        for entry in glob.glob(os.path.join(SYSTEM_AUTOSTART, "*.desktop")):
            with open(os.path.join(own, os.path.basename(entry)), "w") as f:
                f.write("[Desktop Entry]\nType=Application\nHidden=true\n")
        try:
            self.spawn("session", ["startlxde"])
            poll("openbox-lxde", lambda: placement.wm_running(self.env), timeout=15)
            self.wait_panel()
        except BaseException:
            self.stop()
            raise

    def panel_pid(self):
        found = panel_row.descendants(self.processes["session"].pid, "lxpanel")
        if not found and self.alive("panel"):
            return self.processes["panel"].pid
        return found[0] if found else None

    def wait_panel(self, not_pid=None):
        poll("lxpanel", lambda: self.panel_pid() not in (None, not_pid), timeout=15)
        poll("lxpanel's XEmbed tray", self.xembed_tray_owned, timeout=10)


class LXPanel(panel_row.XEmbedPanel):
    name = "lxpanel"

    def restart(self):
        # A crash: lxsession starts the panel again.
        old = self.desk.panel_pid()
        os.kill(old, signal.SIGKILL)
        self.desk.wait_panel(not_pid=old)

    def stop_for_good(self):
        os.kill(self.desk.panel_pid(), signal.SIGTERM)
        poll("lxpanel gone", lambda: self.desk.panel_pid() is None, timeout=10)

    def start(self):
        # As the user starts it again, from a terminal or the run box.
        self.desk.spawn("panel", ["lxpanel", "--profile", "LXDE"])
        self.desk.wait_panel()


def scenario(exe, work):
    desk = LXDEDesktop(work)
    with desk:
        panel_row.run_row(LXPanel(desk, X11Screen(desk.env)), exe, "lxde")


def main():
    args = sys.argv[1:]
    if len(args) == 2 and args[0] == "start":
        work = os.path.abspath(args[1])
        os.makedirs(work, exist_ok=True)
        sessions.hold_by_hand(LXDEDesktop(work), ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS"))
        return
    if len(args) != 1:
        sys.exit(__doc__)
    skip_if_missing(missing_programs(TOOLS) + [part for part in LXDE_CONFIG if not os.path.isdir(
        os.path.join("/etc/xdg", part))])
    exe = os.path.abspath(args[0])
    run_scenario("velkin-lxde-", lambda work: scenario(exe, work))


if __name__ == "__main__":
    main()
