// Graphical primitive elements: point lists, text, polygon sets, rectangle,
// circles, arcs and ellipses. Point lists land in the player's point
// buffer, which doubles as it fills; a list is never longer than the data
// that holds it, so the buffer grows only with the file.
#include <cstdlib>
#include <string>

#include "cgm/player/elements_handlers.h"
#include "cgm/player/reader_binary.h"

namespace {

// Room for at least need points in buf of *capacity points (doubling).
template <typename T> bool growArray(T** buf, int32_t* capacity, int64_t need) {
  if (need <= *capacity) return true;
  int64_t c = *capacity > 0 ? *capacity : 500;
  while (c < need)
    c *= 2;
  if (c > INT32_MAX / 2) return false;
  T* grown = static_cast<T*>(std::realloc(*buf, static_cast<size_t>(c) * sizeof(T)));
  if (!grown) return false;
  *buf = grown;
  *capacity = static_cast<int32_t>(c);
  return true;
}

int closeType(const CgmSource& s, int16_t* type) {
  return s.enumerated(type, cgmNamesClosure);
}

int fourVdc(const CgmSource& s, double* v) {
  for (int i = 0; i < 4; ++i)
    if (s.vdc(&v[i])) return 1;
  return 0;
}

int threePoints(const CgmSource& s, CgmPoint* p) {
  return s.point(&p[0]) || s.point(&p[1]) || s.point(&p[2]) ? 1 : 0;
}

// Integer VDC points of a binary element, decoded in one pass: the common
// case of every plot, read exactly as point after point would read it.
CgmPoint* binaryIntegerPoints(int32_t* count) {
  CgmPlayer& p = cgmPlayer;
  const int bytes = cgmBinBytesOfCode(p.vdcIntegerPrec);
  const int64_t left = static_cast<int64_t>(p.paramLength) - p.paramPos;
  if (left < 0) return nullptr;
  const int64_t n = left / (2 * bytes);
  if (!growArray(&p.points, &p.pointCapacity, n)) return nullptr;
  const unsigned char* at = p.params + p.paramPos;
  const int shift = 32 - 8 * bytes;
  if (bytes == 2) {
    for (int64_t i = 0; i < n; ++i, at += 4) {
      p.points[i].x = static_cast<int16_t>((at[0] << 8) | at[1]);
      p.points[i].y = static_cast<int16_t>((at[2] << 8) | at[3]);
    }
  }
  for (int64_t i = 0; bytes != 2 && i < n; ++i) {
    for (int k = 0; k < 2; ++k) {
      uint32_t v = 0;
      for (int b = 0; b < bytes; ++b)
        v = (v << 8) | *at++;
      // Sign extension from the value's top bit.
      const int32_t value = static_cast<int32_t>(v << shift) >> shift;
      (k == 0 ? p.points[i].x : p.points[i].y) = value;
    }
  }
  p.paramPos += static_cast<int32_t>(n * 2 * bytes);
  if (p.paramPos != p.paramLength) {
    // A partial point at the end fails the element, as its decoder would.
    p.paramPos = p.paramLength + 1;
    return nullptr;
  }
  *count = static_cast<int32_t>(n);
  return p.points;
}

} // namespace

CgmPoint* cgmReadPointList(const CgmSource& s, int32_t* count) {
  CgmPlayer& p = cgmPlayer;
  if (s.encoding == 1 && p.vdcType == 0) return binaryIntegerPoints(count);
  int32_t n = 0;
  bool first = s.encoding == 2;
  while (first || s.more()) {
    first = false;
    if (!growArray(&p.points, &p.pointCapacity, static_cast<int64_t>(n) + 1)) return nullptr;
    if (s.point(&p.points[n])) return nullptr;
    ++n;
  }
  *count = n;
  return p.points;
}

int cgmHandlePointList(const CgmElement& e, const CgmSource& s) {
  int32_t n;
  CgmPoint* points = cgmReadPointList(s, &n);
  if (!points) return 1;
  e.draw(n, points);
  return 0;
}

namespace {

// A text whose string is not final waits for its APPEND TEXT pieces and is
// drawn whole, at its own point, once the final piece has come.
struct PendingText {
  bool waiting = false;
  int kind = 0;
  CgmPoint at{};
  std::string text;
} pending;

// The flag is 1 for final in binary; in clear text its names are listed
// "final" first.
bool isFinal(const CgmSource& s, int16_t flag) {
  return s.encoding == 1 ? flag == 1 : flag == 0;
}

int textPiece(int kind, const char* text, CgmPoint at, bool final) {
  cgmDrawPendingText();
  if (final) return cgmDrawText(kind, text, at);
  pending.waiting = true;
  pending.kind = kind;
  pending.at = at;
  pending.text = text;
  return 0;
}

} // namespace

void cgmDrawPendingText() {
  if (!pending.waiting) return;
  pending.waiting = false;
  cgmDrawText(pending.kind, pending.text.c_str(), pending.at);
  pending.text.clear();
}

int cgmHandleText(const CgmElement&, const CgmSource& s) {
  CgmPoint at;
  int16_t final;
  char* text;
  if (s.point(&at) || s.enumerated(&final, cgmNamesFinal) || s.string(&text)) return 1;
  textPiece(0, text, at, isFinal(s, final));
  std::free(text);
  return s.end();
}

int cgmHandleRestrText(const CgmElement&, const CgmSource& s) {
  double dx, dy;
  CgmPoint at;
  int16_t final;
  char* text;
  if (s.vdc(&dx) || s.vdc(&dy) || s.point(&at) || s.enumerated(&final, cgmNamesFinal) ||
      s.string(&text))
    return 1;
  cgmAttributes.charHeight = dy;
  textPiece(1, text, at, isFinal(s, final));
  std::free(text);
  return s.end();
}

int cgmHandleApndText(const CgmElement&, const CgmSource& s) {
  int16_t final;
  char* text;
  if (s.enumerated(&final, cgmNamesFinal) || s.string(&text)) return 1;
  // A piece with no text before it has no point to be drawn at.
  if (pending.waiting && pending.text.size() < (1u << 20)) pending.text += text;
  std::free(text);
  if (isFinal(s, final)) cgmDrawPendingText();
  return s.end();
}

int cgmHandlePolygonSet(const CgmElement& e, const CgmSource& s) {
  CgmPoint* points = nullptr;
  int16_t* flags = nullptr;
  int32_t pointRoom = 0, flagRoom = 0, n = 0;
  int result = 0;
  bool first = s.encoding == 2;
  while (first || s.more()) {
    first = false;
    if (!growArray(&points, &pointRoom, static_cast<int64_t>(n) + 1) ||
        !growArray(&flags, &flagRoom, static_cast<int64_t>(n) + 1) || s.point(&points[n]) ||
        s.enumerated(&flags[n], cgmNamesEdgeFlag)) {
      result = 1;
      break;
    }
    ++n;
  }
  if (result == 0) cgmDrawPolygonSet(e.id == -1 ? 0 : 1, n, points, flags);
  std::free(points);
  std::free(flags);
  return result;
}

int cgmHandleRect(const CgmElement&, const CgmSource& s) {
  CgmPoint a, b;
  if (s.point(&a) || s.point(&b)) return 1;
  cgmDrawRect(a, b);
  return s.end();
}

int cgmHandleCircle(const CgmElement&, const CgmSource& s) {
  CgmPoint c;
  double r;
  if (s.point(&c) || s.vdc(&r)) return 1;
  cgmDrawCircle(c, r);
  return s.end();
}

int cgmHandleArc3Pt(const CgmElement&, const CgmSource& s) {
  CgmPoint p[3];
  if (threePoints(s, p)) return 1;
  cgmDrawArc3Pt(p[0], p[1], p[2]);
  return s.end();
}

int cgmHandleArc3PtClose(const CgmElement&, const CgmSource& s) {
  CgmPoint p[3];
  int16_t close;
  if (threePoints(s, p) || closeType(s, &close)) return 1;
  cgmDrawArc3PtClose(p[0], p[1], p[2], close);
  return s.end();
}

int cgmHandleArcCtr(const CgmElement&, const CgmSource& s) {
  CgmPoint c;
  double v[4], r;
  if (s.point(&c) || fourVdc(s, v) || s.vdc(&r)) return 1;
  cgmDrawArcCtr(c, v[0], v[1], v[2], v[3], r);
  return s.end();
}

int cgmHandleArcCtrClose(const CgmElement&, const CgmSource& s) {
  CgmPoint c;
  double v[4], r;
  int16_t close;
  if (s.point(&c) || fourVdc(s, v) || s.vdc(&r) || closeType(s, &close)) return 1;
  cgmDrawArcCtrClose(c, v[0], v[1], v[2], v[3], r, close);
  return s.end();
}

int cgmHandleEllipse(const CgmElement&, const CgmSource& s) {
  CgmPoint p[3];
  if (threePoints(s, p)) return 1;
  cgmDrawEllipse(p[0], p[1], p[2]);
  return s.end();
}

int cgmHandleEllipArc(const CgmElement&, const CgmSource& s) {
  CgmPoint p[3];
  double v[4];
  if (threePoints(s, p) || fourVdc(s, v)) return 1;
  cgmDrawEllipArc(p[0], p[1], p[2], v[0], v[1], v[2], v[3]);
  return s.end();
}

int cgmHandleEllipArcClose(const CgmElement&, const CgmSource& s) {
  CgmPoint p[3];
  double v[4];
  int16_t close;
  if (threePoints(s, p) || fourVdc(s, v) || closeType(s, &close)) return 1;
  cgmDrawEllipArcClose(p[0], p[1], p[2], v[0], v[1], v[2], v[3], close);
  return s.end();
}
