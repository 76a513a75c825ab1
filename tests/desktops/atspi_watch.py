#!/usr/bin/python3
"""What the programs on a test's desktop tell a screen reader, for the
tests' waits after each key: every focus, check, text and name change of
their controls and every window's activation, as one JSON line each in LOG
({"pid", "type", "name", "detail1"}, the new name for a name change);
and on standard input the question "active PID TITLE", answered on
standard output with one JSON line ({"active", "focus"}): whether that
program's window of that title is its active window, and the name of the
control in it that has the keyboard focus.

Usage: atspi_watch.py LOG   (with the desktop's session bus in the
environment; prints "ready" once it listens)

Debian's python3, with python3-pyatspi; pyatspi keeps its buses for the
life of the process, hence a process of its own for each desktop.
"""
import json
import sys

import pyatspi
from gi.repository import GLib

EVENTS = ("object:state-changed:focused", "object:state-changed:checked",
          "object:text-changed", "object:property-change:accessible-name",
          "window:activate", "window:deactivate")


def children(node):
    try:
        return [c for c in (node.getChildAtIndex(i) for i in range(node.childCount))
                if c is not None]
    except Exception:  # gone while it was read
        return []


def focused(node):
    for child in children(node):
        try:
            if child.getState().contains(pyatspi.STATE_FOCUSED):
                return child
        except Exception:
            continue
        found = focused(child)
        if found is not None:
            return found
    return None


def active(pid, title):
    for app in children(pyatspi.Registry.getDesktop(0)):
        try:
            if app.get_process_id() != pid:
                continue
            # Read afresh: the states kept from earlier answers follow only
            # the changes listened to.
            app.clear_cache()
            for window in children(app):
                if window.name == title and window.getState().contains(pyatspi.STATE_ACTIVE):
                    control = focused(window)
                    return {"active": True, "focus": control and control.name}
        except Exception:
            continue
    return {"active": False, "focus": None}


def main():
    log = open(sys.argv[1], "a", buffering=1)

    def record(event):
        try:
            pid = event.source.get_application().get_process_id()
            if event.type.endswith("accessible-name"):
                # The new name: the one kept from earlier may be the old.
                event.source.clear_cache()
            name = event.source.name
        except Exception:  # gone before it could be read
            return
        log.write(json.dumps({"pid": pid, "type": event.type, "name": name,
                              "detail1": event.detail1}) + "\n")

    def answer(source, condition):
        words = sys.stdin.readline().rstrip("\n").split(" ", 2)
        if words[0] != "active" or len(words) != 3:
            pyatspi.Registry.stop()  # the end of the input, or nonsense
            return False
        print(json.dumps(active(int(words[1]), words[2])), flush=True)
        return True

    pyatspi.Registry.registerEventListener(record, *EVENTS)
    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, answer)
    GLib.idle_add(lambda: print("ready", flush=True) and False)
    pyatspi.Registry.start()


if __name__ == "__main__":
    main()
