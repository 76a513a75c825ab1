#!/usr/bin/python3
"""What the end of a throwaway user's run (sessions.as_session_user) takes
for that user's left-over processes: its processes in this PID namespace,
and not those of the same user id in a namespace below, which belong to a
user of a Debian root's own run beside this one (the root's /etc/passwd
numbers its users from the same first id as this system's). Ending those
killed another run's desktop test outright.

As root only (it makes a user); skipped otherwise."""
import os
import pwd
import signal
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import sessions  # noqa: E402
from velkin_testing import SKIP, missing_programs, poll, skip_if_missing  # noqa: E402


def asleep(pid):
    with open(f"/proc/{pid}/comm") as f:
        return f.read() == "sleep\n"


def main():
    if os.getuid() != 0:
        print("needs root: it makes a user")
        sys.exit(SKIP)
    skip_if_missing(missing_programs(["useradd", "userdel", "setpriv", "unshare", "pgrep"]))
    name = f"velkin-nstest{os.getpid()}"
    subprocess.run(["useradd", "-M", "-d", "/nonexistent", "-s", "/bin/sh", name], check=True)
    started, sleeps = [], []
    try:
        uid = pwd.getpwnam(name).pw_uid
        sleep = ["setpriv", f"--reuid={uid}", f"--regid={uid}", "--clear-groups", "sleep", "600"]
        here = subprocess.Popen(sleep)
        below = subprocess.Popen(["unshare", "--pid", "--fork", "--kill-child", *sleep])
        started += [here, below]
        # unshare's child, the first process of the new namespace, becomes the
        # sleep; each runs as the user once it is the sleep.
        below_sleep = int(poll("the process in a PID namespace below", lambda: sessions.quiet(
            "pgrep", "-P", str(below.pid)).strip()))
        sleeps += [here.pid, below_sleep]
        for pid in sleeps:
            poll(f"process {pid} to run sleep as the user", lambda: asleep(pid))
        found = sessions.processes_of(name)
        problems = []
        if here.pid not in found:
            problems.append(f"the user's process here ({here.pid}) is not among {found}")
        if below_sleep in found:
            problems.append(f"the process of the same id in a namespace below ({below_sleep}) "
                            f"is among {found}")
        if problems:
            print("\n".join(problems))
            sys.exit(1)
    finally:
        # The sleep below outlives unshare: its change of user cleared the
        # death signal that --kill-child set.
        for pid in sleeps:
            os.kill(pid, signal.SIGKILL)
        for p in started:
            p.kill()
            p.wait()
        poll("the sleeps gone", lambda: not any(os.path.exists(f"/proc/{pid}") for pid in sleeps))
        subprocess.run(["userdel", name], capture_output=True)
    print("ok")


if __name__ == "__main__":
    main()
