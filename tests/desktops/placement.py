#!/usr/bin/python3
"""A stored place that fits no screen any more (a larger layout, a monitor
unplugged) comes back with the whole window frame inside the screen's
available area, panels left out, under a real X11 window manager: openbox
and xfwm4, each with xfce4-panel as the panel. Plasma's run is in plasma.py.

Usage: placement.py EXE openbox|xfwm4
Exits 77 (skipped) when the desktop's programs are not installed.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import sessions  # noqa: E402
from sessions import Failure, poll, quiet  # noqa: E402
from velkin_desktops import Program, X11Screen, placement_record, profile_text  # noqa: E402
from velkin_testing import missing_programs, run_scenario, skip_if_missing  # noqa: E402

# Stored on a larger layout: far beyond the 1280x800 screen to the right and
# below, and beyond its top-left corner.
STORED_PLACES = [(5000, 4000), (-3000, -2000)]


def frame_rect(env, window):
    """The window's frame as the window manager drew it: the client's place
    and size widened by _NET_FRAME_EXTENTS (left, right, top, bottom)."""
    info = quiet("xwininfo", "-id", str(window), env=env)
    x, y, w, h = (int(re.search(k + r":\s+(-?\d+)", info).group(1)) for k in
                  ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
    extents = re.search(r"= (\d+), (\d+), (\d+), (\d+)",
                        quiet("xprop", "-id", str(window), "_NET_FRAME_EXTENTS", env=env))
    left, right, top, bottom = (int(n) for n in extents.groups()) if extents else (0, 0, 0, 0)
    return x - left, y - top, w + left + right, h + top + bottom


def work_area(env):
    """The first desktop's available area (x, y, width, height)."""
    found = re.search(r"= (\d+), (\d+), (\d+), (\d+)",
                      quiet("xprop", "-root", "_NET_WORKAREA", env=env))
    return found and tuple(int(n) for n in found.groups())


def inside(frame, area):
    fx, fy, fw, fh = frame
    ax, ay, aw, ah = area
    return fx >= ax and fy >= ay and fx + fw <= ax + aw and fy + fh <= ay + ah


def describe(rect):
    x, y, w, h = rect
    return f"({x},{y})-({x + w},{y + h})"


def check_stored_places_fit(desk, exe, what, area=None):
    """Each stored place off every screen: the dialog's whole frame ends up
    inside the available area (the window manager's, unless given), and
    stays there."""
    screen = X11Screen(desk.env)
    area = area or work_area(desk.env)
    if not area:
        raise Failure("the window manager publishes no _NET_WORKAREA")
    for left, top in STORED_PLACES:
        p = Program(desk, exe, profile=profile_text(
            extra=[f"WindowPos={placement_record(left, top)}"]))
        try:
            dialog = poll("the dialog", lambda: screen.window(p), timeout=10)
            try:
                # Framed and placed by the window manager, then kept inside.
                frame = poll("the whole frame inside the available area",
                             lambda: inside(frame_rect(desk.env, dialog), area) and
                             frame_rect(desk.env, dialog), timeout=3)
            except Failure:
                frame = frame_rect(desk.env, dialog)
                raise Failure(f"{what}: stored at {left},{top}, the frame ran {describe(frame)}, "
                              f"outside the available area {describe(area)}")
            print(f"{what}: stored at {left},{top}: frame {describe(frame)} "
                  f"inside the available area {describe(area)}")
        finally:
            p.stop()


def wm_running(env):
    return "window id" in quiet("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=env)


def scenario(exe, work, wm):
    desk = sessions.XDesktop(work, window_manager=(wm == "openbox"))
    with desk:
        if wm == "xfwm4":
            desk.spawn("xfwm4", ["xfwm4", "--compositor=off", "--sm-client-disable"])
            poll("xfwm4", lambda: wm_running(desk.env), timeout=10)
        full = poll("the window manager's available area", lambda: work_area(desk.env),
                    timeout=10)
        desk.start_panel("xfce4-panel")
        # The panel's strut takes its rows off the available area.
        poll("the panel left out of the available area", lambda: work_area(desk.env) != full,
             timeout=10)
        check_stored_places_fit(desk, exe, wm)


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in ("openbox", "xfwm4"):
        sys.exit(__doc__)
    exe, wm = os.path.abspath(sys.argv[1]), sys.argv[2]
    skip_if_missing(missing_programs(["Xvfb", wm, "xfce4-panel", "xdotool", "wmctrl", "xprop",
                                      "xwininfo", "dbus-daemon"]))
    run_scenario(f"velkin-place-{wm}-", lambda work: scenario(exe, work, wm))


if __name__ == "__main__":
    main()
