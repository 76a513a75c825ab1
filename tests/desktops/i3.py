#!/usr/bin/python3
"""Velkin on i3, started here on a virtual X display and thrown away
afterwards: i3 with the configuration its first start writes
(i3-config-wizard, with its default modifier, the Windows key), whose bar
block starts i3bar with its XEmbed tray (i3 has no status-notifier
watcher). i3 tiles, and floats the fixed-size dialog and the message box.

The configuration's exec lines are left out: they start the machine's
autostart entries (other desktops' too, here), a screen locker and the
network applet, none of them part of i3. i3 starts i3bar anew
with its in-place restart (what Mod+Shift+r does); an i3bar that ended
stays away. i3 names no work area: the workspace's area, less the bar,
is where a window fits.

Usage: i3.py EXE
       i3.py start DIR   a session to look at by hand
Exits 77 (skipped) when i3 is not installed.
"""
import json
import os
import signal
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import panel_row  # noqa: E402
import sessions  # noqa: E402
from sessions import poll  # noqa: E402
from velkin_desktops import X11Screen  # noqa: E402
from velkin_testing import missing_programs, run_scenario, skip_if_missing  # noqa: E402

TOOLS = ["i3", "i3bar", "i3-msg", "i3status", "i3-config-wizard", "Xvfb", "dbus-daemon", "xdotool", "xprop",
         "xwininfo", "wmctrl", "import", "compare"]


class I3Desktop(sessions.XDesktop):
    def __init__(self, work):
        super().__init__(work, window_manager=False)
        config = os.path.join(self.env["XDG_CONFIG_HOME"], "i3", "config")
        # It writes the file, then fails to tell an i3 that is not running yet.
        subprocess.run(["i3-config-wizard", "-m", "win"], env=self.env, capture_output=True,
                       timeout=30)
        if not os.path.exists(config):
            self.stop()
            raise sessions.Failure("i3-config-wizard wrote no configuration")
        with open(config) as f:
            lines = [line for line in f if not line.lstrip().startswith("exec")]
        with open(config, "w") as f:
            f.writelines(lines)
        try:
            self.spawn("i3", ["i3"])
            self.wait_bar()
        except BaseException:
            self.stop()
            raise

    def msg(self, *args):
        return subprocess.run(["i3-msg", *args], env=self.env, capture_output=True, text=True,
                              timeout=10).stdout

    def bar_pid(self):
        # i3 starts its bar detached (a double fork): it is known by the
        # session's IPC socket on its command line.
        socket = b"--socket=" + self.runtime.encode()
        return sessions.detached_process("i3bar", lambda args: any(a.startswith(socket)
                                                                   for a in args))

    def wait_bar(self, not_pid=None):
        poll("i3bar", lambda: self.bar_pid() not in (None, not_pid), timeout=15)
        poll("i3bar's XEmbed tray", self.xembed_tray_owned, timeout=10)


class I3Screen(X11Screen):
    def minimised(self, program):
        # i3 has no minimised state: a window asked to minimise stays shown.
        return self.window(program)


class I3Bar(panel_row.XEmbedPanel):
    name = "i3bar"

    def restart(self):
        old = self.desk.bar_pid()
        self.desk.msg("restart")
        self.desk.wait_bar(not_pid=old)

    def stop_for_good(self):
        os.kill(self.desk.bar_pid(), signal.SIGTERM)
        poll("i3bar gone", lambda: self.desk.bar_pid() is None, timeout=10)

    def start(self):
        self.restart()

    def work_area(self):
        # The focused workspace's area: the output less the bar.
        for space in json.loads(self.desk.msg("-t", "get_workspaces") or "[]"):
            if space.get("focused"):
                r = space["rect"]
                return r["x"], r["y"], r["width"], r["height"]
        return None


def scenario(exe, work):
    desk = I3Desktop(work)
    with desk:
        panel_row.run_row(I3Bar(desk, I3Screen(desk.env)), exe, "i3")


def main():
    args = sys.argv[1:]
    if len(args) == 2 and args[0] == "start":
        work = os.path.abspath(args[1])
        os.makedirs(work, exist_ok=True)
        sessions.hold_by_hand(I3Desktop(work), ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS"))
        return
    if len(args) != 1:
        sys.exit(__doc__)
    skip_if_missing(missing_programs(TOOLS))
    exe = os.path.abspath(args[0])
    run_scenario("velkin-i3-", lambda work: scenario(exe, work))


if __name__ == "__main__":
    main()
