"""Checks on the browser test's screenshots: the PNG files the driver took of parts of the page.

  python3 web/shot_checks.py orb DIR      a held finger draws the orb to it, left then right
  python3 web/shot_checks.py paused DIR   a battle moves while it runs and stands still paused
"""
import struct
import sys
import zlib


def read_png(path):
    """(width, height, rows of RGB(A) bytes, bytes a pixel) of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + " is not a PNG file")
    at, packed = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError(path + ": not 8-bit RGB or RGBA")
        elif kind == b"IDAT":
            packed += body
    raw, bpp = zlib.decompress(packed), 3 if colour == 2 else 4
    stride, rows, prev, p = width * bpp, [], bytearray(width * bpp), 0
    for _ in range(height):
        kind, line = raw[p], bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + ((a + b) >> 1)) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, rows, bpp


def orb_pixels(image, cx, cy, r):
    """The orb's light blue pixels within r of (cx, cy), in the picture's own pixels; white
    text and the sky do not count."""
    width, height, rows, bpp = image
    n = 0
    for y in range(max(0, cy - r), min(height, cy + r)):
        row = rows[y]
        for x in range(max(0, cx - r), min(width, cx + r)):
            red, blue = row[x * bpp], row[x * bpp + 2]
            if blue > 200 and blue - red > 30 and red + row[x * bpp + 1] + blue > 450:
                n += 1
    return n


def changed(a, b):
    """How many channel values of two same-sized pictures differ by more than a little."""
    return sum(1 for ra, rb in zip(a[2], b[2]) for x, y in zip(ra, rb) if abs(x - y) > 24)


def check_orb(folder):
    # The shots are a band of the page 390 wide, the finger held at x 80 and then at x 310.
    ok = True
    for name, held, other in (("left", 80, 310), ("right", 310, 80)):
        image = read_png(f"{folder}/phone-orb-{name}.png")
        k = image[0] / 390
        at = orb_pixels(image, int(held * k), int(50 * k), int(30 * k))
        away = orb_pixels(image, int(other * k), int(50 * k), int(30 * k))
        print(f"orb with the finger {name}: {at} orb pixels under it, {away} on the other side")
        ok = ok and at >= 50 * k * k and away * 4 < at
    return ok


def check_paused(folder):
    shot = lambda name: read_png(f"{folder}/phone-{name}.png")
    running = changed(shot("running-1"), shot("running-2"))
    paused = changed(shot("paused-1"), shot("paused-2"))
    print(f"play field values changed in 0.7 s: {running} while running, {paused} while paused")
    return running > 2000 and paused * 50 < running


if __name__ == "__main__":
    checks = {"orb": check_orb, "paused": check_paused}
    sys.exit(0 if checks[sys.argv[1]](sys.argv[2]) else 1)
