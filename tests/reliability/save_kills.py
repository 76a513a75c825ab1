#!/usr/bin/python3
"""SIGKILL during saves of the profile, COUNT times: the profile saver
(the program's own profile adapter, saving every value in turns from two
complete sets without end) is killed at a random moment; after each kill the
profile must parse, and every value in it must be whole, from one set or the
other. Workers run side by side, each on a profile of its own.

Usage: save_kills.py --saver SAVER --dump PROFILE_DUMP COUNT [--jobs N]
Prints the kills, those that hit a write, the broken profiles and the
temporary files left behind; fails on any broken profile.
"""
import argparse
import json
import multiprocessing
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def worker(job):
    saver, dump, count, seed = job
    rng = random.Random(seed)
    home = tempfile.mkdtemp(prefix="velkin-save-kills-")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
    folder = os.path.join(home, ".config", "Tandrel Software")
    path = os.path.join(folder, "Velkin.conf")

    def read():
        done = subprocess.run([dump, path], capture_output=True, text=True)
        return json.loads(done.stdout)

    try:
        sets = []
        for name in ("B", "A"):
            subprocess.run([saver, "--once", name], env=env, check=True)
            sets.append(read()["values"])
        broken, inside, reasons, slowest = 0, 0, [], 0.0
        for _ in range(count):
            p = subprocess.Popen([saver], env=env, stdout=subprocess.PIPE)
            p.stdout.readline()
            # A random moment of its saves: what the test is about.
            time.sleep(rng.uniform(0.0, 0.05))
            p.send_signal(signal.SIGKILL)
            p.wait()
            p.stdout.close()
            names = os.listdir(folder)
            inside += any(n != "Velkin.conf" for n in names)
            started = time.monotonic()
            state = read()
            slowest = max(slowest, time.monotonic() - started)
            reason = None
            if state["status"] != "ok":
                reason = "does not parse: " + state["status"]
            else:
                for key, a in sets[0].items():
                    got = state["values"].get(key)
                    if got not in (a, sets[1][key]):
                        reason = f"{key} is {str(got)[:80]}"
                        break
            if reason:
                broken += 1
                reasons.append(reason)
        temps = [n for n in os.listdir(folder) if n not in ("Velkin.conf", "Velkin.conf.lock")]
        return count, inside, broken, len(temps), reasons[:3]
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--saver", required=True)
    parser.add_argument("--dump", required=True)
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    parser.add_argument("count", type=int)
    args = parser.parse_args()
    seed = int(os.environ.get("VELKIN_SEED", "1"))
    jobs = max(1, min(args.jobs, args.count))
    shares = [args.count // jobs + (1 if i < args.count % jobs else 0) for i in range(jobs)]
    started = time.monotonic()
    with multiprocessing.Pool(jobs) as pool:
        results = pool.map(worker, [(args.saver, args.dump, n, seed * 1000 + i) for i, n in enumerate(shares)])
    kills = sum(r[0] for r in results)
    inside = sum(r[1] for r in results)
    broken = sum(r[2] for r in results)
    temps = sum(r[3] for r in results)
    print(f"kills: {kills}, kills inside a write: {inside}, unreadable or torn profiles: {broken}, "
          f"temporary files left: {temps} ({jobs} workers, {time.monotonic() - started:.0f} s)")
    for r in results:
        for reason in r[4]:
            print("  broken:", reason)
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
