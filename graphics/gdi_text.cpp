// Text in the xor write modes: TextOut ignores the mix mode, so the text is
// drawn into an off-screen bitmap that starts as all zero bits and is then
// combined onto the canvas with the canvas's raster operation. Pixels of the
// bitmap outside the text are zero, which the combination leaves unchanged.
#include <cmath>
#include <cstring>

#include "graphics/gdi.h"

namespace {
constexpr double kRadians = 0.01745329251994;

int tr(double v) {
  return (int)std::trunc(v);
}
} // namespace

namespace rzwin {

void textXor(RzGdiCanvas* g, int x, int y, const char* text) {
  const int len = (int)strlen(text);
  SIZE size{};
  GetTextExtentPoint(g->dc, text, len, &size);
  const int w = size.cx, h = size.cy;
  if (w <= 0 || h <= 0) return;
  const double o = g->record->textOrientation * kRadians;
  const double c = std::cos(o), s = std::sin(o);
  // The box of the rotated text: every quadrant gives a positive size, and
  // the height takes the text's own width.
  int W = w, H = h;
  if (o != 0) {
    W = tr(w * std::fabs(c) + h * std::fabs(s));
    H = tr(h * std::fabs(c) + w * std::fabs(s));
  }
  if (W <= 0 || H <= 0) return;
  const int t = h / 2 - g->fontDescent;
  const double D = std::sqrt((double)w * w + (double)h * h);
  const int al = g->record->textAlignment;
  long long a = x, b = y;
  if (o == 0) {
    if (al == 2 || al == 4 || al == 6 || al == 11) a -= W / 2;
    if (al == 3 || al == 5 || al == 7 || al == 9) a += W / 2;
    if (al == 0 || al == 4 || al == 5) b += H / 2;
    if (al == 1 || al == 6 || al == 7) b -= H / 2;
    if (al == 9 || al == 10 || al == 11) b -= t;
  } else {
    const double dh2 = std::sqrt(std::fmax(D * D - (double)H * H, 0));
    const double dw2 = std::sqrt(std::fmax(D * D - (double)W * W, 0));
    switch (al) {
    case 0: a += tr(h / 2 * s), b += tr(h / 2 * c); break;
    case 1: a -= tr(h / 2 * s), b -= tr(h / 2 * c); break;
    case 2: a -= tr(w / 2 * c), b += tr(w / 2 * s); break;
    case 3: a += tr(w / 2 * c), b -= tr(w / 2 * s); break;
    case 4: a -= tr(dh2 / 2), b += H / 2; break;
    case 5: a -= W / 2, b += tr(dw2 / 2); break;
    case 6: a += W / 2, b -= tr(dw2 / 2); break;
    case 7: a += tr(dh2 / 2), b -= H / 2; break;
    case 9: a += tr(W / 2 * c - t * s), b -= tr(t * c + W / 2 * s); break;
    case 10: a -= tr(t * s), b -= tr(t * c); break;
    case 11: a -= tr(W / 2 * c + t * s), b -= tr(t * c - W / 2 * s); break;
    default: break;
    }
  }
  const int ax = o == 0 ? W / 2 : W / 2 + tr(t * s);
  const int ay = o == 0 ? H / 2 + t : H / 2 + tr(t * c);
  a -= W / 2;
  b += H / 2;
  const int left = (int)a, top = (int)(b - H);

  HBITMAP bitmap = CreateCompatibleBitmap(g->dc, W, H);
  if (!bitmap) return;
  HDC mem = CreateCompatibleDC(g->dc);
  if (!mem) {
    DeleteObject(bitmap);
    return;
  }
  HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
  PatBlt(mem, 0, 0, W, H, BLACKNESS);
  SetBkMode(mem, g->record->backOpacity == 0 ? OPAQUE : TRANSPARENT);
  SetBkColor(mem, g->backColor);
  SetTextColor(mem, g->textColor);
  SetTextAlign(mem, TA_BASELINE | TA_CENTER);
  HGDIOBJ oldFont = g->font ? SelectObject(mem, g->font) : nullptr;
  TextOut(mem, ax, ay, text, len);
  BitBlt(g->dc, left, top, W, H, mem, 0, 0, g->rop);
  if (oldFont) SelectObject(mem, oldFont);
  SelectObject(mem, oldBitmap);
  DeleteDC(mem);
  DeleteObject(bitmap);
}
} // namespace rzwin
