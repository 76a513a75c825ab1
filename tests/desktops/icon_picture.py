"""Whether a place on a screenshot shows Velkin's picture: its icon, scaled
to the sizes panels draw icons at, is laid over every position inside the
place, and the closest likeness counts: the root-mean-square difference of
the icon's opaque pixels, from 0 (the same) to 1. The pixels the icon
leaves transparent show the panel's own background, whatever it is."""
import os

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ICON = os.path.join(HERE, "..", "..", "assets", "icons", "png", "velkin-256.png")
SIZES = range(14, 33, 2)  # i3bar 4.25 draws them at 14 pixels
OPAQUE = 224
# Velkin's icon in the panels tried: 0.03 to 0.07; another program's icon or
# an empty place: 0.2 and more.
LIKENESS = 0.12


def _rgb(pixbuf):
    """Rows of (r, g, b, alpha) tuples."""
    data, stride, n = pixbuf.get_pixels(), pixbuf.get_rowstride(), pixbuf.get_n_channels()
    return [[tuple(data[y * stride + x * n + c] for c in range(3)) +
             ((data[y * stride + x * n + 3],) if n == 4 else (255,))
             for x in range(pixbuf.get_width())] for y in range(pixbuf.get_height())]


def likeness(shot, rect, work=None):
    """The best match of the icon inside rect (x, y, w, h) of the picture
    `shot`: (difference, x, y, size) on the screen."""
    x0, y0, w, h = rect
    region = _rgb(GdkPixbuf.Pixbuf.new_from_file(shot).new_subpixbuf(x0, y0, w, h))
    icon = GdkPixbuf.Pixbuf.new_from_file(ICON)
    best = None
    for size in SIZES:
        if size > min(w, h):
            break
        pixels = _rgb(icon.scale_simple(size, size, GdkPixbuf.InterpType.BILINEAR))
        opaque = [(x, y, p) for y, row in enumerate(pixels) for x, p in enumerate(row)
                  if p[3] >= OPAQUE]
        for dy in range(h - size + 1):
            for dx in range(w - size + 1):
                total = 0
                for x, y, p in opaque:
                    q = region[dy + y][dx + x]
                    total += (p[0] - q[0]) ** 2 + (p[1] - q[1]) ** 2 + (p[2] - q[2]) ** 2
                difference = (total / (3 * len(opaque))) ** 0.5 / 255
                if best is None or difference < best[0]:
                    best = (difference, x0 + dx, y0 + dy, size)
    return best


def shows_icon(shot, rect, work=None):
    found = likeness(shot, rect)
    return bool(found) and found[0] < LIKENESS


def find(shot, rect, work):
    """Where inside rect of the picture Velkin's icon shows (x, y, size,
    size), or None: the nearest place at each size found over the area's
    commonest colour (ImageMagick, quick), then the best of them checked
    over the background really there; failing that, the same over its next
    commonest colours (a tray may have a background of its own inside the
    panel's)."""
    import re
    import subprocess
    x0, y0, w, h = rect
    region = os.path.join(work, "icon-search.png")
    subprocess.run(["convert", shot, "-crop", f"{w}x{h}+{x0}+{y0}", "+repage", region], check=True)
    histogram = subprocess.run(["convert", region, "-format", "%c", "histogram:info:"],
                               capture_output=True, text=True, check=True).stdout
    counts = [(int(n), colour) for n, colour in
              re.findall(r"^\s*(\d+):.*?(#[0-9A-Fa-f]{6})", histogram, re.M)]
    for background in [colour for _, colour in sorted(counts, reverse=True)[:3]] or ["#000000"]:
        best = None
        for size in SIZES:
            if size > min(w, h):
                break
            template = os.path.join(work, f"icon-{size}.png")
            subprocess.run(["convert", ICON, "-resize", f"{size}x{size}", "-background",
                            background, "-flatten", template], check=True)
            done = subprocess.run(["compare", "-metric", "RMSE", "-subimage-search", region,
                                   template, "null:"], capture_output=True, text=True)
            found = re.search(r"\(([\d.e-]+)\) @ (\d+),(\d+)", done.stderr)
            if found and (best is None or float(found.group(1)) < best[0]):
                best = (float(found.group(1)), x0 + int(found.group(2)),
                        y0 + int(found.group(3)), size)
        place = best and (best[1], best[2], best[3], best[3])
        if place and shows_icon(shot, place):
            return place
    return None
