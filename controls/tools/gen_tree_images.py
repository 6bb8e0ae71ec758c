#!/usr/bin/python3
"""Writes controls/tree/tree_images.cpp from the picture rows in controls/tree/tree_images.txt.

The text file lists the tree's named images (the drag cursor and the five
node pictures) and its three box pictures as rows of characters; its head
explains the directives. This script checks every picture (each row as wide
as the picture, as many rows as it is high, every index with a colour) and
writes the tables and the code that makes the named images at open. Run from
the repository root:

    /usr/bin/python3 controls/tools/gen_tree_images.py [output [rows file]]

A faulty rows file writes nothing and exits 1 with the line at fault.
"""
import sys

SOURCE = "controls/tree/tree_images.txt"
OUT = "controls/tree/tree_images.cpp"
BOXES = ["empty", "minus", "plus"]  # the order the drawing indexes them by


class Fault(Exception):
    pass


class Picture:
    def __init__(self, kind, name, width, height):
        self.kind = kind
        self.name = name
        self.width = width
        self.height = height
        self.palette = {}
        self.dot = None
        self.hotspot = None
        self.rows = []


def indices(words):
    out = []
    for w in words.split(","):
        w = w.strip()
        if not w.isdigit():
            raise Fault("not a row number: %r" % w)
        out.append(int(w))
    return out


def parse_row(p, text):
    text = text.strip()
    if p.kind == "box":
        row = "".join(text.split())
    else:
        row = "." * p.width if text == "blank" else text
    if len(row) != p.width:
        raise Fault("%s: row %r is not %d wide" % (p.name, text, p.width))
    return row


KEYWORDS = {"image", "box", "palette", "dot", "hotspot", "rows", "alternate", "like", "row", "cell"}


def directives(lines):
    """Yields (line number, text) of each directive, continued lines joined."""
    current = None
    for number, line in enumerate(lines, 1):
        body = line.strip()
        if not body or body.startswith("#"):
            continue
        if body.split()[0] not in KEYWORDS and current:
            current = (current[0], current[1] + " " + body)
            continue
        if current:
            yield current
        current = (number, body)
    if current:
        yield current


def parse(text):
    pictures = []
    byname = {}
    p = None
    for number, line in directives(text.splitlines()):
        word, _, rest = line.partition(" ")
        rest = rest.strip()
        try:
            if word in ("image", "box"):
                name, size = rest.split()
                w, h = (int(v) for v in size.split("x"))
                if name in byname:
                    raise Fault("%s twice" % name)
                p = Picture(word, name, w, h)
                pictures.append(p)
                byname[name] = p
                continue
            if p is None:
                raise Fault("%s before any picture" % word)
            if word == "palette":
                index, colour = rest.split(" ", 1)
                p.palette[int(index)] = colour.strip()
            elif word == "dot":
                p.dot = int(rest)
            elif word == "hotspot":
                p.hotspot = rest
            elif word == "rows":
                p.rows += [parse_row(p, r) for r in rest.split("," if p.kind == "image" else "/")]
            elif word == "alternate":
                count, _, pair = rest.partition(" ")
                a, b = pair.split(",")
                a, b = parse_row(p, a), parse_row(p, b)
                p.rows += [a if k % 2 == 0 else b for k in range(int(count))]
            elif word == "like":
                other = byname.get(rest)
                if other is None or other.kind != p.kind or other is p:
                    raise Fault("like %s: no earlier %s of that name" % (rest, p.kind))
                if (other.width, other.height) != (p.width, p.height):
                    raise Fault("like %s: another size" % rest)
                p.palette = dict(other.palette)
                p.dot = other.dot
                p.hotspot = other.hotspot
                p.rows = list(other.rows)
            elif word == "row":
                which, row = rest.split(" ", 1)
                row = parse_row(p, row)
                for k in indices(which):
                    if k >= len(p.rows):
                        raise Fault("row %d of %d" % (k, len(p.rows)))
                    p.rows[k] = row
            elif word == "cell":
                which, column, index = rest.split()
                column = int(column)
                if not 0 <= column < p.width or not index.isdigit() or len(index) != 1:
                    raise Fault("cell %s %s %s" % (which, column, index))
                for k in indices(which):
                    if k >= len(p.rows):
                        raise Fault("row %d of %d" % (k, len(p.rows)))
                    r = p.rows[k]
                    p.rows[k] = r[:column] + index + r[column + 1:]
            else:
                raise Fault("unknown directive %r" % word)
        except (Fault, ValueError) as e:
            raise Fault("%s:%d: %s" % (SOURCE, number, e))
    return pictures


def resolve(p):
    """The rows as digits, every index checked to have a colour."""
    if len(p.rows) != p.height:
        raise Fault("%s: %d rows, not %d" % (p.name, len(p.rows), p.height))
    out = []
    for row in p.rows:
        if "." in row and p.dot is None:
            raise Fault("%s: '.' without a dot index" % p.name)
        row = row.replace(".", str(p.dot))
        for ch in row:
            if not ch.isdigit() or int(ch) not in p.palette:
                raise Fault("%s: index %r has no colour" % (p.name, ch))
        out.append(row)
    return out


def cstring(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def generate(pictures):
    images = [p for p in pictures if p.kind == "image"]
    boxes = [p for p in pictures if p.kind == "box"]
    if [b.name for b in boxes] != BOXES:
        raise Fault("boxes must be %s, in that order" % ", ".join(BOXES))
    palettes = {tuple(sorted(b.palette.items())) for b in boxes}
    if len(palettes) != 1:
        raise Fault("the boxes must share one palette")
    box_palette = boxes[0].palette
    if sorted(box_palette) != list(range(len(box_palette))):
        raise Fault("the box palette must number its colours from 0")
    for p in images:
        if max(p.palette) > 9 or p.width * p.height > 16 * 24:
            raise Fault("%s: too large" % p.name)

    o = []
    o.append("// Generated by controls/tools/gen_tree_images.py from controls/tree/tree_images.txt; do not edit.")
    o.append("// The tree's named images (made at open) and the boxes it draws before")
    o.append("// branches. Named images: rows from the top, one digit a pixel, the")
    o.append("// palette index. Boxes: indices, bottom row first, as the canvas's image")
    o.append("// calls take them.")
    o.append("#include <cstdio>")
    o.append("")
    o.append('#include "controls/internal.h"')
    o.append('#include "controls/tree/tree.h"')
    o.append("")
    o.append("namespace {")
    o.append("")
    o.append("struct Picture {")
    o.append("  const char* name;")
    o.append("  int width, height;")
    o.append("  const char* hotspot;     // or none")
    o.append("  const char* palette[10]; // colour texts of indices 0-9, none unused")
    o.append("  const char* pixels;")
    o.append("};")
    o.append("")
    o.append("const Picture kPictures[] = {")
    for p in images:
        rows = resolve(p)
        palette = ", ".join(cstring(p.palette[i]) if i in p.palette else "nullptr"
                            for i in range(max(p.palette) + 1))
        hotspot = cstring(p.hotspot) if p.hotspot else "nullptr"
        o.append("    {%s," % cstring(p.name))
        o.append("     %d, %d, %s," % (p.width, p.height, hotspot))
        o.append("     {%s}," % palette)
        for k, row in enumerate(rows):
            o.append("     %s%s" % (cstring(row), "}," if k == len(rows) - 1 else ""))
    o.append("};")
    o.append("")
    o.append("void make(const Picture& p) {")
    o.append("  if (VokFindByName(p.name)) return;")
    o.append("  unsigned char pixels[16 * 24];")
    o.append("  for (int i = 0; i < p.width * p.height; i++)")
    o.append("    pixels[i] = (unsigned char)(p.pixels[i] - '0');")
    o.append("  VokElement* image = VokCreateImage(p.width, p.height, pixels);")
    o.append("  if (!image) return;")
    o.append("  for (int i = 0; i < 10; i++) {")
    o.append("    if (!p.palette[i]) continue;")
    o.append("    char index[12];")
    o.append('    snprintf(index, sizeof index, "%d", i);')
    o.append("    VokSetAttributeCopy(image, index, p.palette[i]);")
    o.append("  }")
    o.append('  if (p.hotspot) VokSetAttribute(image, "HOTSPOT", p.hotspot);')
    o.append("  VokSetName(p.name, image);")
    o.append("}")
    o.append("")
    o.append("} // namespace")
    o.append("")
    o.append("namespace voktree {")
    o.append("")
    o.append("const long boxPalette[%d] = {%s};" %
             (len(box_palette), ", ".join(box_palette[i] for i in range(len(box_palette)))))
    o.append("")
    o.append("const unsigned char boxPictures[3][%d] = {" % (boxes[0].width * boxes[0].height))
    for b in boxes:
        rows = resolve(b)
        o.append("    // %s" % b.name)
        o.append("    {")
        for row in reversed(rows):
            o.append("        %s," % ", ".join(row))
        o.append("    },")
    o.append("};")
    o.append("")
    o.append("void makeImages() {")
    o.append("  for (const Picture& p : kPictures)")
    o.append("    make(p);")
    o.append("}")
    o.append("")
    o.append("} // namespace voktree")
    return "\n".join(o) + "\n"


def main():
    global SOURCE
    out = sys.argv[1] if len(sys.argv) > 1 else OUT
    if len(sys.argv) > 2:
        SOURCE = sys.argv[2]
    try:
        with open(SOURCE, encoding="utf-8") as f:
            text = generate(parse(f.read()))
    except (Fault, OSError) as e:
        sys.stderr.write("gen_tree_images: %s\n" % e)
        return 1
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
