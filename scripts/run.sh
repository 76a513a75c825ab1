#!/usr/bin/env bash
# Installs what is missing, builds the Linux program and starts it.
# Any arguments are passed to the program ("/m", "/?").
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh core qt
# A user's build: warnings stay warnings, also after the test command ran.
cmake --preset default -DVELKIN_WERROR=OFF >/dev/null
cmake --build --preset default
exe=build/default/src/frontends/qt/Velkin
if [ ! -x "$exe" ]; then
  echo "There is no program to start yet: only the core library was built."
  exit 0
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Built $exe; it needs a desktop to start (no DISPLAY or WAYLAND_DISPLAY is set)."
  exit 1
fi
exec "$exe" "$@"
