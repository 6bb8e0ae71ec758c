// The GDI base driver's record, the current-record switch and the attribute
// slots: colours, pens, brushes, clip regions, fonts and the named
// attributes "USERLINESTYLE", "HDC" and "SIMPENFILLPOLY".
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "graphics/drivers/gdi.h"
#include "graphics/text/text_anchor.h"
#include "platform/comdlg.h"
#include "platform/user.h"

namespace {
// The record the attribute slots and attribute setters below work on, since they receive no canvas
// argument. It does not own what it points to: activate sets it, deactivate clears it, and
// rzwinKillCanvas clears it when that very record is killed.
RzGdiCanvas* current = nullptr;

RzGdiCanvas* cur() {
  return current;
}

// A static text: byte 0 the count, then the dash lengths.
char userStyleText[RZ_GDI_USER_STYLE_MAX + 2];
// Shared by all canvases: the text getHdc returns holds only until its next call.
char hdcText[32];

// The value is a counted byte string, not plain text: {3, 5, -2, 4} stores the lengths 5, -2 and
// 4. A null value drops the style, so updatePen goes back to the style set by lineStyle.
void setUserStyle(const char* value) {
  RzGdiCanvas* g = cur();
  if (!g) return;
  if (!value) {
    g->userStyleCount = 0;
  } else {
    // The record holds 30 lengths; longer styles are cut there.
    int n = (unsigned char)value[0];
    if (n > RZ_GDI_USER_STYLE_MAX) n = RZ_GDI_USER_STYLE_MAX;
    int kept = 0;
    for (int i = 0; i < n; i++) {
      // Read as signed, so a byte of 0xFE is kept as -2. The sign survives in the record and
      // updatePen takes the absolute value.
      const signed char d = (signed char)value[1 + i];
      if (d == 0 && value[1 + i] == '\0') break; // the text ended early
      g->userStyle[kept++] = d;
    }
    g->userStyleCount = kept;
  }
  rzwin::updatePen(g);
}
// Gives back the form setUserStyle reads, with the sign kept in the low byte. The buffer has room
// for the count, 30 lengths and a closing zero, which the memset provides; the next call
// overwrites it.
char* getUserStyle() {
  RzGdiCanvas* g = cur();
  memset(userStyleText, 0, sizeof userStyleText);
  if (!g) return userStyleText;
  userStyleText[0] = (char)g->userStyleCount;
  for (int i = 0; i < g->userStyleCount; i++)
    userStyleText[1 + i] = (char)(g->userStyle[i] & 0xFF);
  return userStyleText;
}
char* getHdc() {
  RzGdiCanvas* g = cur();
  snprintf(hdcText, sizeof hdcText, "%p", g ? (void*)g->dc : nullptr);
  return hdcText;
}
// The three switches: the value's first character is stored.
void setSwitch(char* which, const char* value) {
  if (value) which[0] = value[0];
}
void setSimPenFillPoly(const char* value) {
  if (RzGdiCanvas* g = cur()) setSwitch(g->simPenFillPoly, value);
}
char* getSimPenFillPoly() {
  RzGdiCanvas* g = cur();
  return g ? g->simPenFillPoly : nullptr;
}
void setSimPattern8x8(const char* value) {
  if (RzGdiCanvas* g = cur()) setSwitch(g->simPattern8x8, value);
}
char* getSimPattern8x8() {
  RzGdiCanvas* g = cur();
  return g ? g->simPattern8x8 : nullptr;
}
void setSimXorText(const char* value) {
  if (RzGdiCanvas* g = cur()) setSwitch(g->simXorText, value);
}
char* getSimXorText() {
  RzGdiCanvas* g = cur();
  return g ? g->simXorText : nullptr;
}

// Three points as six ints: upper-left, upper-right and lower-left corners
// of the parallelogram a server image is drawn into.
void setImagePoints(const char* value) {
  RzGdiCanvas* g = cur();
  if (!g) return;
  if (!value) {
    g->imagePointsOn = 0;
    return;
  }
  int v[6];
  // The value is 24 raw bytes, not digits. It is copied because a char pointer need not be aligned
  // for int. The order is x0, y0, x1, y1, x2, y2.
  memcpy(v, value, sizeof v);
  for (int i = 0; i < 3; i++)
    g->imagePoints[i] = {v[2 * i], v[2 * i + 1]};
  g->imagePointsOn = 1;
}

// int w, int h, then w x h bytes, row 0 at the bottom, non-zero = drawn.
void setImageMask(const char* value) {
  RzGdiCanvas* g = cur();
  if (!g) return;
  // The old mask goes first, so a null value or a refused size leaves the canvas with no mask at
  // all.
  if (g->imageMask) DeleteObject(g->imageMask);
  g->imageMask = nullptr;
  if (!value) return;
  int wh[2];
  memcpy(wh, value, sizeof wh);
  // A mask larger than a screen's worth is refused rather than trusted.
  if (wh[0] <= 0 || wh[1] <= 0 || (long long)wh[0] * wh[1] > (1LL << 26)) return;
  // Inverted, so that drawn pixels become 1 bits; the pixel bytes start right after the two ints.
  // The record owns the bitmap until the next set or rzwinKillCanvas.
  g->imageMask = rzwin::maskBitmap(wh[0], wh[1], (const unsigned char*)value + sizeof wh, true);
}

RzAttribute userStyleAttribute = {"USERLINESTYLE", setUserStyle, getUserStyle};
// No setter: the device context can be read through the attribute but not replaced.
RzAttribute hdcAttribute = {"HDC", nullptr, getHdc};
RzAttribute simPenFillPolyAttribute = {"SIMPENFILLPOLY", setSimPenFillPoly, getSimPenFillPoly};
RzAttribute simPattern8x8Attribute = {"SIMPATTERN8X8", setSimPattern8x8, getSimPattern8x8};
RzAttribute simXorTextAttribute = {"SIMXORTEXT", setSimXorText, getSimXorText};
RzAttribute imagePointsAttribute = {"IMAGEPOINTS", setImagePoints, nullptr};
RzAttribute imageMaskAttribute = {"IMAGEMASK", setImageMask, nullptr};

// Puts a new object into the DC and deletes the one held before. The order matters: GDI does not
// delete a pen, brush or font that is still selected. Only the first call fills old, so it keeps
// the object the DC came with, which rzwinKillCanvas selects back.
template <typename T> void replaceSelected(HDC dc, T* held, T* old, T fresh) {
  HGDIOBJ previous = SelectObject(dc, fresh);
  if (!*old) *old = (T)previous;
  if (*held) DeleteObject(*held);
  *held = fresh;
}

void selectBrush(RzGdiCanvas* g, HBRUSH brush) {
  replaceSelected(g->dc, &g->brush, &g->oldBrush, brush);
}

// --- Attribute slots ---------------------------------------------------

long foreground(long colour) {
  if (RzGdiCanvas* g = cur()) {
    g->textColor = rzwinColorRef(g, colour);
    SetTextColor(g->dc, g->textColor);
  }
  return colour;
}

long background(long colour) {
  if (RzGdiCanvas* g = cur()) {
    g->backColor = rzwinColorRef(g, colour);
    SetBkColor(g->dc, g->backColor);
    if (g->backBrush) DeleteObject(g->backBrush);
    // The text background colour and this brush must change together, so the brush is made again
    // on each call.
    g->backBrush = CreateSolidBrush(g->backColor);
  }
  return colour;
}

int backOpacity(int o) {
  RzGdiCanvas* g = cur();
  if (g && (o == 0 || o == 1)) SetBkMode(g->dc, o == 0 ? OPAQUE : TRANSPARENT);
  return o;
}

int writeMode(int m) {
  RzGdiCanvas* g = cur();
  if (!g || m < 0 || m > 2) return m;
  static const int rop2[3] = {R2_COPYPEN, R2_XORPEN, R2_NOTXORPEN};
  SetROP2(g->dc, rop2[m]);
  // Image puts have no counterpart to the third mode here: modes 1 and 2 both give SRCINVERT,
  // while lines tell them apart through the ROP2 code.
  g->rop = m == 0 ? SRCCOPY : SRCINVERT;
  return m;
}

int lineStyle(int s) {
  if (RzGdiCanvas* g = cur()) {
    static const UINT styles[5] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
    // A style outside 0..4 leaves the stored one in place, yet the pen is still rebuilt. A user
    // style set through setUserStyle takes precedence over it in updatePen.
    if (s >= 0 && s <= 4) g->logPen.lopnStyle = styles[s];
    rzwin::updatePen(g);
  }
  return s;
}

int lineWidth(int w) {
  if (RzGdiCanvas* g = cur()) {
    g->logPen.lopnWidth.x = w;
    rzwin::updatePen(g);
  }
  return w;
}

int hatch(int s) {
  RzGdiCanvas* g = cur();
  if (!g || s < 0 || s > 5) return s;
  g->logBrush.lbStyle = BS_HATCHED;
  // Recording the colour used is what lets freshenBrush tell later that the brush is out of date.
  g->logBrush.lbColor = g->textColor;
  g->logBrush.lbHatch = (ULONG_PTR)s; // HS_HORIZONTAL .. HS_DIAGCROSS are 0..5
  selectBrush(g, CreateBrushIndirect(&g->logBrush));
  return s;
}

// Whether fills must tile a w x h pattern (style 3) or stipple (style 2)
// by hand: only on the older platform family, which brushes 8 x 8 only.
bool needsTiles(const RzGdiCanvas* g, int w, int h) {
  return g->simPattern8x8[0] != '0' && rzwinPlatformId() != 2 && g->kind != 2 && g->kind != 3 &&
         !(w == 8 && h == 8);
}

// Keeps the bitmap selected in a memory DC of its own as the tile copy,
// replacing the previous copy; or deletes it when no tiling is needed.
void keepTile(RzGdiCanvas* g, bool isPattern, HBITMAP bitmap, int w, int h) {
  HDC* dc = isPattern ? &g->patternDC : &g->stippleDC;
  HBITMAP* held = isPattern ? &g->patternBitmap : &g->stippleBitmap;
  HBITMAP* old = isPattern ? &g->patternOldBitmap : &g->stippleOldBitmap;
  if (*dc) {
    // The bitmap has to leave the DC before it can be deleted, hence the DC's first bitmap goes
    // back in ahead of both deletes.
    SelectObject(*dc, *old);
    DeleteObject(*held);
    DeleteDC(*dc);
    *dc = nullptr;
    *held = nullptr;
  }
  // The DC is created only when tiling is needed. If that fails the bitmap is dropped as well, and
  // needsPatternBlit then answers false because the DC is null.
  if (!needsTiles(g, w, h) || !(*dc = CreateCompatibleDC(g->dc))) {
    DeleteObject(bitmap);
    return;
  }
  *held = bitmap;
  *old = (HBITMAP)SelectObject(*dc, bitmap);
  (isPattern ? g->patternTileW : g->stippleTileW) = w;
  (isPattern ? g->patternTileH : g->stippleTileH) = h;
}

void stipple(int w, int h, const unsigned char* bytes) {
  RzGdiCanvas* g = cur();
  if (!g || w <= 0 || h <= 0 || !bytes) return;
  // Not inverted, unlike the image mask: in a monochrome pattern brush GDI paints 0 bits in the
  // text colour and 1 bits in the background colour, so non-zero bytes come out as foreground.
  HBITMAP bitmap = rzwin::maskBitmap(w, h, bytes, false);
  if (!bitmap) return;
  g->logBrush.lbStyle = BS_PATTERN;
  selectBrush(g, CreatePatternBrush(bitmap)); // the brush keeps its own copy
  // Decided on the new stipple's size, not the one the canvas still holds.
  keepTile(g, false, bitmap, w, h);
}

void pattern(int w, int h, const long* colours) {
  RzGdiCanvas* g = cur();
  if (!g || g->kind == 2 || w <= 0 || h <= 0 || !colours) return;
  // Made compatible with the canvas DC, not with the new memory DC: a fresh memory DC holds a
  // monochrome bitmap, and a bitmap made from it would lose the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(g->dc, w, h);
  HDC mem = CreateCompatibleDC(g->dc);
  if (!bitmap || !mem) {
    if (bitmap) DeleteObject(bitmap);
    if (mem) DeleteDC(mem);
    return;
  }
  HGDIOBJ old = SelectObject(mem, bitmap);
  const bool v = rzwinPlatformId() != 0;
  for (int i = 0; i < h; i++)
    for (int x = 0; x < w; x++) {
      // Input rows run bottom-up and bitmap rows top-down: with h = 4, bitmap row 0 takes input
      // row 3.
      const COLORREF c = rzwinColorRef(g, colours[(size_t)(h - 1 - i) * w + x]);
      if (v)
        SetPixelV(mem, x, i, c);
      else
        SetPixel(mem, x, i, c);
    }
  // A bitmap can be selected into only one DC at a time, so it must leave this one before keepTile
  // may select it into its own.
  SelectObject(mem, old);
  DeleteDC(mem);
  g->logBrush.lbStyle = BS_PATTERN;
  selectBrush(g, CreatePatternBrush(bitmap));
  keepTile(g, true, bitmap, w, h);
}

// Rebuilds the brush from what the record stores, which is why freshenBrush can call it again
// after a colour change. Styles 2 and 3 leave the brush as it is while the record has no stipple
// or pattern.
int interiorStyle(int s) {
  RzGdiCanvas* g = cur();
  if (!g) return s;
  RzCanvasRecord* r = g->record;
  switch (s) {
  case 0:
    g->logBrush.lbStyle = BS_SOLID;
    g->logBrush.lbColor = g->textColor;
    selectBrush(g, CreateSolidBrush(g->textColor));
    break;
  case 1: hatch(r->hatchStyle); break;
  case 2:
    if (r->stipple) stipple(r->stippleWidth, r->stippleHeight, r->stipple);
    break;
  case 3:
    if (r->pattern) pattern(r->patternWidth, r->patternHeight, r->pattern);
    break;
  default: break;
  }
  return s;
}

// --- Clipping ----------------------------------------------------------

void selectRegion(RzGdiCanvas* g, HRGN region) {
  SelectClipRgn(g->dc, region);
  if (g->clipRegion) DeleteObject(g->clipRegion);
  g->clipRegion = region;
  g->clipIsRect = 0;
}

int clip(int mode) {
  RzGdiCanvas* g = cur();
  if (!g) return mode;
  RzCanvasRecord* r = g->record;
  if (mode == 0) {
    selectRegion(g, nullptr);
  } else if (mode == 1) {
    // GDI leaves out a region's right and bottom edges while the record's limits are inclusive: a
    // clip of 10..19 becomes 10..20. INT32_MAX stays as it is because adding 1 would overflow.
    const int right = r->clipXmax < INT32_MAX ? r->clipXmax + 1 : INT32_MAX;
    const int bottom = r->clipYmax < INT32_MAX ? r->clipYmax + 1 : INT32_MAX;
    // The rectangle's region is set anew rather than made and freed: a
    // table clips every cell's text to its cell.
    if (g->clipRegion && g->clipIsRect &&
        SetRectRgn(g->clipRegion, r->clipXmin, r->clipYmin, right, bottom)) {
      // Changing the region does not reach the DC, which holds a copy, so it must be selected
      // again.
      SelectClipRgn(g->dc, g->clipRegion);
    } else {
      selectRegion(g, CreateRectRgn(r->clipXmin, r->clipYmin, right, bottom));
      g->clipIsRect = 1;
    }
  } else if (mode == 2) {
    selectRegion(g, CreatePolygonRgn(g->clipPoints, g->clipPointCount, ALTERNATE));
  }
  return mode;
}

void clipArea(int* xmin, int* xmax, int* ymin, int* ymax) {
  RzGdiCanvas* g = cur();
  // Outside rectangle clipping the call changes nothing, not even the stored limits.
  if (!g || !xmin || !xmax || !ymin || !ymax || g->record->clipMode != 1) return;
  RzCanvasRecord* r = g->record;
  r->clipXmin = *xmin;
  r->clipXmax = *xmax;
  r->clipYmin = *ymin;
  r->clipYmax = *ymax;
  clip(1);
}

// --- Fonts ---------------------------------------------------------------

void storeMetrics(RzGdiCanvas* g) {
  TEXTMETRICA tm{};
  GetTextMetrics(g->dc, &tm);
  g->fontMaxWidth = tm.tmMaxCharWidth;
  g->fontLineHeight = tm.tmHeight + tm.tmExternalLeading;
  g->fontAscent = tm.tmAscent;
  g->fontDescent = tm.tmDescent;
}

// A font that could not be made is passed in as null; the canvas then keeps its font and the
// metrics that match it.
void selectFont(RzGdiCanvas* g, HFONT font) {
  if (!font) return;
  replaceSelected(g->dc, &g->font, &g->oldFont, font);
  storeMetrics(g);
}

// Points to pixels on x, as rzMM2Pixel does.
int pointsToPixels(const RzGdiCanvas* g, int points) {
  // Truncated, not rounded: 12 points at an xRes of 3.78 give 15.97, hence 15 pixels.
  return (int)(points / 2.84 * g->record->xRes);
}

// A positive size is in points, a negative one in pixels. Points are written back through size as
// negative pixels: 12 may become -15, and the next call with the same variable takes it as 15
// pixels without converting twice.
void makeFont(RzGdiCanvas* g, int* typeface, int* style, int* size) {
  const int pixels = *size > 0 ? pointsToPixels(g, *size) : -*size;
  if (*size > 0) *size = -pixels;
  const int weight = (*style == 1 || *style == 3) ? FW_BOLD : FW_NORMAL;
  const DWORD italic = (*style == 2 || *style == 3) ? 1 : 0;
  DWORD family = 0;
  const char* face = "System";
  if (*typeface == 1) family = FF_MODERN, face = "Courier New";
  if (*typeface == 2) family = FF_ROMAN, face = "Times New Roman";
  if (*typeface == 3) family = FF_SWISS, face = "Arial";
  // A negative height asks GDI for the character height, without the internal leading that a
  // positive cell height would include.
  selectFont(g, CreateFont(-pixels, 0, g->escapement, g->escapement, weight, italic, 0, 0,
                           DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           family, face));
}

void font(int* typeface, int* style, int* size) {
  RzGdiCanvas* g = cur();
  if (!g || !typeface || !style || !size) return;
  // Forgetting the native description makes a later change of angle rebuild the font from the
  // typeface.
  g->nativeText[0] = '\0';
  makeFont(g, typeface, style, size);
}

void nativeFont(char* text);

double textOrientation(double degrees) {
  RzGdiCanvas* g = cur();
  if (!g) return degrees;
  // GDI angles are in tenths of a degree: 45.07 becomes 450. A change that stays within the same
  // tenth keeps the font.
  const int e = (int)std::trunc(degrees * 10);
  if (e != g->escapement) {
    g->escapement = e;
    RzCanvasRecord* r = g->record;
    // A native font keeps its own face and size: it is made again from its
    // description at the new angle, not from the typeface it maps to.
    if (g->nativeText[0] && strcmp(g->nativeText, r->nativeFont) == 0)
      nativeFont(r->nativeFont);
    else
      makeFont(g, &r->typeface, &r->fontStyle, &r->fontSize);
  }
  return degrees;
}

// Copies at most LF_FACESIZE - 1 characters of a face: descriptions come
// from callers and may be far longer than a face can hold.
void copyFace(char* face, const char* from, size_t n) {
  if (n > LF_FACESIZE - 1) n = LF_FACESIZE - 1;
  memcpy(face, from, n);
  face[n] = '\0';
}

// face:WORD,WORD:size
void parseFontSpec(const char* text, char* face, int* size, int* weight, int* italic,
                   int* underline, int* strike) {
  const char* colon = strchr(text, ':');
  copyFace(face, text, (size_t)(colon - text));
  const char* p = colon + 1;
  while (*p && *p != ':') {
    const char* end = p;
    while (*end && *end != ',' && *end != ':')
      end++;
    const size_t n = (size_t)(end - p);
    // The lengths must agree too, so "BOLDER" is not taken for BOLD.
    auto is = [&](const char* word) { return n == strlen(word) && strncmp(p, word, n) == 0; };
    if (is("BOLD")) *weight = 700;
    if (is("ITALIC")) *italic = 1;
    if (is("UNDERLINE")) *underline = 1;
    if (is("STRIKEOUT")) *strike = 1;
    // Steps past a comma only. A colon or the end of the text stays under p, which ends the loop
    // and lets the test below tell whether a size follows.
    p = *end == ',' ? end + 1 : end;
  }
  // A missing or empty size gives 9, but one that does not start with a number leaves the caller's
  // value, 12 from nativeFont.
  if (*p == ':') {
    if (p[1] == '\0')
      *size = 9;
    else
      sscanf(p + 1, "%d", size);
  } else {
    *size = 9;
  }
}

// The description stays the caller's text; the record's copy is what a
// cancelled dialog gives back.
void keepNativeText(RzGdiCanvas* g, const char* text) {
  snprintf(g->nativeText, sizeof g->nativeText, "%s", text);
}

// "-d": the font chosen in the font dialog. The description becomes
// "face, height style" with " -u" and " -k" for underline and strike-out.
void dialogFont(RzGdiCanvas* g, char* text) {
  LOGFONTA lf{};
  CHOOSEFONTA cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = GetForegroundWindow();
  cf.lpLogFont = &lf;
  cf.Flags = CF_EFFECTS | CF_SCREENFONTS;
  if (!ChooseFont(&cf)) {
    // Cancelled: font and description stay as they were.
    snprintf(text, RZ_NATIVE_FONT_SIZE, "%s", g->nativeText);
    return;
  }
  // The chosen font takes the canvas's text angle, as every other font does.
  lf.lfEscapement = lf.lfOrientation = g->escapement;
  HFONT f = CreateFontIndirect(&lf);
  if (!f) {
    snprintf(text, RZ_NATIVE_FONT_SIZE, "%s", g->nativeText);
    return;
  }
  selectFont(g, f);
  // Any weight other than FW_NORMAL counts as bold, light ones included. The style number is 0
  // plain, 1 bold, 2 italic, 3 both.
  const bool bold = lf.lfWeight != FW_NORMAL, italic = lf.lfItalic != 0;
  const int style = bold ? (italic ? 3 : 1) : (italic ? 2 : 0);
  lf.lfFaceName[LF_FACESIZE - 1] = '\0';
  // nativeFont can read this text back: a negative height such as -16 is taken there as pixels and
  // passed on unchanged, so the size does not drift.
  snprintf(text, RZ_NATIVE_FONT_SIZE, "%s, %d %d%s%s", lf.lfFaceName, (int)lf.lfHeight, style,
           lf.lfUnderline ? " -u" : "", lf.lfStrikeOut ? " -k" : "");
  keepNativeText(g, text);
  RzCanvasRecord* r = g->record;
  r->fontStyle = style;
  r->fontSize = (int)lf.lfHeight;
  const char* face = lf.lfFaceName;
  // Only a part of the face name has to match, and a later match replaces an earlier one. An
  // unknown face leaves the record's typeface as it was.
  if (strstr(face, "Times")) r->typeface = 2;
  if (strstr(face, "Courier")) r->typeface = 1;
  if (strstr(face, "Arial")) r->typeface = 3;
  if (strstr(face, "Helv")) r->typeface = 3;
  if (strstr(face, "System")) r->typeface = 0;
}

void nativeFont(char* text) {
  RzGdiCanvas* g = cur();
  if (!g || !text) return;
  if (strncmp(text, "-d", 2) == 0) {
    dialogFont(g, text);
    return;
  }
  char face[LF_FACESIZE] = "";
  // These values stand for whatever the description leaves out; "Arial" alone is a plain font of
  // 12 points.
  int size = 12, weight = FW_NORMAL, italic = 0, underline = 0, strike = 0, style = 0;
  if (strchr(text, ':')) {
    parseFontSpec(text, face, &size, &weight, &italic, &underline, &strike);
  } else {
    const char* comma = strchr(text, ',');
    copyFace(face, text, comma ? (size_t)(comma - text) : strlen(text));
    if (comma) {
      char f1 = 0, f2 = 0;
      // "Arial, -16 1 -u -k" gives size -16, style 1 and both flags. The scan stops at the first
      // part that does not fit, and the rest keep their defaults.
      sscanf(comma + 1, " %d %d -%c -%c", &size, &style, &f1, &f2);
      for (char f : {f1, f2}) {
        if (f == 'k') strike = 1;
        if (f == 'u') underline = 1;
      }
    }
    if (style == 1 || style == 3) weight = FW_BOLD;
    if (style == 2 || style == 3) italic = 1;
  }
  const int height = size >= 0 ? -pointsToPixels(g, size) : size;
  HFONT f = CreateFont(height, 0, g->escapement, g->escapement, weight, (DWORD)italic,
                       (DWORD)underline, (DWORD)strike, DEFAULT_CHARSET, OUT_TT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_MODERN, face);
  // The record and the kept description change only after this point, so a failure leaves them
  // matching the font still in use.
  if (!f) return;
  selectFont(g, f);
  keepNativeText(g, text);
  RzCanvasRecord* r = g->record;
  const bool bold = weight != FW_NORMAL;
  r->fontStyle = bold ? (italic ? 3 : 1) : (italic ? 2 : 0);
  r->fontSize = size;
  if (strstr(face, "Times")) r->typeface = 2;
  if (strstr(face, "Courier")) r->typeface = 1;
  if (strstr(face, "Arial")) r->typeface = 3;
  if (strstr(face, "Helv")) r->typeface = 3;
  if (strstr(face, "System")) r->typeface = 0;
}

int textAlignment(int a) {
  RzGdiCanvas* g = cur();
  if (!g) return a;
  // GDI has no middle: the text slot places the middle alignments itself.
  // A value outside 0..11 sets the top-left alignment.
  const RzAnchor anchor =
      a >= 0 && a < 12 ? rzTextAnchor(a) : RzAnchor{RzAnchorX::left, RzAnchorY::top};
  const UINT h = anchor.x == RzAnchorX::centre  ? TA_CENTER
                 : anchor.x == RzAnchorX::right ? TA_RIGHT
                                                : TA_LEFT;
  // Vertical anchors other than top and bottom use the baseline as their reference.
  const UINT v = anchor.y == RzAnchorY::top      ? TA_TOP
                 : anchor.y == RzAnchorY::bottom ? TA_BOTTOM
                                                 : TA_BASELINE;
  SetTextAlign(g->dc, h | v);
  return a;
}

// Works only at 8 bits per pixel or fewer, where colours go through a palette.
void palette(int n, const long* colours, int /*mode*/) {
  RzGdiCanvas* g = cur();
  if (!g || g->record->bpp > 8 || n <= 0 || !colours) return;
  // Up to 245 colours, the first ten system colours are put in front: n = 200 makes 210 entries
  // with colour 0 at entry 10. With more, the caller's colours stand alone.
  const int extra = n > 245 ? 0 : 10, total = n + extra;
  LOGPALETTE* lp =
      (LOGPALETTE*)calloc(1, sizeof(LOGPALETTE) + (size_t)total * sizeof(PALETTEENTRY));
  if (!lp) return;
  lp->palVersion = 0x300;
  lp->palNumEntries = (WORD)total;
  if (extra) GetSystemPaletteEntries(g->dc, 0, 10, lp->palPalEntry);
  for (int i = 0; i < n; i++) {
    PALETTEENTRY& e = lp->palPalEntry[extra + i];
    e.peRed = (BYTE)((colours[i] >> 16) & 0xFF);
    e.peGreen = (BYTE)((colours[i] >> 8) & 0xFF);
    e.peBlue = (BYTE)(colours[i] & 0xFF);
  }
  for (int i = 0; i < total; i++)
    lp->palPalEntry[i].peFlags = PC_NOCOLLAPSE;
  if (g->palette) {
    // The original palette goes back before the delete, because a selected palette must not be
    // deleted. It also means that the SelectPalette below returns the original again for
    // oldPalette.
    SelectPalette(g->dc, g->oldPalette, FALSE);
    DeleteObject(g->palette);
  }
  g->palette = CreatePalette(lp);
  free(lp);
  g->oldPalette = SelectPalette(g->dc, g->palette, FALSE);
  RealizePalette(g->dc);
}

int activate(void* data) {
  rzwinSetCurrent((RzGdiCanvas*)data);
  return 0;
}
void deactivate() {
  rzwinSetCurrent(nullptr);
}
} // namespace

namespace rzwin {
// A monochrome bitmap of rows of whole 16-bit words, bitmap row i taking
// input row h - 1 - i; a non-zero byte clears its bit, and with invert
// every bit is turned over at the end.
HBITMAP maskBitmap(int w, int h, const unsigned char* bytes, bool invert) {
  if (w <= 0 || h <= 0 || !bytes) return nullptr;
  // CreateBitmap expects rows padded to 16 bits: a width of 17 takes 4 bytes. The leftmost pixel
  // is the top bit, so x = 10 lands on 0x20 of byte 1. The caller owns the bitmap returned.
  const size_t stride = (size_t)((w + 15) / 16) * 2;
  unsigned char* bits = (unsigned char*)malloc(stride * (size_t)h);
  if (!bits) return nullptr;
  memset(bits, 0xFF, stride * (size_t)h);
  for (int i = 0; i < h; i++) {
    const unsigned char* in = bytes + (size_t)(h - 1 - i) * w;
    for (int x = 0; x < w; x++)
      if (in[x]) bits[(size_t)i * stride + x / 8] &= (unsigned char)~(0x80 >> (x % 8));
  }
  if (invert)
    for (size_t k = 0; k < stride * (size_t)h; k++)
      bits[k] = (unsigned char)~bits[k];
  HBITMAP bitmap = CreateBitmap(w, h, 1, 1, bits);
  free(bits);
  return bitmap;
}
} // namespace rzwin

// Swaps red and blue, as COLORREF keeps red in the low byte: 0xFF8000 becomes 0x0080FF. At 8 bits
// or fewer the high byte asks GDI for the nearest colour of the selected palette.
COLORREF rzwinColorRef(const RzGdiCanvas* g, long colour) {
  const COLORREF c =
      (COLORREF)(((colour >> 16) & 0xFF) | (colour & 0xFF00) | ((colour & 0xFF) << 16));
  return g && g->record && g->record->bpp <= 8 ? c | 0x02000000 : c;
}

namespace {
// -1 means not read yet; setting that value through rzwinSetPlatformId makes the next query ask
// the system again.
int platformId = -1;
}

int rzwinPlatformId() {
  if (platformId == -1) {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    // If the query fails, the NT family is assumed, so no tiling by hand takes place.
    platformId = GetVersionEx(&info) ? (int)info.dwPlatformId : 2;
  }
  return platformId;
}
void rzwinSetPlatformId(int id) {
  platformId = id;
}

namespace rzwin {
// True only when a tile copy exists, so the matching DC can be used. The need is tested again
// because the switch or the platform identifier may have changed since keepTile ran.
bool needsPatternBlit(const RzGdiCanvas* g, int style) {
  const RzCanvasRecord* r = g->record;
  if (style == 3) return g->patternDC && needsTiles(g, r->patternWidth, r->patternHeight);
  if (style == 2) return g->stippleDC && needsTiles(g, r->stippleWidth, r->stippleHeight);
  return false;
}
} // namespace rzwin

RzGdiCanvas* rzwinGetCurrent() {
  return current;
}
void rzwinSetCurrent(RzGdiCanvas* gdi) {
  current = gdi;
}

namespace rzwin {
void updatePen(RzGdiCanvas* g) {
  g->logPen.lopnColor = g->textColor;
  // Selecting the original pen first frees the current one from the DC so that it can be deleted.
  if (g->oldPen) SelectObject(g->dc, g->oldPen);
  if (g->pen) DeleteObject(g->pen);
  LOGBRUSH lb = {BS_SOLID, g->textColor, 0};
  DWORD dashes[RZ_GDI_USER_STYLE_MAX];
  for (int i = 0; i < g->userStyleCount; i++)
    dashes[i] = (DWORD)(g->userStyle[i] < 0 ? -g->userStyle[i] : g->userStyle[i]);
  const DWORD n = (DWORD)g->userStyleCount;
  // Cosmetic pens exist only in width 1, so other widths need a geometric pen. A user style needs
  // ExtCreatePen in both cases; a plain pen of width 1 comes from logPen.
  if (g->logPen.lopnWidth.x != 1) {
    const DWORD style = PS_GEOMETRIC | (n ? PS_USERSTYLE : g->logPen.lopnStyle);
    g->pen = ExtCreatePen(style, (DWORD)g->logPen.lopnWidth.x, &lb, n, n ? dashes : nullptr);
  } else if (n) {
    g->pen = ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, &lb, n, dashes);
  } else {
    g->pen = CreatePenIndirect(&g->logPen);
  }
  // A pen the device refuses (a style of zero lengths, an odd width) must
  // not leave the DC drawing with whatever pen it held before: fall back to
  // a plain pen of the same colour and width, then of width 1.
  if (!g->pen) g->pen = CreatePen(PS_SOLID, g->logPen.lopnWidth.x, g->textColor);
  if (!g->pen) g->pen = CreatePen(PS_SOLID, 1, g->textColor);
  HGDIOBJ previous = SelectObject(g->dc, g->pen);
  if (!g->oldPen) g->oldPen = (HPEN)previous;
}

void freshenPen(RzGdiCanvas* g) {
  // updatePen is where lopnColor is brought up to date, so a difference means the pen was made
  // before the last foreground call.
  if (g->logPen.lopnColor != g->textColor) updatePen(g);
}

void freshenBrush(RzGdiCanvas* g) {
  const int style = g->record->interiorStyle;
  // A pattern brings its own colours, so a new foreground does not affect it.
  if (style != 3 && g->logBrush.lbColor != g->textColor) {
    // Set here because stipple does not touch lbColor; without it the brush would be rebuilt on
    // each call.
    g->logBrush.lbColor = g->textColor;
    // Works on the current record rather than on g, so g must be the current one here.
    interiorStyle(style);
  }
}
} // namespace rzwin

// Returns null when memory runs out, before anything in record has changed. The canvas starts with
// solid lines of width 1, copying image puts and the three switches on. It does not become current
// here.
RzGdiCanvas* rzwinCreateCanvas(RzCanvasRecord* record, HWND window, HDC dc, int kind) {
  RzGdiCanvas* g = (RzGdiCanvas*)calloc(1, sizeof(RzGdiCanvas));
  if (!g) return nullptr;
  g->clipPoints = (POINT*)calloc(4, sizeof(POINT));
  if (!g->clipPoints) {
    free(g);
    return nullptr;
  }
  g->clipPointCount = 4;
  g->record = record;
  record->driverData = g;
  g->window = window;
  g->dc = dc;
  record->invertY = 1;
  g->nullPen = CreatePen(PS_NULL, 0, 0);
  g->logPen = {PS_SOLID, {1, 0}, 0};
  g->logBrush = {BS_SOLID, 0, 3};
  g->kind = kind;
  g->rop = SRCCOPY;
  SetStretchBltMode(dc, COLORONCOLOR);
  strcpy(g->simPenFillPoly, "1");
  strcpy(g->simPattern8x8, "1");
  strcpy(g->simXorText, "1");
  for (RzAttribute* a :
       {&userStyleAttribute, &hdcAttribute, &simPenFillPolyAttribute, &simPattern8x8Attribute,
        &simXorTextAttribute, &imagePointsAttribute, &imageMaskAttribute})
    rzRegisterAttribute(record, a);
  return g;
}

// Releases the GDI objects and buffers made for the record, but not the DC, the window or the
// structure itself.
void rzwinKillCanvas(void* data) {
  RzGdiCanvas* g = (RzGdiCanvas*)data;
  if (!g) return;
  free(g->clipPoints);
  g->clipPoints = nullptr;
  free(g->dibBuffer);
  g->dibBuffer = nullptr;
  g->dibBufferSize = 0;
  for (HDC* dc : {&g->patternDC, &g->stippleDC}) {
    if (!*dc) continue;
    const bool isPattern = dc == &g->patternDC;
    SelectObject(*dc, isPattern ? g->patternOldBitmap : g->stippleOldBitmap);
    DeleteObject(isPattern ? g->patternBitmap : g->stippleBitmap);
    DeleteDC(*dc);
    *dc = nullptr;
  }
  if (g->imageMask) DeleteObject(g->imageMask);
  g->imageMask = nullptr;
  if (g->clipRegion) {
    SelectClipRgn(g->dc, nullptr);
    DeleteObject(g->clipRegion);
  }
  // The DC's original objects go back before the deletes, since GDI does not delete a selected
  // one.
  if (g->oldFont) SelectObject(g->dc, g->oldFont);
  if (g->oldPen) SelectObject(g->dc, g->oldPen);
  if (g->oldBrush) SelectObject(g->dc, g->oldBrush);
  if (g->font) DeleteObject(g->font);
  if (g->pen) DeleteObject(g->pen);
  if (g->brush) DeleteObject(g->brush);
  if (g->nullPen) DeleteObject(g->nullPen);
  if (g->backBrush) DeleteObject(g->backBrush);
  if (g->palette) {
    SelectPalette(g->dc, g->oldPalette, FALSE);
    DeleteObject(g->palette);
  }
  // Cleared handles keep a second call from deleting the same objects again.
  g->font = nullptr;
  g->pen = g->nullPen = nullptr;
  g->brush = g->backBrush = nullptr;
  g->palette = nullptr;
  g->clipRegion = nullptr;
  // A killed record must not stay current: slots would work on freed memory.
  if (current == g) current = nullptr;
}

// Apart from activate and killCanvas, which are handed the record, and deactivate, the slots set
// here do their work on the current record, so activate must run before them.
void rzwinInitTable(RzCanvasRecord* record) {
  RzDriverTable& t = record->table;
  t.clip = clip;
  t.clipArea = clipArea;
  t.backOpacity = backOpacity;
  t.writeMode = writeMode;
  t.lineStyle = lineStyle;
  t.lineWidth = lineWidth;
  t.interiorStyle = interiorStyle;
  t.hatch = hatch;
  t.stipple = stipple;
  t.pattern = pattern;
  t.font = font;
  t.nativeFont = nativeFont;
  t.textAlignment = textAlignment;
  t.textOrientation = textOrientation;
  t.palette = palette;
  t.background = background;
  t.foreground = foreground;
  t.killCanvas = rzwinKillCanvas;
  t.activate = activate;
  t.deactivate = deactivate;
  rzwin::initDrawSlots(record);
}

bool rzwinIsGdiRecord(const RzCanvasRecord* record) {
  // foreground is local to this file, so its address in a table marks a table filled by
  // rzwinInitTable or copied from one. A record without driverData is refused even if its slots
  // are set.
  return record && record->table.foreground == foreground && record->driverData;
}
