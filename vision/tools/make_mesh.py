#!/usr/bin/env python3
"""Writes vision/mesh_data.cpp: the built-in mesh, a small car in model units
(x along its length, y across, z up), as five coloured parts.

Run from anywhere: python3 vision/tools/make_mesh.py [output]
With "-" as output the file goes to stdout (the mesh test compares it with the
committed file, so the data and this program never drift apart).
"""
import math
import sys


def sub(a, b): return (a[0] - b[0], a[1] - b[1], a[2] - b[2])
def add(a, b): return (a[0] + b[0], a[1] + b[1], a[2] + b[2])
def dot(a, b): return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]
def cross(a, b): return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def unit(a):
    n = math.sqrt(dot(a, a))
    return (a[0] / n, a[1] / n, a[2] / n)


def r3(v): return tuple(round(c, 3) for c in v)


class Part:
    def __init__(self):
        self.v = []  # (position, normal)
        self.t = []

    def vertex(self, p, n):
        self.v.append((r3(p), unit(n)))
        return len(self.v) - 1

    def tri(self, a, b, c):
        # Wound counter-clockwise seen from the side the normals face.
        pa, pb, pc = self.v[a][0], self.v[b][0], self.v[c][0]
        n = add(add(self.v[a][1], self.v[b][1]), self.v[c][1])
        if dot(cross(sub(pb, pa), sub(pc, pa)), n) < 0:
            b, c = c, b
        self.t.append((a, b, c))

    def quad(self, a, b, c, d):
        self.tri(a, b, c)
        self.tri(a, c, d)

    def grid(self, corner, du, dv, nu, nv, normal):
        """A flat panel of nu x nv cells: (nu+1)(nv+1) vertices, 2 nu nv triangles."""
        first = len(self.v)
        for j in range(nv + 1):
            for i in range(nu + 1):
                p = add(corner, add(tuple(c * i / nu for c in du), tuple(c * j / nv for c in dv)))
                self.vertex(p, normal)
        w = nu + 1
        for j in range(nv):
            for i in range(nu):
                a = first + j * w + i
                self.quad(a, a + 1, a + w + 1, a + w)

    def box(self, lo, hi):
        """Six hard faces: 24 vertices, 12 triangles."""
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        ex, ey, ez = (x1 - x0, 0, 0), (0, y1 - y0, 0), (0, 0, z1 - z0)
        self.grid((x0, y0, z0), ey, ez, 1, 1, (-1, 0, 0))
        self.grid((x1, y0, z0), ey, ez, 1, 1, (1, 0, 0))
        self.grid((x0, y0, z0), ex, ez, 1, 1, (0, -1, 0))
        self.grid((x0, y1, z0), ex, ez, 1, 1, (0, 1, 0))
        self.grid((x0, y0, z0), ex, ey, 1, 1, (0, 0, -1))
        self.grid((x0, y0, z1), ex, ey, 1, 1, (0, 0, 1))

    def fan(self, centre, ring, normal):
        """A closed flat polygon around its centre: n+1 vertices, n triangles."""
        c = self.vertex(centre, normal)
        ids = [self.vertex(p, normal) for p in ring]
        for i in range(len(ids)):
            self.tri(c, ids[i], ids[(i + 1) % len(ids)])


# Body stations along x, rear to front, and the cross-section at each.
STATIONS = [-0.6, -0.45, -0.2, 0.1, 0.4, 0.7, 1.0, 1.3, 1.6, 1.9, 2.3, 2.7, 2.963]


def lerp(x, table):
    for (xa, va), (xb, vb) in zip(table, table[1:]):
        if xa <= x <= xb:
            return va + (vb - va) * (x - xa) / (xb - xa)
    return table[0][1] if x < table[0][0] else table[-1][1]


def section(x):
    """Sixteen (y, z) points, counter-clockwise seen from the front."""
    zb = lerp(x, [(-0.6, 0.5), (-0.45, 0.45), (2.3, 0.45), (2.963, 0.613)])
    wb = lerp(x, [(-0.6, 0.7), (-0.45, 0.82), (2.3, 0.82), (2.963, 0.646)])
    w = lerp(x, [(-0.6, 0.84), (-0.45, 0.92), (2.3, 0.92), (2.963, 0.80)])
    z1 = zb + 0.15
    zbelt = lerp(x, [(-0.6, 1.15), (-0.2, 1.25), (2.3, 1.22), (2.963, 1.0)])
    top = lerp(x, [(-0.6, 1.2), (-0.2, 1.3), (0.1, 1.72), (0.4, 1.98), (1.3, 1.98), (1.9, 1.4),
                   (2.3, 1.3), (2.963, 1.08)])
    cabin = (top - zbelt) / 0.76  # 1 under the roof, near 0 over hood and boot
    ws = w - 0.04
    wr = w - 0.04 - 0.16 * max(0.0, min(1.0, cabin))
    zs = zbelt + 0.04
    zt = max(top, zs + 0.02)
    half = [(0.0, zb), (wb / 2, zb), (wb, zb), (w, z1), (w, zbelt), (ws, zs), (wr, zt), (wr / 2, zt),
            (0.0, zt + 0.0)]
    right = half[1:8]
    ring = [half[0]] + right + [half[8]] + [(-y, z) for (y, z) in reversed(right)]
    return ring


def body(part):
    secs = [section(x) for x in STATIONS]
    k = len(secs[0])
    axis = [(x, 0.0, (s[0][1] + s[8][1]) / 2) for x, s in zip(STATIONS, secs)]
    # One strip per side of the section: hard edges around, smooth along x.
    for j in range(k):
        ids = []
        for i, x in enumerate(STATIONS):
            pa = (x,) + secs[i][j]
            pb = (x,) + secs[i][(j + 1) % k]
            ia, ib = max(i - 1, 0), min(i + 1, len(STATIONS) - 1)
            along = sub((STATIONS[ib],) + secs[ib][j], (STATIONS[ia],) + secs[ia][j])
            n = unit(cross(along, sub(pb, pa)))
            mid = tuple((a + b) / 2 for a, b in zip(pa, pb))
            if dot(n, sub(mid, axis[i])) < 0:
                n = tuple(-c for c in n)
            ids.append((part.vertex(pa, n), part.vertex(pb, n)))
        for i in range(len(ids) - 1):
            part.quad(ids[i][0], ids[i][1], ids[i + 1][1], ids[i + 1][0])
    for i, normal in ((0, (-1, 0, 0)), (len(STATIONS) - 1, (1, 0, 0))):
        x = STATIONS[i]
        ring = [(x,) + p for p in secs[i]]
        part.fan(axis[i], ring, normal)


def part0():
    p = Part()
    body(p)
    p.box((2.963, -0.80, 0.392), (3.231, 0.80, 0.58))     # front bumper
    p.box((-0.738, -0.78, 0.392), (-0.6, 0.78, 0.58))     # rear bumper
    p.box((2.90, 0.40, 0.80), (2.975, 0.62, 0.92))        # headlights
    p.box((2.90, -0.62, 0.80), (2.975, -0.40, 0.92))
    p.box((-0.62, 0.45, 0.85), (-0.56, 0.70, 0.98))       # tail lights
    p.box((-0.62, -0.70, 0.85), (-0.56, -0.45, 0.98))
    p.box((1.05, 0.90, 1.08), (1.20, 0.943, 1.12))        # door handles
    p.box((1.05, -0.939, 1.08), (1.20, -0.90, 1.12))
    p.box((0.45, 0.60, 1.96), (1.25, 0.66, 2.003))        # roof rails
    p.box((0.45, -0.66, 1.96), (1.25, -0.60, 2.003))
    p.box((2.94, -0.30, 0.66), (2.99, 0.30, 0.70))        # grille bar
    p.box((0.60, 0.90, 0.45), (2.05, 0.935, 0.53))        # side skirts
    p.box((0.60, -0.935, 0.45), (2.05, -0.90, 0.53))
    p.grid((0.1, 0.925, 1.18), (1.8, 0, 0), (0, 0, 0.03), 3, 1, (0, 1, 0))   # belt trims
    p.grid((0.1, -0.925, 1.18), (1.8, 0, 0), (0, 0, 0.03), 3, 1, (0, -1, 0))
    p.grid((-0.61, -0.5, 1.05), (0, 1.0, 0), (0, 0, 0.03), 3, 1, (-1, 0, 0))  # boot trim
    return p


def part1():
    p = Part()
    p.box((0.381, -0.771, 1.10), (0.75, 0.771, 1.376))    # rear bench, its top first
    p.box((1.05, 0.12, 1.10), (1.35, 0.70, 1.33))         # front seats
    p.box((1.05, -0.70, 1.10), (1.35, -0.12, 1.33))
    return p


def wheel(p, cx, cy, cz, r, width, n):
    """A tyre: two rings and two hub poles, smooth: 2n+2 vertices, 4n triangles."""
    hubs = []
    rings = []
    for side in (-1, 1):
        y = cy + side * width / 2
        hubs.append(p.vertex((cx, y + side * 0.02, cz), (0, side, 0)))
        ring = []
        for i in range(n):
            a = 2 * math.pi * i / n
            dx, dz = math.cos(a), math.sin(a)
            ring.append(p.vertex((cx + r * dx, y, cz + r * dz), (dx, side * 0.6, dz)))
        rings.append(ring)
    for i in range(n):
        j = (i + 1) % n
        p.tri(hubs[0], rings[0][i], rings[0][j])
        p.tri(hubs[1], rings[1][i], rings[1][j])
        p.quad(rings[0][i], rings[0][j], rings[1][j], rings[1][i])


def part2():
    p = Part()
    for cx in (0.25, 2.45):
        for cy in (-0.80, 0.80):
            wheel(p, cx, cy, 0.71, 0.30, 0.20, 8)
    for cx in (0.25, 2.45):                               # wheel-arch lips
        for side in (-1, 1):
            y = side * 0.921
            p.grid((cx - 0.34, y, 1.02), (0.68, 0, 0), (0, 0, 0.04), 2, 1, (0, side, 0))
    p.grid((2.975, -0.25, 0.72), (0, 0.5, 0), (0, 0, 0.06), 1, 1, (1, 0, 0))   # grille
    p.grid((-0.61, -0.3, 0.62), (0, 0.6, 0), (0, 0, 0.06), 1, 1, (-1, 0, 0))   # number plate
    for side in (-1, 1):                                   # mud flaps behind the rear wheels
        t = [p.vertex((-0.1, side * 0.85, 0.62), (-1, 0, 0)),
             p.vertex((-0.1, side * 0.75, 0.62), (-1, 0, 0)),
             p.vertex((-0.1, side * 0.80, 0.48), (-1, 0, 0))]
        p.tri(*t)
    return p


def part3():
    p = Part()
    # Inside mirror, its glass facing the driver.
    p.grid((1.456, 0.697, 1.272), (0, -0.16, 0), (0, 0, 0.06), 2, 1, (-1, 0, 0))
    return p


def part4():
    p = Part()
    # Windscreen and rear window, each one quad, leaning with the roof.
    ws = [p.vertex(q, (0.55, 0, 0.835)) for q in
          ((1.32, -0.74, 1.95), (1.32, 0.74, 1.95), (1.86, 0.74, 1.44), (1.86, -0.74, 1.44))]
    p.quad(*ws)
    rw = [p.vertex(q, (-0.7, 0, 0.714)) for q in
          ((0.38, -0.74, 1.94), (0.38, 0.74, 1.94), (0.12, 0.74, 1.71), (0.12, -0.74, 1.71))]
    p.quad(*rw)
    return p


def place(part, fixed, first_tri):
    """Renumbers the vertices so that fixed[i] (position, normal) becomes
    vertex i and a triangle becomes first_tri, the rest keeping their order."""
    def find(pos, nrm):
        for i, (p, n) in enumerate(part.v):
            if p == r3(pos) and max(abs(a - b) for a, b in zip(n, unit(nrm))) < 1e-9:
                return i
        raise SystemExit("sample vertex %r not in the part" % (pos,))
    want = {}
    for i, (pos, nrm) in enumerate(fixed):
        want[find(pos, nrm)] = i
    chosen = None
    for ti, t in enumerate(part.t):
        for rot in range(3):
            c = t[rot:] + t[:rot]
            ok = all((want.get(c[k]) == first_tri[k]) if c[k] in want else first_tri[k] not in want.values()
                     for k in range(3))
            if ok:
                chosen = (ti, c)
                break
        if chosen:
            break
    if chosen is None:
        raise SystemExit("no triangle fits the first row")
    ti, c = chosen
    for k in range(3):
        want.setdefault(c[k], first_tri[k])
    free = [i for i in range(len(part.v)) if i not in want.values()]
    rest = iter(free)
    order = {}
    for old in range(len(part.v)):
        order[old] = want[old] if old in want else next(rest)
    v = [None] * len(part.v)
    for old, new in order.items():
        v[new] = part.v[old]
    t = [tuple(order[i] for i in tri) for tri in part.t]
    first = tuple(order[i] for i in c)
    t.pop(ti)
    part.v, part.t = v, [first] + t


PARTS = [
    # name, builder, counts, diffuse, specular, shininess, fixed vertices, first triangle
    ("Body", part0, (786, 590), (0.5216, 0.5059, 0.3255), (0.9, 0.9, 0.9), 0.31,
     [((2.963, -0.646, 0.613), (1, 0, 0)), ((2.963, 0.646, 0.613), (1, 0, 0))], (29, 8, 9)),
    ("Seats", part1, (72, 36), (0.3765, 0.3882, 0.3451), (0.9, 0.9, 0.9), 0.1,
     [((0.381, 0.771, 1.376), (0, 0, 1))], (0, 1, 5)),
    ("Tyres", part2, (110, 150), (0.1333, 0.1333, 0.1333), (1.0, 1.0, 1.0), 0.22, [], None),
    ("Mirror", part3, (6, 4), (0.2627, 0.2627, 0.2627), (1.0, 1.0, 1.0), 0.18,
     [((1.456, 0.697, 1.272), (-1, 0, 0))], (2, 4, 3)),
    ("Windows", part4, (8, 4), (0.58, 0.68, 0.58), (0.9, 0.9, 0.9), 0.82, [], None),
]


def fmt(x):
    s = "%.4f" % x
    s = s.rstrip("0").rstrip(".") if "." in s else s
    return "0" if s in ("-0", "") else s


def emit(out):
    w = out.write
    w("// Generated by vision/tools/make_mesh.py; edit that program, not this file.\n")
    w("#include \"vision/mesh.h\"\n\n")
    for index, (name, build, counts, dif, specular, shin, fixed, first) in enumerate(PARTS):
        p = build()
        if first is not None:
            place(p, fixed, first)
        if (len(p.v), len(p.t)) != counts:
            raise SystemExit("%s: %d vertices, %d triangles, want %r" % (name, len(p.v), len(p.t), counts))
        w("// %s\n" % name)
        w("static const struct {\n  int vertexCount, triangleCount;\n  float vertices[%d][6];\n"
          "  int triangles[%d][3];\n} block%d = {\n  %d, %d,\n  {\n" % (counts[0], counts[1], index, *counts))
        for pos, nrm in p.v:
            w("    {%s},\n" % ", ".join(fmt(c) for c in pos + nrm))
        w("  },\n  {\n")
        for i in range(0, len(p.t), 6):
            w("    " + " ".join("{%d, %d, %d}," % t for t in p.t[i:i + 6]) + "\n")
        w("  },\n};\n\n")
    w("const MeshBlock meshBlocks[MESH_PART_COUNT] = {\n")
    for index, (name, build, counts, dif, specular, shin, fixed, first) in enumerate(PARTS):
        w("    {&block%d.vertexCount, &block%d.triangleCount, block%d.vertices, block%d.triangles,\n"
          "     {%s}, {%s}, %s},\n" % (index, index, index, index, ", ".join(fmt(c) for c in dif),
                                     ", ".join(fmt(c) for c in specular), fmt(shin)))
    w("};\n")


if __name__ == "__main__":
    target = sys.argv[1] if len(sys.argv) > 1 else __file__.replace("tools/make_mesh.py", "mesh_data.cpp")
    if target == "-":
        emit(sys.stdout)
    else:
        with open(target, "w") as f:
            emit(f)
