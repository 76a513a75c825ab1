#!/usr/bin/env bash
# Runs the test command (.ci/run, which runs scripts/test.sh) the way a small
# or busy machine would: each run on a clean clone of this work tree's last
# commit, as CI runs it (CI=true, no standard input), pinned to a number of
# CPUs and, if asked, beside stress-ng keeping other CPUs busy. Prints each
# run's time, exit status and counts, and fails when any run failed.
#
#   scripts/stress-test.sh [--cpus N] [--from C] [--runs R] [--side-by-side]
#                          [--load L] [--fresh RELEASE] [--keep]
#
#   --cpus N         each run on N CPUs (taskset; default: all from --from on)
#   --from C         the runs' CPUs start at CPU C (default 0), so that another
#                    command's runs can have the CPUs below
#   --runs R         R runs (default 1), one after the other
#   --side-by-side   the runs at once, each on N CPUs of its own
#   --load L         stress-ng --cpu L beside the runs, for as long as they last
#                    (L = 0, the default, for none; "all" for one per CPU)
#   --fresh RELEASE  each run on a fresh machine of that release (trixie or
#                    bookworm): a root made from Debian's archive with nothing
#                    but apt, git and ca-certificates, / a mount point, in
#                    which the README's test command installs what it needs
#   --keep           keep the clones and logs (default: only the logs)
#
# Logs: /tmp/velkin-stress-DATE/run-K.log, one a run. Needs root for --fresh
# (and the test command needs it for its root of the other release).
set -uo pipefail
tree=$(cd "$(dirname "$0")/.." && pwd)
cpus="" from=0 runs=1 side=0 load=0 fresh="" keep=0
usage() { sed -n '8,22p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
while [ $# -gt 0 ]; do
  case $1 in
    --cpus) cpus=$2; shift 2 ;;
    --from) from=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --side-by-side) side=1; shift ;;
    --load) load=$2; shift 2 ;;
    --fresh) fresh=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    *) usage ;;
  esac
done
all=$(nproc)
[ "$load" != all ] || load=$all
cpus=${cpus:-$((all - from))}
for n in "$cpus" "$from" "$runs" "$load"; do [[ $n =~ ^[0-9]+$ ]] || usage; done
{ [ "$cpus" -ge 1 ] && [ "$runs" -ge 1 ]; } || usage
case $fresh in "" | bookworm | trixie) ;; *) usage ;; esac
used=$((from + cpus * (side == 1 ? runs : 1)))
if [ "$used" -gt "$all" ]; then
  echo "stress-test: CPUs $from to $((used - 1)) are asked for; this machine has $all" >&2
  exit 2
fi
commit=$(git -C "$tree" rev-parse HEAD)
[ -z "$(git -C "$tree" status --porcelain)" ] ||
  echo "stress-test: the work tree has uncommitted changes; the runs test the last commit, $commit" >&2

if [ "$load" -gt 0 ] && ! command -v stress-ng >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y -qq --no-install-recommends stress-ng >/dev/null ||
    { echo "stress-test: cannot install stress-ng" >&2; exit 2; }
fi
if [ -n "$fresh" ]; then
  [ "$(id -u)" -eq 0 ] || { echo "stress-test: --fresh needs root" >&2; exit 2; }
  command -v mmdebstrap >/dev/null || apt-get install -y -qq mmdebstrap >/dev/null
fi

out=/tmp/velkin-stress-$(date -u +%Y%m%dT%H%M%S)
mkdir -p "$out"
# The CPUs of run K (from 0): the K-th block of N from CPU C when side by
# side, else the N from CPU C.
cpu_list() {
  local first=$((from + $1 * cpus * side))
  echo "$first-$((first + cpus - 1))"
}

# A fresh machine: Debian's minimal root with git, reaching the archive as
# apt here does, the clone inside it, and the README's test command run
# there as root, / a mount point of its own.
fresh_run() {
  local dir=$1 root=$1/machine opts=() s
  while IFS= read -r s; do opts+=(--aptopt="$s"); done < <(apt-config dump |
    grep -E '^Acquire::(Check-Valid-Until|Check-Date|https?::Proxy) ' || true)
  mmdebstrap --quiet --variant=apt --include=git,ca-certificates "${opts[@]}" "$fresh" "$root" ||
    return 1
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  git clone -q "$tree" "$root/velkin" && git -C "$root/velkin" checkout -q "$commit" || return 1
  # shellcheck disable=SC2016
  unshare -m --propagation private -- sh -c '
    r=$1
    mount --bind "$r" "$r"
    mount -t proc proc "$r/proc"
    mount --rbind /dev "$r/dev"
    mount -t sysfs sys "$r/sys"
    mount -t tmpfs tmp "$r/tmp"
    chroot "$r" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 CI=true \
      sh -c "cd /velkin && exec bash .ci/run </dev/null"' sh "$root"
}

one_run() {
  local k=$1 dir=$out/clone-$1 started=$SECONDS status
  rm -rf "$dir"
  {
    echo "run $k: commit $commit, CPUs $(cpu_list "$k"), stress-ng --cpu $load${fresh:+, a fresh $fresh machine}, started $(date -u +%T)"
    # The run's shell on its CPUs: everything it starts inherits them.
    (
      taskset -cp "$(cpu_list "$k")" "$BASHPID" >/dev/null
      if [ -n "$fresh" ]; then
        mkdir -p "$dir" && fresh_run "$dir"
      else
        git clone -q "$tree" "$dir" && git -C "$dir" checkout -q "$commit" &&
          cd "$dir" && CI=true bash .ci/run </dev/null
      fi
    )
    status=$?
    echo "run $k: exit status $status after $((SECONDS - started)) s"
  } >"$out/run-$k.log" 2>&1
  # A fresh machine's root holds mounts only while its run lasts.
  [ $keep -eq 1 ] || rm -rf --one-file-system "$dir"
}

stress=""
if [ "$load" -gt 0 ]; then
  stress-ng --cpu "$load" --timeout 0 >/dev/null 2>&1 &
  stress=$!
fi
trap '[ -z "$stress" ] || kill "$stress" 2>/dev/null' EXIT

echo "stress-test: $runs run(s) of $commit on $cpus CPU(s)$([ $side -eq 1 ] && echo ' side by side'), stress-ng --cpu $load beside; logs in $out"
pids=()
for ((k = 0; k < runs; k++)); do
  if [ $side -eq 1 ]; then one_run "$k" & pids+=($!); else one_run "$k"; fi
  [ $side -eq 1 ] || grep -h '^run .*exit status' "$out/run-$k.log"
done
for p in "${pids[@]}"; do wait "$p"; done

failed=0
printf '\n%-4s %-8s %8s %6s  %s\n' run CPUs seconds status summary
for ((k = 0; k < runs; k++)); do
  log=$out/run-$k.log
  read -r status secs < <(sed -nE 's/^run [0-9]+: exit status ([0-9]+) after ([0-9]+) s$/\1 \2/p' "$log")
  summary=$(grep -E '^Summary: ' "$log" | tail -1)
  printf '%-4s %-8s %8s %6s  %s\n' "$k" "$(cpu_list "$k")" "${secs:-?}" "${status:-?}" "${summary:-(no summary)}"
  [ "${status:-1}" -eq 0 ] || failed=$((failed + 1))
done
echo "stress-test: $((runs - failed)) of $runs runs passed (logs in $out)"
[ $failed -eq 0 ]
