#!/usr/bin/env python3
"""Draws the sample machine pictures: the units of the sample model's
machine-image data (data/machineimage/<group>/bmpdata/) and the five tray
pictures of the driver archive (data/archive/gui/img/). 24-bit bottom-up BMP
files; every picture keys its background on its top-left pixel.

Run from the repository root after changing a picture:
    python3 tools/machineimage-pictures/draw_pictures.py
"""
import os
import struct

GROUP = "teska_sample"
UNITS = os.path.join("data", "machineimage", GROUP, "bmpdata")
TRAYS = os.path.join("data", "archive", "gui", "img")

WHITE = (255, 255, 255)
KEY = (255, 0, 255)
OUTLINE = (70, 74, 84)
BODY = (214, 217, 224)
BODY_DARK = (178, 182, 192)
PANEL = (52, 60, 76)
GLASS = (120, 170, 210)
DRAWER = (196, 200, 208)
HANDLE = (96, 100, 110)
PAPER = (250, 250, 246)


class Picture:
    def __init__(self, width, height, background):
        self.width, self.height = width, height
        self.pixels = [[background] * width for _ in range(height)]

    def fill(self, left, top, right, bottom, colour):
        for y in range(max(top, 0), min(bottom, self.height)):
            row = self.pixels[y]
            for x in range(max(left, 0), min(right, self.width)):
                row[x] = colour

    def box(self, left, top, right, bottom, colour, outline=OUTLINE):
        self.fill(left, top, right, bottom, outline)
        self.fill(left + 1, top + 1, right - 1, bottom - 1, colour)

    def drawer(self, left, top, right, bottom):
        self.box(left, top, right, bottom, DRAWER)
        mid = (left + right) // 2
        self.fill(mid - 12, top + (bottom - top) // 2 - 1, mid + 12, top + (bottom - top) // 2 + 2, HANDLE)

    def save(self, path):
        stride = (self.width * 3 + 3) & ~3
        data = bytearray()
        for y in range(self.height - 1, -1, -1):
            row = bytearray()
            for (r, g, b) in self.pixels[y]:
                row += bytes((b, g, r))
            row += b"\0" * (stride - len(row))
            data += row
        header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(header + info + data)


def base_machine():
    p = Picture(420, 250, WHITE)
    p.box(196, 20, 324, 46, BODY)            # scanner with document feeder
    p.fill(204, 24, 300, 28, BODY_DARK)
    p.box(300, 38, 338, 50, PANEL)           # control panel
    p.fill(306, 41, 326, 47, GLASS)
    p.box(200, 45, 320, 191, BODY)           # printer body
    p.fill(206, 50, 314, 72, BODY_DARK)      # inner output space
    p.fill(214, 66, 290, 70, PAPER)
    p.fill(206, 80, 314, 118, BODY)
    p.fill(206, 96, 250, 99, BODY_DARK)
    p.drawer(205, 125, 315, 150)             # tray 1
    p.drawer(205, 155, 315, 180)             # tray 2
    p.box(204, 190, 316, 241, BODY_DARK)     # cabinet
    p.fill(210, 238, 310, 241, HANDLE)
    return p


def relay_unit():
    p = Picture(40, 250, KEY)
    p.box(0, 58, 41, 88, BODY)
    p.fill(4, 70, 36, 74, PAPER)
    return p


def finisher_unit():
    p = Picture(120, 250, KEY)
    p.box(30, 50, 120, 241, BODY)
    p.fill(36, 60, 114, 64, BODY_DARK)
    p.box(18, 84, 31, 90, BODY_DARK)         # upper tray
    p.box(14, 150, 31, 156, BODY_DARK)       # shift tray
    p.fill(50, 200, 100, 204, HANDLE)
    return p


def large_capacity_unit():
    p = Picture(100, 250, KEY)
    p.box(0, 95, 80, 241, BODY)
    p.drawer(5, 118, 75, 202)
    p.fill(4, 232, 76, 236, HANDLE)
    return p


def paper_feed_unit():
    p = Picture(110, 51, KEY)
    p.box(1, 0, 109, 50, BODY)
    p.drawer(4, 3, 106, 24)
    p.drawer(4, 26, 106, 47)
    return p


def punch_kit():
    p = Picture(30, 17, KEY)
    p.box(1, 1, 29, 17, BODY_DARK)
    for x in (8, 20):
        p.fill(x, 6, x + 3, 10, PANEL)
    return p


def sheet(colour, mark):
    p = Picture(24, 16, KEY)
    p.box(2, 2, 22, 15, PAPER)
    p.fill(3, 3, 21, 7, colour)
    mark(p)
    return p


def output_tray():
    p = Picture(20, 20, KEY)
    green = (40, 140, 70)
    p.fill(8, 2, 12, 12, green)              # shaft of an arrow pointing down
    for i in range(6):
        p.fill(4 + i, 12 + i, 16 - i, 13 + i, green)
    return p


def main():
    pictures = {
        os.path.join(UNITS, "basemachine.bmp"): base_machine(),
        os.path.join(UNITS, "relayunit.bmp"): relay_unit(),
        os.path.join(UNITS, "finisherunit.bmp"): finisher_unit(),
        os.path.join(UNITS, "largecapacityunit.bmp"): large_capacity_unit(),
        os.path.join(UNITS, "paperfeedunit.bmp"): paper_feed_unit(),
        os.path.join(UNITS, "punchkit.bmp"): punch_kit(),
        os.path.join(TRAYS, "machineimage_outputtray.bmp"): output_tray(),
        os.path.join(TRAYS, "machineimage_frontcover_inputtray.bmp"):
            sheet((60, 110, 200), lambda p: p.fill(4, 9, 10, 13, (60, 110, 200))),
        os.path.join(TRAYS, "machineimage_backcover_inputtray.bmp"):
            sheet((130, 80, 170), lambda p: p.fill(14, 9, 20, 13, (130, 80, 170))),
        os.path.join(TRAYS, "machineimage_slipsheet_inputtray.bmp"):
            sheet((230, 190, 40), lambda p: p.fill(4, 9, 20, 11, (230, 190, 40))),
        os.path.join(TRAYS, "machineimage_chapterpages_inputtray.bmp"):
            sheet((60, 160, 90), lambda p: p.fill(17, 8, 22, 14, (60, 160, 90))),
    }
    for path, picture in pictures.items():
        picture.save(path)


if __name__ == "__main__":
    main()
