#!/usr/bin/env python3
"""Writes the BMP sample pictures (called by make_fixtures.sh).

Each holds the 8×6 pattern of make_fixtures.sh (red, green, blue and brown
quadrants of 4×3) in another layout; bmp_1bit.bmp holds white top left and
bottom right, black elsewhere. In the RLE files the top row skips pixels 2
and 3 with a delta escape, so they stay transparent.
"""
import struct

W, H = 8, 6
RED, GREEN, BLUE, BROWN = (255, 0, 0), (0, 255, 0), (0, 0, 255), (200, 100, 50)


def quadrant(x, y):
    return (0 if x < 4 else 1) + (0 if y < 3 else 2)


def colour(x, y):
    return (RED, GREEN, BLUE, BROWN)[quadrant(x, y)]


def alpha(x, y):
    return (255, 0, 255, 128)[quadrant(x, y)]


def write(name, dib, palette=b"", pixels=b""):
    offset = 14 + len(dib) + len(palette)
    head = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    with open(name, "wb") as f:
        f.write(head + dib + palette + pixels)


def info(bpp, compression=0, height=H, size=40, colours=0, masks=None):
    dib = struct.pack("<IiiHHIIiiII", size, W, height, 1, bpp, compression, 0, 2835, 2835, colours, 0)
    if size > 40:
        m = list(masks or (0, 0, 0, 0))
        dib += struct.pack("<IIII", *m)
        dib += b"BGRs" + bytes(36) + bytes(12)  # colour space, endpoints, gamma
        if size == 124:
            dib += struct.pack("<IIII", 4, 0, 0, 0)  # intent, profile, reserved
    assert len(dib) == size
    return dib


def palette(entries, count, size=4):
    out = b""
    for i in range(count):
        r, g, b = entries.get(i, (0, 0, 0))
        out += bytes((b, g, r)) + (b"\0" if size == 4 else b"")
    return out


def rows(fn, bpp, top_down=False):
    """Rows of packed pixels, padded to 4 bytes, bottom up unless top_down."""
    out = b""
    order = range(H) if top_down else range(H - 1, -1, -1)
    for y in order:
        bits = "".join(format(fn(x, y), "0%db" % bpp) for x in range(W))
        bits += "0" * (-len(bits) % 32)
        out += int(bits, 2).to_bytes(len(bits) // 8, "big")
    return out


def bytes_rows(fn, top_down=False):
    out = b""
    order = range(H) if top_down else range(H - 1, -1, -1)
    for y in order:
        row = b"".join(fn(x, y) for x in range(W))
        out += row + b"\0" * (-len(row) % 4)
    return out


# Palettes: the four colours at indices chosen to test the bit packing.
P4 = {1: RED, 2: GREEN, 3: BLUE, 9: BROWN}
P8 = {5: RED, 100: GREEN, 200: BLUE, 255: BROWN}
I4 = (1, 2, 3, 9)
I8 = (5, 100, 200, 255)

write("bmp_1bit.bmp", info(1, colours=2), palette({0: (0, 0, 0), 1: (255, 255, 255)}, 2),
      rows(lambda x, y: 1 if quadrant(x, y) in (0, 3) else 0, 1))
write("bmp_4bit.bmp", info(4), palette(P4, 16), rows(lambda x, y: I4[quadrant(x, y)], 4))
write("bmp_8bit.bmp", info(8), palette(P8, 256), rows(lambda x, y: I8[quadrant(x, y)], 8))
# OS/2: a 12-byte header and a palette of 3-byte entries.
write("bmp_os2.bmp", struct.pack("<IHHHH", 12, W, H, 1, 8), palette(P8, 256, size=3),
      rows(lambda x, y: I8[quadrant(x, y)], 8))


def bgr(x, y):
    r, g, b = colour(x, y)
    return bytes((b, g, r))


write("bmp_24bit.bmp", info(24), pixels=bytes_rows(bgr))
write("bmp_24bit_topdown.bmp", info(24, height=-H), pixels=bytes_rows(bgr, top_down=True))
# 32 bits without masks: the fourth byte is unused, the picture opaque.
write("bmp_32bit.bmp", info(32), pixels=bytes_rows(lambda x, y: bgr(x, y) + b"\x07"))


def p555(x, y):
    r, g, b = colour(x, y)
    return struct.pack("<H", (r >> 3) << 10 | (g >> 3) << 5 | b >> 3)


def p565(x, y):
    r, g, b = colour(x, y)
    return struct.pack("<H", (r >> 3) << 11 | (g >> 2) << 5 | b >> 3)


write("bmp_16bit_555.bmp", info(16), pixels=bytes_rows(p555))
write("bmp_16bit_565.bmp", info(16, compression=3) + struct.pack("<III", 0xF800, 0x07E0, 0x001F),
      pixels=bytes_rows(p565))


def argb(x, y):
    r, g, b = colour(x, y)
    return bytes((b, g, r, alpha(x, y)))


masks = (0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
write("bmp_32bit_v5_alpha.bmp", info(32, compression=3, size=124, masks=masks), pixels=bytes_rows(argb))
write("bmp_32bit_v4_alpha.bmp", info(32, compression=3, size=108, masks=masks), pixels=bytes_rows(argb))


def rle(indices, four):
    """Bottom-up RLE rows of the pattern; the top row skips pixels 2 and 3."""
    out = b""
    for r in range(H):
        y = H - 1 - r
        left, right = indices[quadrant(0, y)], indices[quadrant(7, y)]
        pair = (lambda i: i << 4 | i) if four else (lambda i: i)
        if r == H - 1:
            out += bytes((2, pair(left), 0, 2, 2, 0, 4, pair(right)))  # run, delta, run
        elif r == 1:
            # Literal pixels, padded to 16 bits.
            if four:
                out += bytes((0, 3, left << 4 | left, left << 4, 1, pair(left), 4, pair(right)))
            else:
                out += bytes((0, 3, left, left, left, 0, 1, left, 4, right))
        else:
            out += bytes((4, pair(left), 4, pair(right)))
        out += bytes((0, 1)) if r == H - 1 else bytes((0, 0))
    return out


write("bmp_rle8.bmp", info(8, compression=1), palette(P8, 256), rle(I8, False))
write("bmp_rle4.bmp", info(4, compression=2), palette(P4, 16), rle(I4, True))
