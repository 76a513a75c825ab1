"""What every test that drives the real program needs: a failure to raise,
a wait for a condition, a command's output, the end of a started program,
and the docked tray icon among a program's X windows."""

import re
import signal
import subprocess
import time


class Failure(Exception):
    pass


def run(*args, check=False, env=None):
    done = subprocess.run(args, capture_output=True, text=True, env=env)
    if check and done.returncode != 0:
        raise Failure(f"{args[0]} failed: {done.stderr.strip()}")
    return done.stdout


def poll(what, condition, timeout=10.0, step=0.02, between=None):
    """The condition's first true value within the deadline; `between` runs
    before each try (an event pump)."""
    deadline = time.monotonic() + timeout
    while True:
        if between:
            between()
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(step)


def wait_exit(process, timeout=10.0):
    try:
        return process.wait(timeout)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end")


def stop_process(process):
    """SIGTERM, and SIGKILL when that has not ended it within 5 s."""
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def docked_icon(windows):
    """Of a program's X windows, the icon a tray host has taken in: shown,
    and a child of something other than the root window."""
    for w in windows:
        info = run("xwininfo", "-id", str(w), "-tree")
        parent = re.search(r"Parent window id: (\S+) (.*)", info)
        if parent and "(the root window)" not in parent.group(2) and \
                "Map State: IsViewable" in run("xwininfo", "-id", str(w)):
            return w
    return None
