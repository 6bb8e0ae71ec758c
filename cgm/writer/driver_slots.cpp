// The CGM driver's slots: each turns a primitive or an attribute change of
// the active CGM canvas into metafile elements.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cgm/writer/driver_state.h"
#include "graphics/rz.h"

namespace {

// Turns canvas calls into CGM elements for the canvas that is current. cgmInstallSlots puts the
// functions into the driver table; the drawing and attribute slots fetch the active state through
// S() and write nothing when there is none. Many drawing slots also widen the state's box through
// cgmGrowBox. Attribute slots write their element and record it in s->last, because flush ends the
// picture and opens another, where cgmWriteAttributesAgain replays the record. An attribute
// written but not recorded would be lost at the next flush. killCanvas ends the last picture,
// closes the writer and frees the state.
CgmDriverState* S() {
  return cgmCurrentState();
}

// Takes both x values and then both y values, while writeClipRect takes x1, y1, x2, y2; mixing up
// the two orders still compiles.
void growRect(CgmDriverState* s, double x1, double x2, double y1, double y2) {
  cgmGrowBox(s, x1, y1);
  cgmGrowBox(s, x2, y1);
  cgmGrowBox(s, x2, y2);
  cgmGrowBox(s, x1, y2);
}

// Ends the current picture and opens the next one in the same metafile. The order is that of the
// standard: descriptor elements stand between BEGIN PICTURE and BEGIN PICTURE BODY, and attributes
// are allowed only once the body has begun. s->last is not cleared, so the new picture starts with
// the settings of the old one.
void flush() {
  CgmDriverState* s = S();
  if (!s) return;
  cgmRewriteVdcExt(s);
  cgmWriteEndPic(s->writer);
  cgmWriteBegPic(s->writer, "Picture x");
  cgmPictureDescriptor(s);
  cgmWriteBegPicBody(s->writer);
  cgmPictureBodyStart(s);
  cgmWriteAttributesAgain(s);
}

// Sizes and widths are not negative in a metafile.
double nonNegative(int v) {
  return v < 0 ? 0.0 : static_cast<double>(v);
}

// Expects a CGM marker type, already mapped by cgmMapMarkType. Without the has flag the replay
// would skip the value.
void writeMarkerType(CgmDriverState* s, long type) {
  cgmWriteMarkerType(s->writer, type);
  s->last.hasMarkerType = 1;
  s->last.markerType = type;
}

void writeMarkerSize(CgmDriverState* s, double size) {
  cgmWriteMarkerSize(s->writer, size);
  s->last.hasMarkerSize = 1;
  s->last.markerSize = size;
}

void writeIntStyle(CgmDriverState* s, int style) {
  cgmWriteIntStyle(s->writer, style);
  s->last.hasIntStyle = 1;
  s->last.intStyle = style;
}

// Sets no has flag, and cgmWriteAttributesAgain leaves clipping out: the clip elements belong to
// cgmPictureBodyStart.
void writeClipRect(CgmDriverState* s, double x1, double y1, double x2, double y2) {
  cgmWriteClipRect(s->writer, x1, y1, x2, y2);
  double* c = s->last.clipRect;
  c[0] = x1, c[1] = y1, c[2] = x2, c[3] = y2;
}

// One canvas colour stands for four CGM colours, so they are written together. The packed colour
// is recorded, not the converted one, which lets the replay call this function again.
void writeForeground(CgmDriverState* s, long colour) {
  const CgmWriterColour c = cgmColourOf(colour);
  cgmWriteMarkerColr(s->writer, &c);
  cgmWriteTextColr(s->writer, &c);
  cgmWriteFillColr(s->writer, &c);
  cgmWriteLineColr(s->writer, &c);
  s->last.hasForeground = 1;
  s->last.foreground = colour;
}

// Defines the table entry and selects it at once. It does not touch s->last; patternTable does
// that for a new pattern.
void writePatternTable(CgmDriverState* s, long index, int w, int h, const double* comps) {
  cgmWritePatTable(s->writer, index, w, h, 8, comps);
  cgmWritePatIndex(s->writer, index);
}

void markerAt(CgmDriverState* s, int x, int y) {
  const float p[2] = {static_cast<float>(x), static_cast<float>(y)};
  cgmWriteMarker(s->writer, 1, p);
}

// Draws the point as a marker of type 1 and size 1, then puts the canvas's own marker settings
// back, because a later mark() relies on them. Only settings that differ are written. The
// temporary values bypass s->last, so a replay never picks them up.
void pixel(int x, int y, long colour) {
  CgmDriverState* s = S();
  if (!s) return;
  const RzCanvasRecord* r = s->canvas;
  const int t = r->markType;
  // Types 4, 5, 7 and 8 are the ones cgmMapMarkType turns into 1, so the type in force is already
  // right. A change to that table has to be repeated here.
  const bool setType = !(t == 4 || t == 5 || t == 7 || t == 8);
  const bool setSize = r->markSize != 1;
  const bool setColour = colour != r->foreground;
  if (setType) cgmWriteMarkerType(s->writer, 1);
  if (setSize) cgmWriteMarkerSize(s->writer, 1.0);
  if (setColour) {
    const CgmWriterColour c = cgmColourOf(colour);
    cgmWriteMarkerColr(s->writer, &c);
  }
  markerAt(s, x, y);
  if (setColour) {
    const CgmWriterColour c = cgmColourOf(r->foreground);
    cgmWriteMarkerColr(s->writer, &c);
  }
  if (setSize) writeMarkerSize(s, nonNegative(r->markSize));
  // The mapped type goes back, not the canvas number: canvas type 0 is restored as CGM type 2.
  if (setType) writeMarkerType(s, cgmMapMarkType(t));
}

void mark(int x, int y) {
  if (CgmDriverState* s = S()) markerAt(s, x, y);
}

void line(int x1, int y1, int x2, int y2) {
  CgmDriverState* s = S();
  if (!s) return;
  const float p[4] = {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                      static_cast<float>(y2)};
  cgmWriteLine(s->writer, 2, p);
  cgmGrowBox(s, x1, y1);
  cgmGrowBox(s, x2, y2);
}

// points holds n pairs of x and y. Mode 0 is a filled polygon, 1 an open polyline and 2 a closed
// one; any other mode draws nothing.
void poly(int mode, int* points, int n) {
  CgmDriverState* s = S();
  if (!s || !points || n <= 0) return;
  if (mode < 0 || mode > 2) return;
  std::vector<float> p;
  p.reserve(2 * static_cast<size_t>(n) + 2);
  for (int i = 0; i < 2 * n; ++i)
    p.push_back(static_cast<float>(points[i]));
  for (int i = 0; i < n; ++i)
    cgmGrowBox(s, points[2 * i], points[2 * i + 1]);
  if (mode == 0) {
    cgmWritePolygon(s->writer, n, p.data());
    return;
  }
  // Repeating the first point closes the line: a triangle with n = 3 becomes 8 floats, or 4
  // points. The reserve above has room for this pair, and the count below comes from the vector
  // because n is now one short.
  if (mode == 2) {
    p.push_back(p[0]);
    p.push_back(p[1]);
  }
  cgmWriteLine(s->writer, static_cast<int>(p.size() / 2), p.data());
}

void writeRect(CgmDriverState* s, int xmin, int xmax, int ymin, int ymax) {
  // The element takes two opposite corners as x, y pairs, so the min and max arguments are
  // reordered here.
  const float p[4] = {static_cast<float>(xmin), static_cast<float>(ymin), static_cast<float>(xmax),
                      static_cast<float>(ymax)};
  cgmWriteRect(s->writer, p);
  growRect(s, xmin, xmax, ymin, ymax);
}

// An outline is a closed polyline: its line width, type and colour reach
// every reader, where a hollow rectangle's boundary takes no width.
void rect(int xmin, int xmax, int ymin, int ymax) {
  CgmDriverState* s = S();
  if (!s) return;
  const float x0 = static_cast<float>(xmin), x1 = static_cast<float>(xmax);
  const float y0 = static_cast<float>(ymin), y1 = static_cast<float>(ymax);
  const float p[10] = {x0, y0, x1, y0, x1, y1, x0, y1, x0, y0};
  cgmWriteLine(s->writer, 5, p);
  growRect(s, xmin, xmax, ymin, ymax);
}

// The filled counterpart of rect: a RECTANGLE element is painted with the interior style in force.
void box(int xmin, int xmax, int ymin, int ymax) {
  if (CgmDriverState* s = S()) writeRect(s, xmin, xmax, ymin, ymax);
}

// An angle far beyond a turn keeps its place on the circle.
double reduced(double degrees) {
  // fmod keeps the sign: 810 becomes 90 and -725 becomes -5. Angles within two turns pass through
  // unchanged.
  return std::fabs(degrees) > 720.0 ? std::fmod(degrees, 360.0) : degrees;
}

// Common part of arc and sector. CGM gives an elliptical arc by its centre, two diameter ends and
// two direction vectors for start and end, so w and h are halved into d1 and d2 and the angles are
// turned into vectors.
void ellipse(int xc, int yc, int w, int h, double a1, double a2, bool closed) {
  CgmDriverState* s = S();
  if (!s) return;
  // Nothing that would make an ellipse without an area or without angles:
  // no size, a NaN or infinite angle, a point outside the VDC range.
  if (w <= 0 || h <= 0 || !std::isfinite(a1) || !std::isfinite(a2)) return;
  // The highest value of a signed integer of vdcBits bits, 32767 for 16 bits. It is both the limit
  // for the coordinates and the length the direction vectors are scaled to.
  const double top = std::ldexp(1.0, s->vdcBits - 1) - 1.0;
  const double k = 0.017453294444444444;
  const float hw = static_cast<float>(w) / 2.0f, hh = static_cast<float>(h) / 2.0f;
  const float c[2] = {static_cast<float>(xc), static_cast<float>(yc)};
  float d1[2] = {static_cast<float>(xc) + hw, static_cast<float>(yc)};
  float d2[2] = {static_cast<float>(xc), static_cast<float>(yc) + hh};
  // Integer VDC truncates: a diameter end of a one-pixel ellipse stays off
  // its centre.
  if (std::trunc(d1[0]) == std::trunc(c[0])) d1[0] = c[0] + 1.0f;
  // With yc = 10 and h = 1 the end would be 10.5 and truncate to 10, the centre itself; it is
  // moved to 11.
  if (std::trunc(d2[1]) == std::trunc(c[1])) d2[1] = c[1] + 1.0f;
  for (const float v : {c[0], c[1], d1[0], d2[1]})
    if (!(std::fabs(v) <= top)) return;
  a1 = reduced(a1);
  a2 = reduced(a2);
  // Cosine times hw and sine times hh make the angle a parameter of the ellipse, not the angle
  // seen from its centre: with w twice h, 45 degrees points along (2, 1).
  double v[4] = {hw * std::cos(a1 * k), hh * std::sin(a1 * k), hw * std::cos(a2 * k),
                 hh * std::sin(a2 * k)};
  // The vectors carry only a direction: scale them up to the VDC range
  // before they are truncated, so small ellipses keep their angles.
  for (int i = 0; i < 2; ++i) {
    // Scaling both components by the larger one keeps their ratio. For w = h = 2 and 30 degrees,
    // (0.87, 0.5) would truncate to (0, 0); with top = 32767 it becomes about (32767, 18918).
    const double m = std::fmax(std::fabs(v[2 * i]), std::fabs(v[2 * i + 1]));
    if (m > 0 && std::isfinite(m)) {
      v[2 * i] *= top / m;
      v[2 * i + 1] *= top / m;
    }
  }
  if (closed)
    cgmWriteEllipArcClose(s->writer, c, d1, d2, v[0], v[1], v[2], v[3], 0);
  else
    cgmWriteEllipArc(s->writer, c, d1, d2, v[0], v[1], v[2], v[3]);
  // The box takes in the whole ellipse, whichever part of it the angles select.
  growRect(s, xc - static_cast<double>(hw), xc + static_cast<double>(hw),
           yc - static_cast<double>(hh), yc + static_cast<double>(hh));
}

void arc(int xc, int yc, int w, int h, double a1, double a2) {
  ellipse(xc, yc, w, h, a1, a2, false);
}
void sector(int xc, int yc, int w, int h, double a1, double a2) {
  ellipse(xc, yc, w, h, a1, a2, true);
}

// Binary strings of more than 127 octets have a length octet of 128 or
// more, which LibreOffice reads as negative, and it refuses APPEND TEXT: a
// longer text is written as TEXT elements of at most 127 octets (cut
// between characters), each placed where the library's text size puts it.
void longText(CgmDriverState* s, int x, int y, const char* t, size_t n) {
  // Horizontal code for each canvas alignment: 1 left, 2 centre, 3 right. It repeats the first
  // column of pairs in textAlignment, and the two must stay in step. An alignment out of range
  // counts as left.
  static const int horizontal[12] = {2, 2, 3, 1, 3, 1, 3, 1, 2, 1, 2, 3};
  const int a = s->canvas->textAlignment;
  const int h = a >= 0 && a < 12 ? horizontal[a] : 1;
  int total = 0, th = 0;
  rzTextSize(t, &total, &th);
  // Where the whole text starts, from its alignment point.
  double start = x - (h == 2 ? total / 2.0 : (h == 3 ? total : 0.0));
  char piece[128];
  // An ASCII text of 300 bytes goes out as 127, 127 and 46. The cut never shortens a piece below
  // one byte, so the loop moves on even through bytes that are not valid UTF-8.
  for (size_t at = 0; at < n;) {
    size_t len = n - at > 127 ? 127 : n - at;
    // Not inside a UTF-8 character.
    while (len > 1 && at + len < n && (static_cast<unsigned char>(t[at + len]) & 0xC0) == 0x80)
      --len;
    std::memcpy(piece, t + at, len);
    piece[len] = 0;
    int w = 0;
    rzTextSize(piece, &w, &th);
    // The alignment attribute applies to each piece by itself, so each needs its own anchor.
    // Centred at x = 100 with pieces 40 and 20 wide, start is 70 and the anchors are 90 and 120.
    // Only the written position is rounded; start keeps its fraction, so rounding does not add up.
    const double px = start + (h == 2 ? w / 2.0 : (h == 3 ? w : 0.0));
    cgmWriteText(s->writer, 1, std::floor(px + 0.5), y, piece);
    start += w;
    at += len;
  }
}

void text(int x, int y, const char* t) {
  CgmDriverState* s = S();
  if (!s || !t) return;
  const size_t n = std::strlen(t);
  if (s->encoding == CGM_ENCODING_BINARY && n > 127)
    longText(s, x, y, t, n);
  else
    cgmWriteText(s->writer, 1, x, y, t);
  int tw = 0, th = 0;
  rzTextSize(t, &tw, &th);
  const double w = tw, h = th, X = x, Y = y;
  double c[4];
  // Places the w by h extent around the anchor, with y growing upwards. Alignment 5 at (10, 20)
  // with w = 30 and h = 8 gives the corners (10, 12) and (40, 20). An alignment outside 0..11
  // leaves the box as it is, after the text has been written.
  switch (s->canvas->textAlignment) {
  case 0: c[0] = X - w / 2, c[1] = Y - h, c[2] = X + w / 2, c[3] = Y; break;
  case 1: c[0] = X - w / 2, c[1] = Y + h, c[2] = X + w / 2, c[3] = Y; break;
  case 2: c[0] = X - w, c[1] = Y - h / 2, c[2] = X, c[3] = Y + h / 2; break;
  case 3: c[0] = X, c[1] = Y - h / 2, c[2] = X + w, c[3] = Y + h / 2; break;
  case 4: c[0] = X - w, c[1] = Y - h, c[2] = X, c[3] = Y; break;
  case 5: c[0] = X, c[1] = Y - h, c[2] = X + w, c[3] = Y; break;
  case 6: c[0] = X - w, c[1] = Y, c[2] = X, c[3] = Y + h; break;
  case 7: c[0] = X, c[1] = Y, c[2] = X + w, c[3] = Y + h; break;
  case 8: c[0] = X - w / 2, c[1] = Y - h / 2, c[2] = X + w / 2, c[3] = Y + h / 2; break;
  case 9: c[0] = X, c[1] = Y, c[2] = X + w, c[3] = Y + h; break;
  case 10: c[0] = X - w / 2, c[1] = Y, c[2] = X + w / 2, c[3] = Y + h; break;
  case 11: c[0] = X - w, c[1] = Y, c[2] = X, c[3] = Y + h; break;
  default: return;
  }
  cgmGrowBox(s, c[0], c[1]);
  cgmGrowBox(s, c[2], c[3]);
}

// Cell array of the target rectangle from image lines ymax down to ymin.
template <typename Cell>
void cellArray(int x, int y, int w, int h, int xmin, int xmax, int ymin, int ymax, Cell cell) {
  CgmDriverState* s = S();
  if (!s || xmax < xmin || ymax < ymin) return;
  // Counted in long long so that the + 1 cannot overflow an int. Both callers refuse a negative
  // minimum, which keeps each count below 2^31 and lets the product fit as well.
  const long long nx = static_cast<long long>(xmax) - xmin + 1,
                  ny = static_cast<long long>(ymax) - ymin + 1;
  // Larger images are dropped without a message. At three doubles a cell, this limit already means
  // 6 GiB.
  if (nx * ny > (1LL << 28)) return;
  double* comps =
      static_cast<double*>(std::malloc(static_cast<size_t>(nx * ny * 3) * sizeof(double)));
  if (!comps) return;
  double* out = comps;
  for (long long i = 0; i < ny; ++i)
    for (long long j = 0; j < nx; ++j, out += 3)
      cell(static_cast<int>(xmin + j), static_cast<int>(ymax - i), out);
  // P is the top left corner, R the top right and Q the bottom right. Cells run from P towards R
  // and the rows then go down towards Q, which matches comps being filled from line ymax
  // downwards; changing only one of the two would flip the image.
  const float P[2] = {static_cast<float>(x), static_cast<float>(static_cast<long long>(y) + h)};
  const float Q[2] = {static_cast<float>(static_cast<long long>(x) + w), static_cast<float>(y)};
  const float R[2] = {Q[0], P[1]};
  cgmWriteCellArray(s->writer, P, Q, R, static_cast<int>(nx), static_cast<int>(ny), 8, comps);
  std::free(comps);
  cgmGrowBox(s, P[0], P[1]);
  cgmGrowBox(s, Q[0], Q[1]);
}

void putImageRectRGB(int iw, int ih, const unsigned char* r, const unsigned char* g,
                     const unsigned char* b, int x, int y, int w, int h, int xmin, int xmax,
                     int ymin, int ymax) {
  // The limits are inclusive, so xmax may be iw - 1 at most. These tests also keep k below iw *
  // ih, the length each plane must have.
  if (!r || !g || !b || xmin < 0 || ymin < 0 || xmax >= iw || ymax >= ih) return;
  cellArray(x, y, w, h, xmin, xmax, ymin, ymax, [&](int cx, int cy, double* o) {
    const size_t k = static_cast<size_t>(cy) * static_cast<size_t>(iw) + static_cast<size_t>(cx);
    o[0] = r[k] / 255.0;
    o[1] = g[k] / 255.0;
    o[2] = b[k] / 255.0;
  });
}

void putImageRectMap(int iw, int ih, const unsigned char* index, const long* colours, int x, int y,
                     int w, int h, int xmin, int xmax, int ymin, int ymax) {
  if (!index || !colours || xmin < 0 || ymin < 0 || xmax >= iw || ymax >= ih) return;
  cellArray(x, y, w, h, xmin, xmax, ymin, ymax, [&](int cx, int cy, double* o) {
    const size_t k = static_cast<size_t>(cy) * static_cast<size_t>(iw) + static_cast<size_t>(cx);
    unsigned char cr, cg, cb;
    // The length of colours is not passed: it must have an entry for each index that occurs in the
    // rectangle.
    rzDecodeColor(colours[index[k]], &cr, &cg, &cb);
    o[0] = cr / 255.0;
    o[1] = cg / 255.0;
    o[2] = cb / 255.0;
  });
}

int clip(int mode) {
  CgmDriverState* s = S();
  if (!s) return mode;
  const RzCanvasRecord* r = s->canvas;
  // Mode 2 is a query: it reports the canvas's mode and writes nothing. Of the other modes only 1
  // turns clipping on.
  if (mode == 2) return r->clipMode;
  cgmWriteClip(s->writer, mode == 1 ? 1 : 0);
  s->last.clipOn = mode == 1 ? 1 : 0;
  // clipArea writes no rectangle while clipping is off, so the canvas's current one has to follow
  // the switch.
  if (mode == 1) writeClipRect(s, r->clipXmin, r->clipYmin, r->clipXmax, r->clipYmax);
  return mode;
}

void clipArea(int* xmin, int* xmax, int* ymin, int* ymax) {
  CgmDriverState* s = S();
  if (!s || !xmin || !xmax || !ymin || !ymax) return;
  if (s->canvas->clipMode == 1) writeClipRect(s, *xmin, *ymin, *xmax, *ymax);
  // clipBox is the union of the areas set so far, stored as xmin, xmax, ymin, ymax. It grows even
  // while clipping is off.
  float* b = s->clipBox;
  const float x1 = static_cast<float>(*xmin), x2 = static_cast<float>(*xmax);
  const float y1 = static_cast<float>(*ymin), y2 = static_cast<float>(*ymax);
  if (s->clipBoxEmpty) {
    b[0] = x1, b[1] = x2, b[2] = y1, b[3] = y2;
    s->clipBoxEmpty = 0;
    return;
  }
  if (x1 < b[0]) b[0] = x1;
  if (x2 > b[1]) b[1] = x2;
  if (y1 < b[2]) b[2] = y1;
  if (y2 > b[3]) b[3] = y2;
}

int backOpacity(int opacity) {
  if (CgmDriverState* s = S()) {
    s->last.hasTransparency = 1;
    s->last.transparency = opacity == 1 ? 1 : 0;
    cgmWriteTransparency(s->writer, s->last.transparency);
  }
  return opacity;
}

int markType(int type) {
  if (CgmDriverState* s = S()) writeMarkerType(s, cgmMapMarkType(type));
  return type;
}

// The caller gets its own value back, not the written one: -3 is written and recorded as 0, yet -3
// is returned.
int markSize(int size) {
  if (CgmDriverState* s = S()) writeMarkerSize(s, nonNegative(size));
  return size;
}

int lineStyle(int style) {
  if (CgmDriverState* s = S()) {
    // Line types from 1 up: a negative style is the solid line.
    const long type = style < 0 ? 1 : static_cast<long>(style) + 1;
    cgmWriteLineType(s->writer, type);
    s->last.hasLineType = 1;
    s->last.lineType = type;
  }
  return style;
}

int lineWidth(int width) {
  if (CgmDriverState* s = S()) {
    s->last.hasLineWidth = 1;
    s->last.lineWidth = nonNegative(width);
    cgmWriteLineWidth(s->writer, s->last.lineWidth);
  }
  return width;
}

int interiorStyle(int style) {
  if (CgmDriverState* s = S()) writeIntStyle(s, cgmMapInteriorStyle(style));
  return style;
}

// Choosing a hatch also makes it the fill: INTERIOR STYLE 3 is hatch, and the index has no effect
// under another style.
int hatch(int style) {
  if (CgmDriverState* s = S()) {
    s->last.hasHatch = 1;
    s->last.hatchIndex = cgmMapHatch(style);
    cgmWriteHatchIndex(s->writer, s->last.hatchIndex);
    writeIntStyle(s, 3);
  }
  return style;
}

// Builds a colour table of w by h cells, cell(i) giving the packed colour of cell i. Each pattern
// gets a new index, so earlier definitions in the picture are not overwritten. Bad sizes or a
// failed allocation leave the previous pattern in force.
template <typename Cell> void patternTable(int w, int h, Cell cell) {
  CgmDriverState* s = S();
  if (!s || w <= 0 || h <= 0 || static_cast<long long>(w) * h > (1LL << 24)) return;
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  double* comps = static_cast<double*>(std::malloc(n * 3 * sizeof(double)));
  if (!comps) return;
  for (size_t i = 0; i < n; ++i) {
    const CgmWriterColour c = cgmColourOf(cell(i));
    comps[3 * i] = c.red, comps[3 * i + 1] = c.green, comps[3 * i + 2] = c.blue;
  }
  writePatternTable(s, s->nextPattern, w, h, comps);
  // Kept: a later picture defines it again.
  std::free(s->last.pattern);
  // s->last now owns comps; the next pattern or killCanvas frees it.
  s->last.pattern = comps;
  s->last.patternIndex = s->nextPattern;
  s->last.patternW = w;
  s->last.patternH = h;
  s->nextPattern += 1;
  writeIntStyle(s, 2);
}

void stipple(int w, int h, const unsigned char* bytes) {
  CgmDriverState* s = S();
  if (!s || !bytes) return;
  const long fg = s->canvas->foreground, bg = s->canvas->background;
  // Foreground and background are fixed into the table at this call. A later colour change does
  // not recolour the stipple.
  patternTable(w, h, [&](size_t i) { return bytes[i] ? fg : bg; });
}

void pattern(int w, int h, const long* colours) {
  if (!colours) return;
  patternTable(w, h, [&](size_t i) { return colours[i]; });
}

void font(int* typeface, int* style, int* size) {
  CgmDriverState* s = S();
  if (!s || !typeface || !style || !size) return;
  // Faces and styles outside 0..3 take the nearest one.
  const int face = *typeface < 0 ? 0 : (*typeface > 3 ? 3 : *typeface);
  const int st = *style < 0 ? 0 : (*style > 3 ? 3 : *style);
  // A negative size is the height itself, so -20 gives 20. A positive size is divided by 2.84,
  // rounded and multiplied by xRes: 12 gives 4 * xRes.
  const double height =
      *size < 0 ? -static_cast<double>(*size) : std::floor(*size / 2.84 + 0.5) * s->canvas->xRes;
  cgmWriteCharHeight(s->writer, height);
  // Four faces to a style: face 2 with style 3 is index 1 + 2 + 12 = 15, and the range is 1 to 16.
  cgmWriteTextFontIndex(s->writer, 1 + face + 4 * st);
  s->last.hasFont = 1;
  s->last.charHeight = height;
  s->last.fontIndex = 1 + face + 4 * st;
  // Done after the index was worked out, so typeface 0 with style 0 still selects font 1 while the
  // caller sees 1.
  if (*typeface == 0) *typeface = 1;
}

int textAlignment(int alignment) {
  // Horizontal and vertical CGM codes for each canvas alignment. Vertically 1 is top, 3 half, 4
  // base and 5 bottom.
  static const int pairs[12][2] = {{2, 1}, {2, 5}, {3, 3}, {1, 3}, {3, 1}, {1, 1},
                                   {3, 5}, {1, 5}, {2, 3}, {1, 4}, {2, 4}, {3, 4}};
  CgmDriverState* s = S();
  if (s && alignment >= 0 && alignment < 12) {
    cgmWriteTextAlign(s->writer, pairs[alignment][0], pairs[alignment][1], 0.0, 0.0);
    s->last.hasAlign = 1;
    s->last.alignH = pairs[alignment][0];
    s->last.alignV = pairs[alignment][1];
  }
  return alignment;
}

// Inside a picture the background is the auxiliary colour, the one that
// shows through the gaps of opaque dashed lines and hatches; the next
// picture's descriptor carries it as its BACKGROUND COLOUR.
long background(long colour) {
  if (CgmDriverState* s = S()) {
    const CgmWriterColour c = cgmColourOf(colour);
    cgmWriteAuxColr(s->writer, &c);
    s->last.hasBackground = 1;
    s->last.background = colour;
  }
  return colour;
}

long foreground(long colour) {
  if (CgmDriverState* s = S()) writeForeground(s, colour);
  return colour;
}

// Works on the state it is given, which need not be the current one. The extent and END PICTURE
// need the writer, so they come before the close, and the state is freed last.
void killCanvas(void* data) {
  CgmDriverState* s = static_cast<CgmDriverState*>(data);
  if (!s) return;
  cgmRewriteVdcExt(s);
  cgmWriteEndPic(s->writer);
  // A metafile that was not written whole leaves its reason in
  // cgmFailReason, and the 2D library's reason (rzKillCanvas returns
  // nothing), and no file under its name.
  if (cgmWriterClose(s->writer) != 0) cgmTellTheCanvasLibrary();
  // The library does not deactivate before killing: no current state may
  // outlive its canvas.
  if (cgmCurrentState() == s) cgmSetCurrentState(nullptr);
  std::free(s->last.pattern);
  std::free(s);
}

// A null pointer is accepted and leaves no canvas current, after which the slots do nothing.
int activate(void* data) {
  cgmSetCurrentState(static_cast<CgmDriverState*>(data));
  return 0;
}

void deactivate() {
  // Pushes buffered output to the file while the state can still be reached; the next line drops
  // it.
  if (CgmDriverState* s = S()) std::fflush(s->writer->file);
  cgmSetCurrentState(nullptr);
}

} // namespace

// Unpacks 0xRRGGBB into fractions: 0xFF8000 gives 1.0, 0.502 and 0. Bits above the low 24 are
// ignored.
CgmWriterColour cgmColourOf(long colour) {
  CgmWriterColour c{};
  c.red = ((colour >> 16) & 0xFF) / 255.0;
  c.green = ((colour >> 8) & 0xFF) / 255.0;
  c.blue = (colour & 0xFF) / 255.0;
  return c;
}

int cgmMapMarkType(int type) {
  static const int map[9] = {2, 3, 4, 5, 1, 1, 4, 1, 1};
  // Types outside the table give 0, which is no standard marker type.
  return type >= 0 && type < 9 ? map[type] : 0;
}

int cgmMapInteriorStyle(int style) {
  switch (style) {
  case 0: return 1;
  case 1: return 3;
  case 2:
  case 3: return 2;
  case 4: return 0; // the library's hollow is CGM HOLLOW (an outline), not EMPTY
  default: return style;
  }
}

// Not simply style + 1: 2 becomes 4 and 3 stays 3. Unknown styles fall back to 1.
int cgmMapHatch(int style) {
  static const int map[6] = {1, 2, 4, 3, 5, 6};
  return style >= 0 && style < 6 ? map[style] : 1;
}

// Writes only what the canvas has set, leaving the rest at the reader's defaults. The interior
// style follows the hatch and the pattern because it decides which of them fills.
void cgmWriteAttributesAgain(CgmDriverState* s) {
  CgmWriter* w = s->writer;
  const CgmPictureAttributes& a = s->last;
  if (a.hasBackground) {
    const CgmWriterColour c = cgmColourOf(a.background);
    cgmWriteAuxColr(w, &c);
  }
  if (a.hasForeground) writeForeground(s, a.foreground);
  if (a.hasTransparency) cgmWriteTransparency(w, a.transparency);
  if (a.hasLineType) cgmWriteLineType(w, a.lineType);
  if (a.hasLineWidth) cgmWriteLineWidth(w, a.lineWidth);
  if (a.hasHatch) cgmWriteHatchIndex(w, a.hatchIndex);
  // The pointer serves as the has flag. The old index is used again, so nextPattern does not move.
  if (a.pattern) writePatternTable(s, a.patternIndex, a.patternW, a.patternH, a.pattern);
  if (a.hasIntStyle) cgmWriteIntStyle(w, a.intStyle);
  if (a.hasFont) {
    cgmWriteCharHeight(w, a.charHeight);
    cgmWriteTextFontIndex(w, a.fontIndex);
  }
  if (a.hasAlign) cgmWriteTextAlign(w, a.alignH, a.alignV, 0.0, 0.0);
  if (a.hasMarkerType) cgmWriteMarkerType(w, a.markerType);
  if (a.hasMarkerSize) cgmWriteMarkerSize(w, a.markerSize);
}

// Assigns only the entries named here; any other entry of the table keeps the value it had.
void cgmInstallSlots(RzDriverTable* t) {
  t->flush = flush;
  t->pixel = pixel;
  t->mark = mark;
  t->line = line;
  t->poly = poly;
  t->rect = rect;
  t->box = box;
  t->arc = arc;
  t->sector = sector;
  t->text = text;
  t->putImageRectRGB = putImageRectRGB;
  t->putImageRectMap = putImageRectMap;
  t->clip = clip;
  t->clipArea = clipArea;
  t->backOpacity = backOpacity;
  t->markType = markType;
  t->markSize = markSize;
  t->lineStyle = lineStyle;
  t->lineWidth = lineWidth;
  t->interiorStyle = interiorStyle;
  t->hatch = hatch;
  t->stipple = stipple;
  t->pattern = pattern;
  t->font = font;
  t->textAlignment = textAlignment;
  t->background = background;
  t->foreground = foreground;
  t->killCanvas = killCanvas;
  t->activate = activate;
  t->deactivate = deactivate;
}
