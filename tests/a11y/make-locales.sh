#!/bin/sh
# Builds the locales the locale tests run under into DIR (read through
# LOCPATH), so that they need neither root nor the system's locale list.
# Kept between runs: a locale that is there already is not built again.
set -eu
dir=$1
mkdir -p "$dir"
for name in de_DE en_US ja_JP; do
  [ -f "$dir/$name.UTF-8/LC_TIME" ] && continue
  localedef -i "$name" -f UTF-8 "$dir/$name.UTF-8" 2>"$dir/$name.log" || {
    # localedef warns and still writes the locale; only a missing one fails.
    [ -f "$dir/$name.UTF-8/LC_TIME" ] || { cat "$dir/$name.log" >&2; exit 1; }
  }
done
