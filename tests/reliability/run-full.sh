#!/usr/bin/env bash
# The full counts of the reliability scenarios, run by hand: 10,000 SIGKILLs
# during saves of the profile adapter, 1000 during saves of the whole
# program, 20 tray host restarts and a month of counting on a fake clock.
# Prints each scenario's figures.
# Usage: tests/reliability/run-full.sh [BUILD_DIR]   (default: build/default)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd) || exit 2
run() {
  /usr/bin/python3 "$root/tests/reliability/velkin_reliability.py" \
    --exe "$build/src/frontends/qt/Velkin" --dump "$build/tests/reliability/velkin_profile_dump" \
    --shim "$build/tests/reliability/libvelkin_disk_full_shim.so" "$@"
}
status=0
echo "=== save-kills 10000 ==="
/usr/bin/python3 "$root/tests/reliability/save_kills.py" --saver "$build/tests/reliability/velkin_profile_saver" \
  --dump "$build/tests/reliability/velkin_profile_dump" 10000 || status=1
echo "=== a month of counting ==="; "$build/tests/reliability/velkin_week_of_counting" 31 || status=1
echo "=== crash-kills 1000 ==="; run crash-kills 1000 || status=1
echo "=== tray-restarts 20 ==="; run tray-restarts 20 || status=1
exit $status
