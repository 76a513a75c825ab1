"""What a row of the desktop table promises, checked on one desktop session
in one go, through that desktop's own panel as a user meets it:

  the icon in the panel with Velkin's picture, `/m` keeping the dialog
  hidden; the panel's menu (the desktop's own where it draws one) with
  Restore, and the panel's own activation (its click or double-click), each
  bringing the dialog up with the keyboard focus; the close box hiding it;
  the panel ended and started again as the session would, with the icon
  back; Exit ending the program with its save; the panel gone for good
  bringing a hidden dialog back; the finish's box over the window being
  typed in, with the focus; a place stored on a larger layout coming back
  inside the work area less the panel.

A desktop module hands run_row() a Panel of its own, which knows where its
panel shows the icon and how its session restarts and ends the panel.
"""
import os

import icon_picture
import placement
import sessions
from sessions import Failure, poll
from velkin_desktops import (Program, check_finish_noticed, check_stays_hidden, profile_text,
                             shots_folder, wait_hidden)


class Panel:
    """A desktop's panel as the row needs it. `name` names it in messages
    and pictures; `desk` is its session, `screen` what the user sees."""

    name = "panel"
    # The kind of notification area the program's icon goes to there, as
    # Program.wait_area() names it.
    area = {"xembed": True}

    def __init__(self, desk, screen):
        self.desk, self.screen = desk, screen

    def icon(self, program):
        """Where the panel shows the program's icon (x, y, w, h), or None."""
        raise NotImplementedError

    def open_menu(self, program, icon):
        """The icon's menu opened as the user opens it."""
        raise NotImplementedError

    def choose(self, program, icon, label, shot=None):
        """The menu opened (its picture taken into `shot` if given), and its
        item `label` chosen."""
        raise NotImplementedError

    def activate(self, program, icon):
        """The panel's own activation of the icon."""
        raise NotImplementedError

    def restart(self):
        """The panel ended and started again, as the session does it."""
        raise NotImplementedError

    def stop_for_good(self):
        """The panel ended, and nothing starts it again."""
        raise NotImplementedError

    def start(self):
        """The panel started again by the user, after stop_for_good()."""
        raise NotImplementedError

    def work_area(self):
        """The screen's area less the panels (x, y, w, h)."""
        return placement.work_area(self.desk.env)


def wait_focused(screen, program, what):
    """The dialog shown, and with the keyboard focus."""
    dialog = poll(what, lambda: screen.window(program), timeout=5)
    try:
        poll(what + " with the keyboard focus", lambda: screen.focused(screen.window(program)),
             timeout=3)
    except Failure:
        raise Failure(f"{what}: shown, but without the keyboard focus")
    return dialog


def close_hides(screen, program, what):
    screen.close(poll("the dialog", lambda: screen.window(program), timeout=5))
    wait_hidden(screen, program, what)


def check_picture(panel, program, icon, shot_name):
    """The icon's place on the screen shows Velkin's picture."""
    shot = os.path.join(shots_folder(), shot_name + "-icon.png")

    def shown():
        panel.desk.screenshot(shot)
        return icon_picture.shows_icon(shot, icon)

    try:
        poll(f"Velkin's picture in {panel.name}", shown, timeout=5)
    except Failure:
        raise Failure(f"{panel.name} shows no Velkin picture at {icon}: the closest likeness "
                      f"is {icon_picture.likeness(shot, icon)}")
    print(f"the icon in {panel.name}: {icon_picture.likeness(shot, icon)}")


def check_icon_and_menu(panel, program, shot_name):
    """/m, the icon and its picture, the menu's Restore and the panel's own
    activation, each with the focus, and the close box hiding."""
    screen = panel.screen
    icon = poll(f"the icon in {panel.name}", lambda: panel.icon(program), timeout=10)
    check_stays_hidden(screen, program)
    check_picture(panel, program, icon, shot_name)
    check_menu_items(panel, program)
    panel.choose(program, icon, "Restore",
                 shot=os.path.join(shots_folder(), shot_name + "-menu.png"))
    wait_focused(screen, program, "the dialog after Restore")
    close_hides(screen, program, "the close box to hide the dialog")
    panel.activate(program, icon)
    wait_focused(screen, program, f"the dialog after {panel.name}'s activation")
    close_hides(screen, program, "the close box to hide the dialog")


MENU_ITEMS = ["Restore", "Exit"]


def check_menu_items(panel, program):
    """Where the panel draws the menu itself, it draws it from the one the
    program exports: its items are Restore and Exit, by name. An XEmbed
    icon's menu is the program's own, its items chosen by position below."""
    if not panel.area.get("status_notifier"):
        return
    bus = panel.desk.bus_client

    def items():
        found = bus.items_of(program.pid)
        return found and bus.menu(found[0])

    labels = [label for _, label in poll(f"the menu {panel.name} reads", items, timeout=5)]
    if labels != MENU_ITEMS:
        raise Failure(f"the menu {panel.name} draws holds {labels}, not {MENU_ITEMS}")


def check_restart(panel, program):
    """The panel restarted the session's way: the icon comes back in the new
    one, and the close box hides the dialog again (which came back if the
    panel was gone long enough for the program to notice)."""
    since = program.mark()
    panel.restart()
    # Back once the new panel shows the picture where it put the icon.
    shot = os.path.join(panel.desk.work, "restarted.png")

    def shown():
        icon = panel.icon(program)
        if not icon:
            return None
        panel.desk.screenshot(shot)
        return icon_picture.shows_icon(shot, icon) and icon

    icon = poll(f"the icon in the restarted {panel.name}", shown, timeout=15)
    # A panel back within the program's settle is no change to it; one gone
    # longer was: then the program's latest word is that the panel is back.
    if any("notification area now" in line for line in program.said(since)):
        program.wait_area(f"the program to see the restarted {panel.name}", since, **panel.area)
    if panel.screen.window(program):
        close_hides(panel.screen, program, "the close box to hide the dialog again")
    return icon


def check_exit(panel, program, icon):
    """Exit in the menu ends the program with 0, writing its profile anew."""
    os.remove(program.profile_path)
    panel.choose(program, icon, "Exit")
    if program.wait_exit() != 0:
        raise Failure(f"Exit in {panel.name}'s menu did not end the program with 0")
    if not os.path.exists(program.profile_path) or "Version=1.1" not in program.profile():
        raise Failure("Exit saved no profile")


def check_panel_gone(panel, exe):
    """The panel gone for good while the dialog is hidden: the dialog comes
    back, and the close box now minimises it."""
    p = Program(panel.desk, exe, ["/m"])
    try:
        poll(f"the icon in {panel.name}", lambda: panel.icon(p), timeout=10)
        check_stays_hidden(panel.screen, p)
        panel.stop_for_good()
        poll(f"the dialog back when {panel.name} went for good", lambda: panel.screen.window(p),
             timeout=5)
        panel.screen.close(panel.screen.window(p))
        poll("the close box to minimise the dialog without a panel",
             lambda: panel.screen.minimised(p), timeout=5)
        if not p.running():
            raise Failure("the close box ended the program")
    finally:
        p.stop()


def run_row(panel, exe, shot_name):
    """Every check of the row, one after the other, in the panel's session."""
    p = Program(panel.desk, exe, ["/m"], profile=profile_text(message="Done by keyboard"))
    try:
        check_icon_and_menu(panel, p, shot_name)
        icon = check_restart(panel, p)
        check_exit(panel, p, icon)
    finally:
        p.stop()
    check_panel_gone(panel, exe)
    panel.start()
    poll(f"{panel.name} back", lambda: panel.work_area() not in (None, FULL_SCREEN), timeout=15)
    check_finish_noticed(panel.desk, panel.screen, exe,
                         shot=os.path.join(shots_folder(), shot_name + "-finish.png"))
    placement.check_stored_places_fit(panel.desk, exe, panel.name, area=panel.work_area())


FULL_SCREEN = (0, 0, 1280, 800)  # sessions.XDesktop's screen


def own_windows(env, pid):
    """The shown windows whose _NET_WM_PID is pid (xdotool's search by PID
    lets others through)."""
    for w in sessions.quiet("xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "",
                            env=env).split():
        if sessions.quiet("xprop", "-id", w, "_NET_WM_PID", env=env).strip().endswith(
                f"= {pid}"):
            yield int(w)


def popup_menus(env, pid):
    """The shown popup menus of the process pid, by their window type."""
    return [w for w in own_windows(env, pid) if "_NET_WM_WINDOW_TYPE_POPUP_MENU" in
            sessions.quiet("xprop", "-id", str(w), "_NET_WM_WINDOW_TYPE", env=env)]


def docked_window(env, program):
    """The program's icon window inside a tray: its own, small, shown, and
    a child of a window other than the root."""
    for w in own_windows(env, program.pid):
        rect = window_rect(env, w)
        if not rect:
            continue  # gone meanwhile
        x, y, width, height = rect
        parent = sessions.quiet("xwininfo", "-id", str(w), "-tree", env=env)
        if max(width, height) <= 64 and "Parent window id:" in parent and \
                "(the root window)" not in parent.split("Parent window id:")[1].split("\n")[0]:
            return w
    return None


def own_menus(env, program, icon_window):
    """The program's own menus shown for its XEmbed icon: its override-redirect
    windows other than the icon (Qt types them as normal windows when the
    dialog, their parent, is hidden)."""
    return [w for w in own_windows(env, program.pid) if w != icon_window and
            "Override Redirect State: yes" in sessions.quiet("xwininfo", "-id", str(w), env=env)]


def choose_by_keys(env, label):
    """In an open menu of Restore and Exit: Down selects the first item,
    Up the last, and Return chooses it."""
    for key in ("Down" if label == "Restore" else "Up", "Return"):
        sessions.quiet("xdotool", "key", key, env=env)


def window_rect(env, window):
    """An X window's place on the screen and size (x, y, w, h); None once
    it is gone."""
    import re
    info = sessions.quiet("xwininfo", "-id", str(window), env=env)
    found = [re.search(k + r":\s+(-?\d+)", info) for k in
             ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
    return tuple(int(f.group(1)) for f in found) if all(found) else None


def descendants(ancestor, name):
    """The PIDs of the processes called `name` that descend from `ancestor`."""
    parents, names = {}, {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # The name in parentheses may itself hold spaces and parentheses.
        names[int(entry)] = stat[stat.index("(") + 1:stat.rindex(")")]
        parents[int(entry)] = int(stat[stat.rindex(")") + 2:].split()[1])
    found = []
    for pid, own in names.items():
        up = parents.get(pid)
        while own == name and up and up != ancestor:
            up = parents.get(up)
        if own == name and up == ancestor:
            found.append(pid)
    return sorted(found)


class XEmbedPanel(Panel):
    """A panel with an XEmbed tray only: the icon is the program's own
    window inside the panel, its menu the program's own (a right click), and
    the activation a double click."""

    def icon(self, program):
        self.icon_window = docked_window(self.desk.env, program)
        return self.icon_window and window_rect(self.desk.env, self.icon_window)

    def _click(self, icon, *click):
        x, y, w, h = icon
        sessions.quiet("xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", *click,
                       env=self.desk.env)

    def open_menu(self, program, icon):
        self._click(icon, "3")
        self.menu_owner = program
        self.opened = getattr(self, "opened", 0) + 1
        return poll(f"Velkin's menu for the icon (its opening {self.opened} in the session)",
                    self._menus, timeout=5)

    def _menus(self):
        return own_menus(self.desk.env, self.menu_owner, self.icon_window)

    def choose(self, program, icon, label, shot=None):
        self.open_menu(program, icon)
        if shot:
            sessions.settled_screenshot(self.desk, shot)
        choose_by_keys(self.desk.env, label)

    def activate(self, program, icon):
        self._click(icon, "--repeat", "2", "--delay", "80", "1")
