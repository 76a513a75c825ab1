# Shared by the release tests: sourced. Gives fail, the copy of the source
# a release is built from, the CPUs a build may be held to, and a file
# changed as a forger would change it.

fail() { echo "FAIL: $*"; exit 1; }

# Copies the source tree SRC into a new clone DEST: the commit checked out,
# with the work tree's changes (new files too) committed on top under a
# fixed name and date, so that every copy of one tree is one commit and its
# source tarball the same.
copy_source() {
  local src=$1 dest=$2 when
  git clone -q --no-local "$src" "$dest" || fail "cannot clone $src"
  git -C "$src" ls-files -z -d | (cd "$dest" && xargs -0 -r rm -f --)
  (cd "$src" && git ls-files -z -co --exclude-standard | tar --null -T - -cf -) |
    (cd "$dest" && tar -xf -) || fail "cannot copy the work tree of $src"
  git -C "$dest" add -A
  if ! git -C "$dest" diff --cached --quiet; then
    when=$(git -C "$src" log -1 --format=%cI HEAD)
    GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@invalid GIT_AUTHOR_DATE=$when \
      GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@invalid GIT_COMMITTER_DATE=$when \
      git -C "$dest" -c commit.gpgsign=false commit -q -m "work tree" || fail "cannot commit the work tree"
  fi
}

# COUNT of the CPUs this process may run on, from the START-th on, as a list
# for taskset -c: all of them when there are not that many.
cpu_slice() {
  local all part
  read -ra all <<<"$(python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)))')"
  part=("${all[@]:$1:$2}")
  [ ${#part[@]} -gt 0 ] || part=("${all[@]}")
  (IFS=,; echo "${part[*]}")
}

# Inverts the bits of the byte in the middle of the file: changed, and of
# the same size.
flip() {
  python3 -c 'import sys
with open(sys.argv[1], "r+b") as f:
    f.seek(f.seek(0, 2) // 2); b = f.read(1); f.seek(-1, 1); f.write(bytes([b[0] ^ 0xFF]))' "$1"
}
