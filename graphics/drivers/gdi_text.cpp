// Text in the xor write modes: TextOut ignores the mix mode, so the text is
// drawn into an off-screen bitmap that starts as all zero bits and is then
// combined onto the canvas with the canvas's raster operation. Pixels of the
// bitmap outside the text are zero, which the combination leaves unchanged.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/drivers/gdi.h"

namespace rzwin {

// (x, y) is the point TextOut takes in copy mode, the middle alignments
// already moved. The off-screen bitmap is drawn with the canvas's own text
// alignment at the same point, so xor text lands on exactly the pixels copy
// text does at every alignment and angle: every pixel of the text lies
// within the diagonal of its box (plus an overhang) from that point.
void textXor(RzGdiCanvas* g, int x, int y, const char* text) {
  const int len = (int)strlen(text);
  SIZE size{};
  GetTextExtentPoint(g->dc, text, len, &size);
  const long long w = size.cx, h = size.cy;
  if (w <= 0 || h <= 0) return;
  const long long reach =
      (long long)std::ceil(std::sqrt((double)(w * w + h * h))) + h + g->fontMaxWidth + 2;
  const RzCanvasRecord* r = g->record;
  const long long left = std::max<long long>((long long)x - reach, 0);
  const long long top = std::max<long long>((long long)y - reach, 0);
  const long long right = std::min<long long>((long long)x + reach, r->width);
  const long long bottom = std::min<long long>((long long)y + reach, r->height);
  if (left >= right || top >= bottom) return;
  const int W = (int)(right - left), H = (int)(bottom - top);

  HBITMAP bitmap = CreateCompatibleBitmap(g->dc, W, H);
  if (!bitmap) return;
  HDC mem = CreateCompatibleDC(g->dc);
  if (!mem) {
    DeleteObject(bitmap);
    return;
  }
  HGDIOBJ oldBitmap = SelectObject(mem, bitmap);
  PatBlt(mem, 0, 0, W, H, BLACKNESS);
  SetBkMode(mem, r->backOpacity == 0 ? OPAQUE : TRANSPARENT);
  SetBkColor(mem, g->backColor);
  SetTextColor(mem, g->textColor);
  SetTextAlign(mem, GetTextAlign(g->dc));
  HGDIOBJ oldFont = g->font ? SelectObject(mem, g->font) : nullptr;
  TextOut(mem, (int)(x - left), (int)(y - top), text, len);
  BitBlt(g->dc, (int)left, (int)top, W, H, mem, 0, 0, g->rop);
  if (oldFont) SelectObject(mem, oldFont);
  SelectObject(mem, oldBitmap);
  DeleteDC(mem);
  DeleteObject(bitmap);
}
} // namespace rzwin
