# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen shows, as pixels: a rectangle of an X server's screen taken
with ImageMagick's import, compared with a bitmap file as Windows stretches
one into a control, read by OCR (tesseract), and kept as PNG."""

import struct
import subprocess
import zlib


class Picture:
    """RGB pixels, 3 bytes each, row by row from the top."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        start = 3 * (y * self.width + x)
        return self.rgb[start:start + 3]

    def crop(self, left, top, right, bottom):
        rows = [self.rgb[3 * (y * self.width + left):3 * (y * self.width + right)]
                for y in range(top, bottom)]
        return Picture(right - left, bottom - top, b"".join(rows))

    def ppm(self):
        return b"P6\n%d %d\n255\n" % (self.width, self.height) + self.rgb

    def png(self):
        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data)))
        row = 3 * self.width
        # Each row as the difference to the one above (PNG's filter 2): a
        # screen's flat areas then pack to almost nothing.
        rows = []
        above = bytes(row)
        for y in range(self.height):
            line = self.rgb[y * row:(y + 1) * row]
            rows.append(b"\2" + bytes((a - b) & 0xFF for a, b in zip(line, above)))
            above = line
        return (b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def grab(importer, environment, left, top, right, bottom):
    """The rectangle of the screen from (left, top) to (right, bottom)."""
    taken = subprocess.run(
        [importer, "-window", "root", "-crop", f"{right - left}x{bottom - top}+{left}+{top}",
         "-depth", "8", "ppm:-"], env=environment, capture_output=True, check=True,
        timeout=30).stdout
    magic, width, height, depth, rgb = taken.split(maxsplit=4)
    if magic != b"P6" or depth != b"255":
        raise ValueError("import wrote no 8-bit PPM")
    return Picture(int(width), int(height), rgb)


def read_bitmap(path):
    """A Windows bitmap file of 24 bits a pixel, as Qt writes one."""
    with open(path, "rb") as file:
        data = file.read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if data[:2] != b"BM" or bits != 24 or height <= 0:
        raise ValueError(f"{path} is no bottom-up bitmap of 24 bits a pixel")
    stride = (3 * width + 3) // 4 * 4
    rows = []
    for y in range(height - 1, -1, -1):  # stored bottom row first, blue-green-red
        line = data[offset + y * stride:offset + y * stride + 3 * width]
        rows.append(b"".join(line[x:x + 3][::-1] for x in range(0, 3 * width, 3)))
    return Picture(width, height, b"".join(rows))


def difference(shown, bitmap):
    """How far `shown` is from `bitmap` stretched to its size, each pixel
    from the bitmap's pixel under its centre, as Windows stretches a bitmap
    into a control: the mean difference of a colour channel, 0 to 255."""
    total = 0
    for y in range(shown.height):
        source_y = (2 * y + 1) * bitmap.height // (2 * shown.height)
        for x in range(shown.width):
            expected = bitmap.pixel((2 * x + 1) * bitmap.width // (2 * shown.width), source_y)
            total += sum(abs(a - b) for a, b in zip(shown.pixel(x, y), expected))
    return total / (3 * shown.width * shown.height)


def read_text(tesseract, picture, languages):
    """The text that tesseract reads in `picture`, as one block."""
    return subprocess.run([tesseract, "stdin", "stdout", "-l", languages, "--psm", "6"],
                          input=picture.ppm(), capture_output=True, check=True,
                          timeout=60).stdout.decode()
