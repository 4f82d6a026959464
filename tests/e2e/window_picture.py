#!/usr/bin/python3
# Saves as PNG what the display shows of the window of the process given on
# the command line: argv[1] the process id, argv[2] the file. The picture is
# read from the X server, as a screen grabber reads it, so it shows the window
# as drawn whatever way the web view draws.
import struct
import sys
import zlib

from Xlib import X, display

from x_windows import shown_windows

window = next(shown_windows(display.Display(), int(sys.argv[1])), None)
if window is None:
    sys.exit(1)

geometry = window.get_geometry()
width, height = geometry.width, geometry.height
# 32 bits a pixel, blue green red and padding, in rows.
pixels = window.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF).data
rows = bytearray()
for y in range(height):
    row = pixels[y * width * 4:(y + 1) * width * 4]
    rgb = bytearray(width * 3)
    rgb[0::3] = row[2::4]
    rgb[1::3] = row[1::4]
    rgb[2::3] = row[0::4]
    rows += b"\0" + rgb


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


with open(sys.argv[2], "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n")
    out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
    out.write(chunk(b"IDAT", zlib.compress(bytes(rows), 6)))
    out.write(chunk(b"IEND", b""))
