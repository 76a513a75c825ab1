#!/usr/bin/env bash
# Fails when a C++ file of the project disagrees with .clang-format, naming
# each such file; `clang-format -i FILE` puts it right. The code reads the
# same under clang-format 14 (Debian 12) and 19 (Debian 13), and the test
# command runs this on both; where the two differ (a member pointer in a
# parameter list, `struct stat info {}`), write the code so they agree.
set -uo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check-format: clang-format is missing"; exit 1; }
git rev-parse --git-dir >/dev/null 2>&1 || { echo "check-format: not a git checkout, nothing checked"; exit 0; }

bad=()
while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue
  clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || bad+=("$file")
done < <(git ls-files -z -co --exclude-standard -- '*.cpp' '*.h')

if [ ${#bad[@]} -gt 0 ]; then
  printf 'not formatted: %s\n' "${bad[@]}"
  exit 1
fi
echo "every C++ file follows .clang-format ($(clang-format --version | sed -E 's/.*version ([0-9.]+).*/clang-format \1/'))"
