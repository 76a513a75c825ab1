#!/usr/bin/python3
"""Installs the .deb packages of this build tree on this machine with dpkg,
as a user would, and takes them off again:

  1. the previous release's packages (built from its commit by
     build-previous-debs.sh; where it cannot be built here, this build's
     packages one version lower) are installed and run once from PATH,
     saving a profile;
  2. this build is installed over it: the profile is still there, and the
     menu entry's command starts the program, which reads it back;
  3. the autostart entry's command starts the program with only its icon;
  4. the packages are removed and purged: no file or folder they brought is
     left, and the user's profile stays.

  dpkg_install.py BUILD_DIR PREVIOUS_DEBS_DIR

Needs root and a DISPLAY with a tray host; exits 77 (skipped) without them,
and when a velkin package is installed already (it is not ours to remove).
"""
import fcntl
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from installed_program import (Failure, build_packages, deadline, docked_icon,  # noqa: E402
                               exit_through_tray_menu, poll, run, visible_windows)

SKIP = 77
PACKAGES = ("velkin-autostart", "velkin")
LOCK_DIR = "/var/cache/velkin"
PROFILE_LINES = ["[Settings]", "Version=1.1", "Msg=Kept over the upgrade", "Edit%20Minutes=7"]


def installed(name):
    done = subprocess.run(["dpkg-query", "-W", "-f=${Status}", name], capture_output=True, text=True)
    return done.returncode == 0 and "installed" in done.stdout.split()


def dpkg(*args):
    """dpkg, waiting its turn while another package tool holds the lock."""
    failed = []

    def ran():
        done = subprocess.run(["dpkg", *args], capture_output=True, text=True,
                              env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        if done.returncode != 0 and "lock" not in done.stderr:
            failed.append(done)
        return done if done.returncode == 0 or failed else None

    try:
        done = poll("dpkg's lock", ran, timeout=300, step=2)
    except Failure:
        raise Failure(f"dpkg {' '.join(args)} waited in vain for the lock another tool holds")
    if failed:
        raise Failure(f"dpkg {' '.join(args)} failed:\n{done.stdout}{done.stderr}")
    return done.stdout


def older_copy(deb, version, folder):
    """The package once more, one version lower: the build before this one."""
    tree = os.path.join(folder, os.path.basename(deb) + ".tree")
    run("dpkg-deb", "-R", deb, tree)
    control = os.path.join(tree, "DEBIAN", "control")
    with open(control) as f:
        text = f.read()
    current = run("dpkg-deb", "-f", deb, "Version").strip()
    with open(control, "w") as f:
        f.write(text.replace(current, version))
    out = os.path.join(folder, os.path.basename(deb).replace(current, version))
    run("dpkg-deb", "--root-owner-group", "-b", tree, out)
    shutil.rmtree(tree)
    return out


def owned_paths():
    paths = []
    for name in PACKAGES:
        paths += [p for p in run("dpkg-query", "-L", name).splitlines() if p.strip() and p != "/."]
    return sorted(set(paths))


class Home:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="velkin-dpkg-home-")
        self.profile = os.path.join(self.dir, ".config", "Tandrel Software", "Velkin.conf")
        os.makedirs(os.path.dirname(self.profile))
        self.env = dict(os.environ, HOME=self.dir, XDG_CONFIG_HOME=os.path.join(self.dir, ".config"),
                        XDG_RUNTIME_DIR=os.path.join(self.dir, "run"))
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)
        self.env.pop("QT_QPA_PLATFORM", None)
        # The installed program, not one of a build tree earlier on PATH.
        self.env["PATH"] = "/usr/bin:/bin"

    def start(self, command):
        return subprocess.Popen(command, env=self.env, cwd=self.dir,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def profile_text(self):
        with open(self.profile, encoding="utf-8") as f:
            return f.read()


def desktop_command(path):
    """The Exec line of a desktop entry, as a launcher splits it (this
    program's entries carry no field codes)."""
    with open(path) as f:
        for line in f:
            if line.startswith("Exec="):
                return shlex.split(line[len("Exec="):].strip())
    raise Failure(f"{path} has no Exec line")


def end(process):
    if process.poll() is None:
        process.kill()
        process.wait()


def run_shown(home, command):
    """The dialog shows, the icon docks, and Exit saves the profile."""
    process = home.start(command)
    try:
        poll("the dialog", lambda: visible_windows(process.pid, "^Varez Velkin$"), timeout=20)
        exit_through_tray_menu(process)
    finally:
        end(process)


def check_installed(version):
    for name in PACKAGES:
        got = run("dpkg-query", "-W", "-f=${Version}", name)
        if got != version:
            raise Failure(f"{name} {got} installed, expected {version}")
    if shutil.which("velkin", path="/usr/bin:/bin") != "/usr/bin/velkin":
        raise Failure("velkin is not on PATH in /usr/bin")
    if os.path.realpath("/usr/bin/velkin") != "/usr/lib/velkin/Velkin":
        raise Failure(f"/usr/bin/velkin leads to {os.path.realpath('/usr/bin/velkin')}")
    with open("/usr/share/man/man1/velkin.1.gz", "rb") as f:
        if f.read(2) != b"\x1f\x8b":
            raise Failure("the manual page is not compressed")


def previous_release(folder, debs, work):
    """The previous release's packages by name, and their version."""
    found = {run("dpkg-deb", "-f", os.path.join(folder, f), "Package").strip(): os.path.join(folder, f)
             for f in sorted(os.listdir(folder)) if f.endswith(".deb")} if os.path.isdir(folder) else {}
    if set(found) == set(debs):
        version = run("dpkg-deb", "-f", found["velkin"], "Version").strip()
        print(f"the previous release: {version}, built from its commit")
        return found, version
    why = os.path.join(folder, "why")
    print("the previous release could not be built here:",
          open(why).read().strip() if os.path.exists(why) else f"no packages in {folder}")
    print("  the upgrade starts from this build's packages one version lower")
    return {name: older_copy(deb, "1.0.0.0", work) for name, deb in debs.items()}, "1.0.0.0"


def scenario(debs, previous, work):
    version = run("dpkg-deb", "-f", debs["velkin"], "Version").strip()
    old, old_version = previous_release(previous, debs, work)
    if subprocess.run(["dpkg", "--compare-versions", old_version, "lt", version]).returncode != 0:
        raise Failure(f"the previous release {old_version} is not older than {version}: dpkg would not upgrade")
    before = {p for p in ("/usr/lib/velkin", "/usr/share/doc/velkin", "/usr/share/doc/velkin-autostart")
              if os.path.exists(p)}
    if before:
        raise Failure(f"left from an earlier install: {sorted(before)}")

    dpkg("-i", old["velkin"], old["velkin-autostart"])
    check_installed(old_version)
    home = Home()
    try:
        with open(home.profile, "w", encoding="utf-8") as f:
            f.write("\n".join(PROFILE_LINES) + "\n")
        run_shown(home, ["velkin"])
        saved = home.profile_text()
        for line in PROFILE_LINES[1:]:
            if line not in saved.splitlines():
                raise Failure(f"the previous build did not keep {line!r}:\n{saved}")
        print(f"{old_version} installed and run from PATH; it saved the profile")

        dpkg("-i", debs["velkin"], debs["velkin-autostart"])
        check_installed(version)
        if home.profile_text() != saved:
            raise Failure("the upgrade changed the user's profile")
        entry = desktop_command("/usr/share/applications/velkin.desktop")
        run_shown(home, entry)
        after = home.profile_text()
        for line in PROFILE_LINES[1:]:
            if line not in after.splitlines():
                raise Failure(f"after the upgrade the program lost {line!r}:\n{after}")
        print(f"upgraded to {version}; the menu entry {entry} starts it and the profile is kept")

        autostart = desktop_command("/etc/xdg/autostart/velkin.desktop")
        process = home.start(autostart)
        try:
            poll("the docked icon", lambda: docked_icon(process.pid), timeout=20)
            # Something that must not happen: the dialog shows when the
            # start-up hold (0.1 s) ends, if at all, well within this.
            time.sleep(deadline(0.5))
            if visible_windows(process.pid, "^Varez Velkin$"):
                raise Failure(f"{autostart} showed the dialog")
        finally:
            end(process)
        print(f"the autostart entry {autostart} starts it with only the icon")

        paths = owned_paths()
        dpkg("-r", *PACKAGES)
        dpkg("-P", *PACKAGES)
        left = [p for p in paths if os.path.lexists(p) and not (os.path.isdir(p) and os.listdir(p))]
        # Folders that other packages fill too (/usr/bin, /usr/share/icons/...) stay.
        left = [p for p in left if not os.path.isdir(p) or p in ("/usr/lib/velkin", "/usr/share/doc/velkin",
                                                                  "/usr/share/doc/velkin-autostart")]
        left += [p for p in ("/usr/lib/velkin", "/usr/share/doc/velkin", "/usr/share/doc/velkin-autostart",
                             "/etc/xdg/autostart/velkin.desktop") if os.path.lexists(p)]
        left += [f"/var/lib/dpkg/info/{n}" for n in os.listdir("/var/lib/dpkg/info")
                 if n.split(".")[0] in PACKAGES]
        if any(installed(name) for name in PACKAGES):
            raise Failure("still installed after the purge")
        if left:
            raise Failure(f"left after the purge: {sorted(set(left))}")
        if home.profile_text() != after:
            raise Failure("removing the packages touched the user's profile")
        print(f"removed and purged: none of the {len(paths)} paths left; the user's profile kept")
    finally:
        shutil.rmtree(home.dir, ignore_errors=True)


def take_machine_lock():
    """The lock of the machine's velkin packages, held until it is closed;
    on the persistent disk (not /run), so runs in one Debian root share it."""
    os.makedirs(LOCK_DIR, exist_ok=True)
    lock = open(os.path.join(LOCK_DIR, "dpkg-test.lock"), "w")

    def taken():
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return True
        except BlockingIOError:
            return False
    poll("the package test of another run on this machine to end", taken, timeout=600)
    return lock


def main():
    if os.geteuid() != 0 or not shutil.which("dpkg"):
        print("skipped: installing packages needs root and dpkg")
        return SKIP
    if not os.environ.get("DISPLAY"):
        print("skipped: no DISPLAY (scripts/desktop-session.sh provides one)")
        return SKIP
    # The machine's packages are one for every test run on it: a run beside
    # this one (another clone's, or another work tree's) waits its turn
    # rather than finding our packages installed, or removing them midway.
    try:
        lock = take_machine_lock()
    except Failure as e:
        print("FAIL:", e)
        return 1
    if any(installed(name) for name in PACKAGES):
        print("skipped: a velkin package is installed on this machine; it is not this test's to remove")
        lock.close()
        return SKIP
    work = tempfile.mkdtemp(prefix="velkin-dpkg-")
    try:
        scenario(build_packages(sys.argv[1], os.path.join(work, "debs")), sys.argv[2], work)
    except Failure as e:
        print("FAIL:", e)
        return 1
    finally:
        # Never leave the packages on the machine, whatever failed.
        if any(installed(name) for name in PACKAGES):
            dpkg("-P", *PACKAGES)
        shutil.rmtree(work, ignore_errors=True)
        lock.close()
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
