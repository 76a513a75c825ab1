#!/usr/bin/python3
"""Runs a widget test program with a D-Bus session of its own on which a
status-notifier host is registered (tests/e2e/fake_sni_watcher.py): the
dialog's tray icon then has somewhere to go, as on a desktop, and the close
box hides rather than minimises. Returns the program's exit status.

Usage: with_status_notifier_host.py PROGRAM [ARG...]
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "common"))
from velkin_testing import Failure, poll, stop_process  # noqa: E402


def main():
    work = tempfile.mkdtemp(prefix="velkin-qt-bus-")
    address_file = os.path.join(work, "address")
    helpers = []
    try:
        with open(address_file, "w") as out:
            helpers.append(subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                 f"--address=unix:path={work}/bus", f"--print-address={out.fileno()}"],
                pass_fds=(out.fileno(),), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        try:
            address = poll("the private bus", lambda: open(address_file).readline().strip())
        except Failure as failure:
            sys.exit(str(failure))
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address)
        watcher = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(HERE, "..", "e2e", "fake_sni_watcher.py"),
             os.path.join(work, "items")], env=env, stdout=subprocess.PIPE, text=True)
        helpers.append(watcher)
        if watcher.stdout.readline().strip() != "ready":
            sys.exit("the status-notifier host did not start")
        return subprocess.run(sys.argv[1:], env=env).returncode
    finally:
        for helper in reversed(helpers):
            stop_process(helper)
        subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    sys.exit(main())
