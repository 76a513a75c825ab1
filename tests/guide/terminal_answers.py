#!/usr/bin/python3
"""`velkin --help` and `velkin --version` answer on standard output with exit
status 0, with no display at all and without writing a profile; started
through the velkin link, the usage names the guide beside the executable.

  terminal_answers.py VELKIN_EXE VERSION
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "common"))
from velkin_testing import deadline  # noqa: E402


def main():
    exe, version = os.path.abspath(sys.argv[1]), sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as home:
        link = os.path.join(home, "velkin")
        os.symlink(exe, link)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS")}
        env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        guide = os.path.join(os.path.dirname(exe), "Velkin.html")
        expected = {
            "--help": ["Usage: velkin [/m] [/?]\n",
                       "\n/m \t Minimizes the program to the System Tray on startup.\n",
                       "\n/? \t Display the command line help dialog box (this dialog)\n",
                       f"User guide: {guide} ", "man velkin"],
            "--version": [f"Velkin {version}\n"],
        }
        for argument, parts in expected.items():
            done = subprocess.run([link, argument], env=env, cwd=home, capture_output=True,
                                  text=True, timeout=deadline(20))
            print(f"$ velkin {argument}  (exit {done.returncode})\n{done.stdout}{done.stderr}")
            if done.returncode != 0:
                failures.append(f"{argument}: exit status {done.returncode}")
            failures += [f"{argument}: {part!r} not printed" for part in parts if part not in done.stdout]
            if argument == "--version" and done.stdout != parts[0]:
                failures.append(f"--version printed more than {parts[0]!r}")
        if os.listdir(home) != ["velkin"]:
            failures.append(f"the home folder got {sorted(os.listdir(home))}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
