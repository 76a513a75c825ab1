# Shared by the Windows release tests (installer.sh, zip.sh): sourced after
# wine_run, prefix and probe are set. Gives run, fail, a work folder, and the
# check that a Velkin.exe starts and shows its help box. The probe's
# deadlines (MS) are an idle machine's; it stretches them by the time scale.
# shellcheck source=../common/waits.sh
. "$(dirname "${BASH_SOURCE[0]}")/../common/waits.sh"
work=$(mktemp -d)
app=
cleanup_app() {
  [ -n "$app" ] && kill -0 "$app" 2>/dev/null || return 0
  run "$probe" press Velkin 1 >/dev/null 2>&1
  run "$probe" press "Varez Velkin" 131 >/dev/null 2>&1
  wait_gone 10 "$app" || kill "$app" 2>/dev/null
}
fail() { echo "FAIL: $*"; exit 1; }
# Wine turns Start-menu shortcuts into Linux menu entries under the data
# folder: keep those in the work folder, away from the machine's own menu.
run() { HOME=$work/home XDG_DATA_HOME=$work/home/.local/share "$wine_run" --prefix "$prefix" "$@"; }
mkdir -p "$work/home"
profile_key='HKCU\Software\Tandrel Software\Velkin'

# A Windows path as the Linux path Wine maps it to.
linux_path() { run winepath -u "$1" | tr -d '\r'; }

# EXE (a Windows path) shows its command line help for "/?" and ends with 0.
shows_help() {
  run "$1" "/?" &
  app=$!
  run "$probe" wait Velkin 20000 || fail "$1 /? showed no help box"
  run "$probe" text Velkin >"$work/help.txt"
  grep -q 'The following switches can be used with "Velkin Version' "$work/help.txt" ||
    fail "$1 /? showed: $(cat "$work/help.txt")"
  run "$probe" press Velkin 1 || fail "cannot close the help box"
  wait $app || fail "$1 /? ended with $?"
  app=
}

# EXE shows its dialog; Exit in the tray menu saves the profile and ends it.
starts_and_saves() {
  run "$1" &
  app=$!
  run "$probe" wait "Varez Velkin" 20000 || fail "$1 showed no dialog"
  run "$probe" tray-menu 1 5000 || fail "no tray menu"
  wait $app || fail "$1 ended with $?"
  app=
  run reg query "$profile_key\\Settings" /v Version >/dev/null 2>&1 || fail "$1 saved no profile"
}

# The uninstaller of the install folder FOLDER_WIN (FOLDER on Linux), run
# silently. It starts a copy of itself in the temporary folder, which does
# the work, and returns at once: the copy is waited for to its end.
uninstalls() {
  local temp_win
  temp_win=$(run cmd /c echo %TEMP% | tr -d '\r')
  run "$1\\Uninstall.exe" /S || fail "the uninstaller of $1 ended with $?"
  # NSIS names the copy's folder ~nsuN.tmp.
  run "$probe" none-from "$temp_win\\~nsu" 60000 ||
    fail "the uninstaller's copy in $temp_win did not end"
}

# EXE (a Linux path) is what a release should ship: stripped, under 256 KB,
# and one file: every DLL it names (imported, delay-loaded or loaded by
# name) is one that Windows itself carries, in the prefix's system folder;
# no compiler runtime, and no DLL beside it. Its delay-load tables lie where
# the helper that fills them at the first call can write.
ships_lean() {
  local size dlls dll system32 delayed
  size=$(stat -c %s "$1")
  [ "$size" -lt $((256 * 1024)) ] || fail "$1 is $size bytes, not under 256 KB"
  x86_64-w64-mingw32-objdump -h "$1" | grep -q ' \.debug_' && fail "$1 carries debug sections"
  x86_64-w64-mingw32-objdump -t "$1" | grep -q '^\[' && fail "$1 carries a symbol table"
  dlls=$( (x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'
    strings -a "$1"; strings -a -el "$1") | tr -d '\r' | grep -iE '^[a-z0-9_.-]+\.(dll|drv)$' | sort -fu)
  [ -n "$dlls" ] || fail "no DLL names read from $1"
  system32=$(linux_path 'C:\windows\system32')
  for dll in $dlls; do
    case "${dll,,}" in lib*) fail "$1 needs the runtime $dll" ;; esac
    [ -n "$(find "$system32" -maxdepth 1 -iname "$dll" -print -quit)" ] ||
      fail "$1 needs $dll, which is not a system DLL"
  done
  [ -z "$(find "$(dirname "$1")" -maxdepth 1 -iname '*.dll' -print -quit)" ] ||
    fail "a DLL sits beside $1"
  delayed=$(/usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/delay_imports.py" "$1") ||
    fail "$1 would crash at its first call into a delay-loaded DLL: $delayed"
  echo "$(basename "$1"): $size bytes, stripped, needs only system DLLs:" $dlls
  echo "delay-loaded:" $delayed
}
