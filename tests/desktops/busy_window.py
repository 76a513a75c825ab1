#!/usr/bin/python3
"""Another program's window that the user is typing into: a GTK window
with a text field, titled as given. Prints "ready" once it is shown."""
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402


def main():
    title = sys.argv[1] if len(sys.argv) > 1 else "Notes"
    window = Gtk.Window(title=title)
    window.set_default_size(640, 480)
    window.add(Gtk.TextView())
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    GLib.idle_add(lambda: print("ready", flush=True) and False)
    Gtk.main()


if __name__ == "__main__":
    main()
