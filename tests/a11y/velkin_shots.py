#!/usr/bin/python3
"""Screenshots of the dialog at each scale factor and under a dark and a
high-contrast colour scheme, taken on a private virtual display.

Usage: velkin_shots.py EXE OUTDIR

The colour schemes come through qt6ct, the way a desktop without its own
Qt integration hands its scheme to Qt programs: darker.conf as qt6ct ships
it, and palettes/high-contrast.conf. A countdown is running in every shot,
and "Repeat Timer" is disabled (the counts are all 0).
"""
import datetime
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# Colour scheme and style: Fusion draws its frames in a shade of the
# window's colour, invisible on black; the Windows style draws them in the
# scheme's light and dark colours, white here.
SCHEMES = {
    "dark": ("/usr/share/qt6ct/colors/darker.conf", "Fusion"),
    "high-contrast": (os.path.join(HERE, "palettes", "high-contrast.conf"), "Windows"),
}
SHOTS = [  # name, scale factor, colour scheme
    ("dialog-scale-1", "1", None),
    ("dialog-scale-1.25", "1.25", None),
    ("dialog-scale-1.5", "1.5", None),
    ("dialog-scale-2", "2", None),
    ("dialog-dark", "1", "dark"),
    ("dialog-high-contrast", "1", "high-contrast"),
    ("dialog-dark-scale-1.5", "1.5", "dark"),
]


def profile():
    stop = datetime.datetime.now() + datetime.timedelta(minutes=25)
    return "\n".join([
        "[StopDate]", "ButtonMode=2", "LoadDate=1", f"Hour={stop.hour}", f"Minute={stop.minute}",
        f"Second={stop.second}", f"Year={stop.year}", f"Month={stop.month}", f"Day={stop.day}",
        "", "[Settings]", "Version=1.1", "EnableSound=1", "EnableMsg=1", "Msg=\"Tea is ready\"",
        ""])


def viewable_window(pid, name):
    ids = subprocess.run(["xdotool", "search", "--pid", str(pid), "--all", "--name", f"^{name}$"],
                         capture_output=True, text=True).stdout.split()
    for w in ids:
        info = subprocess.run(["xwininfo", "-id", w], capture_output=True, text=True).stdout
        if "Map State: IsViewable" in info:
            return w
    return None


def shoot(exe, out, name, scale, scheme, env):
    home = tempfile.mkdtemp(prefix="velkin-shot-")
    try:
        config = os.path.join(home, ".config")
        os.makedirs(os.path.join(config, "Tandrel Software"))
        with open(os.path.join(config, "Tandrel Software", "Velkin.conf"), "w") as f:
            f.write(profile())
        run_env = dict(env, HOME=home, XDG_CONFIG_HOME=config, QT_SCALE_FACTOR=scale,
                       XDG_RUNTIME_DIR=os.path.join(home, "run"))
        os.makedirs(run_env["XDG_RUNTIME_DIR"], mode=0o700)
        if scheme:
            os.makedirs(os.path.join(config, "qt6ct"))
            with open(os.path.join(config, "qt6ct", "qt6ct.conf"), "w") as f:
                colours, style = SCHEMES[scheme]
                f.write("[Appearance]\ncustom_palette=true\n"
                        f"style={style}\ncolor_scheme_path={colours}\n")
            run_env["QT_QPA_PLATFORMTHEME"] = "qt6ct"
        program = subprocess.Popen([exe], env=run_env, cwd=home,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = time.monotonic() + 10
            window = None
            while not window and time.monotonic() < deadline:
                time.sleep(0.1)
                window = viewable_window(program.pid, "Varez Velkin")
            if not window:
                raise SystemExit(f"{name}: the dialog did not show")
            time.sleep(1.5)  # a tick or two: the countdown shows
            path = os.path.join(out, name + ".png")
            subprocess.run(["import", "-window", window, path], check=True)
            print(path)
        finally:
            program.terminate()
            program.wait()
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    exe, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="velkin-shots-")
    display_file = os.path.join(work, "display")
    with open(display_file, "w") as fd:
        # Xvfb takes a free display number and writes it to the descriptor.
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(fd.fileno()), "-screen", "0",
                                 "1280x1024x24", "-nolisten", "tcp"], pass_fds=(fd.fileno(),),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                stdin=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 10
        while not open(display_file).read().strip() and time.monotonic() < deadline:
            time.sleep(0.05)
        os.environ["DISPLAY"] = ":" + open(display_file).read().strip()
        env = dict(os.environ)
        for name in ("QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE"):
            env.pop(name, None)
        # No sound server: the shots need none.
        env["PULSE_SERVER"] = "unix:" + os.path.join(work, "no-sound")
        for name, scale, scheme in SHOTS:
            shoot(exe, out, name, scale, scheme, env)
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
