#!/usr/bin/python3
"""A test program of Qt's XEmbed icon in a tray of its own, on a virtual X
display of its own, with no window manager and no session bus: Qt docks the
icon in the XEmbed tray. The programs: the icon back in a tray whose manager
window went unseen by Qt (xembed_tray_remade.cpp); the icon's menu opened as
the dialog hides (tray_menu_after_hide.cpp).

Usage: xembed_tray_remade.py TEST_PROGRAM
Exits 77 (skipped) without Xvfb.
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import sessions  # noqa: E402
from velkin_testing import (Failure, deadline, missing_programs, run_scenario,  # noqa: E402
                            skip_if_missing)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = os.path.abspath(sys.argv[1])
    skip_if_missing(missing_programs(["Xvfb", "xdpyinfo"]))

    def scenario(work):
        with sessions.XDesktop(work, window_manager=False, bus=False) as desk:
            env = dict(desk.env, QT_QPA_PLATFORM="xcb")
            done = subprocess.run([program], env=env, capture_output=True, text=True,
                                  timeout=deadline(30))
            print(done.stdout, end="")
            if done.returncode != 0:
                raise Failure(f"the test program ended with {done.returncode}:\n{done.stderr}")
    run_scenario("velkin-" + os.path.basename(program) + "-", scenario)


if __name__ == "__main__":
    main()
