#!/usr/bin/env bash
# The real dialog at 96, 120, 144 and 192 dpi, one run of the scale tests
# per scale in one Wine prefix of their own:
#   dpi.sh WINE_RUN PREFIX TESTS.exe OUT_DIR
# Each run sets the prefix's LogPixels and starts a new wine server, which
# is when Wine reads it. Writes OUT_DIR/dpi-text-fit.md (every text's
# extent beside its room at each scale) and checks that the layout after a
# scale change is the one the dialog manager makes at that scale.
set -uo pipefail
# A display of its own (wine-run.sh starts one): its tray icons dock in no
# other test's tray.
unset DISPLAY
wine_run=$1 prefix=$2 tests=$3 out=$4
mkdir -p "$out"
failed=0
# The prefix's wine server goes with the test, or it outlives the run.
trap 'WINEPREFIX=$(realpath -m "$prefix") wineserver -k 2>/dev/null' EXIT

# Wine's own fonts (fonts-wine), Tahoma for the dialogs' "MS Shell Dlg"
# among them, as a Windows user has them: this Wine does not look in their
# folder, only in the prefix's Fonts folder. Without them the dialog falls
# back to a wider font.
"$wine_run" --prefix "$prefix" --init || exit 1
if compgen -G '/usr/share/wine/fonts/*.ttf' >/dev/null; then
  cp -n /usr/share/wine/fonts/*.ttf "$(realpath -m "$prefix")/drive_c/windows/Fonts/"
fi

for dpi in 96 120 144 192; do
  "$wine_run" --prefix "$prefix" reg add 'HKCU\Control Panel\Desktop' /v LogPixels \
    /t REG_DWORD /d $dpi /f >/dev/null || { echo "could not set LogPixels to $dpi" >&2; exit 1; }
  WINEPREFIX=$(realpath -m "$prefix") wineserver -k 2>/dev/null
  WINEPREFIX=$(realpath -m "$prefix") wineserver -w 2>/dev/null
  echo "== $dpi dpi"
  "$wine_run" --prefix "$prefix" --expect-output "$tests" --gtest_filter='Scale.*' \
    >"$out/dpi-$dpi.log" 2>&1 || failed=1
  grep -v '^\(fit\|layout\|icon\|font\) ' "$out/dpi-$dpi.log"
  grep '^\(font\|icon\) ' "$out/dpi-$dpi.log"
done

# A scale change to D lays the dialog out as the dialog manager did at D.
for dpi in 96 120 144 192; do
  moved=$(grep -h "^layout moved $dpi " "$out"/dpi-*.log | sed "s/^layout moved $dpi //")
  created=$(grep -h "^layout created $dpi " "$out/dpi-$dpi.log" | sed "s/^layout created $dpi //")
  if [ -z "$moved" ] || [ -z "$created" ]; then
    echo "FAILED: no layout at $dpi dpi to compare" >&2
    failed=1
  elif [ "$moved" != "$created" ]; then
    echo "FAILED: moved to $dpi dpi, the dialog is not laid out as when created there:" >&2
    diff <(echo "$created") <(echo "$moved") >&2
    failed=1
  else
    echo "moved to $dpi dpi: the layout the dialog manager makes there"
  fi
done

# The table: one row per control, one column per scale.
python3 - "$out" <<'PY'
import re, sys, pathlib
out = pathlib.Path(sys.argv[1])
rows, order = {}, []
for dpi in (96, 120, 144, 192):
    log = out / f"dpi-{dpi}.log"
    if not log.exists():
        continue
    for line in log.read_text(errors="replace").splitlines():
        m = re.match(r"fit created (\d+) (.*)\|(\d+)x(\d+)\|(-?\d+)x(-?\d+)\|(\d+)x(\d+)$", line)
        if not m:
            continue
        name = m.group(2)
        key = re.sub(r' ".*"', "", name) if "picker" in name else name
        if key not in rows:
            rows[key] = {}
            order.append(key)
        tw, th, rw, rh, cw, ch = map(int, m.groups()[2:])
        rows[key][dpi] = f"{tw}x{th} in {rw}x{rh} of {cw}x{ch}"
lines = ["| control | 96 dpi | 120 dpi | 144 dpi | 192 dpi |", "|---|---|---|---|---|"]
for key in order:
    lines.append("| " + key + " | " + " | ".join(rows[key].get(d, "-") for d in (96, 120, 144, 192)) + " |")
text = ("Text extent in the control's font, in the room left for it (client less glyph "
        "and margins), of its client rectangle, in pixels:\n\n" + "\n".join(lines) + "\n")
(out / "dpi-text-fit.md").write_text(text)
print(text)
PY
exit $failed
