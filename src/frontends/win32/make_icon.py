#!/usr/bin/env python3
"""Builds the program's icon file: 16, 32 and 48 pixels, each in 16 colours,
256 colours and 32-bit colour with alpha, and the sizes that scales of 125,
150 and 200 % ask for (20, 24, 40 and 64 pixels) in 32-bit colour only,
stored as PNG, which Windows reads in icons since Vista and which is a
third of the size (thirteen images).

  make_icon.py OUTPUT.ico [PICTURE ...]

The pictures (PNG or SVG) are converted with ImageMagick; a PNG whose size
matches an image is used as it is, otherwise the largest picture is scaled.
Without pictures a plain clock face is drawn instead. ImageMagick picks the
bit depth of an icon image by its number of colours, so the colour-reduced
images are packed here with the depth asked for.
"""
import struct
import subprocess
import sys

SIZES = (16, 32, 48)
DEPTHS = (4, 8, 32)
# Windows that draw at those scales have 32-bit colour.
SCALED_SIZES = (20, 24, 40, 64)


def magick(args):
    return subprocess.run(["convert", *args], check=True, capture_output=True).stdout


def picture_size(path):
    out = subprocess.run(["identify", "-format", "%w %h\n", path], check=True,
                         capture_output=True, text=True).stdout.split("\n")[0]
    w, h = out.split()
    return int(w), int(h)


def placeholder(size):
    # A round clock face showing ten past ten, drawn at 4x and scaled down.
    s = size * 4
    c = s / 2
    r = s / 2 - s / 16
    return ["-size", f"{s}x{s}", "xc:none",
            "-fill", "#1f5fa8", "-stroke", "#0d2f57", "-strokewidth", str(s / 24),
            "-draw", f"circle {c},{c} {c},{c - r}",
            "-fill", "#f4f4f0", "-stroke", "none",
            "-draw", f"circle {c},{c} {c},{c - r * 0.78}",
            "-stroke", "#202020", "-strokewidth", str(s / 12),
            "-draw", f"stroke-linecap round line {c},{c} {c},{c - r * 0.62}",
            "-draw", f"stroke-linecap round line {c},{c} {c + r * 0.45},{c + r * 0.05}",
            "-resize", f"{size}x{size}"]


def source_args(pictures, size):
    for p in pictures:
        if p.lower().endswith(".png") and picture_size(p) == (size, size):
            return [p]
    if not pictures:
        return placeholder(size)
    best = max(pictures, key=lambda p: 10**6 if p.lower().endswith(".svg") else picture_size(p)[0])
    density = ["-density", "384", "-background", "none"] if best.lower().endswith(".svg") else []
    return [*density, best, "-resize", f"{size}x{size}!"]


def rgba(args, size):
    data = magick([*args, "-background", "none", "-gravity", "center",
                   "-extent", f"{size}x{size}", "-depth", "8", "RGBA:-"])
    assert len(data) == size * size * 4, "unexpected pixel data from ImageMagick"
    return [tuple(data[i:i + 4]) for i in range(0, len(data), 4)]


def quantised(args, size, colours):
    data = magick([*args, "-background", "none", "-gravity", "center",
                   "-extent", f"{size}x{size}", "-background", "white", "-alpha", "remove",
                   "-dither", "None", "-colors", str(colours), "-depth", "8", "RGB:-"])
    return [tuple(data[i:i + 3]) for i in range(0, len(data), 3)]


def png_image(args, size):
    return magick([*args, "-background", "none", "-gravity", "center",
                   "-extent", f"{size}x{size}", "-strip", "PNG32:-"])


def rows_bottom_up(size):
    return range(size - 1, -1, -1)


def and_mask(pixels, size):
    stride = ((size + 31) // 32) * 4
    out = bytearray()
    for y in rows_bottom_up(size):
        row = bytearray(stride)
        for x in range(size):
            if pixels[y * size + x][3] < 128:
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out)


def bitmap_header(size, bits, colours):
    image_bytes = ((size * bits + 31) // 32) * 4 * size
    return struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0,
                       image_bytes, 0, 0, colours, 0)


def truecolour_image(pixels, size):
    body = bytearray()
    for y in rows_bottom_up(size):
        for x in range(size):
            r, g, b, a = pixels[y * size + x]
            body += bytes((b, g, r, a))
    return bitmap_header(size, 32, 0) + bytes(body) + and_mask(pixels, size)


def palette_image(alpha_pixels, colour_pixels, size, bits):
    palette = sorted(set(colour_pixels))
    assert len(palette) <= 1 << bits, "too many colours after reduction"
    index = {c: i for i, c in enumerate(palette)}
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    table += bytes(4 * ((1 << bits) - len(palette)))
    stride = ((size * bits + 31) // 32) * 4
    body = bytearray()
    for y in rows_bottom_up(size):
        row = bytearray(stride)
        for x in range(size):
            i = index[colour_pixels[y * size + x]]
            if bits == 8:
                row[x] = i
            else:
                row[x // 2] |= i << (4 if x % 2 == 0 else 0)
        body += row
    return (bitmap_header(size, bits, 1 << bits) + table + bytes(body)
            + and_mask(alpha_pixels, size))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    output, pictures = sys.argv[1], sys.argv[2:]
    images = []
    for bits in DEPTHS:
        for size in SIZES:
            args = source_args(pictures, size)
            alpha = rgba(args, size)
            if bits == 32:
                data = truecolour_image(alpha, size)
            else:
                data = palette_image(alpha, quantised(args, size, 1 << bits), size, bits)
            images.append((size, bits, data))
    for size in SCALED_SIZES:
        images.append((size, 32, png_image(source_args(pictures, size), size)))

    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    directory, blobs = b"", b""
    for size, bits, data in images:
        colours = (1 << bits) if bits < 8 else 0
        directory += struct.pack("<BBBBHHII", size, size, colours % 256, 0, 1, bits,
                                 len(data), offset)
        blobs += data
        offset += len(data)
    with open(output, "wb") as f:
        f.write(header + directory + blobs)


if __name__ == "__main__":
    main()
