#!/usr/bin/python3
"""Builds the .deb packages of this build tree with CPack, unpacks them into
a scratch root and checks what a user would get: the package fields, the
installed layout with the user guide, whose links and pictures resolve
inside the package, and the installed `velkin` command, started on the
test desktop with a home of its own, showing its dialog, opening the
installed guide on F1 through the desktop's opener (a recorder here),
docking its icon and ending through the tray menu's Exit with a profile
named Velkin.conf.

  installed_program.py BUILD_DIR

Exit status 77 (skipped) without a DISPLAY.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "common"))
from velkin_testing import (Failure, RecordingOpener, deadline, plain_key, poll, popup_menu,  # noqa: E402,F401
                            shown_windows)
from velkin_testing import docked_icon as icon_among  # noqa: E402

GUIDE_LINKS = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                           "common", "guide_links.py")


def run(*args, check=True, **kw):
    done = subprocess.run(args, capture_output=True, text=True, **kw)
    if check and done.returncode != 0:
        raise Failure(f"{' '.join(args)} failed:\n{done.stdout}{done.stderr}")
    return done.stdout


def visible_windows(pid, name=None):
    args = ["xdotool", "search", "--onlyvisible", "--pid", str(pid)]
    if name:
        args += ["--all", "--name", name]
    return [int(w) for w in run(*args, check=False).split()]


def window_info(w):
    return run("xwininfo", "-id", str(w), check=False)


def build_packages(build_dir, out):
    run("cpack", "-G", "DEB", "--config", os.path.join(build_dir, "CPackConfig.cmake"), "-B", out)
    debs = {run("dpkg-deb", "-f", os.path.join(out, f), "Package").strip(): os.path.join(out, f)
            for f in os.listdir(out) if f.endswith(".deb")}
    if set(debs) != {"velkin", "velkin-autostart"}:
        raise Failure(f"packages built: {sorted(debs)}")
    return debs


def installed_or_provided(name):
    listed = run("dpkg-query", "-W", "-f=${Package} ${Status} ${Provides}\n", check=False)
    for line in listed.splitlines():
        package, rest = line.split(" ", 1)
        if "ok installed" in rest and (package.split(":")[0] == name or
                                       re.search(rf"(^|[ ,]){re.escape(name)}( |,|$)", rest)):
            return True
    return False


def check_fields(debs):
    depends = run("dpkg-deb", "-f", debs["velkin"], "Depends")
    for lib in ("libqt6widgets6", "libcanberra0", "libc6"):
        if lib not in depends:
            raise Failure(f"velkin does not depend on {lib}: {depends}")
    # Every dependency must be met by a package installed here: one of its
    # alternatives, by name or by what a package provides.
    for group in depends.split(","):
        names = [alt.split()[0] for alt in group.split("|")]
        if not any(installed_or_provided(name) for name in names):
            raise Failure(f"nothing installed here meets {group.strip()!r}")
    recommends = run("dpkg-deb", "-f", debs["velkin"], "Recommends")
    if "libcanberra-pulse" not in recommends or "sound-theme-freedesktop" not in recommends:
        raise Failure(f"velkin recommends: {recommends}")
    if not run("dpkg-deb", "-f", debs["velkin-autostart"], "Depends").startswith("velkin (="):
        raise Failure("velkin-autostart does not depend on velkin")


def check_layout(root):
    expected = ["usr/lib/velkin/Velkin", "usr/lib/velkin/alarm.wav", "usr/lib/velkin/Velkin.html",
                "usr/share/applications/velkin.desktop",
                "usr/share/metainfo/com.tandrel.velkin.metainfo.xml",
                "usr/share/man/man1/velkin.1.gz",
                "usr/share/icons/hicolor/scalable/apps/velkin.svg",
                "etc/xdg/autostart/velkin.desktop"]
    expected += [f"usr/share/icons/hicolor/{s}x{s}/apps/velkin.png"
                 for s in (16, 24, 32, 48, 64, 128, 256)]
    missing = [p for p in expected if not os.path.isfile(os.path.join(root, p))]
    if missing:
        raise Failure(f"not installed: {missing}")
    link = os.path.join(root, "usr/bin/velkin")
    # Relative, so it also works in the scratch root.
    if os.readlink(link) != "../lib/velkin/Velkin":
        raise Failure(f"usr/bin/velkin points to {os.readlink(link)}")
    for size in (16, 256):
        png = os.path.join(root, f"usr/share/icons/hicolor/{size}x{size}/apps/velkin.png")
        if f"{size} x {size}" not in run("file", png):
            raise Failure(f"{png} is not {size}x{size}")
    run("/usr/bin/python3", GUIDE_LINKS, os.path.join(root, "usr/lib/velkin/Velkin.html"))
    entry = open(os.path.join(root, "etc/xdg/autostart/velkin.desktop")).read()
    if "\nExec=velkin /m\n" not in entry:
        raise Failure("the autostart entry does not start velkin /m")


def docked_icon(pid):
    """The program's window that a tray host holds."""
    return icon_among(visible_windows(pid))


def exit_through_tray_menu(process):
    """Exit in the docked icon's menu; the program saves and ends with 0."""
    icon = poll("the docked icon", lambda: docked_icon(process.pid), timeout=20)
    before = shown_windows()
    run("xdotool", "mousemove", "--window", str(icon), "11", "15", "click", "3")
    m = poll("the tray menu", lambda: popup_menu(before), timeout=5)
    info = window_info(m)
    get = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
    x, y, h = get("Absolute upper-left X"), get("Absolute upper-left Y"), get("Height")
    # "Exit" is the second of two rows. Pointer events reach the menu in the
    # order sent, and a press picks the item under the pointer.
    run("xdotool", "mousemove", str(x + get("Width") // 2), str(y + 3 * h // 4), "click", "1")
    try:
        status = process.wait(deadline(10))
    except subprocess.TimeoutExpired:
        raise Failure("the installed program did not end after Exit")
    if status != 0:
        raise Failure(f"exit status {status}")


def start_and_exit(root):
    home = tempfile.mkdtemp(prefix="velkin-pkg-home-")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_RUNTIME_DIR=os.path.join(home, "run"))
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    env.pop("QT_QPA_PLATFORM", None)
    opener = RecordingOpener(home)
    env.update(opener.env())
    process = subprocess.Popen([os.path.join(root, "usr/bin/velkin")], env=env, cwd=home,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        dialog = poll("the dialog", lambda: visible_windows(process.pid, "^Varez Velkin$"))[0]
        run("xdotool", "windowfocus", "--sync", str(dialog))
        run("xdotool", "key", plain_key("F1"))
        guide = "file://" + urllib.parse.quote(os.path.join(root, "usr/lib/velkin/Velkin.html"))
        calls = poll("the guide opened on F1", opener.calls)
        if calls != [[guide]]:
            raise Failure(f"F1 opened {calls!r}, not {guide}")
        exit_through_tray_menu(process)
        # Started as "velkin", yet named after the executable it resolves to.
        profile = os.path.join(home, ".config", "Tandrel Software", "Velkin.conf")
        if not os.path.isfile(profile):
            raise Failure(f"no profile at {profile}: {os.listdir(os.path.join(home, '.config'))}")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        shutil.rmtree(home, ignore_errors=True)


def main():
    if not os.environ.get("DISPLAY"):
        print("skipped: no DISPLAY (scripts/desktop-session.sh provides one)")
        return 77
    work = tempfile.mkdtemp(prefix="velkin-pkg-")
    try:
        debs = build_packages(sys.argv[1], os.path.join(work, "debs"))
        check_fields(debs)
        root = os.path.join(work, "root")
        for deb in debs.values():
            run("dpkg", "-x", deb, root)
        check_layout(root)
        start_and_exit(root)
    except Failure as e:
        print("FAIL:", e)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok: packages built, unpacked and the installed program started and ended")
    return 0


if __name__ == "__main__":
    sys.exit(main())
