#!/usr/bin/env bash
# The sound, heard: "Test Notifications" of the real Velkin.exe plays the
# chosen file through PlaySoundA, Wine hands it to the session's sound server,
# and the null sink's monitor records it.
#   sound.sh WINE_RUN PREFIX VELKIN_EXE PROBE_EXE
# Needs the desktop session's sound server (PULSE_SERVER, VELKIN_PULSE_SINK);
# without one it is skipped (status 77).
set -uo pipefail
wine_run=$1 prefix=$2 velkin=$3 probe=$4
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${PULSE_SERVER:-}" ] || [ -z "${VELKIN_PULSE_SINK:-}" ] || [ -z "${DISPLAY:-}" ]; then
  echo "SKIP: no desktop session with a sound server (scripts/desktop-session.sh)"
  exit 77
fi
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

run() { "$wine_run" --prefix "$prefix" "$@"; }
# shellcheck source=../common/waits.sh
. "$here/../common/waits.sh"
title="Varez Velkin"
key='HKCU\Software\Tandrel Software\Velkin'
IDC_ENABLE_SOUND=1010 IDC_TEST=1017 IDC_SOUND_PATH=1023 ID_TRAY_EXIT=131

# A tone of its own pitch, so that what is heard is this file and no other sound.
tone_hz=1500 tone_s=0.8
sox -n -r 44100 -b 16 -c 1 "$work/tone.wav" synth $tone_s sine $tone_hz vol 0.5 || fail "sox cannot write the tone"
tone_windows="Z:${work//\//\\}\\tone.wav"

run reg delete "$key" /f >/dev/null 2>&1
run "$velkin" &
app=$!
run "$probe" wait "$title" 20000 || fail "no dialog"

# Silence played throughout keeps the null sink running: while it is idle its
# monitor drops what it renders, up to a whole short sound. Small fragments,
# so that stopping the recorder loses no more than a moment of the tail.
format=(--format=s16le --rate=48000 --channels=2 --latency-msec=50)
pacat --playback --device="$VELKIN_PULSE_SINK" "${format[@]}" </dev/zero &
pids+=($!)
parec --device="$VELKIN_PULSE_SINK.monitor" "${format[@]}" >"$work/rec.raw" &
recorder=$!
pids+=($recorder)
# The monitor hands over nothing for its first moments, and what it hands
# over may lag the clock by a second or two: the presses wait for the
# recording to flow, and the end is the tone heard, then silence recorded.
recording() { [ -s "$work/rec.raw" ]; }
# A loud part (over 2 % of full scale, as the silence cut below counts it),
# then at least 1 s of quiet recorded after it.
heard_and_over() {
  /usr/bin/python3 - "$work/rec.raw" <<'PY'
import array, sys
data = open(sys.argv[1], "rb").read()
samples = array.array("h", data[: len(data) // 2 * 2])
per_window = 480 * 2  # 10 ms of both channels at 48 kHz
windows = [max(map(abs, samples[i:i + per_window]), default=0)
           for i in range(0, len(samples) - per_window + 1, per_window)]
loud = [i for i, peak in enumerate(windows) if peak > 0.02 * 32768]
sys.exit(0 if loud and len(windows) - 1 - loud[-1] >= 100 else 1)
PY
}
wait_until 10 recording || fail "the recording of the sink never started"
# With "Play a Sound..." unchecked nothing plays: the silence between the two
# presses is what shows it, and the monitor needs a lead before it records
# faithfully anyway.
run "$probe" check "$title" $IDC_ENABLE_SOUND 0 || fail "no sound check box"
run "$probe" press "$title" $IDC_TEST
sleep 1.5  # the silence after the unchecked press: part of what is checked
run "$probe" check "$title" $IDC_ENABLE_SOUND 1
run "$probe" set-text "$title" $IDC_SOUND_PATH "$tone_windows" || fail "no sound path field"
run "$probe" press "$title" $IDC_TEST
wait_until 20 heard_and_over || echo "no tone and silence after it in the recording"
kill $recorder
wait $recorder 2>/dev/null

run "$probe" press "$title" $ID_TRAY_EXIT
wait $app; status=$?
run reg delete "$key" /f >/dev/null 2>&1
[ $status -eq 0 ] || fail "Velkin ended with $status"

# One channel: sox's pitch estimate of interleaved channels is off by a root of two.
raw=(-t raw -r 48000 -e signed -b 16 -c 2 "$work/rec.raw" -n remix 1)
sox "${raw[@]}" stat 2>"$work/all.txt"
# What is left once the silence before and after is cut off: the tone, once.
sox "${raw[@]}" silence 1 0.005 2% reverse silence 1 0.005 2% reverse stat 2>"$work/heard.txt"
value() { sed -n "s/^$1: *//p" "$2" | tr -d ' '; }
peak=$(value 'Maximum amplitude' "$work/all.txt")
heard=$(value 'Length (seconds)' "$work/heard.txt")
pitch=$(value 'Rough   frequency' "$work/heard.txt")
echo "peak $peak, heard for ${heard:-0} s at about ${pitch:-0} Hz"
awk -v p="${peak:-0}" 'BEGIN { exit !(p > 0.2) }' || fail "the sink stayed silent"
# The unchecked press, had it played, would stretch this past two seconds;
# Wine sometimes loses the first moments of a stream.
awk -v l="${heard:-0}" -v t=$tone_s 'BEGIN { exit !(l > t * 0.4 && l < t * 1.5) }' ||
  fail "heard for ${heard:-0} s, not once for $tone_s s"
awk -v f="${pitch:-0}" -v t=$tone_hz 'BEGIN { exit !(f > t * 0.9 && f < t * 1.1) }' ||
  fail "heard ${pitch:-0} Hz, not the file's $tone_hz Hz"
echo "PASS"
