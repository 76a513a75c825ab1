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
GNOME 43 places a client's transient window by its own rule (a Wayland
client cannot ask for a place), so there only the parent is checked.

Exits 77 (skipped) without gnome-shell.
"""
import os
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import sessions  # noqa: E402
from sessions import Failure, poll  # noqa: E402
from velkin_desktops import Program, profile_text, shots_folder  # noqa: E402
from velkin_testing import missing_programs, run_scenario, skip_if_missing  # noqa: E402

DIALOG = "Varez Velkin"
BOX = "Velkin"
# A test-only shell extension that lets the test read the shell's windows
# and leave the overview the headless shell starts in (windows get the focus
# only outside it).
EXTENSIONS = {"look@velkin.test": "global.context.unsafe_mode = true;"}


class GnomeDesktop(sessions.Desktop):
    """GNOME Shell 43, headless on Wayland with XWayland, on a session bus
    and a private system bus of its own."""

    def __init__(self, work):
        super().__init__(work)
        try:
            self._start()
        except BaseException:
            self.stop()  # what did start ends with a start that failed
            raise

    def _start(self):
        self.start_system_bus()
        self.start_bus()
        for uuid, enable in EXTENSIONS.items():
            folder = os.path.join(self.home, ".local/share/gnome-shell/extensions", uuid)
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "metadata.json"), "w") as f:
                f.write('{"uuid": "%s", "name": "%s", "description": "test",'
                        ' "shell-version": ["43"]}' % (uuid, uuid))
            with open(os.path.join(folder, "extension.js"), "w") as f:
                f.write("function init() {}\nfunction enable() { %s }\n"
                        "function disable() {}\n" % enable)
        self.spawn("shell", ["gnome-shell", "--headless", "--wayland",
                             "--virtual-monitor", "1280x800"])
        socket = os.path.join(self.runtime, "wayland-0")
        poll("the shell's Wayland socket", lambda: os.path.exists(socket), timeout=30)
        self.env["WAYLAND_DISPLAY"] = "wayland-0"
        import dbus
        self.connection = dbus.bus.BusConnection(self.env["DBUS_SESSION_BUS_ADDRESS"])
        # The shell answers its screenshot and windows calls to these names only.
        for name in ("org.gnome.Screenshot", "org.freedesktop.impl.portal.desktop.gtk"):
            self.connection.request_name(name, 4)
        poll("the shell on the bus",
             lambda: self.connection.name_has_owner("org.gnome.Shell"), timeout=30)
        shell = self.connection.get_object("org.gnome.Shell", "/org/gnome/Shell")

        def enable(uuid):
            try:
                return shell.EnableExtension(uuid, dbus_interface="org.gnome.Shell.Extensions")
            except dbus.exceptions.DBusException:  # not exported yet
                return False
        for uuid in EXTENSIONS:
            poll("extension " + uuid, lambda: enable(uuid), timeout=30, step=0.2)
        poll("the shell's scripting", lambda: self.eval("1") == "1", step=0.1)
        # The shell shows the overview at the end of its start-up.
        poll("the shell's start", lambda: self.eval(
            "imports.ui.main.layoutManager._startingUp") == "false", timeout=30, step=0.1)
        poll("the overview left", lambda: self.eval(
            "const o = imports.ui.main.overview; o.hide(); o.visible || o.animationInProgress")
            == "false", step=0.2)

    def eval(self, script):
        shell = self.connection.get_object("org.gnome.Shell", "/org/gnome/Shell")
        done, result = shell.Eval(script, dbus_interface="org.gnome.Shell")
        return str(result) if done else None

    def windows(self):
        """title -> facts of each window the shell manages."""
        import json
        found = self.eval("""JSON.stringify(global.get_window_actors().map(a => {
            const w = a.meta_window, r = w.get_frame_rect(), p = w.get_transient_for();
            return {title: w.get_title(), rect: [r.x, r.y, r.width, r.height],
                    parent: p ? p.get_title() : null, maximisable: w.can_maximize(),
                    maximised: w.get_maximized(), focus: w.has_focus()};
        }))""")
        return {w["title"]: w for w in json.loads(json.loads(found))} if found else {}

    def xwayland(self):
        display = self.eval('imports.gi.GLib.getenv("DISPLAY")')
        auth = self.eval('imports.gi.GLib.getenv("XAUTHORITY")')
        return {"DISPLAY": display.strip('"'), "XAUTHORITY": auth.strip('"'),
                "QT_QPA_PLATFORM": "xcb"}

    def screenshot(self, path):
        shooter = self.connection.get_object("org.gnome.Shell.Screenshot",
                                             "/org/gnome/Shell/Screenshot")
        shooter.Screenshot(False, False, path, dbus_interface="org.gnome.Shell.Screenshot")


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


def check(exe, work, native):
    desk = GnomeDesktop(work)
    try:
        env = {"QT_QPA_PLATFORM": "wayland"} if native else desk.xwayland()
        program = Program(desk, exe, profile=profile_text(stop_in=5, message="Tea is ready"),
                          env_extra=env)
        kind = "wayland" if native else "xwayland"
        try:
            dialog = poll("the dialog", lambda: (desk.windows().get(DIALOG) or {}).get("rect", [0] * 4)[2]
                          and desk.windows()[DIALOG], timeout=15)
            time.sleep(1.0)  # its first picture
            shot = os.path.join(work, f"gnome-{kind}-dialog.png")
            # The shell may still move the dialog after its first picture:
            # its place is read again with each picture, and a picture whose
            # title does not read whole is taken again while the finish is
            # still seconds away.
            for _ in range(6):
                dialog = desk.windows()[DIALOG]
                desk.screenshot(shot)
                if not native or len(title_marks(shot, dialog["rect"])) == 3:
                    break
                time.sleep(0.5)
            box = poll("the finish's message box", lambda: (desk.windows().get(BOX) or {}).get("rect", [0] * 4)[2]
                       and desk.windows()[BOX], timeout=15)
            time.sleep(0.5)
            box = desk.windows().get(BOX) or box
            box_shot = os.path.join(work, f"gnome-{kind}-message-box.png")
            desk.screenshot(box_shot)
            for picture in (shot, box_shot):
                shutil.copy(picture, shots_folder())

            problems = []
            if box["parent"] != DIALOG:
                problems.append(f"the box is not the dialog's child (parent {box['parent']})")
            # What the shell's own ways to maximise ask (a double-click on a
            # title it draws, Super+Up, the window menu).
            for title, facts in desk.windows().items():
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
    skip_if_missing(missing_programs(["gnome-shell"]))
    exe, native = os.path.abspath(sys.argv[1]), sys.argv[2] == "gnome-wayland"
    run_scenario("velkin-frames-", lambda work: check(exe, work, native))


if __name__ == "__main__":
    main()
