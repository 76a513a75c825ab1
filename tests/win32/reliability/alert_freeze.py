#!/usr/bin/python3
"""Alerts of the Windows program that must never freeze its dialog, under
Wine: each hostile alert runs as a countdown finishes (the sounds again each
second, each replacing the one before), while a program of ours in another
process sends the dialog WM_NULL every 5 ms and records the longest wait.

Usage: alert_freeze.py WINE_RUN PREFIX VELKIN_EXE PING_EXE
The sound on a share that does not answer needs a FUSE file system (bindfs,
root): Wine's UNC folder for a made-up host points at a mount whose server
is stopped, so no traffic leaves this machine. Prints the freeze table; fails
when the dialog did not answer for a second, or the program ended.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "common"))
from velkin_testing import DeadMount  # noqa: E402

GOAL_MS = 100
FAIL_MS = 1000
SECONDS = 3.0
DEAD_HOST = "velkin-dead-host"


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def cases(work, dead):
    """(name, {(section, entry): value}) for each hostile alert."""
    fifo = os.path.join(work, "sound.fifo")
    os.mkfifo(fifo)
    huge = os.path.join(work, "huge.wav")
    with open(huge, "wb") as f:
        f.truncate(1 << 30)  # 1 GB, sparse
    finished = {("StopDate", "ButtonMode"): 2, ("StopDate", "LoadDate"): 1,
                ("StopDate", "Hour"): 0, ("StopDate", "Minute"): 0, ("StopDate", "Second"): 0,
                ("StopDate", "Year"): 2001, ("StopDate", "Month"): 1, ("StopDate", "Day"): 1}
    quiet = {**finished, ("Settings", "Version"): "1.1", ("Settings", "EnableSound"): 0,
             ("Settings", "EnableMsg"): 0, ("Settings", "EnableLink"): 0}
    # A sound again every second: each start replaces the one before.
    repeating = {**quiet, ("Settings", "EnableSound"): 1, ("Settings", "EnableRepeat"): 1,
                 ("Settings", "Edit Seconds"): 1}
    sounds = [("a named pipe nobody serves", "\\\\.\\pipe\\velkin-unserved"),
              ("a FIFO nobody writes", windows_path(fifo)),
              ("a 1 GB sparse file", windows_path(huge))]
    on_share = f"\\\\{DEAD_HOST}\\share\\alarm.wav"
    if dead:
        sounds.append(("on a share that does not answer", on_share))
    table = [(f"sound {what}", {**repeating, ("Settings", "Sound"): path})
             for what, path in sounds]
    table += [(f"run text {what}", {**quiet, ("Settings", "EnableLink"): 1,
                                    ("Settings", "Run"): text})
              for what, text in (("-x", "-x"), ("--help", "--help"),
                                 ("with newlines", "-x\n--help\nmore"))
              + ((("on a share that does not answer", on_share),) if dead else ())]
    message = ("Tea is ready, \"quoted\" \xfcmlaut \u20ac " * 2100)[:65536]
    table.append(("a message of 64 KB", {**quiet, ("Settings", "EnableMsg"): 1,
                                         ("Settings", "Msg"): message}))
    return table


def write_cases(path, table):
    with open(path, "w", encoding="cp1252", newline="\n") as f:
        for name, values in table:
            for (section, entry), value in values.items():
                kind = "i" if isinstance(value, int) else "s"
                text = str(value).replace("\n", "\\n")
                f.write(f"{name}\t{section}\t{entry}\t{kind}\t{text}\n")


def main():
    wine_run, prefix, velkin, ping = sys.argv[1:5]
    work = tempfile.mkdtemp(prefix="velkin-win-freeze-")
    sound = os.path.join(os.path.dirname(velkin), "alarm.wav")
    dead = DeadMount(work, sound)
    unc = os.path.join(prefix, "dosdevices", "unc", DEAD_HOST)
    try:
        # A copy of its own: its profile key is its own name's.
        program = os.path.join(work, "VelkinAlertFreeze.exe")
        shutil.copy(velkin, program)
        shutil.copy(sound, work)
        if dead.path:
            os.makedirs(unc, exist_ok=True)
            os.symlink(dead.mount, os.path.join(unc, "share"))
        table = cases(work, dead.path)

        def measure(part):
            case_file = os.path.join(work, "cases.txt")
            write_cases(case_file, part)
            done = subprocess.run([wine_run, "--prefix", prefix, "--expect-output", ping,
                                   windows_path(program), windows_path(case_file), str(SECONDS)],
                                  capture_output=True, text=True, timeout=300)
            sys.stderr.write(done.stderr)
            for line in done.stdout.splitlines():
                name, _, rest = line.partition(": ")
                fields = rest.split()
                results[name] = dict(zip(fields[::2], fields[1::2]))

        results = {}
        on_share = [c for c in table if "share" in c[0]]
        measure([c for c in table if c not in on_share])
        if on_share:
            # Stopped only for its own case: whatever else walks the file
            # system waits as long as the share does not answer.
            dead.stop()
            try:
                measure(on_share)
            finally:
                dead.server.send_signal(signal.SIGCONT)
        failures, worst = [], 0.0
        print(f"{'case':45} longest wait (ms)  pings  unanswered")
        for name, _ in table:
            got = results.get(name)
            if not got or "longest_ms" not in got:
                failures.append(f"{name}: no measure")
                continue
            longest = float(got["longest_ms"])
            worst = max(worst, longest)
            print(f"{name:45} {longest:17.1f}  {got['pings']:>5}  {got['unanswered']:>10}")
            if got["dialog"] != "1" or got["alive"] != "1":
                failures.append(f"{name}: the dialog did not show or the program ended")
            elif longest >= FAIL_MS or got["unanswered"] != "0":
                failures.append(f"{name}: the dialog did not answer for {longest:.0f} ms")
            if "message" in name and got["boxes"] == "0":
                failures.append(f"{name}: no message box")
        if not dead.path:
            print("a sound on a share that does not answer: not tried (no bindfs, or no right "
                  "to mount)")
        print(f"longest wait over all: {worst:.0f} ms (goal {GOAL_MS} ms: "
              f"{'met' if worst < GOAL_MS else 'missed'})")
        if failures:
            print("FAIL: " + "; ".join(failures))
            return 1
        return 0
    finally:
        dead.close()
        shutil.rmtree(unc, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
