"""Velkin beside its peers, measured the same way in one run on one display
with one tray host (bench/compare.sh starts them; see bench/README.md).

For each program that is installed:
  - exec to its first icon docked or window mapped (median of several
    starts with fresh settings, after one warm-up start);
  - RSS, PSS and private (anonymous) memory 5 s after a start with a
    countdown running and its window shown, and again after the long run;
  - CPU time and wakeups (voluntary context switches of every thread) over
    a window of seconds: counting with the window shown, counting after the
    window was closed with its close box, and idle (no countdown) closed.
Prints the table, Velkin's ratio to each, and writes both as Markdown.
Asserts nothing."""

import argparse
import datetime
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import time

import xwindows

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def hold_ms():
    # The dialog's start-up hold, read from the core so it is written once.
    with open(os.path.join(ROOT, "src/core/ui/countdown_dlg.h")) as f:
        return int(re.search(r"kStartupHoldMs\s*=\s*(\d+)", f.read()).group(1))


# ---- the programs -------------------------------------------------------

class Program:
    name = ""
    exe = None
    counts = True          # can be set counting from its settings
    closes_to_tray = True  # its close box hides it instead of ending it
    package = None         # its Debian package, whose version the table names
    note = ""

    def __init__(self, home):
        self.home = home
        self.config = os.path.join(home, ".config")

    def installed(self):
        return self.exe is not None and shutil.which(self.exe) is not None

    def reset(self):
        """Removes the settings a start may have left."""

    def argv(self, counting):
        return [self.exe]

    def prepare(self, counting, seconds):
        self.reset()


class Velkin(Program):
    name = "Velkin"

    def __init__(self, home, exe):
        super().__init__(home)
        self.exe = exe
        self.profile = os.path.join(self.config, "Tandrel Software", "Velkin.conf")

    def reset(self):
        for f in (self.profile, self.profile + ".lock"):
            if os.path.exists(f):
                os.remove(f)

    def prepare(self, counting, seconds):
        self.reset()
        if not counting:
            return
        stop = datetime.datetime.now() + datetime.timedelta(seconds=seconds)
        os.makedirs(os.path.dirname(self.profile), exist_ok=True)
        with open(self.profile, "w") as f:
            f.write("[StopDate]\nButtonMode=2\nLoadDate=1\nHour=%d\nMinute=%d\nSecond=%d\n"
                    "Year=%d\nMonth=%d\nDay=%d\n" % (stop.hour, stop.minute, stop.second,
                                                     stop.year, stop.month, stop.day))


class BareDialog(Program):
    name = "bare Qt 6 dialog"
    counts = False
    note = "an empty QDialog, nothing else: the floor Qt sets"

    def __init__(self, home, exe):
        super().__init__(home)
        self.exe = exe


class BareTickingDialog(BareDialog):
    name = "bare Qt 6 dialog, one ticking label"
    note = "a QDialog with one QLabel whose text changes every second: the floor for one changing line"

    def argv(self, counting):
        return [self.exe, "--ticking-label"]


class BareWidgets(Program):
    name = "bare Qt 6 dialog, Velkin's widgets and a tray icon"
    counts = False
    note = ("a QDialog with Velkin's 32 controls of the same Qt classes placed from the same "
            "template, a QSystemTrayIcon, and the status line rewritten every second: the floor "
            "of Velkin's widgets and icon")

    def __init__(self, home, exe):
        super().__init__(home)
        self.exe = exe


class KTeaTime(Program):
    package = "kteatime"
    name = "KTeaTime"
    exe = "kteatime"
    note = "no window while a tea steeps: icon only"

    def reset(self):
        for f in ("kteatimerc",):
            p = os.path.join(self.config, f)
            if os.path.exists(p):
                os.remove(p)

    def argv(self, counting):
        return [self.exe, "-t", "3600"] if counting else [self.exe]


class KTimer(Program):
    package = "ktimer"
    name = "KTimer"
    exe = "ktimer"

    def reset(self):
        p = os.path.join(self.config, "ktimerrc")
        if os.path.exists(p):
            os.remove(p)

    def prepare(self, counting, seconds):
        self.reset()
        if not counting:
            return
        os.makedirs(self.config, exist_ok=True)
        # One job of an hour, started (state 2).
        with open(os.path.join(self.config, "ktimerrc"), "w") as f:
            f.write("[Jobs]\nNumber=1\n\n[Job0]\nCommand=true\nConsecutive=false\n"
                    "Delay=%d\nLoop=false\nOneInstance=true\nState=2\nValue=%d\n"
                    % (seconds, seconds))


class AlarmClock(Program):
    package = "alarm-clock-applet"
    name = "Alarm Clock"
    exe = "alarm-clock-applet"
    base = "io.github.alarm-clock-applet"

    def gsettings(self, *args):
        subprocess.run(["gsettings", *args], check=True, env=dict(os.environ, HOME=self.home,
                                                                    XDG_CONFIG_HOME=self.config))

    alarm = base + ".alarm:/io/github/alarm-clock-applet/alarm-0/"

    def reset(self):
        self.gsettings("reset-recursively", self.base)
        self.gsettings("reset-recursively", self.alarm)

    def prepare(self, counting, seconds):
        self.reset()
        self.gsettings("set", self.base, "gconf-migrated", "true")
        if not counting:
            return
        self.gsettings("set", self.alarm, "type", "timer")
        self.gsettings("set", self.alarm, "time", str(seconds))
        self.gsettings("set", self.alarm, "timestamp", str(int(time.time()) + seconds))
        self.gsettings("set", self.alarm, "active", "true")
        self.gsettings("set", self.base, "alarms", "[0]")


class GnomeClocks(Program):
    package = "gnome-clocks"
    name = "GNOME Clocks"
    exe = "gnome-clocks"
    counts = False
    closes_to_tray = False
    note = "its timers do not start from settings: window shown, not counting; no tray"


# ---- measuring ----------------------------------------------------------

class Run:
    def __init__(self, program, counting, seconds=3600):
        program.prepare(counting, seconds)
        env = dict(os.environ, HOME=program.home, XDG_CONFIG_HOME=program.config)
        self.program = program
        self.t0 = time.monotonic()
        self.p = subprocess.Popen(program.argv(counting), env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  start_new_session=True)
        self.pid = self.p.pid

    def alive(self):
        return self.p.poll() is None

    def stop(self):
        if self.alive():
            self.p.terminate()
            try:
                self.p.wait(5)
            except subprocess.TimeoutExpired:
                self.p.kill()
                self.p.wait()


class Process:
    """A process the bench did not start itself."""

    def __init__(self, pid):
        self.pid = pid

    def alive(self):
        return os.path.exists(f"/proc/{self.pid}")


def memory(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            text = f.read()
    except OSError:
        return None
    get = lambda k: int(re.search(k + r":\s+(\d+) kB", text).group(1)) / 1024
    return {"rss": get("Rss"), "pss": get("Pss"), "anon": get("Anonymous")}


class Activity:
    """CPU time (schedstat, ns) and voluntary context switches summed over
    every thread; sampled often, so a thread that ends on the way keeps what
    it did."""

    def __init__(self, pid):
        self.pid = pid
        self.first = {}
        self.last = {}
        self.sample()
        self.first = dict(self.last)

    def sample(self):
        try:
            tids = os.listdir(f"/proc/{self.pid}/task")
        except OSError:
            return
        for tid in tids:
            try:
                with open(f"/proc/{self.pid}/task/{tid}/schedstat") as f:
                    cpu = int(f.read().split()[0])
                with open(f"/proc/{self.pid}/task/{tid}/status") as f:
                    wake = int(re.search(r"voluntary_ctxt_switches:\s+(\d+)", f.read()).group(1))
            except (OSError, AttributeError):
                continue
            self.last[tid] = (cpu, wake)

    def totals(self):
        cpu = sum(v[0] - self.first.get(t, (0, 0))[0] for t, v in self.last.items())
        wake = sum(v[1] - self.first.get(t, (0, 0))[1] for t, v in self.last.items())
        return cpu / 1e9, wake


def measure_window(runs, seconds):
    """CPU percent and wakeups per second of each run over the same seconds."""
    activities = {r: Activity(r.pid) for r in runs}
    t1 = time.monotonic()
    end = t1 + seconds
    while time.monotonic() < end:
        time.sleep(min(1.0, max(0.0, end - time.monotonic())))
        for a in activities.values():
            a.sample()
    span = time.monotonic() - t1
    result = {}
    for r, a in activities.items():
        cpu, wake = a.totals()
        result[r] = {"cpu": 100 * cpu / span, "wakeups": wake / span, "count": wake,
                     "alive": r.alive()}
    return result


def wait_until(cond, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = cond()
        if found:
            return time.monotonic(), found
        time.sleep(0.001)
    return None, None


def close_windows(display, run):
    for window, docked in display.windows(run.pid):
        if not docked:
            display.close(window)


def close_to_tray(display, runs):
    """Waits for each icon to dock (a loaded machine can take seconds: a
    close box before it minimises instead), clicks every close box, and
    returns the programs whose window was still shown 5 s later."""
    wait_until(lambda: all(any(d for _, d in display.windows(r.pid)) for r in runs), 10)
    for r in runs:
        close_windows(display, r)
    shown = lambda: [r for r in runs if any(not d for _, d in display.windows(r.pid))]
    wait_until(lambda: not shown(), 5)
    return {r.program for r in shown()}


# ---- the phases ----------------------------------------------------------

def startup(display, programs, starts, hold):
    times = {p: [] for p in programs}
    after_hold = []
    for i in range(starts + 1):
        for program in programs:
            r = Run(program, counting=False)
            t_first, _ = wait_until(lambda: display.windows(r.pid), 20)
            if program.name == "Velkin" and t_first is not None:
                t_dock, _ = wait_until(
                    lambda: any(d for _, d in display.windows(r.pid)), 5)
                t_map, _ = wait_until(
                    lambda: any(not d for _, d in display.windows(r.pid)), 5)
                if i and t_dock and t_map:
                    after_hold.append((t_map - t_dock) * 1000 - hold)
            time.sleep(0.5)
            r.stop()
            if i and t_first is not None:  # the first round warms the caches
                times[program].append((t_first - r.t0) * 1000)
            time.sleep(0.3)
    return times, after_hold


def counting(display, programs, seconds, minutes):
    runs = [Run(p, counting=p.counts) for p in programs]
    time.sleep(max(0.0, 5 - (time.monotonic() - min(r.t0 for r in runs))))
    early = {r: memory(r.pid) for r in runs}
    shown = measure_window(runs, seconds)
    while time.monotonic() - runs[0].t0 < minutes * 60:
        time.sleep(1)
    late = {r: memory(r.pid) for r in runs}
    not_hidden = close_to_tray(display, [r for r in runs if r.program.closes_to_tray])
    time.sleep(2)
    hidden_runs = [r for r in runs if r.program.closes_to_tray and r.alive()]
    hidden = measure_window(hidden_runs, seconds)
    closed = {r: memory(r.pid) for r in hidden_runs}
    for r in runs:
        r.stop()
    by_program = lambda d: {r.program: v for r, v in d.items()}
    return (by_program(early), by_program(late), by_program(shown), by_program(hidden),
            by_program(closed), not_hidden)


def idle(display, programs, seconds):
    runs = [Run(p, counting=False) for p in programs if p.closes_to_tray]
    time.sleep(2)
    not_hidden = close_to_tray(display, runs)
    time.sleep(3)
    quiet = measure_window(runs, seconds)
    mem = {r.program: memory(r.pid) for r in runs}
    for r in runs:
        r.stop()
    return {r.program: v for r, v in quiet.items()}, mem, not_hidden


# ---- the Windows program under Wine --------------------------------------

def wine_process(name, not_before, taken=()):
    """The Linux process that runs a Windows program under Wine."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit() or int(pid) in taken:
            continue
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                argv = f.read().split(b"\0")
            started = os.stat(f"/proc/{pid}").st_mtime
        except OSError:
            continue
        if argv and argv[0].lower().endswith(name.lower().encode()) and started >= not_before:
            return int(pid)
    return None


def prefix_processes(prefix):
    """Wine's own processes for one prefix: its server, explorer.exe and
    the services, by name."""
    found = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                env = f.read().split(b"\0")
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                argv0 = f.read().split(b"\0")[0].decode(errors="replace")
        except OSError:
            continue
        if ("WINEPREFIX=" + prefix).encode() not in env:
            continue
        name = re.split(r"[\\/]", argv0)[-1]
        if name.startswith("wineserver") or name.lower() in (
                "explorer.exe", "services.exe", "winedevice.exe", "plugplay.exe",
                "svchost.exe", "rpcss.exe"):
            found.setdefault(name.lower(), []).append(int(pid))
    return found


class Threads(Activity):
    """Activity that also keeps each thread's name."""

    def names(self):
        out = {}
        for tid in self.last:
            try:
                with open(f"/proc/{self.pid}/task/{tid}/comm") as f:
                    out[tid] = f.read().strip()
            except OSError:
                out[tid] = "?"
        return out

    def per_thread(self, span):
        names = self.names()
        rows = []
        for tid, (cpu, wake) in self.last.items():
            c0, w0 = self.first.get(tid, (0, 0))
            rows.append((names[tid], (wake - w0) / span, 100 * (cpu - c0) / 1e9 / span))
        return sorted(rows, key=lambda r: -r[1])


def measure_threads(pids, seconds):
    """Wakeups and CPU of each process (and of each of its threads) over
    the same seconds."""
    activities = {pid: Threads(pid) for pid in pids}
    t1 = time.monotonic()
    end = t1 + seconds
    while time.monotonic() < end:
        time.sleep(min(1.0, max(0.0, end - time.monotonic())))
        for a in activities.values():
            a.sample()
    span = time.monotonic() - t1
    result = {}
    for pid, a in activities.items():
        cpu, wake = a.totals()
        result[pid] = {"cpu": 100 * cpu / span, "wakeups": wake / span, "count": wake,
                       "threads": a.per_thread(span)}
    return result


IDC_STATUS = 1007  # the status line (src/core/resource.h)


def close_win32_to_tray(display, pid, probe_rc, title, timeout=15):
    """Clicks the close box of Velkin.exe's dialog and waits until Wine says
    the dialog is hidden and its X window is unmapped. None when hidden, else
    what was seen. The probe is a Wine program of its own, which a loaded
    machine may fail to start: the click is repeated until it lands."""
    mapped = lambda: any(not d for _, d in display.windows(pid, unmanaged=True))
    end = time.monotonic() + timeout
    clicked = False
    while time.monotonic() < end:
        if not clicked:
            clicked = probe_rc("close", title) == 0
        if clicked and probe_rc("hidden", title) == 0 and not mapped():
            return None
        time.sleep(0.5)
    if not clicked:
        return "the close box could not be clicked: no dialog of that title"
    if mapped():
        return "the close box was clicked, the dialog was still shown after %d s" % timeout
    return "the dialog was unmapped but Wine did not call it hidden after %d s" % timeout


WIDGETS_WIN32 = "Velkin's dialog resource, its tray icon, one ticking label"
WIDGETS_WIN32_TITLE = "Bare Win32 dialog, Velkin's widgets"

# Each at its own place, none over another or over Velkin's dialog, which
# is centred on the 1280 x 1024 screen (about 416-863 x 277-747).
WINDOWS_FLOORS = [
    ("bare Win32 dialog", "bench/velkin_bare_dialog_win32.exe", ["--at", "900,0"]),
    ("bare Win32 dialog, one ticking label", "bench/velkin_bare_dialog_win32.exe",
     ["--ticking-label", "--at", "0,0"]),
    ("the same with common controls 6", "bench/velkin_bare_dialog_win32_cc6.exe",
     ["--ticking-label", "--at", "0,130"]),
    # Velkin's size: at the right edge, a few pixels of it off the screen.
    (WIDGETS_WIN32, "bench/velkin_bare_widgets_win32.exe", ["--at", "864,290"]),
]


def windows(display, win64, seconds, prefix):
    """Velkin.exe and the Win32 floors under Wine, in a prefix of the run's
    own: under the build's prefix a test of that build could share the
    server, kill it, or show a dialog of the same title, and the close box
    went to whichever "Varez Velkin" window was found first."""
    wine_run = [os.path.join(ROOT, "tests/win32/wine-run.sh"), "--prefix", prefix]
    probe = os.path.join(win64, "tests/win32/velkin_win32_probe.exe")
    velkin_exe = os.path.join(win64, "src/frontends/win32/Velkin.exe")
    key = r"HKCU\Software\Tandrel Software\Velkin"
    title = "Varez Velkin"
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    server_env = dict(os.environ, WINEPREFIX=prefix)
    subprocess.run(wine_run + ["--init"], **quiet)

    def probe_rc(*args):
        return subprocess.run(wine_run + [probe, *args], **quiet).returncode

    def arm():
        subprocess.run(wine_run + ["reg", "delete", key, "/f"], **quiet)
        stop = datetime.datetime.now() + datetime.timedelta(hours=1)
        for name, value in (("ButtonMode", 2), ("LoadDate", 1), ("Hour", stop.hour),
                            ("Minute", stop.minute), ("Second", stop.second),
                            ("Year", stop.year), ("Month", stop.month), ("Day", stop.day)):
            subprocess.run(wine_run + ["reg", "add", key + r"\StopDate", "/v", name, "/t",
                                       "REG_DWORD", "/d", str(value), "/f"], **quiet)

    started = []  # (name, pid, wrapper)
    missing = []

    def start(name, exe, args):
        t0 = time.time() - 1
        wrapper = subprocess.Popen(wine_run + [exe, *args], start_new_session=True, **quiet)
        taken = [p for _, p, _ in started]
        # A fresh prefix on a loaded machine: the first start can take long.
        _, pid = wait_until(lambda: wine_process(os.path.basename(exe), t0, taken), 60)
        shown = pid and wait_until(
            lambda: any(not d for _, d in display.windows(pid, unmanaged=True)), 60)[0]
        if not shown:
            wrapper.kill()
            missing.append("%s (%s)" % (name, "no dialog shown" if pid else "no process"))
            return None
        started.append((name, pid, wrapper))
        return pid

    def stop_all():
        for _, pid, wrapper in started:
            try:
                os.kill(pid, 15)
            except OSError:
                pass
            try:
                wrapper.wait(10)
            except subprocess.TimeoutExpired:
                wrapper.kill()

    # Every program at once, under the one Wine server of the prefix.
    arm()
    for name, exe, args in WINDOWS_FLOORS:
        start(name, os.path.join(win64, exe), args)
    velkin = start("Velkin.exe, counting", velkin_exe, [])
    try:
        if not velkin or len(started) != len(WINDOWS_FLOORS) + 1:
            return "Under Wine: not measured, not every program showed its dialog within 60 s: " \
                + ", ".join(missing) + "."
        time.sleep(5)
        mem = {pid: memory(pid) for _, pid, _ in started}
        servers = prefix_processes(prefix)
        server_pids = [p for ps in servers.values() for p in ps]
        shown = measure_threads([p for _, p, _ in started] + server_pids, seconds)
        # It always prints: a silent failure is Wine not starting it.
        counting = "Time Remaining: (" in subprocess.run(
            wine_run + ["--expect-output", probe, "item-text", title, str(IDC_STATUS)],
            capture_output=True,
            text=True, stdin=subprocess.DEVNULL).stdout
        hidden, hidden_fault = None, close_win32_to_tray(display, velkin, probe_rc, title)
        ticking_floor = started[1][1]
        # The floor of Velkin's widgets and icon hides the same way, to be
        # measured beside it.
        widgets = next(pid for name, pid, _ in started if name == WIDGETS_WIN32)
        widgets_hidden = not close_win32_to_tray(display, widgets, probe_rc, WIDGETS_WIN32_TITLE)
        if not hidden_fault:
            hidden = measure_threads([velkin, ticking_floor]
                                     + ([widgets] if widgets_hidden else []) + server_pids,
                                     seconds)
    finally:
        stop_all()
        subprocess.run(["wineserver", "-k"], env=server_env, **quiet)
        subprocess.run(["wineserver", "-w"], env=server_env, **quiet)

    size = os.path.getsize(velkin_exe)
    folder = os.path.dirname(velkin_exe)
    dlls = [f for f in os.listdir(folder) if f.lower().endswith(".dll")]
    lines = ["Windows: `Velkin.exe` is %d bytes (%.0f KB), one file%s." % (
        size, size / 1024, " with %s beside it" % ", ".join(dlls) if dlls else ", no DLL beside it"),
        "",
        "Under Wine, every program at once on the same display and the same Wine server; "
        "memory 5 s after the start, CPU and wakeups (voluntary context switches of "
        "every thread of the process that runs each) over %d s:" % seconds, "",
        "| program | RSS | private (anon) | CPU | wakeups |", "|---|---|---|---|---|"]
    if not counting:
        lines[-2:-2] = ["Velkin.exe's status line did not show a countdown: the figures below "
                        "are of the dialog, not of a countdown.", ""]
    if not counting:  # said of the row as well
        started[-1] = ("Velkin.exe, not counting",) + started[-1][1:]
    for name, pid, _ in started:
        m, a = mem[pid], shown[pid]
        lines.append("| %s | %.1f MB | %.2f MB | %.4f %% | %.2f/s |"
                     % (name, m["rss"], m["anon"], a["cpu"], a["wakeups"]))
    if hidden:
        a = hidden[velkin]
        lines.append("| %s, hidden in the tray | — | — | %.4f %% | %.2f/s |"
                     % (started[-1][0], a["cpu"], a["wakeups"]))
        if widgets_hidden:
            a = hidden[widgets]
            lines.append("| %s, hidden in the tray | — | — | %.4f %% | %.2f/s |"
                         % (WIDGETS_WIN32, a["cpu"], a["wakeups"]))
    lines += ["", "| Velkin.exe, dialog shown ÷ | private | CPU | wakeups |", "|---|---|---|---|"]
    vm, va = mem[velkin], shown[velkin]
    for name, pid, _ in started[:-1]:
        lines.append("| %s | %s | %s | %s |" % (
            name, ratio(vm["anon"], mem[pid]["anon"]), ratio(va["cpu"], shown[pid]["cpu"]),
            ratio(va["wakeups"], shown[pid]["wakeups"])))
    if hidden:
        f = hidden[ticking_floor]
        lines.append("| hidden in the tray ÷ the ticking label, shown, over the same %d s "
                     "| — | %s | %s |" % (seconds, ratio(hidden[velkin]["cpu"], f["cpu"]),
                                          ratio(hidden[velkin]["wakeups"], f["wakeups"])))
        if widgets_hidden:
            f = hidden[widgets]
            lines.append("| hidden in the tray ÷ %s, hidden | — | %s | %s |" % (
                WIDGETS_WIN32, ratio(hidden[velkin]["cpu"], f["cpu"]),
                ratio(hidden[velkin]["wakeups"], f["wakeups"])))
    else:
        lines.append("")
        lines.append("Velkin.exe hidden in the tray: not measured (%s)." % hidden_fault)
    lines += ["", "Each thread, dialog shown (wakeups/s, CPU):", ""]
    for name, pid, _ in started[1:]:
        lines.append("- %s: " % name + "; ".join(
            "%s %.2f/s %.4f %%" % t for t in shown[pid]["threads"] if t[1] or t[2]))
    if hidden:
        lines.append("- Velkin.exe hidden: " + "; ".join(
            "%s %.2f/s %.4f %%" % t for t in hidden[velkin]["threads"] if t[1] or t[2]))

    def own(name, ps):
        text = "%s %.2f/s %.3f %% shown" % (name, sum(shown[p]["wakeups"] for p in ps),
                                            sum(shown[p]["cpu"] for p in ps))
        if hidden:
            text += ", %.2f/s %.3f %% with Velkin hidden" % (
                sum(hidden[p]["wakeups"] for p in ps), sum(hidden[p]["cpu"] for p in ps))
        return text

    lines += ["", "Wine's own processes for the prefix over the same windows (shared by all "
              "programs; not counted above): "
              + "; ".join(own(name, ps) for name, ps in sorted(servers.items()))]
    return "\n".join(lines)


# ---- the table -----------------------------------------------------------

def fmt_ms(values):
    return "%.0f ms" % statistics.median(values) if values else "—"


def fmt_mem(m, key):
    return "%.1f MB" % m[key] if m else "—"


def fmt_load(a, with_count=False):
    if not a:
        return "—"
    if with_count:
        return "%.3f %% (%d in %d s)" % (a["cpu"], a["count"], round(a["count"] / a["wakeups"])) \
            if a["wakeups"] else "%.3f %% (0)" % a["cpu"]
    return "%.3f %% (%.2f/s)" % (a["cpu"], a["wakeups"])


def ratio(a, b):
    if a is None or b is None:
        return "—"
    if b == 0:
        return "0 vs 0" if a == 0 else "%.3g vs 0" % a
    return "%.2fx" % (a / b)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--velkin")
    ap.add_argument("--bare")
    ap.add_argument("--bare-widgets")
    ap.add_argument("--home", required=True)
    ap.add_argument("--starts", type=int, default=5)
    ap.add_argument("--seconds", type=int, default=60)
    ap.add_argument("--minutes", type=float, default=10)
    ap.add_argument("--markdown", required=True)
    ap.add_argument("--win64", default="", help="the Windows build, measured under Wine")
    ap.add_argument("--wine-prefix", help="a Wine prefix for this run alone (made if missing)")
    ap.add_argument("--windows-only", action="store_true",
                    help="only the Windows program and its floors under Wine")
    args = ap.parse_args()

    if args.windows_only:
        if not shutil.which("wine"):
            print("no wine: nothing to measure", file=sys.stderr)
            return 1
        print("the Windows program and its floors under Wine (%d s shown, %d s hidden)..."
              % (args.seconds, args.seconds), flush=True)
        md = "Measured %s UTC on %s, %d CPUs, %s, Xvfb with trayer, by " \
             "`bench/compare.sh --win64`.\n\n%s" % (
                 utc_now().strftime("%Y-%m-%d %H:%M"), distro(),
                 os.cpu_count(), platform.release(),
                 windows(xwindows.Display(), args.win64, args.seconds, args.wine_prefix))
        with open(args.markdown, "w") as f:
            f.write(md + "\n")
        print()
        print(md)
        return 0

    home = args.home
    candidates = [Velkin(home, args.velkin), BareDialog(home, args.bare),
                  BareTickingDialog(home, args.bare), BareWidgets(home, args.bare_widgets),
                  KTeaTime(home),
                  AlarmClock(home), KTimer(home), GnomeClocks(home)]
    programs = [p for p in candidates if p.installed()]
    missing = [p.name for p in candidates if not p.installed()]
    display = xwindows.Display()
    hold = hold_ms()

    print("start-up: %d starts of each (and one warm-up)..." % args.starts, flush=True)
    starts, after_hold = startup(display, programs, args.starts, hold)
    print("counting for %.0f min (shown %d s, then closed %d s)..."
          % (args.minutes, args.seconds, args.seconds), flush=True)
    early, late, shown, hidden, closed, not_hidden = counting(display, programs, args.seconds,
                                                              args.minutes)
    print("idle, closed, %d s..." % args.seconds, flush=True)
    quiet, quiet_mem, not_hidden_idle = idle(display, programs, args.seconds)
    win = ""
    bare_win32 = os.path.join(args.win64, "bench/velkin_bare_widgets_win32.exe")
    if args.win64 and os.path.exists(bare_win32) and shutil.which("wine"):
        print("the Windows program under Wine...", flush=True)
        win = windows(display, args.win64, args.seconds, args.wine_prefix)

    head = ["program", "first icon or window", "RSS", "PSS", "private (anon)",
            "RSS / private after %g min" % args.minutes, "RSS / private, closed",
            "counting, shown: CPU (wakeups)",
            "counting, closed: CPU (wakeups)", "idle, closed: CPU (wakeups)"]
    rows = []
    mark = lambda p, still_shown: " ‡" if p in still_shown else ""
    for p in programs:
        e, l = early.get(p), late.get(p)
        rows.append([
            p.name, fmt_ms(starts[p]), fmt_mem(e, "rss"), fmt_mem(e, "pss"), fmt_mem(e, "anon"),
            "%.1f / %.1f MB" % (l["rss"], l["anon"]) if l else "—",
            "%.1f / %.1f MB" % (closed[p]["rss"], closed[p]["anon"]) + mark(p, not_hidden)
            if closed.get(p) else "—",
            fmt_load(shown.get(p)), fmt_load(hidden.get(p)) + mark(p, not_hidden),
            fmt_load(quiet.get(p), True) + mark(p, not_hidden_idle)])

    velkin = programs[0]
    ratio_head = ["Velkin ÷", "first icon", "RSS", "PSS", "private", "shown CPU",
                  "shown wakeups", "closed wakeups", "idle wakeups"]
    ratio_rows = []
    get = lambda d, p, k: d[p][k] if d.get(p) else None
    for p in programs[1:]:
        ratio_rows.append([
            p.name,
            ratio(statistics.median(starts[velkin]) if starts[velkin] else None,
                  statistics.median(starts[p]) if starts[p] else None),
            ratio(get(early, velkin, "rss"), get(early, p, "rss")),
            ratio(get(early, velkin, "pss"), get(early, p, "pss")),
            ratio(get(early, velkin, "anon"), get(early, p, "anon")),
            ratio(get(shown, velkin, "cpu"), get(shown, p, "cpu")),
            ratio(get(shown, velkin, "wakeups"), get(shown, p, "wakeups")),
            ratio(get(hidden, velkin, "wakeups"), get(hidden, p, "wakeups")),
            ratio(get(quiet, velkin, "count"), get(quiet, p, "count"))])

    def table(h, rs):
        lines = ["| " + " | ".join(h) + " |", "|" + "---|" * len(h)]
        lines += ["| " + " | ".join(r) + " |" for r in rs]
        return "\n".join(lines)

    machine = "%s, %s, %d CPUs, %s" % (platform.machine(), distro(), os.cpu_count(),
                                        platform.release())
    notes = ["- %s: %s" % (p.name, p.note) for p in programs if p.note]
    versions = ["%s %s" % (p.name, package_version(p.package)) for p in programs
                if p.package and package_version(p.package)]
    versions.insert(0, "Qt %s" % (package_version("libqt6core6t64") or package_version("libqt6core6")))
    notes.append("- versions: " + ", ".join(versions))
    if not_hidden or not_hidden_idle:
        notes.append("- ‡ its window was still shown 5 s after the close box: not hidden")
    if missing:
        notes.append("- not installed, not measured: " + ", ".join(missing))
    details = [
        "Velkin's dialog after the %d ms start-up hold: %s (each start)."
        % (hold, ", ".join("%.0f ms" % h for h in after_hold) or "—"),
        "Velkin idle, closed, after %d s: RSS %s, private %s." % (
            args.seconds, fmt_mem(quiet_mem.get(velkin), "rss"),
            fmt_mem(quiet_mem.get(velkin), "anon"))]
    md = "\n".join([
        "Measured %s UTC on %s, Xvfb with trayer, by `bench/compare.sh`: median of %d starts; "
        "memory 5 s after a start with a countdown running and the window shown; CPU and "
        "wakeups (voluntary context switches of all threads) over %d s."
        % (utc_now().strftime("%Y-%m-%d %H:%M"), machine, args.starts,
           args.seconds),
        "", table(head, rows), "", table(ratio_head, ratio_rows), "", *notes, "",
        *details, *(["", win] if win else [])])
    with open(args.markdown, "w") as f:
        f.write(md + "\n")
    print()
    print(md)


def utc_now():
    return datetime.datetime.now(datetime.timezone.utc)


def package_version(package):
    """The installed version of a Debian package, or None."""
    found = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", package],
                           capture_output=True, text=True)
    return found.stdout.strip() if found.returncode == 0 and found.stdout.strip() else None


def distro():
    try:
        with open("/etc/os-release") as f:
            return re.search(r'PRETTY_NAME="([^"]+)"', f.read()).group(1)
    except (OSError, AttributeError):
        return "Linux"


if __name__ == "__main__":
    sys.exit(main())
