#!/usr/bin/env bash
# Measures the built Linux program on a virtual display with a tray host:
#   - exec to tray icon docked;
#   - end of the 100 ms start-up hold to dialog mapped (taken as mapped minus
#     docked minus 100 ms: the icon is added as the last step before the hold);
#   - RSS and private dirty memory after 5 s (/proc/PID/smaps_rollup);
#   - CPU time (/proc/PID/task/*/schedstat) and voluntary context switches
#     (wakeups) over 60 s while a countdown runs with the dialog shown.
# Prints the figures; asserts nothing.
# Usage: bench/run-bench.sh [path/to/Velkin] [seconds to count, default 60]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=${1:-$root/build/default/src/frontends/qt/Velkin}
seconds=${2:-60}
[ -x "$exe" ] || { echo "no program at $exe; build it first (cmake --build --preset default)" >&2; exit 1; }
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")

work=$(mktemp -d)
session=""
cleanup() {
  [ -n "$session" ] && "$root/scripts/desktop-session.sh" stop "$session" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  session=$work/session
  eval "$("$root/scripts/desktop-session.sh" start "$session")"
fi

# Not exec: the trap above must still stop the session.
/usr/bin/python3 - "$exe" "$seconds" "$work" <<'PY'
import datetime, os, re, subprocess, sys, time

exe, seconds, work = sys.argv[1], int(sys.argv[2]), sys.argv[3]

def tree():
    return subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout

def own(pid, w):
    # Only the measured run's windows: another program on the display, even
    # one left over from an earlier run, must not count.
    out = subprocess.run(["xprop", "-id", w, "_NET_WM_PID"], capture_output=True, text=True).stdout
    return out.strip().endswith("= %d" % pid)

def docked(pid):
    # A docked icon hangs below the tray's window, deeper than a top-level window.
    return any(own(pid, w) for w in re.findall(
        r'^ {6,}(0x[0-9a-f]+) "Velkin": \("Velkin" "Velkin"\)', tree(), re.M))

def mapped_dialog(pid):
    for w in re.findall(r'^\s+(0x[0-9a-f]+) "Varez Velkin"', tree(), re.M):
        info = subprocess.run(["xwininfo", "-id", w], capture_output=True, text=True).stdout
        if "IsViewable" in info and own(pid, w):
            return True
    return False

def wait(cond, timeout=10):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if cond():
            return time.monotonic()
    raise SystemExit("timed out")

def start(profile_text=None):
    home = os.path.join(work, "home%d" % time.monotonic_ns())
    config = os.path.join(home, ".config")
    if profile_text:
        os.makedirs(os.path.join(config, "Tandrel Software"))
        with open(os.path.join(config, "Tandrel Software", "Velkin.conf"), "w") as f:
            f.write(profile_text)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config)
    t0 = time.monotonic()
    p = subprocess.Popen([exe], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return p, t0

def totals(pid):
    # CPU time from schedstat, in nanoseconds: stat's clock ticks of 10 ms
    # are too coarse for the few tens of milliseconds a minute takes.
    cpu = wakeups = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
            cpu += int(f.read().split()[0]) / 1e9
        with open(f"/proc/{pid}/task/{tid}/status") as f:
            wakeups += int(re.search(r"voluntary_ctxt_switches:\s+(\d+)", f.read()).group(1))
    return cpu, wakeups

def memory(pid):
    with open(f"/proc/{pid}/smaps_rollup") as f:
        text = f.read()
    get = lambda k: int(re.search(k + r":\s+(\d+) kB", text).group(1))
    return get("Rss"), get("Private_Dirty")

# Start-up: three runs, each with an empty profile.
docks, holds = [], []
for _ in range(3):
    p, t0 = start()
    try:
        t_dock = wait(lambda: docked(p.pid))
        t_map = wait(lambda: mapped_dialog(p.pid))
    finally:
        p.terminate(); p.wait()
    docks.append((t_dock - t0) * 1000)
    holds.append((t_map - t_dock) * 1000 - 100)
    time.sleep(0.3)
print("exec to icon docked:       %s ms" % ", ".join("%.0f" % d for d in docks))
print("hold end to dialog mapped: %s ms" % ", ".join("%.0f" % h for h in holds))

# A countdown an hour away, running, with the dialog shown.
stop = datetime.datetime.now() + datetime.timedelta(hours=1)
profile = ("[StopDate]\nButtonMode=2\nLoadDate=1\nHour=%d\nMinute=%d\nSecond=%d\n"
           "Year=%d\nMonth=%d\nDay=%d\n" % (stop.hour, stop.minute, stop.second,
                                             stop.year, stop.month, stop.day))
p, t0 = start(profile)
try:
    wait(lambda: mapped_dialog(p.pid))
    time.sleep(max(0.0, 5 - (time.monotonic() - t0)))
    rss, dirty = memory(p.pid)
    print("after 5 s: RSS %.1f MB, private dirty %.1f MB" % (rss / 1024, dirty / 1024))
    cpu0, wake0 = totals(p.pid)
    t1 = time.monotonic()
    time.sleep(seconds)
    cpu1, wake1 = totals(p.pid)
    span = time.monotonic() - t1
finally:
    p.terminate(); p.wait()
print("counting down for %.0f s: CPU %.4f s (%.4f %%), %d voluntary context switches (%.2f/s)"
      % (span, cpu1 - cpu0, 100 * (cpu1 - cpu0) / span, wake1 - wake0, (wake1 - wake0) / span))
PY
