#!/usr/bin/python3
"""The built Velkin on GNOME Shell, started here headless on Wayland and
thrown away afterwards: with the AppIndicator extension as the notification
area (Velkin a native Wayland client, and under XWayland), and with no
notification area at all.

Usage: gnome.py EXE SCENARIO

Needs no display of its own: the shell gets its own virtual monitor, and a
private session bus and system bus. Exits 77 (skipped) when GNOME Shell or
the extension is not installed.
"""
import glob
import json
import os
import re
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import dbus  # noqa: E402

import sessions  # noqa: E402
from sessions import Failure, poll, quiet  # noqa: E402
import velkin_desktops as desktops  # noqa: E402
import velkin_session_end as session_end  # noqa: E402
from velkin_desktops import DIALOG, Program, profile_text  # noqa: E402
from sni import Bus  # noqa: E402
from velkin_testing import deadline, missing_programs, run_scenario, skip_if_missing  # noqa: E402

APPINDICATOR = "ubuntu-appindicators@ubuntu.com"
TEST_EXTENSION = "velkin-test@test"
EXTENSION_ENABLED = 1
SHELL = "org.gnome.Shell"
X11_SOCKETS = "/tmp/.X11-unix"

DESKTOP_ENTRY = """[Desktop Entry]
Type=Application
Name=Velkin
Exec={exe}
Icon=velkin
Terminal=false
"""


def shell_version():
    """GNOME Shell's major version."""
    out = subprocess.run(["gnome-shell", "--version"], capture_output=True, text=True).stdout
    found = re.search(r"(\d+)\.", out)
    if not found:
        raise Failure(f"gnome-shell --version said {out!r}")
    return int(found.group(1))


def install_test_extension(home):
    """The test extension in the form this shell loads: a script before
    GNOME Shell 45, a module from 45 on."""
    version = shell_version()
    source = os.path.join(HERE, "gnome-test-extension")
    folder = os.path.join(home, ".local", "share", "gnome-shell", "extensions", TEST_EXTENSION)
    os.makedirs(folder)
    with open(os.path.join(source, "metadata.json")) as f:
        metadata = json.load(f)
    metadata["shell-version"] = [str(version)]
    with open(os.path.join(folder, "metadata.json"), "w") as f:
        json.dump(metadata, f)
    with open(os.path.join(folder, "extension.js"), "w") as out:
        for part in ("legacy.js" if version < 45 else "module.js", "api.js"):
            with open(os.path.join(source, part)) as f:
                out.write(f.read())


class GnomeDesktop(sessions.Desktop):
    """gnome-shell --headless on a virtual monitor, with XWayland when
    `xwayland` is true. The test extension is enabled, so the shell is out
    of its overview and answers Eval. `settings` ({schema path: {key: GVariant
    text}}) are the session's settings from the start, shared by every
    program in it: the shell, what the bus starts (the desktop portal) and
    the program under test."""

    def __init__(self, work, exe, name, xwayland=True, settings=None):
        super().__init__(work)
        self.name = name  # of its screenshots
        try:
            self._start(exe, xwayland, settings or {})
        except BaseException:
            self.stop()
            raise

    def _start(self, exe, xwayland, settings):
        install_test_extension(self.home)
        # GLib's key-file settings in the session's own folder, for the bus's
        # services too: set before the bus starts.
        folder = os.path.join(self.env["XDG_CONFIG_HOME"], "glib-2.0", "settings")
        os.makedirs(folder)
        with open(os.path.join(folder, "keyfile"), "w") as f:
            for path, keys in settings.items():
                f.write(f"[{path}]\n" + "".join(f"{k}={v}\n" for k, v in keys.items()))
        self.env.update(XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="GNOME",
                        GSETTINGS_BACKEND="keyfile")
        # The entry the shell matches the program's windows to.
        applications = os.path.join(self.home, ".local", "share", "applications")
        os.makedirs(applications)
        with open(os.path.join(applications, "velkin.desktop"), "w") as f:
            f.write(DESKTOP_ENTRY.format(exe=exe))
        # Without a system bus the shell dies in its login manager code; an
        # empty one of its own is enough.
        self.start_system_bus()
        self.start_bus()
        if xwayland and not os.path.isdir(X11_SOCKETS):
            # The shell since 44 or so starts no XWayland without it, and
            # makes it no more; a booted system has it from systemd-tmpfiles
            # (x11.conf), a fresh root does not.
            try:
                os.mkdir(X11_SOCKETS)
                os.chmod(X11_SOCKETS, 0o1777)
            except FileExistsError:  # an X server of another test made it
                pass
        self.spawn("shell", ["gnome-shell", "--headless", "--wayland", "--virtual-monitor",
                             "1280x800"] + ([] if xwayland else ["--no-x11"]))
        self.env["WAYLAND_DISPLAY"] = "wayland-0"
        self._bus = dbus.bus.BusConnection(self.env["DBUS_SESSION_BUS_ADDRESS"])
        poll("the shell on the bus", lambda: self._bus.name_has_owner(SHELL), timeout=20)
        self.enable_extension(TEST_EXTENSION)
        try:
            poll("the shell's start", lambda: self.test_api("leaveOverview") != "starting",
                 timeout=15, step=0.2)
        except Failure:
            raise Failure(f"the shell's start-up did not end ({self.test_api('startupState')})")
        poll("the shell out of its overview", lambda: self.test_api("leaveOverview") is True,
             timeout=10, step=0.2)
        if xwayland:
            self.xwayland = {name: self.test_api("getenv", name) or ""
                             for name in ("DISPLAY", "XAUTHORITY")}
        self.watch_accessibility()

    # --- asking the shell --------------------------------------------------

    def _shell(self, path="/org/gnome/Shell"):
        return self._bus.get_object(SHELL, path, introspect=False)

    def extension_info(self, uuid):
        """The shell's account of the extension: its state and its error."""
        try:
            return dbus.Interface(self._shell(), "org.gnome.Shell.Extensions").GetExtensionInfo(
                uuid, timeout=5)
        except dbus.DBusException:
            return None  # not answering yet

    def extension_state(self, uuid):
        info = self.extension_info(uuid)
        return None if info is None else int(info.get("state", 0))

    def enable_extension(self, uuid):
        # The shell sometimes leaves one enabled just before disabled again:
        # asked until it stays on.
        seen = {}

        def enabled():
            info = self.extension_info(uuid)
            if info is None:
                return False
            seen.update(state=int(info.get("state", 0)), error=str(info.get("error", "")))
            if seen["state"] != EXTENSION_ENABLED:
                dbus.Interface(self._shell(), "org.gnome.Shell.Extensions").EnableExtension(uuid)
                return False
            return True
        try:
            poll(f"{uuid} enabled", enabled, timeout=10, step=0.2)
        except Failure:
            raise Failure(f"{uuid} was not enabled: the shell reports {seen or 'nothing'}")

    def disable_extension(self, uuid):
        dbus.Interface(self._shell(), "org.gnome.Shell.Extensions").DisableExtension(uuid)
        poll(f"{uuid} disabled",
             lambda: self.extension_state(uuid) != EXTENSION_ENABLED, timeout=10)

    def eval(self, code):
        ok, out = dbus.Interface(self._shell(), SHELL).Eval(code, timeout=5)
        if not ok:
            raise Failure(f"the shell could not run {code!r}: {out}")
        return json.loads(out) if out else None

    def test_api(self, call, *args):
        return self.eval(f"global.velkinTest.{call}(" + ", ".join(json.dumps(a) for a in args)
                         + ")")

    def introspected_windows(self):
        """The shell's own account of its windows: has-focus and app-id."""
        proxy = dbus.Interface(self._shell("/org/gnome/Shell/Introspect"),
                               "org.gnome.Shell.Introspect")
        return {int(k): v for k, v in proxy.GetWindows(timeout=5).items()}

    def screenshot(self, path):
        proxy = dbus.Interface(self._shell("/org/gnome/Shell/Screenshot"),
                               "org.gnome.Shell.Screenshot")
        ok, _ = proxy.Screenshot(False, False, path, timeout=10)
        if not ok:
            raise Failure("the shell took no screenshot")

    def stop(self):
        super().stop()
        # What the shell started and left (XWayland, the accessibility bus),
        # known by this session's runtime folder.
        mark = f"XDG_RUNTIME_DIR={self.runtime}".encode()
        for entry in glob.glob("/proc/[0-9]*/environ"):
            try:
                with open(entry, "rb") as f:
                    if mark in f.read().split(b"\0"):
                        os.kill(int(entry.split("/")[2]), 9)
            except (OSError, ValueError):
                pass


# xdotool's key names, as the other desktops' tests use them, to Clutter's.
KEY_NAMES = {"alt": "Alt_L", "shift": "Shift_L", "ctrl": "Control_L"}


class GnomeScreen:
    """Windows as GNOME Shell sees them; keys and clicks from a virtual
    keyboard and pointer inside the shell."""

    def __init__(self, desktop):
        self.desktop = desktop

    def windows(self):
        return self.desktop.test_api("windows")

    def window(self, program, name=DIALOG):
        for w in self.windows():
            if w["pid"] == program.pid and w["title"] == name and w["shown"]:
                return w
        return None

    def minimised(self, program):
        for w in self.windows():
            if w["pid"] == program.pid and w["title"] == DIALOG and w["minimized"]:
                return w
        return None

    def fresh(self, w):
        """The window's state now."""
        return next((n for n in self.windows() if n["id"] == w["id"]), None)

    def focused(self, w):
        """has-focus, as the shell's introspection reports it."""
        info = self.desktop.introspected_windows().get(w["id"])
        return bool(info and info.get("has-focus"))

    def demands_attention(self, w):
        return bool(self.fresh(w) and self.fresh(w)["attention"])

    def on_top(self, w):
        """Above every other window that is shown."""
        shown = [n for n in self.windows() if n["shown"]]
        return bool(shown) and shown[-1]["id"] == w["id"]

    def close(self, w):
        self.desktop.test_api("close", w["id"])

    def type_keys(self, *keys):
        """Keys into whatever has the keyboard (the shell's own menu): the
        shell takes them in order."""
        for key in keys:
            self.desktop.test_api("press", [KEY_NAMES.get(part, part) for part in key.split("+")])

    def press(self, w, *steps):
        """Keys, each with what it changes (type_steps), into the window
        once the shell and then its program have made it the active one."""
        self.desktop.test_api("activate", w["id"])
        poll("the window to type into focused", lambda: self.focused(w), timeout=5)
        if w["x11"]:
            # The shell's focus comes before XWayland's, which the keys follow.
            poll("XWayland's keyboard focus in the window to type into",
                 lambda: self.x_focus() == int(w["xid"], 16), timeout=5)
        else:
            desktops.ready_for_keys(self.desktop.a11y, w["pid"], w["title"])
        desktops.type_steps(self.desktop.a11y, w["pid"], self.type_keys, steps)

    def x_focus(self):
        """The X window that XWayland gives the keys to."""
        out = quiet("xdotool", "getwindowfocus", env=dict(self.desktop.env,
                                                          **self.desktop.xwayland)).strip()
        return int(out) if out.isdigit() else None

    def unminimise(self, w):
        self.desktop.test_api("activate", w["id"])

    def click(self, x, y, button=1, count=1):
        self.desktop.test_api("move", x, y)
        # The shell finds what is under the pointer from what it last drew:
        # a click before it has drawn what is there now goes elsewhere.
        poll("the shell to see the pointer there",
             lambda: self.desktop.test_api("pointerOver", x, y), timeout=5)
        self.desktop.test_api("click", button, count)


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in SCENARIOS:
        sys.exit(__doc__)
    exe, name = os.path.abspath(sys.argv[1]), sys.argv[2]
    missing = missing_programs(("gnome-shell", "dbus-daemon")) + sessions.accessibility_missing()
    if not os.path.isdir(f"/usr/share/gnome-shell/extensions/{APPINDICATOR}"):
        missing.append(f"the extension {APPINDICATOR} (gnome-shell-extension-appindicator)")
    skip_if_missing(missing, separator=", ")
    run_scenario(f"velkin-{name}-", lambda work: SCENARIOS[name](exe, work))


def velkin_icon(desk):
    """The program's icon in the top bar, once the shell shows it."""
    return next((i for i in desk.test_api("trayIcons") if i["id"] == "Velkin" and i["visible"]
                 and i["rect"][0] is not None and i["rect"][2] > 0), None)


def centre(rect):
    x, y, w, h = rect
    return x + w / 2, y + h / 2


MENU = ["Restore", "Exit"]  # the icon's menu, as the program exports it


def shell_menu(desk, screen):
    """The icon's menu opened by a right click on the icon, as the shell
    shows it: its items' labels and places, once it shows every item of
    the program's menu (it adds them as it reads them) and they hold still
    (it slides in)."""
    # The shell reads the program's menu after the icon shows; its own menu
    # opens on no click until it has an item.
    icon = poll("the icon in the top bar with its menu",
                lambda: (lambda i: i and not i["menuEmpty"] and i)(velkin_icon(desk)), timeout=10)
    if not icon["menuOpen"]:
        screen.click(*centre(icon["rect"]), button=3)
    try:
        poll("the icon's menu open", lambda: velkin_icon(desk)["menuOpen"], timeout=5)
    except Failure:
        raise Failure(f"a right click on the icon opened no menu: the icon is {velkin_icon(desk)}, "
                      f"the pointer over {desk.test_api('pointerAt')}")
    last = [None]

    def complete():
        items = [i for i in desk.test_api("menuItems", icon["key"]) if i["rect"][0] is not None]
        still, last[0] = items == last[0], items
        return still and [i["label"] for i in items] == MENU and items
    try:
        return poll("the menu's items in place", complete, timeout=5)
    except Failure:
        raise Failure(f"the shell's menu is {[i['label'] for i in last[0] or []]!r}, "
                      f"not {MENU!r}")


def choose(desk, screen, label):
    """The item clicked once the pointer is on it in what the shell last
    drew. Sent to the item's place as read, and only seen there, the
    pointer once clicked and left the menu open, and Exit never reached
    the program: a place read before the shell has drawn it (the menu laid
    out or sliding in, frames late on a busy machine) can lie beside the
    item. The pointer follows the item until the shell has it on it."""
    shell_menu(desk, screen)
    key = velkin_icon(desk)["key"]
    aimed = [None]

    def on_item():
        if desk.test_api("pointerOnMenuItem", key, label):
            return True
        item = next((i for i in desk.test_api("menuItems", key) if i["label"] == label), None)
        if item and item["rect"][0] is not None and centre(item["rect"]) != aimed[0]:
            aimed[0] = centre(item["rect"])
            desk.test_api("move", *aimed[0])
        return False
    try:
        poll(f"the pointer on {label!r} in the icon's menu", on_item, timeout=5)
    except Failure:
        raise Failure(f"the pointer never came onto {label!r} in the icon's menu: it is over "
                      f"{desk.test_api('pointerAt')}, the items are "
                      f"{desk.test_api('menuItems', key)}")
    desk.test_api("click", 1, 1)


def check_focused(screen, program, what):
    """Shown, and the window the keys go to."""
    dialog = poll(what, lambda: screen.window(program), timeout=5)
    try:
        poll(f"{what} with the keyboard focus", lambda: screen.focused(dialog), timeout=2)
    except Failure:
        raise Failure(f"{what}: shown without the keyboard focus")
    return dialog


def check_desktop_entry(desk, window):
    """Matched to velkin.desktop, so the dash and the window switcher show
    Velkin's own name and icon."""
    app_id = desk.introspected_windows()[window["id"]].get("app-id")
    if app_id != "velkin.desktop":
        raise Failure(f"the dialog is matched to {str(app_id)!r}, not velkin.desktop")


def check_tray_round(desk, screen, program, other):
    """The AppIndicator extension's icon and menu for the program, what
    each does, and the extension going away and coming back; the user has
    been typing into another window each time before."""
    bus = Bus(desk.env["DBUS_SESSION_BUS_ADDRESS"])
    poll("the item's registration with the shell's watcher", lambda: bus.items_of(program.pid),
         timeout=10)
    shell_menu(desk, screen)  # the program's menu, in the shell's own
    sessions.settled_screenshot(desk, os.path.join(desktops.shots_folder(), f"{desk.name}-menu.png"))
    screen.type_keys("Escape")
    poll("the menu closed", lambda: not velkin_icon(desk)["menuOpen"], timeout=5)
    if screen.window(program):
        raise Failure("the dialog showed despite /m")

    def type_elsewhere():
        screen.press(screen.window(other, desktops.OTHER), ("x", desktops.text_in()))

    # A double click on the icon, as the user activates it.
    type_elsewhere()
    screen.click(*centre(velkin_icon(desk)["rect"]), count=2)
    dialog = check_focused(screen, program, "the dialog after a double click on the icon")
    check_desktop_entry(desk, dialog)
    screen.close(dialog)
    desktops.wait_hidden(screen, program, "the close box to hide the dialog")
    type_elsewhere()
    choose(desk, screen, "Restore")
    dialog = check_focused(screen, program, "the dialog after Restore")

    # The tray goes while the dialog is hidden: the dialog comes back; the
    # tray comes back: so does the icon.
    screen.close(dialog)
    desktops.wait_hidden(screen, program, "the close box to hide the dialog")
    desk.disable_extension(APPINDICATOR)
    poll("the dialog back when the tray went", lambda: screen.window(program), timeout=5)
    since = program.mark()
    desk.enable_extension(APPINDICATOR)
    poll("the item registered again", lambda: bus.items_of(program.pid), timeout=10)
    poll("the icon back in the top bar", lambda: velkin_icon(desk), timeout=10)
    program.wait_area("the program to see the tray back", since, status_notifier=True)
    screen.close(screen.window(program))
    desktops.wait_hidden(screen, program, "the close box to hide the dialog again")

    choose(desk, screen, "Restore")
    dialog = check_focused(screen, program, "the dialog after Restore")
    poll("the menu closed", lambda: not velkin_icon(desk)["menuOpen"], timeout=5)
    sessions.settled_screenshot(desk, os.path.join(desktops.shots_folder(), f"{desk.name}.png"))
    desktops.check_keyboard(screen, program, dialog)
    choose(desk, screen, "Exit")
    if program.wait_exit() != 0:
        raise Failure("Exit from the shell's menu did not end the program with 0")


def check_session_end(desk, screen, exe, env):
    """SIGTERM, as the end of a Wayland session sends it, with a countdown
    armed and fields changed since, the dialog shown: started again, the
    program runs the countdown on to its message, the fields kept."""
    p = Program(desk, exe, env_extra=env, profile=profile_text(
        extra=[f'Msg="{session_end.MESSAGE}"', "EnableMsg=0"]))
    try:
        session_end.arm_then_change(screen, p)
        p.process.send_signal(signal.SIGTERM)
        status = p.wait_exit(5)
        if status != 0:
            raise Failure(f"SIGTERM ended the program with status {status}, unsaved")
    finally:
        p.stop()
    session_end.expect_entries(p, session_end.CHANGED, "after SIGTERM")
    again = Program(desk, exe, home=p.home, env_extra=env)
    try:
        desktops.check_message_box(screen, again)
    finally:
        again.stop()


def appindicator_scenario(native):
    """The AppIndicator extension as the tray: the round on it, the finish
    noticed over another window (natively also after the shell itself
    minimised the dialog), and the end of the session."""
    def scenario(exe, work):
        desk = GnomeDesktop(work, exe, "gnome-wayland" if native else "gnome-xwayland",
                            xwayland=not native)
        with desk:
            desk.enable_extension(APPINDICATOR)
            screen = GnomeScreen(desk)
            env = desktops.WAYLAND if native else dict(desk.xwayland, QT_QPA_PLATFORM="xcb")
            other = desktops.start_other_window(desk, {"GDK_BACKEND": "wayland"})
            p = Program(desk, exe, ["/m"], profile=profile_text(message="Done by keyboard"),
                        env_extra=env)
            try:
                check_tray_round(desk, screen, p, other)
            finally:
                p.stop()
                desktops.stop_process(other)
            desktops.check_finish_noticed(
                desk, screen, exe, env_extra=env, other_env={"GDK_BACKEND": "wayland"},
                shot=os.path.join(desktops.shots_folder(), f"{desk.name}-finish.png"))
            if native:
                desktops.check_finish_noticed(
                    desk, screen, exe, env_extra=env, other_env={"GDK_BACKEND": "wayland"},
                    put_away=lambda dialog: desk.test_api("minimize", dialog["id"]))
            check_session_end(desk, screen, exe, env)
    return scenario


def scenario_no_tray(exe, work):
    """No extension: "/m" shows the dialog anyway, the close box minimises
    it, the keyboard works, and the finish is noticed over another window."""
    desk = GnomeDesktop(work, exe, "gnome-no-tray", xwayland=False)
    with desk:
        screen = GnomeScreen(desk)
        p = Program(desk, exe, ["/m"], profile=profile_text(message="Done by keyboard"),
                    env_extra=desktops.WAYLAND)
        try:
            dialog = check_focused(screen, p, "the dialog despite /m, with no tray")
            check_desktop_entry(desk, dialog)
            sessions.settled_screenshot(desk, os.path.join(desktops.shots_folder(),
                                                           f"{desk.name}.png"))
            desktops.check_keyboard(screen, p, dialog)
            screen.close(screen.window(p))
            poll("the minimised dialog", lambda: screen.minimised(p), timeout=5)
            # What is checked: the program does not end a moment after its close box.
            time.sleep(deadline(0.3))
            if not p.running():
                raise Failure("the close box ended the program")
        finally:
            p.stop()
        desktops.check_finish_noticed(
            desk, screen, exe, env_extra=desktops.WAYLAND, other_env={"GDK_BACKEND": "wayland"},
            shot=os.path.join(desktops.shots_folder(), f"{desk.name}-finish.png"))
        check_session_end(desk, screen, exe, desktops.WAYLAND)


SCENARIOS = {
    "gnome-appindicator": appindicator_scenario(native=True),
    "gnome-appindicator-xwayland": appindicator_scenario(native=False),
    "gnome-no-tray": scenario_no_tray,
}

if __name__ == "__main__":
    main()
