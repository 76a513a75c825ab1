#!/usr/bin/env bash
# The end of the Windows session under Wine: a countdown armed with the
# dialog shown (then hidden in the tray), fields changed after it, then the
# session ends
# (wineboot --end-session sends WM_QUERYENDSESSION and WM_ENDSESSION). The
# session must not be held, and a restart brings the countdown back running
# with the fields as they were left.
#   session_end.sh WINE_RUN PREFIX VELKIN_EXE PROBE_EXE
set -uo pipefail
wine_run=$1 prefix=$2 velkin=$3 probe=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine-desktop.sh
. "$here/wine-desktop.sh"

start_display_if_none
# "/m" hides the dialog only where a tray takes the icon.
start_tray_if_none
keep_wine_tray

# Resource ids of the controls driven here.
IDC_HOURS=1002 IDC_MINUTES=1003 IDC_START=1005 IDC_STATUS=1007 IDC_ENABLE_MSG=1009
IDC_MESSAGE=1022

# The end of the session, as Wine sends it. It returns once every program
# answered; one that never does is named with what else still runs.
end_session() {
  run wineboot --end-session &
  local boot=$!
  if ! wait_gone 30 "$boot"; then
    echo "still running in the prefix:"
    run "$probe" none-from 'C:\' 0
    kill "$boot"
    fail "wineboot --end-session did not return"
  fi
  wait "$boot" || fail "wineboot --end-session failed"
}

run reg delete "$key" /f >/dev/null 2>&1

echo "--- a countdown armed with the dialog shown, then fields changed"
run "$velkin" &
app=$!
run "$probe" wait "Varez Velkin" 20000 || fail "no dialog"
run "$probe" set-text "Varez Velkin" $IDC_MINUTES 25 || fail "cannot type the minutes"
run "$probe" press "Varez Velkin" $IDC_START || fail "cannot press Start"
armed() { [ "$(value StopDate LoadDate)" = 0x1 ]; }
wait_until 10 armed || fail "the countdown was not armed"
run "$probe" set-text "Varez Velkin" $IDC_HOURS 2
run "$probe" set-text "Varez Velkin" $IDC_MESSAGE "Tea is ready"
run "$probe" check "Varez Velkin" $IDC_ENABLE_MSG 1

echo "--- the session ends"
start=$(date +%s.%N)
end_session
wait_gone 10 "$app" || fail "the program outlived the end of the session"
wait $app; status=$?
app=
took=$(awk "BEGIN { printf \"%.1f\", $(date +%s.%N) - $start }")
echo "the program ended $took s after the session's end began, with status $status"
[ $status -eq 0 ] || fail "the program ended with status $status"

printf '%-28s %s\n' "value" "after the end of the session"
for entry in "StopDate ButtonMode 0x2" "Settings Edit Minutes 0x19" "Settings Edit Hours 0x2" \
    "Settings Msg Tea is ready" "Settings EnableMsg 0x1"; do
  read -r subkey name1 rest <<<"$entry"
  # Names with a space ("Edit Minutes") take two words.
  case "$name1" in Edit) name="$name1 ${rest%% *}"; want=${rest#* } ;; *) name=$name1; want=$rest ;; esac
  got=$(value "$subkey" "$name")
  printf '%-28s %s\n' "$subkey\\$name" "$got"
  [ "$got" = "$want" ] || fail "$subkey\\$name is '$got', not '$want': not saved at the end of the session"
done

echo "--- a restart brings the countdown back, running"
run "$velkin" &
app=$!
run "$probe" wait "Varez Velkin" 20000 || fail "no dialog after the restart"
# The first tick writes the remaining time a second after the start.
ticked() {
  status_text=$(run "$probe" item-text "Varez Velkin" $IDC_STATUS)
  case "$status_text" in *:*:*) return 0 ;; *) return 1 ;; esac
}
status_text=
wait_until 10 ticked
echo "status line after the restart: $status_text"
case "$status_text" in
  "Time Remaining: (00:24:"*) ;;
  *) fail "the countdown does not run after the restart (status '$status_text')" ;;
esac
[ "$(run "$probe" item-text "Varez Velkin" $IDC_MESSAGE)" = "Tea is ready" ] || fail "the message was not kept"
run "$probe" press "Varez Velkin" 131
wait $app
app=

echo "--- the same with the dialog hidden in the tray"
run "$velkin" /m &
app=$!
wait_until 20 run "$probe" hidden "Varez Velkin" || fail "the dialog is not there, or shown"
run "$probe" set-text "Varez Velkin" $IDC_MESSAGE "Changed in the tray"
end_session
wait_gone 10 "$app" || fail "the hidden program outlived the end of the session"
wait $app
app=
[ "$(value Settings Msg)" = "Changed in the tray" ] || fail "a hidden dialog's fields were not saved"
run reg delete "$key" /f >/dev/null 2>&1
echo "PASS"
