#!/usr/bin/python3
"""The push buttons of one program's windows as its accessibility tree gives
them: name, description and place on the screen, as JSON on stdout. In a
process of its own, since pyatspi keeps its bus connection for good.

Usage: atspi_buttons.py PROGRAM   (run with Debian's python3, which has pyatspi)
"""
import json
import sys


def buttons(pyatspi, node, depth=0):
    if node is None or depth > 12:
        return
    if node.getRole() == pyatspi.ROLE_PUSH_BUTTON:
        try:
            box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        except NotImplementedError:
            box = None
        if box and box.width > 0 and box.height > 0:
            yield {"name": node.name, "description": node.description,
                   "x": box.x, "y": box.y, "w": box.width, "h": box.height}
    for child in node:
        yield from buttons(pyatspi, child, depth + 1)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    import pyatspi
    found = []
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == sys.argv[1]:
            found += buttons(pyatspi, app)
    print(json.dumps(found))


if __name__ == "__main__":
    main()
