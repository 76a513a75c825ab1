#!/usr/bin/python3
"""The exit status and the words of the shared scenario runner and skip
check, on which every desktop test's verdict rests: each case runs them in a
Python of its own and looks at what it printed, how it ended, and whether
the work folder is gone."""

import os
import subprocess
import sys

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


def run_case(code):
    prelude = (f"import os, sys\nsys.path.insert(0, {HERE!r})\n"
               "from velkin_testing import Failure, missing_programs, run_scenario, "
               "skip_if_missing\n")
    return subprocess.run([sys.executable, "-c", prelude + code], capture_output=True,
                          text=True, timeout=30)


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
    if problems:
        print("\n".join(problems))
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
