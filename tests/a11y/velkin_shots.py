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
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "common"))
from velkin_testing import Failure, poll, stop_process  # noqa: E402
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


def status_text_reach(window):
    """How far along the status line its text reaches, 0 to 1: a third for
    "Time Remaining:" alone, most of the way with the time that remains. The
    line's place is the dialog template's, in its units (252 by 274); a frame
    line crossing it is no text."""
    info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
    size = re.search(r"Width: (\d+)\s+Height: (\d+)", info)
    if not size:
        return 0
    width, height = int(size.group(1)), int(size.group(2))
    w, h = width * 160 // 252, height * 9 // 274
    line = f"{w}x{h}+{width * 19 // 252}+{height * 236 // 274}"
    shot = subprocess.run(["import", "-window", window, "png:-"], capture_output=True).stdout
    grey = subprocess.run(["convert", "-", "-crop", line, "+repage", "-colorspace", "gray",
                           "-depth", "8", "gray:-"], input=shot, capture_output=True).stdout
    if len(grey) != w * h or not w:
        return 0
    rows = [grey[y * w:(y + 1) * w] for y in range(h)]
    background = max(set(grey), key=grey.count)
    ink = [[abs(v - background) > 64 for v in row] for row in rows]
    ink = [row for row in ink if sum(row) < 0.9 * w]
    columns = [x for x in range(w) if any(row[x] for row in ink) and
               sum(row[x] for row in ink) < 0.9 * len(ink)]
    return (max(columns) + 1) / w if columns else 0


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
            window = poll("the dialog", lambda: viewable_window(program.pid, "Varez Velkin"))
            # The first tick writes the time that remains, a second after the start.
            poll("the countdown on the status line", lambda: status_text_reach(window) > 0.5)
            path = os.path.join(out, name + ".png")
            subprocess.run(["import", "-window", window, path], check=True)
            print(path)
        except Failure as failure:
            raise SystemExit(f"{name}: {failure}")
        finally:
            stop_process(program)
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
        try:
            display = poll("the virtual display", lambda: open(display_file).read().strip())
        except Failure as failure:
            raise SystemExit(str(failure))
        os.environ["DISPLAY"] = ":" + display
        env = dict(os.environ)
        for name in ("QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE"):
            env.pop(name, None)
        # No sound server: the shots need none.
        env["PULSE_SERVER"] = "unix:" + os.path.join(work, "no-sound")
        for name, scale, scheme in SHOTS:
            shoot(exe, out, name, scale, scheme, env)
    finally:
        stop_process(xvfb)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
