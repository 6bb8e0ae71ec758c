#!/usr/bin/python3
"""Writes the counter's ten digit pictures 0.jpg to 9.jpg beside this script.

Each picture is 172 x 256 RGB: a seven-segment digit, lit segments amber,
unlit ones a dim grey, on black. Run again after changing the drawing and
commit the pictures with it.
"""
import os
from PIL import Image, ImageDraw

WIDTH, HEIGHT = 172, 256
LIT = (255, 190, 0)
UNLIT = (40, 40, 40)
BACKGROUND = (0, 0, 0)

# Segment boxes (left, top, right, bottom), letters as on a seven-segment
# display: a top, b upper right, c lower right, d bottom, e lower left,
# f upper left, g middle.
T = 20  # stroke thickness
L, R = 20, 152  # outer left and right
TOP, MID, BOT = 20, 118, 216  # upper edges of the three horizontal bars
SEGMENTS = {
    "a": (L + T, TOP, R - T, TOP + T),
    "g": (L + T, MID, R - T, MID + T),
    "d": (L + T, BOT, R - T, BOT + T),
    "f": (L, TOP + T, L + T, MID),
    "b": (R - T, TOP + T, R, MID),
    "e": (L, MID + T, L + T, BOT),
    "c": (R - T, MID + T, R, BOT),
}
DIGITS = {
    0: "abcdef", 1: "bc", 2: "abdeg", 3: "abcdg", 4: "bcfg",
    5: "acdfg", 6: "acdefg", 7: "abc", 8: "abcdefg", 9: "abcdfg",
}


def segment_polygon(box):
    """A bar with pointed ends, so neighbouring segments meet at a gap."""
    x0, y0, x1, y1 = box
    gap, half = 3, T // 2
    if x1 - x0 > y1 - y0:  # horizontal
        cy = (y0 + y1) / 2
        return [(x0 + gap, cy), (x0 + gap + half, y0), (x1 - gap - half, y0),
                (x1 - gap, cy), (x1 - gap - half, y1), (x0 + gap + half, y1)]
    cx = (x0 + x1) / 2
    return [(cx, y0 + gap), (x1, y0 + gap + half), (x1, y1 - gap - half),
            (cx, y1 - gap), (x0, y1 - gap - half), (x0, y0 + gap + half)]


def draw(digit):
    image = Image.new("RGB", (WIDTH, HEIGHT), BACKGROUND)
    pen = ImageDraw.Draw(image)
    for name, box in SEGMENTS.items():
        pen.polygon(segment_polygon(box), fill=LIT if name in DIGITS[digit] else UNLIT)
    return image


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    for digit in range(10):
        draw(digit).save(os.path.join(folder, "%d.jpg" % digit), "JPEG",
                         quality=92, subsampling=0, optimize=False)


if __name__ == "__main__":
    main()
