# shellcheck shell=bash
# Waits for the test scripts: each ends on its condition, and gives up only
# at a deadline given as seconds on an idle machine and stretched by the
# build's time scale (VELKIN_TEST_TIME_SCALE, set by scripts/test.sh from the
# size of the machine). Sourced; needs bash 5 (EPOCHREALTIME).

# scaled SECONDS: the deadline for this machine, in seconds.
scaled() {
  local scale=${VELKIN_TEST_TIME_SCALE:-1}
  [[ $scale =~ ^[1-9][0-9]*$ ]] || scale=1
  awk -v s="$1" -v k="$scale" 'BEGIN { printf "%.3f\n", s * k }'
}

# scaled_ms SECONDS: the same in whole milliseconds (for programs that take ms).
scaled_ms() { awk -v s="$(scaled "$1")" 'BEGIN { printf "%d\n", s * 1000 }'; }

# wait_until SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds
# (status 0) or the deadline passes (status 1).
wait_until() {
  local limit end
  limit=$(scaled_ms "$1"); shift
  end=$(( ${EPOCHREALTIME/./} / 1000 + limit ))
  until "$@"; do
    (( ${EPOCHREALTIME/./} / 1000 < end )) || return 1
    sleep 0.05
  done
}

# wait_gone SECONDS PID: the process has ended within the deadline.
wait_gone() { wait_until "$1" _velkin_gone "$2"; }
_velkin_gone() { ! kill -0 "$1" 2>/dev/null; }
