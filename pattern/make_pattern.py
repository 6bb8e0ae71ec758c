#!/usr/bin/env python3
"""Makes the printable calibration pattern: a vector page (PDF and SVG) of
the line model, on A4 and on Letter (landscape), at a stated true scale.

    pattern/make_pattern.py [--model input/modelo13.mdl] [--out pattern]

The pages are deterministic (no dates, no tool versions), so the shipped
files can be checked against a fresh run. Only the standard library is used.

The model's units are those of the pattern plane: 1 unit is printed as
MM_PER_UNIT millimetres, so the printed pattern measures what the page says.
The pattern's y axis points up the page, as the program shows a camera's
picture. The lines are LINE_UNITS units wide: at the distance where the
pattern fills a 320 x 240 frame (about 300 pixels across its 300 units),
that is 2.5 pixels, inside the 1.5 to 3 pixels the edge and segment passes
are proven for, with room either way for a camera held nearer or farther.
"""
import argparse
import os
import sys

MM_PER_UNIT = 0.75
LINE_UNITS = 2.5
PAGES = {"a4": ("A4", 297.0, 210.0), "letter": ("Letter", 279.4, 215.9)}
PT_PER_MM = 72.0 / 25.4


def read_model(path):
    """The model's lines: N, then N groups x1 y1 x2 y2 (white space anywhere)."""
    with open(path) as f:
        words = f.read().split()
    if not words:
        raise ValueError(f"{path}: empty")
    n = int(words[0])
    nums = [float(w) for w in words[1:]]
    if n < 1 or len(nums) < 4 * n:
        raise ValueError(f"{path}: {n} lines announced, {len(nums) // 4} given")
    return [tuple(nums[4 * i:4 * i + 4]) for i in range(n)]


def fmt(v):
    """A number as short as it is exact to 1/1000 mm."""
    s = f"{v:.3f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def layout(lines, page_w, page_h):
    """Where the pattern goes: centred across, below the title; returns the
    map from model (x, y) to page millimetres from the bottom-left corner."""
    xs = [v for l in lines for v in (l[0], l[2])]
    ys = [v for l in lines for v in (l[1], l[3])]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    w, h = (x1 - x0) * MM_PER_UNIT, (y1 - y0) * MM_PER_UNIT
    left = (page_w - w) / 2
    top_gap = 22.0  # title and instructions above
    bottom = page_h - top_gap - h
    if left < 10 or bottom < 30:
        raise ValueError("the pattern does not fit the page at this scale")

    def to_page(x, y):
        return left + (x - x0) * MM_PER_UNIT, bottom + (y - y0) * MM_PER_UNIT

    return to_page, (x0, x1, y0, y1), (w, h), bottom


def texts(name, size, extent_mm):
    w, h = extent_mm
    return [
        f"Bivista calibration pattern ({name}) - print at 100 % (actual size), no fit to page",
        f"Scale: 1 model unit = {fmt(MM_PER_UNIT)} mm; lines {fmt(LINE_UNITS * MM_PER_UNIT)} mm wide;"
        f" the outer frame measures {w:.1f} mm x {h:.1f} mm",
        "Check the print: the bar below the pattern must measure 100 mm. Lay the page flat, matte, without glare.",
    ]


def svg_page(lines, key, model_name):
    name, pw, ph = PAGES[key]
    to_page, box, extent, bottom = layout(lines, pw, ph)
    lw = LINE_UNITS * MM_PER_UNIT
    out = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{fmt(pw)}mm" height="{fmt(ph)}mm"'
        f' viewBox="0 0 {fmt(pw)} {fmt(ph)}" data-model="{model_name}"'
        f' data-mm-per-unit="{fmt(MM_PER_UNIT)}" data-line-units="{fmt(LINE_UNITS)}">',
        f'<rect x="0" y="0" width="{fmt(pw)}" height="{fmt(ph)}" fill="#ffffff"/>',
        f'<g id="pattern" stroke="#000000" stroke-width="{fmt(lw)}" stroke-linecap="square" fill="none">',
    ]
    for (x1, y1, x2, y2) in lines:
        a, b = to_page(x1, y1), to_page(x2, y2)
        out.append(f'<line x1="{fmt(a[0])}" y1="{fmt(ph - a[1])}" x2="{fmt(b[0])}" y2="{fmt(ph - b[1])}"'
                   f' data-model="{fmt(x1)} {fmt(y1)} {fmt(x2)} {fmt(y2)}"/>')
    out.append("</g>")
    t = texts(name, (pw, ph), extent)
    for i, s in enumerate(t):
        out.append(f'<text x="{fmt(pw / 2)}" y="{fmt(8 + 4.5 * i)}" font-family="Helvetica, Arial, sans-serif"'
                   f' font-size="3.2" text-anchor="middle" fill="#000000">{s}</text>')
    # The 100 mm bar with a tick every 10 mm.
    bx, by = (pw - 100) / 2, ph - (bottom - 12)
    out.append(f'<g id="scale-bar" stroke="#000000" stroke-width="0.3" fill="none">')
    out.append(f'<line x1="{fmt(bx)}" y1="{fmt(by)}" x2="{fmt(bx + 100)}" y2="{fmt(by)}"/>')
    for k in range(11):
        tick = 3 if k % 5 == 0 else 1.5
        out.append(f'<line x1="{fmt(bx + 10 * k)}" y1="{fmt(by)}" x2="{fmt(bx + 10 * k)}" y2="{fmt(by - tick)}"/>')
    out.append("</g>")
    out.append(f'<text x="{fmt(pw / 2)}" y="{fmt(by + 4.5)}" font-family="Helvetica, Arial, sans-serif"'
               f' font-size="3.2" text-anchor="middle" fill="#000000">100 mm</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def pdf_escape(s):
    return s.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def pdf_page(lines, key):
    name, pw, ph = PAGES[key]
    to_page, box, extent, bottom = layout(lines, pw, ph)
    k = PT_PER_MM
    c = ["1 1 1 rg", f"0 0 {fmt(pw * k)} {fmt(ph * k)} re f", "0 0 0 RG", "0 0 0 rg",
         f"{fmt(LINE_UNITS * MM_PER_UNIT * k)} w", "2 J", "0 j"]
    for (x1, y1, x2, y2) in lines:
        a, b = to_page(x1, y1), to_page(x2, y2)
        c.append(f"{fmt(a[0] * k)} {fmt(a[1] * k)} m {fmt(b[0] * k)} {fmt(b[1] * k)} l S")
    # The 100 mm bar.
    bx, by = (pw - 100) / 2, bottom - 12
    c += [f"{fmt(0.3 * k)} w", "0 J",
          f"{fmt(bx * k)} {fmt(by * k)} m {fmt((bx + 100) * k)} {fmt(by * k)} l S"]
    for i in range(11):
        tick = 3 if i % 5 == 0 else 1.5
        c.append(f"{fmt((bx + 10 * i) * k)} {fmt(by * k)} m {fmt((bx + 10 * i) * k)} {fmt((by + tick) * k)} l S")
    size = 3.2 * k
    t = texts(name, (pw, ph), extent) + ["100 mm"]
    for i, s in enumerate(t):
        y = ph - 8 - 4.5 * i if i < 3 else by - 4.5
        # Centred by the width of Helvetica's average letter (half the size).
        x = pw / 2 - len(s) * 3.2 * 0.5 / 2
        c.append(f"BT /F1 {fmt(size)} Tf {fmt(x * k)} {fmt(y * k)} Td ({pdf_escape(s)}) Tj ET")
    content = "\n".join(c).encode("latin-1")
    objs = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        (f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {fmt(pw * k)} {fmt(ph * k)}]"
         f" /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>").encode(),
        b"<< /Length " + str(len(content)).encode() + b" >>\nstream\n" + content + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        f"<< /Title (Bivista calibration pattern, {name}) /Producer (pattern/make_pattern.py) >>".encode(),
    ]
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for i, o in enumerate(objs):
        offsets.append(len(out))
        out += f"{i + 1} 0 obj\n".encode() + o + b"\nendobj\n"
    xref = len(out)
    out += f"xref\n0 {len(objs) + 1}\n0000000000 65535 f \n".encode()
    for off in offsets:
        out += f"{off:010d} 00000 n \n".encode()
    out += (f"trailer\n<< /Size {len(objs) + 1} /Root 1 0 R /Info {len(objs)} 0 R >>\n"
            f"startxref\n{xref}\n%%EOF\n").encode()
    return bytes(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--model", default=os.path.join(root, "input", "modelo13.mdl"))
    ap.add_argument("--out", default=here)
    a = ap.parse_args()
    lines = read_model(a.model)
    base = os.path.splitext(os.path.basename(a.model))[0]
    os.makedirs(a.out, exist_ok=True)
    for key in PAGES:
        with open(os.path.join(a.out, f"{base}_{key}.svg"), "w", newline="\n") as f:
            f.write(svg_page(lines, key, os.path.basename(a.model)))
        with open(os.path.join(a.out, f"{base}_{key}.pdf"), "wb") as f:
            f.write(pdf_page(lines, key))
    return 0


if __name__ == "__main__":
    sys.exit(main())
