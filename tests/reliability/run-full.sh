#!/usr/bin/env bash
# The full counts of the reliability scenarios, run by hand: 1000 SIGKILLs
# during saves and 20 tray host restarts. Prints each scenario's figures.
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
echo "=== crash-kills 1000 ==="; run crash-kills 1000 || status=1
echo "=== tray-restarts 20 ==="; run tray-restarts 20 || status=1
exit $status
