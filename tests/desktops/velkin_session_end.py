#!/usr/bin/python3
"""The end of the desktop session, on real desktops started here: what the
program holds when the session goes must be in its profile, and the program
must never keep the session from ending.

Usage: velkin_session_end.py EXE SCENARIO

  sigterm               SIGTERM, as systemd ends a Wayland session's
                        applications, with a countdown armed and fields
                        changed since, the dialog shown
  xfce4-session-shown   a logout of xfce4-session, a real X11 session
                        manager, with the dialog shown and changed fields
  xfce4-session-hidden  the same with the dialog in the tray, after its
                        countdown finished there

Exits 77 (skipped) when a desktop's programs are not installed.
"""
import os
import re
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import sessions  # noqa: E402
from sessions import Failure, poll, quiet  # noqa: E402
from velkin_desktops import (Program, X11Screen, arm_keys, check_message_box,  # noqa: E402
                             check_stays_hidden, checked, docked_icon, profile_text, text_in)
from velkin_testing import (deadline, missing_programs, missing_xembed_tray,  # noqa: E402
                            run_scenario, skip_if_missing)

MESSAGE = "Tea is ready"

# A session of one window manager and nothing else, asking nothing at logout.
XFCE4_SESSION = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-session" version="1.0">
  <property name="general" type="empty">
    <property name="SaveOnExit" type="bool" value="false"/>
    <property name="AutoSave" type="bool" value="false"/>
    <property name="PromptOnLogout" type="bool" value="false"/>
  </property>
  <property name="sessions" type="empty">
    <property name="Failsafe" type="empty">
      <property name="IsFailsafe" type="bool" value="true"/>
      <property name="Count" type="int" value="1"/>
      <property name="Client0_Command" type="array">
        <value type="string" value="xfwm4"/>
      </property>
      <property name="Client0_PerScreen" type="bool" value="false"/>
    </property>
  </property>
</channel>
"""


def entries(program):
    """The profile's entries by their names, sections left out."""
    return dict(re.findall(r"^([^=\[\n]+)=(.*)$", program.profile(), re.M))


def expect_entries(program, expected, when):
    held = entries(program)
    wrong = {k: held.get(k) for k, v in expected.items() if held.get(k) != v}
    if wrong:
        raise Failure(f"{when}, the profile holds {wrong}, not {expected}")


# The countdown's seconds: still running when the session ends, just after
# the keys that follow its start (each awaited), even on a slow machine.
# Restarted after its end, the program finishes it at its first tick.
ARMED = min(59, round(deadline(3)))


def arm_then_change(screen, program):
    """A countdown of ARMED seconds armed by keyboard, then the minutes
    typed and the message ticked: changes that only a full save keeps. The
    screen's desktop watches its programs' accessibility: each key has been
    taken, the last one too, before what comes next."""
    dialog = poll("the dialog", lambda: screen.window(program), timeout=5)
    screen.press(dialog, *arm_keys(ARMED))
    armed = time.monotonic()
    screen.press(dialog, ("alt+p", checked("Play a Sound...")),
                 ("alt+p", checked("Play a Sound...", on=False)),
                 "shift+Tab", "shift+Tab", ("5", text_in("Minutes")),
                 ("alt+d", checked("Display a message...")))
    print(f"from the start of the {ARMED} s countdown to the last key taken: "
          f"{time.monotonic() - armed:.1f} s")
    return time.monotonic()


CHANGED = {"ButtonMode": "2", "Edit%20Seconds": str(ARMED), "Edit%20Minutes": "5",
           "EnableMsg": "1"}


def check_countdown_runs_again(desk, screen, exe, home):
    """Restarted on the profile left behind: the countdown runs on to its
    message, which only shows because the tick on it was kept."""
    p = Program(desk, exe, home=home)
    try:
        check_message_box(screen, p)
    finally:
        p.stop()


def scenario_sigterm(exe, work):
    desk = sessions.XDesktop(work)
    with desk:
        screen = X11Screen(desk.env, desk.watch_accessibility())
        p = Program(desk, exe, profile=profile_text(extra=[f'Msg="{MESSAGE}"', "EnableMsg=0"]))
        try:
            arm_then_change(screen, p)
            p.process.send_signal(signal.SIGTERM)
            status = p.wait_exit(5)
            if status != 0:
                raise Failure(f"SIGTERM ended the program with status {status}, unsaved")
        finally:
            p.stop()
        expect_entries(p, CHANGED, "after SIGTERM")
        check_countdown_runs_again(desk, screen, exe, p.home)


class XfceSession:
    """xfce4-session on the desktop's display, with its window manager; the
    program started into it, as the session manager's own children are."""

    def __init__(self, desk):
        self.desk = desk
        channel = os.path.join(desk.env["XDG_CONFIG_HOME"], "xfce4", "xfconf",
                               "xfce-perchannel-xml")
        os.makedirs(channel, exist_ok=True)
        with open(os.path.join(channel, "xfce4-session.xml"), "w") as f:
            f.write(XFCE4_SESSION)
        self.process = desk.spawn("xfce4-session", ["xfce4-session"])
        child = poll("the session's window manager", lambda: quiet(
            "pgrep", "-P", str(self.process.pid), "-x", "xfwm4").split(), timeout=15)[0]
        with open(f"/proc/{child}/environ") as f:
            environ = dict(e.split("=", 1) for e in f.read().split("\0") if "=" in e)
        # The session manager's address, and where its ICE key lies.
        self.env = {k: environ[k] for k in ("SESSION_MANAGER", "XDG_RUNTIME_DIR", "ICEAUTHORITY")
                    if k in environ}
        poll("the window manager", lambda: "_NET_SUPPORTING_WM_CHECK" in quiet(
            "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=desk.env))

    def logout(self, program):
        """The user's logout; the session must end within a few seconds, as
        it does with no program in it."""
        start = time.monotonic()
        quiet("xfce4-session-logout", "--logout", env=self.desk.env)
        try:
            self.process.wait(deadline(30))
        except subprocess.TimeoutExpired:
            raise Failure("the session did not end: the logout was called off")
        took = time.monotonic() - start
        print(f"the session ended {took:.1f} s after the logout")
        if took > deadline(5):
            raise Failure(f"the program held the logout for {took:.1f} s")
        status = program.wait_exit(5)
        if status != 0:
            raise Failure(f"the program ended with status {status} at the logout")


def scenario_xfce4_session_shown(exe, work):
    # No tray: a close box asked for by the toolkit would only minimise the
    # dialog, which stays a window that refuses to close.
    desk = sessions.XDesktop(work, window_manager=False)
    with desk:
        session = XfceSession(desk)
        screen = X11Screen(desk.env, desk.watch_accessibility())
        p = Program(desk, exe, profile=profile_text(extra=[f'Msg="{MESSAGE}"', "EnableMsg=0"]),
                    env_extra=session.env)
        try:
            arm_then_change(screen, p)
            session.logout(p)
        finally:
            p.stop()
        expect_entries(p, CHANGED, "after a logout with the dialog shown")
        # The session is gone; the restart checks what it left on a plain desktop.
        desk.spawn("openbox", ["openbox", "--sm-disable"])
        check_countdown_runs_again(desk, screen, exe, p.home)


def scenario_xfce4_session_hidden(exe, work):
    desk = sessions.XDesktop(work, window_manager=False)
    with desk:
        session = XfceSession(desk)
        desk.start_panel("trayer")
        screen = X11Screen(desk.env)
        # In the tray, a countdown that finishes there with no alert: the
        # countdown is over, though the last save says it runs.
        finish = time.monotonic() + 2
        p = Program(desk, exe, ["/m"], profile=profile_text(stop_in=2), env_extra=session.env)
        try:
            poll("the docked icon", lambda: docked_icon(desk, p))
            check_stays_hidden(screen, p)
            # Past the finish, which shows nothing, and the tick that finds it.
            time.sleep(max(0.0, finish - time.monotonic()) + deadline(1))
            session.logout(p)
        finally:
            p.stop()
        # Left running, the next start would finish it again at once.
        expect_entries(p, {"ButtonMode": "1"}, "after a logout with the dialog hidden")


SCENARIOS = {
    "sigterm": scenario_sigterm,
    "xfce4-session-shown": scenario_xfce4_session_shown,
    "xfce4-session-hidden": scenario_xfce4_session_hidden,
}


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in SCENARIOS:
        sys.exit(__doc__)
    exe, name = os.path.abspath(sys.argv[1]), sys.argv[2]
    tools = ["Xvfb", "openbox", "xdotool", "wmctrl", "dbus-daemon"]
    if name.startswith("xfce4-session"):
        tools += ["xfce4-session", "xfce4-session-logout", "xfwm4"]
    skip_if_missing(missing_programs(tools) + missing_xembed_tray() +
                    sessions.accessibility_missing())
    run_scenario(f"velkin-{name}-", lambda work: SCENARIOS[name](exe, work))


if __name__ == "__main__":
    main()
