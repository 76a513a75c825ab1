#!/usr/bin/python3
"""Velkin driven by the keyboard alone: key events through the X server's
keyboard (XTEST) to the real program, what it shows read back through its
accessibility tree, as a screen-reader user would hear it.

Usage: velkin_keyboard.py EXE SCENARIO

  walk   a relative countdown armed, paused, resumed and finished; each
         alert toggled; "Test Notifications"; both file choosers; an
         absolute countdown typed into the pickers and cleared; the dialog
         hidden with Alt+F4 and brought back by the panel's activation of
         the status-notifier item (what a panel does on Enter); Escape ends
         the program.
"""
import datetime
import os
import shutil
import subprocess
import tempfile

from a11y_desktop import (Buses, Failure, Program, application, atspi, descendants, dump, find,
                          focused, main, poll, role, run, states, text_of, window)

DIALOG = "Varez Velkin"


def key(*keys):
    """Keys through the X server's keyboard. Keys that go to the one focused
    widget are taken in the order sent, so only the state the last of them
    leaves is waited for; a key that moves the focus is followed by the
    focus event it causes (Walk.press_for_focus)."""
    run("xdotool", "key", "--clearmodifiers", *keys, check=True)


def type_text(text):
    run("xdotool", "type", "--delay", "5", text, check=True)


class FocusEvents:
    """The controls that took the keyboard focus, as the program tells a
    screen reader: (role, name) of each in order, read while the accessibility
    events are pumped (a11y_desktop.poll)."""

    KIND = "object:state-changed:focused"

    def __init__(self):
        self.seen = []
        atspi().Registry.registerEventListener(self._record, self.KIND)

    def _record(self, event):
        try:
            if event.detail1 == 1:
                self.seen.append((role(event.source), event.source.name))
        except Exception:
            pass

    def close(self):
        atspi().Registry.deregisterEventListener(self._record, self.KIND)


class Walk:
    def __init__(self, program, buses, focus):
        self.program = program
        self.buses = buses
        self.focus = focus
        self.app = application(program)
        self.dialog = window(self.app, DIALOG)

    def control(self, role_name, name):
        return find(self.dialog, role_name, name)

    def has_focus(self, role_name, name):
        node = focused(self.dialog)
        return node is not None and role(node) == role_name and node.name == name

    def expect_focus(self, role_name, name):
        poll(f"the focus on the {role_name} {name!r}", lambda: self.has_focus(role_name, name),
             timeout=3)

    def expect_text(self, field, wanted):
        node = self.control("text", field)
        poll(f"{field} to read {wanted!r}", lambda: text_of(node) == wanted, timeout=3)

    def expect_checked(self, name, checked):
        node = self.control("check box", name)
        poll(f"{name} {'checked' if checked else 'unchecked'}",
             lambda: ("checked" in states(node)) == checked, timeout=3)

    def expect_status(self, wanted):
        node = self.control("label", "Time Remaining")
        poll(f"the status to read {wanted!r}", lambda: wanted(node.description)
             if callable(wanted) else node.description == wanted, timeout=8)

    def expect_button(self, name):
        poll(f"the start button to read {name!r}",
             lambda: any(n.name == name and role(n) == "push button"
                         for n in descendants(self.dialog)), timeout=3)

    def press_for_focus(self, *keys):
        """Keys that move the focus: the (role, name) of the control that
        took it, once its focus event is in."""
        before = len(self.focus.seen)
        key(*keys)
        poll(f"the focus to move on {' '.join(keys)}", lambda: len(self.focus.seen) > before,
             timeout=3)
        return self.focus.seen[-1]

    def tab_to(self, role_name, name, limit=20):
        """Tab until the control has the focus; `limit` is longer than the
        dialog's Tab chain."""
        if self.has_focus(role_name, name):
            return
        for _ in range(limit):
            if self.press_for_focus("Tab") == (role_name, name):
                return
        raise Failure(f"Tab never reached the {role_name} {name!r}")

    def window_keyboard(self, x_window, node, what):
        """Gives a window the X focus, as a desktop would, and waits for the
        toolkit to take it in: the window active for the screen reader."""
        run("xdotool", "windowfocus", "--sync", str(x_window), check=True)
        poll(f"{what} to be the active window", lambda: "active" in states(node), timeout=3)

    def refocus(self):
        """Without a window manager nobody gives the keyboard back to the
        dialog when a box over it closes: done here, as a desktop would."""
        x_window = poll("the dialog on the display", lambda: self.program.viewable(DIALOG))
        self.window_keyboard(x_window, self.dialog, "the dialog")

    def with_focus_inside(self, node, what):
        """Waits until a control inside the window has the keyboard focus."""
        return poll(f"the keyboard focus in {what}", lambda: focused(node), timeout=5)

    def message_box(self, text):
        """The message box showing `text`, closed by Enter."""
        def box():
            for i in range(self.app.childCount):
                child = self.app.getChildAtIndex(i)
                if child is not None and role(child) in ("dialog", "alert") and \
                        child.name != DIALOG and \
                        any(n.name == text for n in descendants(child)):
                    return child
            return None

        shown = poll(f"the message box saying {text!r}", box, timeout=8)
        # A new window takes the keyboard on a display without a window
        # manager; Enter goes to its button once that button has the focus.
        self.with_focus_inside(shown, "the message box")
        key("Return")
        poll("the message box to close", lambda: box() is None, timeout=3)
        self.refocus()

    def choose_file(self, path):
        """In the open file chooser: the name typed, Enter."""
        def chooser():
            for i in range(self.app.childCount):
                child = self.app.getChildAtIndex(i)
                if child is not None and role(child) == "dialog" and \
                        child.name != DIALOG and "showing" in states(child):
                    return child
            return None

        shown = poll("the file chooser", chooser, timeout=5)
        self.with_focus_inside(shown, "the file chooser")
        key("ctrl+a")
        type_text(path)
        poll(f"the chooser's name field to read {path!r}",
             lambda: any(role(n) == "text" and text_of(n) == path for n in descendants(shown)),
             timeout=3)
        key("Return")
        poll("the file chooser to close", lambda: chooser() is None, timeout=5)
        self.refocus()


def scenario_walk(exe):
    work = tempfile.mkdtemp(prefix="velkin-keys-")
    sound = os.path.join(work, "chime.wav")
    program_file = os.path.join(work, "wake up.sh")
    buses = Buses(status_notifier=True)
    p = None
    # Listening before the program starts: it sends only the events that
    # someone has asked for, and learns of the listeners at its start.
    focus = FocusEvents()
    try:
        # The "C" locale's pickers: the time is typed in its 24-hour form.
        p = Program(exe, buses, profile="[Settings]\nVersion=1.1\nEnableSound=0\n",
                    env_extra={"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
        w = Walk(p, buses, focus)
        x_window = poll("the dialog on the display", lambda: p.viewable(DIALOG))
        # Giving the new window the keyboard is the desktop's part.
        w.window_keyboard(x_window, w.dialog, "the dialog")
        w.expect_focus("spin button", "Time")

        # A relative countdown of three seconds, with a message.
        w.tab_to("text", "Seconds")
        key("ctrl+a")
        type_text("3")
        w.expect_text("Seconds", "3")
        key("alt+d")
        w.expect_checked("Display a message...", True)
        w.tab_to("text", "Display a message")
        type_text("Tea is ready")
        w.expect_text("Display a message", "Tea is ready")

        # Each alert toggles and toggles back by the keyboard.
        key("alt+p")
        w.expect_checked("Play a Sound...", True)
        key("alt+p")
        w.expect_checked("Play a Sound...", False)
        w.tab_to("check box", "Run a program or open a website...")
        key("space")
        w.expect_checked("Run a program or open a website...", True)
        key("space")
        w.expect_checked("Run a program or open a website...", False)

        # Start, pause, resume; then it finishes and shows its message.
        key("alt+s")
        w.expect_button("Stop Timer")
        w.expect_status(lambda d: d.startswith("(00:00:0"))
        key("alt+s")
        w.expect_button("Resume Timer")
        w.expect_status("Timer Stopped")
        key("alt+u")
        w.expect_button("Stop Timer")
        w.message_box("Tea is ready")
        w.expect_status("Finished!")
        print("relative countdown: started, paused, resumed, finished")

        # Started again and cleared.
        key("alt+s")
        w.expect_button("Stop Timer")
        w.tab_to("push button", "Clear Timer")
        key("space")
        w.expect_status("Timer Cleared")
        w.expect_button("Start Timer")

        # "Test Notifications" runs the alerts now.
        w.tab_to("push button", "Test Notifications")
        key("space")
        w.message_box("Tea is ready")

        # Both file choosers.
        open(sound, "w").close()
        w.tab_to("push button", "Browse for the sound file")
        key("space")
        w.choose_file(sound)
        w.expect_text("Play a Sound", sound)
        w.tab_to("push button", "Browse for the program or document")
        key("space")
        w.choose_file(program_file)
        w.expect_text("Run a program or open a website", program_file)
        print("both file choosers: chosen by name")

        # An absolute countdown: a time two minutes ahead typed into the
        # time picker, digits section by section (the "C" locale's 24 hours).
        at = datetime.datetime.now().replace(microsecond=0) + datetime.timedelta(minutes=2)
        w.tab_to("spin button", "Time")
        type_text(at.strftime("%H%M%S"))
        w.expect_text("Seconds", "0")
        key("alt+s")
        stop = w.control("label", "Stop Date")
        wanted = at.strftime("(%I:%M:%S %p)")
        poll(f"the stop date to end in {wanted}", lambda: stop.description.endswith(wanted),
             timeout=3)
        w.expect_status(lambda d: d.startswith("(00:0"))
        w.tab_to("push button", "Clear Timer")
        key("space")
        w.expect_status("Timer Cleared")
        print(f"absolute countdown: typed {at:%H:%M:%S}, armed, cleared")

        # Hidden with Alt+F4, back through the tray item's activation.
        key("alt+F4")
        poll("the dialog to hide", lambda: not p.viewable(DIALOG), timeout=3)
        item = poll("the status-notifier item", buses.status_notifier_item, timeout=5)
        subprocess.run(["dbus-send", "--session", f"--dest={item}", "--type=method_call",
                        "/StatusNotifierItem", "org.kde.StatusNotifierItem.Activate",
                        "int32:0", "int32:0"], env=buses.env, check=True)
        x_window = poll("the dialog to come back", lambda: p.viewable(DIALOG), timeout=5)
        # Only the X focus: back this soon after it hid, the toolkit still
        # counts the window as its focus window and never makes it active
        # again, yet its keys reach the dialog.
        run("xdotool", "windowfocus", "--sync", str(x_window), check=True)

        # Escape ends the program.
        key("Escape")
        status = p.wait_exit()
        if status != 0:
            raise Failure(f"Escape ended the program with status {status}")
        print("hidden, restored, ended by Escape")
    except Failure:
        if p and p.process.poll() is None:
            try:
                print(dump(window(application(p), DIALOG, timeout=1)))
            except Failure:
                pass
        raise
    finally:
        focus.close()
        if p:
            p.stop()
        buses.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main({"walk": scenario_walk}, __doc__)
