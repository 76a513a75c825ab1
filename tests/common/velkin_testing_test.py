#!/usr/bin/python3
"""The exit status and the words of the shared scenario runner and skip
check, on which every desktop test's verdict rests, and the note of a
retried desktop start, which the test command counts: each case runs them
in a Python of its own and looks at what it printed, how it ended, whether
the work folder is gone and what the record of retries holds."""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# Each case's code prints the work folder first ("work: ..."), when it has one.
FAILING = """
def scenario(work):
    print("work:", work, flush=True)
    with open(os.path.join(work, "shell.log"), "w") as f:
        f.write("early lines " * 400 + "the shell's last words")
    with open(os.path.join(work, "notes.txt"), "w") as f:
        f.write("not a log")
    raise Failure("the icon never showed")
run_scenario("velkin-runner-test-", scenario)
print("after the runner")
"""
PASSING = """
def scenario(work):
    print("work:", work, flush=True)
run_scenario("velkin-runner-test-", scenario)
"""

CASES = [
    # name, code, exit status, words printed, words not printed
    ("a Failure fails the test and shows the logs' ends", FAILING, 1,
     ["FAILED: the icon never showed", "--- shell.log ---", "the shell's last words"],
     ["after the runner", "not a log", "ok\n", "early lines " * 350]),
    ("a scenario that ends passes", PASSING, 0, ["ok\n"], ["FAILED"]),
    ("something missing skips", 'skip_if_missing(missing_programs(["sh", "velkin-no-such-tool"]))',
     77, ["not installed: velkin-no-such-tool"], ["sh "]),
    ("nothing missing goes on", 'skip_if_missing(missing_programs(["sh"])); print("went on")',
     0, ["went on"], ["not installed"]),
]


# Two retries, one of them told over two lines: the test command counts the
# record's lines, one a retry.
RETRIES = 'note_retry("GNOME Shell 48: its start-up did not end"); note_retry("Plasma:\\nno panel")'
RETRY_LINES = ["retry: desktop_gnome_no_tray: GNOME Shell 48: its start-up did not end",
               "retry: desktop_gnome_no_tray: Plasma: no panel"]


def run_case(code, env=None):
    """The code's run after the helpers' import, in `env` when given."""
    prelude = (f"import os, sys\nsys.path.insert(0, {HERE!r})\n"
               "from velkin_testing import Failure, missing_programs, note_retry, run_scenario, "
               "skip_if_missing\n")
    return subprocess.run([sys.executable, "-c", prelude + code], capture_output=True,
                          text=True, timeout=30, env=env)


def check_retry_notes():
    """Each retry printed and, with a record asked for, one line of it; none
    without (nor in the test command's own record, if this runs in it)."""
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        record = os.path.join(folder, "retries")
        plain = {k: v for k, v in os.environ.items() if k != "VELKIN_TEST_RETRIES"}
        plain["VELKIN_TEST_NAME"] = "desktop_gnome_no_tray"
        for name, env in (("with a record", dict(plain, VELKIN_TEST_RETRIES=record)),
                          ("without a record", plain)):
            done = run_case(RETRIES, env)
            if done.stdout.splitlines() != RETRY_LINES:
                problems.append(f"retries {name}: printed {done.stdout!r}{done.stderr}")
        held = open(record).read() if os.path.exists(record) else ""
        if held.splitlines(keepends=True) != [line + "\n" for line in RETRY_LINES]:
            problems.append(f"the record of retries holds {held!r}")
    return problems


def main():
    problems = []
    for name, code, status, said, unsaid in CASES:
        done = run_case(code)
        out = done.stdout
        if done.returncode != status:
            problems.append(f"{name}: exit status {done.returncode}, not {status}\n"
                            f"{out}{done.stderr}")
        problems += [f"{name}: {w!r} not printed" for w in said if w not in out]
        problems += [f"{name}: {w[:40]!r} printed" for w in unsaid if w in out]
        work = [line[6:] for line in out.splitlines() if line.startswith("work: ")]
        if work and os.path.exists(work[0]):
            problems.append(f"{name}: the work folder {work[0]} is left")
    problems += check_retry_notes()
    if problems:
        print("\n".join(problems))
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
