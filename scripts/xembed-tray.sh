#!/usr/bin/env bash
# Runs an XEmbed tray host on $DISPLAY, in the foreground, one that needs no
# window manager and keeps to the screen's top right corner: trayer, or
# where the release has none (Debian testing at present) stalonetray. The
# tests start it as a plain notification area, end it and start it again.
#
#   xembed-tray.sh           runs it (in place of this script: same PID)
#   xembed-tray.sh --which   prints which one this system has; fails with none
set -euo pipefail

if command -v trayer >/dev/null; then
  host=trayer
elif command -v stalonetray >/dev/null; then
  host=stalonetray
else
  echo "xembed-tray.sh: no XEmbed tray host here (trayer or stalonetray)" >&2
  exit 1
fi
if [ "${1:-}" = --which ]; then
  echo "$host"
  exit 0
fi
case $host in
  trayer)
    exec trayer --edge top --align right --widthtype request --height 32 --SetDockType true
    ;;
  stalonetray)
    # No configuration file of the user's; icons of trayer's size, the
    # tray growing leftwards from the corner, a dock as trayer's is.
    exec stalonetray --config /dev/null --geometry 1x1-0+0 --icon-size 32 \
      --grow-gravity NE --icon-gravity NE --window-type dock
    ;;
esac
