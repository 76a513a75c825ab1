#!/usr/bin/python3
"""The running Velkin as a screen reader sees it: its AT-SPI tree read with
pyatspi while a countdown runs, on a desktop with the screen reader's switch
on (no QT_LINUX_ACCESSIBILITY_ALWAYS_ON).

Usage: velkin_atspi.py EXE SCENARIO

  tree   every control a user works with is named by what stands beside it,
         the fields are labelled by their labels, the status lines by their
         captions; a running countdown is told politely, not every second;
         the tray icon's tooltip and menu can be read.

Needs DISPLAY and an XEmbed tray host from scripts/desktop-session.sh; exits
77 (skipped) without them.
"""
import datetime
import re
import time

from a11y_desktop import (Buses, Failure, Program, application, atspi, children, descendants,
                          docked_icon, dump, find, labelled_by, main, poll, popup_menu, role, run,
                          shown_windows, states, window)

# The names a sighted user reads beside each control, by role.
EXPECTED = {
    "spin button": ["Time", "Date"],
    "text": ["Days", "Hours", "Minutes", "Seconds", "Run a program or open a website",
             "Display a message", "Play a Sound"],
    "check box": ["Play a Sound...", "Display a message...",
                  "Run a program or open a website...", "Repeat Timer"],
    "push button": ["Browse for the sound file", "Browse for the program or document",
                    "Test Notifications", "Stop Timer", "Clear Timer"],
}
LABELS = {"Time": "Time:", "Date": "Date:", "Days": "Days:", "Hours": "Hours:",
          "Minutes": "Minutes:", "Seconds": "Seconds:"}


def running_profile(minutes=5):
    stop = datetime.datetime.now() + datetime.timedelta(minutes=minutes)
    return "\n".join([
        "[StopDate]", "ButtonMode=2", "LoadDate=1", f"Hour={stop.hour}", f"Minute={stop.minute}",
        f"Second={stop.second}", f"Year={stop.year}", f"Month={stop.month}", f"Day={stop.day}",
        "", "[Settings]", "Version=1.1", "EnableSound=0", ""])


class Heard:
    """What a screen reader hears: the name and description changes, as
    (event type, source name, source description), and the menu items
    that take the focus, as (name, names of the menu's items). Listening
    from before the program starts: it sends only the events that someone
    has asked for, and learns of the listeners at its start. The events
    come in while they are pumped (a11y_desktop.poll)."""

    TEXTS = ("object:property-change:accessible-name",
             "object:property-change:accessible-description")
    FOCUS = "object:state-changed:focused"

    def __init__(self):
        self.texts, self.menu_focus = [], []
        atspi().Registry.registerEventListener(self._text, *self.TEXTS)
        atspi().Registry.registerEventListener(self._focus, self.FOCUS)

    def _text(self, event):
        try:
            self.texts.append((event.type, event.source.name, event.source.description))
        except Exception:
            pass

    def _focus(self, event):
        try:
            if event.detail1 == 1 and role(event.source) == "menu item":
                menu = event.source.parent
                self.menu_focus.append((event.source.name, [c.name for c in children(menu)]))
        except Exception:
            pass

    def texts_over(self, seconds):
        """The text changes of the next few seconds."""
        pyatspi = atspi()
        from gi.repository import GLib
        start = len(self.texts)
        GLib.timeout_add(int(seconds * 1000), lambda: (pyatspi.Registry.stop(), False)[1])
        pyatspi.Registry.start()
        return self.texts[start:]

    def close(self):
        atspi().Registry.deregisterEventListener(self._text, *self.TEXTS)
        atspi().Registry.deregisterEventListener(self._focus, self.FOCUS)


def check_names(dialog):
    by_role = {}
    for node in descendants(dialog):
        if role(node) in EXPECTED and "showing" in states(node):
            by_role.setdefault(role(node), []).append(node.name)
    for role_name, names in EXPECTED.items():
        if sorted(by_role.get(role_name, [])) != sorted(names):
            raise Failure(f"{role_name} nodes are named {by_role.get(role_name)}, not {names}")
    for field, label in LABELS.items():
        node = next(n for n in descendants(dialog)
                    if n.name == field and role(n) in ("spin button", "text"))
        if labelled_by(node) != [label]:
            raise Failure(f"{field} is labelled by {labelled_by(node)}, not {label!r}")


def check_status_lines(dialog):
    status = find(dialog, "label", "Time Remaining")
    # The first tick writes the line a second after the start.
    poll("the remaining time", lambda: status.description, timeout=3)
    if not re.fullmatch(r"\(\d\d:\d\d:\d\d\) 0 Days", status.description):
        raise Failure(f"the remaining time reads {status.description!r}")
    stop = find(dialog, "label", "Stop Date")
    if not re.fullmatch(r"\w+day \d\d/\d\d/\d\d  \(\d\d:\d\d:\d\d [AP]M\)", stop.description):
        raise Failure(f"the stop date reads {stop.description!r}")
    return status


def check_polite_countdown(dialog, heard):
    # Four ticks of the running countdown: no name changes, at most one told
    # value. The time is what is looked at: how much is told while it counts.
    events = heard.texts_over(4.2)
    names = [e for e in events if e[0].endswith("accessible-name")]
    told = [e for e in events if e[0].endswith("accessible-description") and
            e[1] == "Time Remaining"]
    print(f"4 s of counting: {len(names)} name changes, {len(told)} told values")
    if names or len(told) > 1:
        raise Failure(f"a running countdown floods the screen reader: {events}")
    # Pausing changes the kind of text: told at once.
    button = find(dialog, "push button", "Stop Timer")
    start = len(heard.texts)
    started = time.monotonic()
    button.queryAction().doAction(0)
    poll("the pause to be told", lambda: ("object:property-change:accessible-description",
                                          "Time Remaining", "Timer Stopped") in heard.texts[start:],
         timeout=1.5)
    print(f"the pause was told within {time.monotonic() - started:.1f} s")


def check_tray(program, app, heard):
    icon = poll("the docked icon", lambda: docked_icon(program.x_windows()))
    # Its tooltip, shown when the pointer rests on it.
    run("xdotool", "mousemove", "--window", str(icon), "11", "15", check=True)

    def tooltip():
        for child in children(app):
            if role(child) == "tool tip":
                return child
        return None

    tip = poll("the tray icon's tooltip", tooltip, timeout=8)
    if tip.name != "Velkin":
        raise Failure(f"the tooltip reads {tip.name!r}")
    # A popup menu is no child of the application: a screen reader follows
    # the focus into it, item by item.
    before = shown_windows()
    run("xdotool", "click", "3", check=True)
    popup = poll("the tray menu", lambda: popup_menu(before), timeout=5)
    # Each Down brings the focus to the next item: its event, then the next key.
    start = len(heard.menu_focus)
    for step in (1, 2):
        run("xdotool", "key", "Down", check=True)
        poll(f"the focus on the menu's item {step}",
             lambda: len(heard.menu_focus) >= start + step, timeout=3)
    run("xdotool", "key", "Escape", check=True)
    poll("the tray menu to close", lambda: popup not in shown_windows(), timeout=3)
    focused = heard.menu_focus[start:]
    items = [name for name, _ in focused]
    if "Restore" not in items or "Exit" not in items:
        raise Failure(f"walking the tray menu read {focused}")
    if any(menu != ["Restore", "Exit"] for _, menu in focused):
        raise Failure(f"the tray menu reads {focused}")
    print(f"the tray menu reads {items}")


def scenario_tree(exe):
    buses = Buses()
    heard = Heard()
    p = None
    try:
        p = Program(exe, buses, profile=running_profile())
        app = application(p)
        dialog = window(app, "Varez Velkin")
        poll("the running countdown", lambda: find(dialog, "push button", "Stop Timer"))
        check_names(dialog)
        check_status_lines(dialog)
        check_polite_countdown(dialog, heard)
        check_tray(p, app, heard)
    except Failure as failure:
        if p and p.process.poll() is None:
            try:
                print(dump(window(application(p), "Varez Velkin", timeout=1)))
            except Failure:
                pass
        raise failure
    finally:
        heard.close()
        if p:
            p.stop()
        buses.close()


if __name__ == "__main__":
    main({"tree": scenario_tree}, __doc__)
