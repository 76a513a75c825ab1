#!/usr/bin/python3
"""The frames of Velkin's dialog and of the finish's message box on GNOME
Shell (headless), where a native Wayland client draws its own frames, and
under XWayland, where the shell draws them.

Usage: window_frames.py EXE gnome-wayland|gnome-xwayland

On both: neither window can be maximised, and the box is the dialog's
transient child. Natively: the dialog's title bar holds its caption, a
minimise and a close button and nothing else, the box's its whole caption
and a close button (read from a screenshot: the separate marks along the
title). Under XWayland the shell puts the box over the dialog; natively
GNOME places a client's transient window by its own rule (a Wayland
client cannot ask for a place), so there only the parent is checked.

The desktop asks for every title button (the layout "appmenu:minimize,
maximize,close", as users set it in GNOME's settings), and the desktop
portal passes that on: Qt's own frame since 6.5 draws exactly the buttons
the layout names, read through the portal, whatever the window allows.

Exits 77 (skipped) without gnome-shell or the desktop portal.
"""
import os
import shutil
import sys

import dbus

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from gnome import GnomeDesktop, GnomeScreen  # noqa: E402
import sessions  # noqa: E402
from sessions import Failure, poll  # noqa: E402
from velkin_desktops import Program, arm_keys, profile_text, shots_folder  # noqa: E402
from velkin_testing import missing_programs, run_scenario, skip_if_missing  # noqa: E402

DIALOG = "Varez Velkin"
BOX = "Velkin"
PORTAL = "/usr/libexec/xdg-desktop-portal"
# The portal's back end that answers for the settings in these sessions.
PORTAL_SETTINGS = "/usr/libexec/xdg-desktop-portal-gtk"
EVERY_BUTTON = "appmenu:minimize,maximize,close"


def check_button_layout(desk):
    """The title buttons asked for, read back through the desktop portal as
    a program reads them."""
    bus = dbus.bus.BusConnection(desk.env["DBUS_SESSION_BUS_ADDRESS"])
    settings = dbus.Interface(bus.get_object("org.freedesktop.portal.Desktop",
                                             "/org/freedesktop/portal/desktop"),
                              "org.freedesktop.portal.Settings")

    def layout():
        try:
            return str(settings.Read("org.gnome.desktop.wm.preferences", "button-layout",
                                     timeout=10))
        except dbus.DBusException:
            return None
    got = poll("the desktop portal's button layout", layout, timeout=20, step=0.5)
    if got != EVERY_BUTTON:
        raise Failure(f"the desktop portal gives the button layout {got!r}, not {EVERY_BUTTON!r}")


def windows(desk):
    """title -> facts of each window the shell manages, with its parent's
    title."""
    found = desk.test_api("windows")
    titles = {w["id"]: w["title"] for w in found}
    return {w["title"]: dict(w, parent=titles.get(w["transient"])) for w in found}


def title_marks(picture, rect, height=30):
    """The separate marks along a window's title bar in a screenshot: runs
    of columns with ink (pixels far from the bar's own colour), apart from
    each other by at least 5 plain columns. A caption is one mark, each
    button another."""
    import gi
    gi.require_version("GdkPixbuf", "2.0")
    from gi.repository import GdkPixbuf
    shot = GdkPixbuf.Pixbuf.new_from_file(picture)
    pixels, stride, channels = shot.get_pixels(), shot.get_rowstride(), shot.get_n_channels()
    x0, y0, width, _ = rect

    def grey(x, y):
        i = y * stride + x * channels
        return (pixels[i] + pixels[i + 1] + pixels[i + 2]) / 3

    rows = range(y0 + 4, y0 + height - 4)
    background = grey(x0 + width // 2, y0 + 3)
    inked = [any(abs(grey(x, y) - background) > 40 for y in rows)
             for x in range(x0 + 3, x0 + width - 3)]
    marks, gap = [], 99
    for x, ink in enumerate(inked):
        if ink:
            if gap >= 5:
                marks.append([x, x])
            marks[-1][1] = x
            gap = 0
        else:
            gap += 1
    return marks


def still_picture(desk, title, path):
    """The window's facts and a screenshot in which its title bar is drawn
    and still: alike in two pictures in a row, and the window at the same
    place in both."""
    import gi
    gi.require_version("GdkPixbuf", "2.0")
    from gi.repository import GdkPixbuf
    last = [None]

    def still():
        facts = windows(desk).get(title)
        if not facts or not facts["rect"][2]:
            return None
        desk.screenshot(path)
        x, y, w, _ = facts["rect"]
        shot = GdkPixbuf.Pixbuf.new_from_file(path)
        bar = shot.new_subpixbuf(max(x, 0), max(y, 0), min(w, shot.get_width() - max(x, 0)),
                                 30).get_pixels()
        again = windows(desk).get(title)
        now = (facts["rect"], bar)
        alike, last[0] = now == last[0] and again and again["rect"] == facts["rect"], now
        return alike and facts
    return poll(f"a still picture of {title!r}", still, timeout=15, step=0.1)


def check(exe, work, native):
    kind = "wayland" if native else "xwayland"
    desk = GnomeDesktop(work, exe, f"gnome-{kind}-frames", settings={
        "org/gnome/desktop/wm/preferences": {"button-layout": f"'{EVERY_BUTTON}'"}})
    try:
        check_button_layout(desk)
        env = {"QT_QPA_PLATFORM": "wayland"} if native else dict(desk.xwayland,
                                                                   QT_QPA_PLATFORM="xcb")
        # The countdown is started by keyboard once the dialog's picture is
        # taken: the box must not come up before.
        program = Program(desk, exe, profile=profile_text(message="Tea is ready"),
                          env_extra=env)
        try:
            shot = os.path.join(work, f"gnome-{kind}-dialog.png")
            dialog = still_picture(desk, DIALOG, shot)
            screen = GnomeScreen(desk)
            screen.press(screen.window(program), *arm_keys(1))
            box_shot = os.path.join(work, f"gnome-{kind}-message-box.png")
            box = still_picture(desk, BOX, box_shot)
            for picture in (shot, box_shot):
                shutil.copy(picture, shots_folder())

            problems = []
            if box["parent"] != DIALOG:
                problems.append(f"the box is not the dialog's child (parent {box['parent']})")
            # What the shell's own ways to maximise ask (a double-click on a
            # title it draws, Super+Up, the window menu).
            for title, facts in windows(desk).items():
                if title in (DIALOG, BOX) and (facts["maximisable"] or facts["maximised"]):
                    problems.append(f"{title!r} can be maximised: {facts}")
            if native:
                # Caption, minimise, close; caption and close.
                for picture, rect, want in ((shot, dialog["rect"], 3), (box_shot, box["rect"], 2)):
                    marks = title_marks(picture, rect)
                    if len(marks) != want:
                        problems.append(f"{os.path.basename(picture)}: {len(marks)} marks along "
                                        f"the title at {marks}, not {want}")
                caption = title_marks(box_shot, box["rect"])[0]
                if caption[1] - caption[0] < 30:
                    problems.append(f"the box's caption is {caption[1] - caption[0]} px wide")
            else:
                dx, dy, dw, dh = dialog["rect"]
                bx, by, bw, bh = box["rect"]
                if not (dx <= bx and bx + bw <= dx + dw and dy <= by and by + bh <= dy + dh):
                    problems.append(f"the box {box['rect']} is not over the dialog "
                                    f"{dialog['rect']}")
            if problems:
                raise Failure("; ".join(problems))
            print(f"gnome {kind}: dialog {dialog['rect']}, box {box['rect']}; pictures "
                  f"{os.path.basename(shot)}, {os.path.basename(box_shot)}")
        finally:
            program.stop()
    finally:
        desk.stop()


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in ("gnome-wayland", "gnome-xwayland"):
        sys.exit(__doc__)
    skip_if_missing(missing_programs(["gnome-shell"]) + sessions.accessibility_missing()
                    + [p for p in (PORTAL, PORTAL_SETTINGS) if not os.path.exists(p)])
    exe, native = os.path.abspath(sys.argv[1]), sys.argv[2] == "gnome-wayland"
    run_scenario("velkin-frames-", lambda work: check(exe, work, native))


if __name__ == "__main__":
    main()
