"""Whether a place on a screenshot shows Velkin's picture: its icon, drawn at
the sizes panels draw icons at over the place's own background, is searched
for there, and the closest likeness counts (ImageMagick's compare, as the
root-mean-square difference from 0, the same, to 1)."""
import os
import re
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
ICON = os.path.join(HERE, "..", "..", "assets", "icons", "png", "velkin-256.png")
SIZES = range(16, 33, 2)
# Velkin's icon in the panels tried: 0.02 to 0.05; another program's icon
# or an empty place: above 0.15, or too unlike to be compared at all.
LIKENESS = 0.1


def _difference(region, template):
    done = subprocess.run(["compare", "-metric", "RMSE", "-subimage-search", region, template,
                           "null:"], capture_output=True, text=True)
    found = re.search(r"\(([\d.e-]+)\) @ (\d+),(\d+)", done.stderr)
    return (float(found.group(1)), int(found.group(2)), int(found.group(3))) if found else None


def likeness(shot, rect, work):
    """The best match of the icon inside rect (x, y, w, h) of the picture
    `shot`: (difference, x, y, size) on the screen, or None where it fits
    nowhere at any size."""
    x, y, w, h = rect
    region = os.path.join(work, "icon-region.png")
    subprocess.run(["convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "+repage", region], check=True)
    background = subprocess.run(["convert", region, "-format", "%[pixel:p{0,0}]", "info:"],
                                capture_output=True, text=True, check=True).stdout.strip()
    best = None
    for size in SIZES:
        if size > min(w, h):
            break
        template = os.path.join(work, f"icon-{size}.png")
        subprocess.run(["convert", ICON, "-resize", f"{size}x{size}", "-background", background,
                        "-flatten", template], check=True)
        found = _difference(region, template)
        if found and (best is None or found[0] < best[0]):
            best = (found[0], x + found[1], y + found[2], size)
    return best


def shows_icon(shot, rect, work):
    found = likeness(shot, rect, work)
    return bool(found) and found[0] < LIKENESS
