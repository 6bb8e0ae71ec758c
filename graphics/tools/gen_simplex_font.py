#!/usr/bin/python3
"""Writes graphics/text/vectortext_simplex.cpp, the built-in stroke font "Simplex II".

Slots 33 to 126 come from the Roman Simplex font of the Hershey fonts
(Debian package hershey-fonts-data): each glyph is moved so that its
leftmost stroke point lies on the origin, y counts up from the baseline, and
the advance runs from the origin to the glyph's right bound. Slots 127 to 254
follow code page 850: accented letters are a base letter with its accent,
the rest are composed here from strokes. Run from the repository root:

    /usr/bin/python3 graphics/tools/gen_simplex_font.py [output]
"""
import math
import sys
import unicodedata

HERSHEY = "/usr/share/hershey-fonts/rowmans.jhf"
OUT = "graphics/text/vectortext_simplex.cpp"

# Font lines (font units above the baseline).
CAP = 21      # capital letters
XHEIGHT = 14  # small letters
BOTTOM = -7   # descenders
TOP = 28

# Given exactly: the two glyphs shown in full and the space.
GIVEN = {
    33: (6, [[(1, 21), (1, 7)], [(1, 2), (0, 1), (1, 0), (2, 1), (1, 2)]]),
    65: (19, [[(16, 0), (8, 21), (0, 0)], [(3, 7), (13, 7)]]),
}
SPACE_ADVANCE = 12


class Glyph:
    def __init__(self, advance, lines):
        self.advance = advance
        self.lines = [list(l) for l in lines if l]

    def points(self):
        return [p for l in self.lines for p in l]

    def box(self):
        pts = self.points()
        return (min(p[0] for p in pts), max(p[0] for p in pts),
                min(p[1] for p in pts), max(p[1] for p in pts))

    def moved(self, dx, dy):
        return Glyph(self.advance, [[(x + dx, y + dy) for x, y in l] for l in self.lines])

    def scaled(self, s, dx=0, dy=0):
        return Glyph(round(self.advance * s),
                     [[(round(x * s) + dx, round(y * s) + dy) for x, y in l] for l in self.lines])

    def plus(self, other):
        return Glyph(max(self.advance, other.advance), self.lines + other.lines)

    def normalised(self, bearing=None):
        """Leftmost point on the origin; the right bound moves along."""
        x0 = self.box()[0]
        g = self.moved(-x0, 0)
        g.advance = self.advance - x0 if bearing is None else g.box()[1] + bearing
        return g

    def strokes(self):
        out = []
        for l in self.lines:
            out.append(("m",) + l[0])
            out.extend(("l",) + p for p in l[1:])
        return out


def read_hershey(path):
    """Glyphs of a .jhf file in order: (left, right, lines) with y upwards."""
    text = open(path, encoding="ascii").read().splitlines()
    glyphs, i = [], 0
    while i < len(text):
        line = text[i]
        count = int(line[5:8])
        body = line[8:]
        while len(body) < 2 * count:  # a glyph may run over several lines
            i += 1
            body += text[i]
        left, right = ord(body[0]) - 82, ord(body[1]) - 82
        lines, cur = [], []
        for k in range(1, count):
            a, b = body[2 * k], body[2 * k + 1]
            if a == " " and b == "R":
                lines.append(cur)
                cur = []
            else:
                cur.append((ord(a) - 82, 9 - (ord(b) - 82)))
        lines.append(cur)
        glyphs.append((left, right, [l for l in lines if l]))
        i += 1
    return glyphs


def ascii_glyphs():
    table = {}
    for code, (left, right, lines) in enumerate(read_hershey(HERSHEY), start=32):
        if not lines:
            continue
        g = Glyph(right, lines)
        table[code] = g.normalised()
    for code, (advance, lines) in GIVEN.items():
        table[code] = Glyph(advance, lines)
    return table


BASE = ascii_glyphs()


def dot(x, y):
    return [(x, y + 1), (x - 1, y), (x, y - 1), (x + 1, y), (x, y + 1)]


def circle(cx, cy, r, n=None):
    n = n or max(8, int(r * 4))
    return [(round(cx + r * math.cos(2 * math.pi * k / n)),
             round(cy + r * math.sin(2 * math.pi * k / n))) for k in range(n + 1)]


def accent(kind, cx, base):
    """Accent strokes centred on cx, standing on height base."""
    if kind == "acute":
        return [[(cx - 1, base), (cx + 2, base + 4)]]
    if kind == "grave":
        return [[(cx + 1, base), (cx - 2, base + 4)]]
    if kind == "circumflex":
        return [[(cx - 3, base), (cx, base + 3), (cx + 3, base)]]
    if kind == "diaeresis":
        return [dot(cx - 3, base + 1), dot(cx + 3, base + 1)]
    if kind == "tilde":
        return [[(cx - 4, base), (cx - 3, base + 2), (cx - 1, base + 2), (cx + 1, base + 1),
                 (cx + 3, base + 1), (cx + 4, base + 2)]]
    if kind == "ring":
        return [circle(cx, base + 2, 2, 8)]
    if kind == "cedilla":
        return [[(cx, 0), (cx, -2), (cx + 2, -3), (cx + 2, -5), (cx, -6), (cx - 2, -6)]]
    if kind == "macron":
        return [[(cx - 4, base + 1), (cx + 4, base + 1)]]
    raise ValueError(kind)


MARKS = {"0301": "acute", "0300": "grave", "0302": "circumflex", "0308": "diaeresis",
         "0303": "tilde", "030A": "ring", "0327": "cedilla"}


def dotless(code):
    """i or j without its dot (the dot is the glyph's first stroke group)."""
    g = BASE[code]
    return Glyph(g.advance, g.lines[1:])


def accented(ch):
    parts = unicodedata.decomposition(ch).split()
    base_ch, mark = chr(int(parts[0], 16)), MARKS[parts[1]]
    if base_ch in "ij":
        g = dotless(ord(base_ch))
    else:
        g = BASE[ord(base_ch)]
    x0, x1, y0, y1 = g.box()
    cx = (x0 + x1) // 2
    if mark == "cedilla":
        return g.plus(Glyph(0, accent(mark, cx, 0)))
    height = CAP + 2 if base_ch.isupper() else XHEIGHT + 3
    return g.plus(Glyph(0, accent(mark, cx, height)))


def clip_segment(x0, y0, x1, y1, box):
    """Liang-Barsky clip of a segment to (xmin, xmax, ymin, ymax)."""
    xmin, xmax, ymin, ymax = box
    t0, t1, dx, dy = 0.0, 1.0, x1 - x0, y1 - y0
    for p, q in ((-dx, x0 - xmin), (dx, xmax - x0), (-dy, y0 - ymin), (dy, ymax - y0)):
        if p == 0:
            if q < 0:
                return None
        else:
            t = q / p
            if p < 0:
                t0 = max(t0, t)
            else:
                t1 = min(t1, t)
    if t0 >= t1:
        return None
    return [(round(x0 + t0 * dx), round(y0 + t0 * dy)), (round(x0 + t1 * dx), round(y0 + t1 * dy))]


# Block and line-drawing glyphs fill one cell: 16 wide, bottom to top.
CELL = (0, 16, BOTTOM, TOP)
CX, CY = 8, 10


def hatch(step, slopes, box=CELL):
    lines = []
    for slope in slopes:
        for c in range(-60, 80, step):
            seg = clip_segment(c, box[2], c + slope * (box[3] - box[2]), box[3], box)
            if seg and seg[0] != seg[1]:
                lines.append(seg)
    return lines


def filled(box):
    """A solid block: one zig-zag line per font unit of height."""
    xmin, xmax, ymin, ymax = box
    line = []
    for k, y in enumerate(range(ymin, ymax + 1)):
        line += [(xmin, y), (xmax, y)] if k % 2 == 0 else [(xmax, y), (xmin, y)]
    return [line]


def box_drawing(left, right, up, down):
    """Arms from the cell's centre: 0 none, 1 single, 2 double."""
    lines = []
    ends = {"left": (CELL[0], CY), "right": (CELL[1], CY), "up": (CX, CELL[3]), "down": (CX, CELL[2])}
    for name, kind in (("left", left), ("right", right), ("up", up), ("down", down)):
        ex, ey = ends[name]
        horizontal = name in ("left", "right")
        offsets = [0] if kind == 1 else ([-2, 2] if kind == 2 else [])
        for o in offsets:
            if horizontal:
                lines.append([(CX, CY + o), (ex, ey + o)])
            else:
                lines.append([(CX + o, CY), (ex + o, ey)])
    return Glyph(CELL[1], lines)


BOX = {
    "│": (0, 0, 1, 1), "┤": (1, 0, 1, 1), "╣": (2, 0, 2, 2), "║": (0, 0, 2, 2), "╗": (2, 0, 0, 2),
    "╝": (2, 0, 2, 0), "┐": (1, 0, 0, 1), "└": (0, 1, 1, 0), "┴": (1, 1, 1, 0), "┬": (1, 1, 0, 1),
    "├": (0, 1, 1, 1), "─": (1, 1, 0, 0), "┼": (1, 1, 1, 1), "╚": (0, 2, 2, 0), "╔": (0, 2, 0, 2),
    "╩": (2, 2, 2, 0), "╦": (2, 2, 0, 2), "╠": (0, 2, 2, 2), "═": (2, 2, 0, 0), "╬": (2, 2, 2, 2),
    "┘": (1, 0, 1, 0), "┌": (0, 1, 0, 1),
}


def small(code, s, dx, dy):
    return BASE[code].scaled(s, dx, dy)


def turned(code, drop):
    """The glyph turned half round, its bottom moved to drop."""
    g = BASE[code]
    x0, x1, y0, y1 = g.box()
    t = Glyph(g.advance, [[(x0 + x1 - x, y0 + y1 - y) for x, y in l] for l in g.lines])
    return t.moved(0, drop - t.box()[2])


def custom(lines, bearing=4):
    return Glyph(0, lines).normalised(bearing)


def fraction(num, den):
    g = small(ord(num), 0.5, 0, 11).plus(small(ord(den), 0.5, 10, 0))
    return custom(g.lines + [[(2, 0), (17, 21)]])


def superscript(d):
    return small(ord(d), 0.5, 0, 11).normalised(3)


def special(ch):
    """Glyphs of code page 850 that are not a letter with an accent."""
    if ch in BOX:
        return box_drawing(*BOX[ch])
    table = {
        "⌂": lambda: custom([[(0, 0), (0, 10), (7, 17), (14, 10), (14, 0), (0, 0)]]),
        "æ": lambda: BASE[ord("a")].plus(BASE[ord("e")].moved(BASE[ord("a")].box()[1] - 3, 0))
        .normalised(3),
        "Æ": lambda: custom([[(0, 0), (10, 21), (21, 21)], [(4, 7), (10, 7)],
                             [(10, 21), (10, 0), (21, 0)], [(10, 11), (18, 11)]]),
        "ø": lambda: BASE[ord("o")].plus(Glyph(0, [[(-1, -1), (17, 15)]])).normalised(3),
        "Ø": lambda: BASE[ord("O")].plus(Glyph(0, [[(-1, -1), (19, 22)]])).normalised(3),
        "£": lambda: custom([[(13, 18), (12, 20), (10, 21), (8, 21), (6, 20), (5, 18), (5, 3),
                              (4, 1), (2, 0), (13, 0)], [(2, 0), (0, 1), (1, 3), (5, 3)],
                             [(1, 10), (10, 10)]]),
        "×": lambda: custom([[(0, 2), (12, 14)], [(12, 2), (0, 14)]]),
        "ƒ": lambda: custom([[(12, 21), (10, 21), (8, 20), (7, 17), (4, -4), (3, -6), (1, -7),
                              (0, -7)], [(3, 14), (11, 14)]]),
        "ª": lambda: custom(small(ord("a"), 0.5, 0, 12).lines + [[(0, 10), (8, 10)]], 3),
        "º": lambda: custom(small(ord("o"), 0.5, 0, 12).lines + [[(0, 10), (8, 10)]], 3),
        "¿": lambda: turned(ord("?"), BOTTOM),
        "¡": lambda: turned(ord("!"), BOTTOM),
        "®": lambda: custom([circle(10, 10, 10, 24)] + small(ord("R"), 0.5, 6, 5).lines),
        "©": lambda: custom([circle(10, 10, 10, 24)] + small(ord("C"), 0.5, 5, 5).lines),
        "¬": lambda: custom([[(0, 10), (14, 10), (14, 5)]]),
        "½": lambda: fraction("1", "2"),
        "¼": lambda: fraction("1", "4"),
        "¾": lambda: fraction("3", "4"),
        "«": lambda: custom([[(6, 13), (0, 7), (6, 1)], [(12, 13), (6, 7), (12, 1)]]),
        "»": lambda: custom([[(0, 13), (6, 7), (0, 1)], [(6, 13), (12, 7), (6, 1)]]),
        "░": lambda: Glyph(CELL[1], [[(x, y), (x + 1, y)] for x in range(1, 16, 4)
                                     for y in range(-6, 28, 4)]),
        "▒": lambda: Glyph(CELL[1], hatch(4, [1])),
        "▓": lambda: Glyph(CELL[1], hatch(3, [1, -1])),
        "█": lambda: Glyph(CELL[1], filled(CELL)),
        "▄": lambda: Glyph(CELL[1], filled((0, 16, BOTTOM, CY))),
        "▀": lambda: Glyph(CELL[1], filled((0, 16, CY, TOP))),
        "■": lambda: custom(filled((0, 12, 2, 14)), 3),
        "¦": lambda: custom([[(0, 25), (0, 12)], [(0, 6), (0, -7)]]),
        "¢": lambda: BASE[ord("c")].plus(Glyph(0, [[(6, -3), (6, 17)]])).normalised(3),
        "¥": lambda: BASE[ord("Y")].plus(Glyph(0, [[(3, 9), (13, 9)], [(3, 5), (13, 5)]])),
        "¤": lambda: custom([circle(8, 9, 5, 16), [(3, 4), (1, 2)], [(13, 4), (15, 2)],
                             [(3, 14), (1, 16)], [(13, 14), (15, 16)]]),
        "ð": lambda: BASE[ord("o")].plus(Glyph(0, [[(4, 20), (12, 16)],
                                                  [(13, 7), (13, 13), (10, 19), (7, 21)]]))
        .normalised(3),
        "Ð": lambda: BASE[ord("D")].moved(3, 0).plus(Glyph(0, [[(0, 11), (9, 11)]])).normalised(),
        "ı": lambda: dotless(ord("i")),
        "ß": lambda: custom([[(0, 0), (0, 16), (1, 19), (3, 21), (6, 21), (8, 20), (9, 18), (9, 16),
                              (8, 14), (5, 13), (8, 12), (10, 10), (11, 8), (11, 4), (10, 2), (8, 0),
                              (5, 0), (3, 1)]], 3),
        "µ": lambda: BASE[ord("u")].plus(Glyph(0, [[(0, XHEIGHT), (0, BOTTOM)]])),
        "þ": lambda: BASE[ord("p")].plus(Glyph(0, [[(0, CAP), (0, XHEIGHT)]])),
        "Þ": lambda: custom([[(0, 21), (0, 0)], [(0, 16), (9, 16), (12, 15), (13, 14), (14, 12),
                                                 (14, 9), (13, 7), (12, 6), (9, 5), (0, 5)]]),
        "¯": lambda: custom([[(0, 25), (10, 25)]], 3),
        "´": lambda: custom(accent("acute", 2, CAP - 4), 3),
        "\u00ad": lambda: BASE[ord("-")],
        "±": lambda: custom([[(7, 19), (7, 5)], [(0, 12), (14, 12)], [(0, 1), (14, 1)]]),
        "‗": lambda: custom([[(0, -5), (16, -5)], [(0, -7), (16, -7)]], 0),
        "¶": lambda: custom([[(8, 9), (5, 9), (2, 10), (1, 11), (0, 13), (0, 17), (1, 19), (2, 20),
                              (5, 21), (12, 21)], [(8, 21), (8, -7)], [(12, 21), (12, -7)]]),
        "§": lambda: custom([[(10, 19), (8, 21), (4, 21), (2, 19), (2, 17), (4, 15), (10, 12),
                              (12, 10), (12, 8), (10, 6)],
                             [(4, 15), (2, 13), (2, 11), (4, 9), (10, 6), (12, 4), (12, 2), (10, 0),
                              (6, 0), (4, 2)]]),
        "÷": lambda: custom([[(0, 9), (16, 9)], dot(8, 15), dot(8, 3)]),
        "¸": lambda: custom(accent("cedilla", 2, 0), 3),
        "°": lambda: custom([circle(3, 18, 3, 12)], 3),
        "¨": lambda: custom(accent("diaeresis", 4, CAP - 4), 3),
        "·": lambda: custom([dot(1, 9)], 3),
        "¹": lambda: superscript("1"),
        "³": lambda: superscript("3"),
        "²": lambda: superscript("2"),
    }
    return table[ch]()


def upper_glyph(code):
    ch = bytes([code]).decode("cp850") if code != 127 else "⌂"
    decomposition = unicodedata.decomposition(ch).split()
    if len(decomposition) == 2 and decomposition[1] in MARKS:
        return accented(ch)
    return special(ch)


def build():
    glyphs = {}
    for code in range(33, 127):
        glyphs[code] = BASE[code]
    for code in range(127, 255):
        glyphs[code] = upper_glyph(code)
    return glyphs


def check(glyphs):
    strokes = {c: g.strokes() for c, g in glyphs.items()}
    for code, (advance, lines) in GIVEN.items():
        assert glyphs[code].advance == advance
    for code, advance, count in ((49, 14, 4), (77, 20, 8), (108, 4, 2)):
        assert glyphs[code].advance == advance and len(strokes[code]) == count, chr(code)
    for code, s in strokes.items():
        assert s and s[0][0] == "m", code
        for _, x, y in s:
            assert -128 <= x <= 127 and -128 <= y <= 127, code
        assert 0 < glyphs[code].advance < 128, code
    return strokes


def emit(glyphs, strokes, path):
    out = ["// Generated by graphics/tools/gen_simplex_font.py; do not edit.",
           "// The built-in stroke font \"Simplex II\": 256 slots, code page 850 above 127.",
           "// Slots 33 to 126 are converted from the Hershey fonts:",
           "//   The Hershey Fonts were originally created by Dr. A. V. Hershey while working",
           "//   at the U. S. National Bureau of Standards.",
           "//   The format of the Font data in this distribution was originally created by",
           "//   James Hurt, Cognition, Inc., 900 Technology Park Drive, Billerica, MA 01821.",
           "#include \"graphics/text/vectortext.h\"",
           "",
           "namespace {"]
    for code in sorted(strokes):
        values = ",".join("'%s',%d,%d" % s for s in strokes[code])
        out.append("const signed char g%d[] = {%s};" % (code, values))
    out += ["}  // namespace", "", "extern const RzVectorGlyph vtSimplexGlyphs[256] = {"]
    for code in range(256):
        if code == 32:
            out.append("    {%d, %d, 0, nullptr}," % (SPACE_ADVANCE, SPACE_ADVANCE // 2))
        elif code in glyphs:
            g = glyphs[code]
            out.append("    {%d, %d, %d, g%d}," % (g.advance, g.advance // 2, len(strokes[code]), code))
        else:
            out.append("    {0, 0, 0, nullptr},")
    out.append("};")
    with open(path, "w", encoding="ascii") as f:
        f.write("\n".join(out) + "\n")


def main():
    glyphs = build()
    strokes = check(glyphs)
    emit(glyphs, strokes, sys.argv[1] if len(sys.argv) > 1 else OUT)
    total = sum(len(s) for s in strokes.values())
    print("%d glyphs with strokes, %d strokes" % (len(strokes), total), file=sys.stderr)


if __name__ == "__main__":
    main()
