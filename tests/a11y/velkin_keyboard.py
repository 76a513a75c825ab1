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
import time

from a11y_desktop import (Buses, Failure, Program, application, descendants, dump, find,
                          focused, main, poll, role, run, states, text_of, window)

DIALOG = "Varez Velkin"


def key(*keys):
    run("xdotool", "key", "--clearmodifiers", *keys, check=True)
    time.sleep(0.08)


def type_text(text):
    run("xdotool", "type", "--delay", "20", text, check=True)
    time.sleep(0.08)


class Walk:
    def __init__(self, program, buses):
        self.program = program
        self.buses = buses
        self.app = application(program)
        self.dialog = window(self.app, DIALOG)

    def control(self, role_name, name):
        return find(self.dialog, role_name, name)

    def expect_focus(self, role_name, name):
        def on_it():
            node = focused(self.dialog)
            return node is not None and role(node) == role_name and node.name == name
        poll(f"the focus on the {role_name} {name!r}", on_it, timeout=3)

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

    def tab_to(self, role_name, name, limit=20):
        for _ in range(limit):
            node = focused(self.dialog)
            if node is not None and role(node) == role_name and node.name == name:
                return
            key("Tab")
            time.sleep(0.05)
        raise Failure(f"Tab never reached the {role_name} {name!r}")

    def refocus(self):
        """Without a window manager nobody gives the keyboard back to the
        dialog when a box over it closes: done here, as a desktop would."""
        x_window = poll("the dialog on the display", lambda: self.program.viewable(DIALOG))
        run("xdotool", "windowfocus", "--sync", str(x_window), check=True)
        time.sleep(0.1)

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

        poll(f"the message box saying {text!r}", box, timeout=8)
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

        poll("the file chooser", chooser, timeout=5)
        time.sleep(0.3)
        key("ctrl+a")
        type_text(path)
        key("Return")
        poll("the file chooser to close", lambda: chooser() is None, timeout=5)
        self.refocus()


def scenario_walk(exe):
    work = tempfile.mkdtemp(prefix="velkin-keys-")
    sound = os.path.join(work, "chime.wav")
    program_file = os.path.join(work, "wake up.sh")
    buses = Buses(status_notifier=True)
    p = None
    try:
        # The "C" locale's pickers: the time is typed in its 24-hour form.
        p = Program(exe, buses, profile="[Settings]\nVersion=1.1\nEnableSound=0\n",
                    env_extra={"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
        w = Walk(p, buses)
        x_window = poll("the dialog on the display", lambda: p.viewable(DIALOG))
        # Giving the new window the keyboard is the desktop's part.
        run("xdotool", "windowfocus", "--sync", str(x_window), check=True)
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
        run("xdotool", "windowfocus", "--sync", str(x_window), check=True)
        time.sleep(0.3)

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
        if p:
            p.stop()
        buses.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main({"walk": scenario_walk}, __doc__)
