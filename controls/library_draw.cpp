// The drawing helpers every drawn control shares: its background colour,
// the three frame colours derived from it, sunken and raised two-pixel
// frames, etched lines and the dotted focus rectangle. All of them draw on
// the active canvas, y growing upwards, and leave their last colour as the
// foreground.
#include <cstdio>
#include <cstdlib>

#include "controls/internal.h"
#include "platform/gdi.h"

long vokdrawRgbToColor(const char* text) {
  unsigned r = 128, g = 128, b = 128;
  // A text that is no colour keeps the neutral grey the controls fall back on.
  if (!VokParseColor(text, &r, &g, &b)) r = g = b = 128;
  return rzEncodeColor((int)(r & 0xFF), (int)(g & 0xFF), (int)(b & 0xFF));
}

const char* vokdrawDefaultBgColor(VokElement* element) {
  if (const char* c = VokGetAttribute(VokParentOf(element), "BGCOLOR")) return c;
  if (const char* c = VokGetAttribute(VokDialogOf(element), "BGCOLOR")) return c;
  return "128 128 128";
}

const char* vokdrawBgColor(VokElement* element) {
  if (const char* c = VokGetAttributeInherited(element, "BGCOLOR")) return c;
  return vokdrawDefaultBgColor(element);
}

void vokdrawShadowColors(long background, long* light, long* mid, long* dark) {
  unsigned char c[3];
  rzDecodeColor(background, &c[0], &c[1], &c[2]);
  int m = c[0];
  if (c[1] > m) m = c[1];
  if (c[2] > m) m = c[2];
  int l[3], d[3], md[3];
  for (int i = 0; i < 3; i++) {
    l[i] = 255 - m < 64 ? 255 : (c[i] == m ? 255 : c[i] + 255 - m);
    d[i] = c[i] - 128 < 0 ? 0 : c[i] - 128;
    md[i] = (c[i] + d[i]) / 2;
  }
  if (light) *light = rzEncodeColor(l[0], l[1], l[2]);
  if (dark) *dark = rzEncodeColor(d[0], d[1], d[2]);
  if (mid) *mid = rzEncodeColor(md[0], md[1], md[2]);
}

void vokdrawSunkenFrame(int x1, int y1, int x2, int y2, long light, long mid, long dark) {
  rzForeground(mid);
  rzLine(x1, y1 + 1, x1, y2);
  rzLine(x1, y2, x2 - 1, y2);
  rzForeground(dark);
  rzLine(x1 + 1, y1 + 2, x1 + 1, y2 - 1);
  rzLine(x1 + 1, y2 - 1, x2 - 2, y2 - 1);
  rzForeground(light);
  rzLine(x1, y1, x2, y1);
  rzLine(x2, y1, x2, y2);
}

void vokdrawRaisedFrame(int x1, int y1, int x2, int y2, long light, long mid, long dark) {
  rzForeground(light);
  rzLine(x1, y1 + 1, x1, y2);
  rzLine(x1, y2, x2 - 1, y2);
  rzForeground(dark);
  rzLine(x1, y1, x2, y1);
  rzLine(x2, y1, x2, y2);
  rzForeground(mid);
  rzLine(x1 + 1, y1 + 1, x2 - 1, y1 + 1);
  rzLine(x2 - 1, y1 + 2, x2 - 1, y2 - 1);
}

void vokdrawEtchedVLine(int x, int y1, int y2, long light, long dark) {
  rzForeground(dark);
  rzLine(x - 1, y1, x - 1, y2);
  rzForeground(light);
  rzLine(x, y1, x, y2);
}

void vokdrawEtchedHLine(int x1, int x2, int y, long light, long dark) {
  rzForeground(dark);
  rzLine(x1, y + 1, x2, y + 1);
  rzForeground(light);
  rzLine(x1, y, x2, y);
}

void vokdrawFocusRect(VokElement*, int x1, int y1, int x2, int y2) {
  if (!rzActiveCanvas()) return;
  // Canvases that publish no device context (memory planes) get none.
  const char* text = rzGetAttribute("HDC");
  void* handle = nullptr;
  if (!text || sscanf(text, "%p", &handle) != 1 || !handle) return;
  rzUpdateYAxis(&y1);
  rzUpdateYAxis(&y2);
  RECT r;
  r.left = x1 < x2 ? x1 : x2;
  r.top = y1 < y2 ? y1 : y2;
  r.right = r.left + abs(x2 - x1) + 1;
  r.bottom = r.top + abs(y2 - y1) + 1;
  DrawFocusRect((HDC)handle, &r);
}
