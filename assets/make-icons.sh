#!/usr/bin/env bash
# Renders the program's icon (assets/icons/velkin.svg) into the PNG sizes the
# frontends embed. The PNGs are committed, so a build needs no ImageMagick;
# run this again only after changing the SVG.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
svg="$here/icons/velkin.svg"
out="$here/icons/png"
mkdir -p "$out"

if ! convert -list format 2>/dev/null | grep -qiE '^ *(M?SVG)\b'; then
  echo "make-icons: this ImageMagick cannot read SVG" >&2
  exit 1
fi

for size in 16 20 24 32 40 48 64 128 256; do
  # A high density first, so the small sizes are scaled down from a sharp
  # rendering rather than drawn blurry at 72 dpi.
  convert -background none -density 288 "$svg" -resize "${size}x${size}" \
    -depth 8 -strip "PNG32:$out/velkin-$size.png"
done
echo "make-icons: wrote $(ls "$out" | wc -l) PNGs to $out" >&2
