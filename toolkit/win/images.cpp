// Native images and owner-drawn controls. An image element becomes a
// native record: a 4- or 8-bit DIB of its palette indices (rows bottom-up)
// with a word-aligned transparency mask (rows top-down). Device bitmaps are
// made from it, greyed for inactive buttons, and owner-drawn buttons,
// image toggles and image labels paint themselves from those bitmaps.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "toolkit/win/driver.h"

namespace {

// Colours in red, green, blue order. vokwinImagePalette takes row i for entry i when the image's
// own text for that entry does not give three numbers.
const unsigned char kDefaults[16][3] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

int dimension(VokElement* image, const char* name) {
  const char* v = VokGetAttribute(image, name);
  return v ? atoi(v) : 0;
}

// True only when all three numbers were read. sscanf may have written one or two of them before
// failing, so after false the caller has to set r, g and b afresh, as both branches in
// vokwinImagePalette do.
bool threeNumbers(const char* text, int* r, int* g, int* b) {
  return text && sscanf(text, "%d %d %d", r, g, b) == 3;
}

BYTE byteOf(int v) {
  return static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Counts palette entries by probing the attributes "16", "17" and so on until one is missing. The
// result lies between 16 and 256, and a gap ends the count: with "16", "17" and "19" set it is 18,
// and "19" is not used.
int paletteSize(VokElement* image) {
  int n = 16;
  char name[16];
  while (n < 256) {
    snprintf(name, sizeof name, "%d", n);
    if (!VokGetAttribute(image, name)) break;
    ++n;
  }
  return n;
}

// The type is checked before the cast, because `native` of another kind of element need not point
// to a VokNativeImage. Null also means an image that is not mapped yet.
VokNativeImage* nativeOf(VokElement* image) {
  return image && image->type == vokTypeImage ? static_cast<VokNativeImage*>(image->native)
                                              : nullptr;
}

VokElement* imageNamed(const char* name) {
  VokElement* e = name ? VokFindByName(name) : nullptr;
  return e && e->type == vokTypeImage ? e : nullptr;
}

COLORREF background(VokElement* owner) {
  COLORREF c;
  if (owner && vokwinGetColorRef(owner, "BGCOLOR", &c)) return c;
  return GetSysColor(COLOR_BTNFACE);
}

} // namespace

// Fills n entries and reports which one is transparent, or -1. The first entry below 16 whose text
// is exactly BGCOLOR becomes the transparent one; later ones take the same colour but do not move
// the index. The palette must have room for n entries, and for at least one when HOTSPOT is set.
void vokwinImagePalette(VokElement* image, RGBQUAD* palette, int n, int* transparent) {
  *transparent = -1;
  char name[16];
  for (int i = 0; i < n && i < 256; ++i) {
    snprintf(name, sizeof name, "%d", i);
    const char* v = VokGetAttribute(image, name);
    int r = 0, g = 0, b = 0;
    if (i < 16) {
      if (v && strcmp(v, "BGCOLOR") == 0) {
        v = VokGetAttribute(image, "BGCOLOR");
        if (*transparent == -1) *transparent = i;
      }
      if (!threeNumbers(v, &r, &g, &b)) {
        r = kDefaults[i][0];
        g = kDefaults[i][1];
        b = kDefaults[i][2];
      }
    } else if (!threeNumbers(v, &r, &g, &b)) {
      r = g = b = 0; // an entry beyond 15 without three numbers is black
    }
    palette[i] = RGBQUAD{byteOf(b), byteOf(g), byteOf(r), 0};
  }
  // An image with a hot spot needs a transparent entry, so entry 0 is taken when no entry asked
  // for BGCOLOR. It is made black as well.
  if (VokGetAttribute(image, "HOTSPOT") && *transparent == -1) {
    *transparent = 0;
    palette[0] = RGBQUAD{0, 0, 0, 0};
  }
  // vokwinImageToBitmap reads the index back from this attribute on each call, so it has to be
  // written even when it is -1.
  VokSetAttributeFormat(image, "_TRANSP_INDEX", "%d", *transparent);
}

// Builds the native record once. An image that already has one is left alone, so changed pixels or
// colours show only after vokwinDestroyImage has cleared `native`. Bad sizes, short data or failed
// allocations leave `native` null, and callers test that instead of a result.
void vokwinMapImage(VokElement* image) {
  if (!image || image->type != vokTypeImage || image->native) return;
  int w = dimension(image, "WIDTH"), h = dimension(image, "HEIGHT");
  const auto* indices = static_cast<const unsigned char*>(image->data);
  // The upper limit keeps the stride arithmetic inside an int: the widest row gives 65536 * 8 + 31
  // = 524319 bits.
  if (w <= 0 || h <= 0 || w > 65536 || h > 65536 || !indices) return;
  // The element's own copy must hold every pixel it claims.
  if (image->dataSize < static_cast<size_t>(w) * static_cast<size_t>(h)) return;
  int n = paletteSize(image);
  auto* r = static_cast<VokNativeImage*>(calloc(1, sizeof(VokNativeImage)));
  if (!r) return;
  r->bits = n > 16 ? 8 : 4;
  r->colours = n;
  // DIB rows are padded to 4 bytes and mask rows to 2, as SetDIBits and CreateBitmap expect. For w
  // = 17 at 4 bits, (68 + 31) / 32 * 4 = 12 bytes of pixels and (17 + 15) / 16 * 2 = 4 bytes of
  // mask.
  r->stride = (w * r->bits + 31) / 32 * 4;
  r->maskStride = (w + 15) / 16 * 2;
  // The colour table has room for 256 entries whatever n is. The zeroed pixel and mask buffers
  // matter too, since the loop below sets bits in them with OR.
  r->info = static_cast<BITMAPINFO*>(calloc(1, sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)));
  r->pixels = static_cast<unsigned char*>(calloc(static_cast<size_t>(r->stride), h));
  r->mask = static_cast<unsigned char*>(calloc(static_cast<size_t>(r->maskStride), h));
  if (!r->info || !r->pixels || !r->mask) {
    free(r->info);
    free(r->pixels);
    free(r->mask);
    free(r);
    return;
  }
  BITMAPINFOHEADER& hd = r->info->bmiHeader;
  hd.biSize = sizeof(BITMAPINFOHEADER);
  hd.biWidth = w;
  hd.biHeight = h;
  hd.biPlanes = 1;
  hd.biBitCount = static_cast<WORD>(r->bits);
  hd.biCompression = BI_RGB;
  hd.biClrUsed = static_cast<DWORD>(n);
  int t = -1;
  vokwinImagePalette(image, r->info->bmiColors, n, &t);
  for (int y = 0; y < h; ++y) {
    const unsigned char* src = indices + static_cast<size_t>(y) * w;
    // A positive biHeight means that the last row comes first in memory, while the mask runs from
    // the top. With h = 3, source row 0 goes to pixel row 2 and to mask row 0.
    unsigned char* row = r->pixels + static_cast<size_t>(h - 1 - y) * r->stride;
    unsigned char* mrow = r->mask + static_cast<size_t>(y) * r->maskStride;
    for (int x = 0; x < w; ++x) {
      unsigned char p = src[x];
      // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
      // A set bit marks a transparent pixel.
      if (t != -1 && p == t) mrow[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
      // At 4 bits two pixels share a byte, the even one in the high half: indices 3 and 10 become
      // 0x3A.
      if (r->bits == 8)
        row[x] = p;
      else
        row[x / 2] |= static_cast<unsigned char>((x % 2 ? p & 0xF : (p & 0xF) << 4));
    }
  }
  image->native = r;
}

// Makes a new device bitmap, which the caller owns and must delete. The transparent entry is
// painted in the owner's background, or black without an owner, so the result fits that owner
// only. The colours are changed in the shared record for the length of the call and put back
// before it returns.
HBITMAP vokwinImageToBitmap(VokElement* image, HDC dc, VokElement* owner) {
  if (!image || image->type != vokTypeImage || !dc) return nullptr;
  if (!image->native) vokwinMapImage(image);
  VokNativeImage* r = nativeOf(image);
  if (!r) return nullptr;
  int w = r->info->bmiHeader.biWidth, h = r->info->bmiHeader.biHeight;
  HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
  if (!bitmap) return nullptr;
  RGBQUAD* pal = r->info->bmiColors;
  std::vector<RGBQUAD> keep(pal, pal + r->colours);
  const char* tv = VokGetAttribute(image, "_TRANSP_INDEX");
  int t = tv ? atoi(tv) : -1;
  // The index comes from attribute text, so it is checked against the palette before it is used to
  // write into it.
  if (t >= 0 && t < r->colours) {
    COLORREF c = owner ? background(owner) : RGB(0, 0, 0);
    if (owner && !VokGetAttribute(owner, "BGCOLOR")) c = background(owner);
    pal[t] = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
  }
  // Greying runs after the transparent entry has been replaced. With an owner that entry now
  // equals the background, so its distance is 0 and it stays background.
  if (VokGetAttribute(image, "_MAKE_INACTIVE")) {
    COLORREF b = background(owner ? owner : image);
    int br = GetRValue(b), bg = GetGValue(b), bb = GetBValue(b);
    for (int i = 0; i < r->colours; ++i) {
      int cr = pal[i].rgbRed, cg = pal[i].rgbGreen, cb = pal[i].rgbBlue;
      int distance = abs(cr - br) + abs(cg - bg) + abs(cb - bb);
      // Nearly white entries and those close to the background turn into the background, the rest
      // into half of it. On a background of 192, 192, 192 black becomes 96, 96, 96, white becomes
      // 192, 192, 192, and 190, 192, 195 is at distance 5 and becomes background too.
      if ((cr + cg + cb) / 3 > 250 || distance < 9)
        pal[i] = RGBQUAD{byteOf(bb), byteOf(bg), byteOf(br), 0};
      else
        pal[i] = RGBQUAD{byteOf(bb / 2), byteOf(bg / 2), byteOf(br / 2), 0};
    }
  }
  SetDIBits(dc, bitmap, 0, static_cast<UINT>(h), r->pixels, r->info, DIB_RGB_COLORS);
  // The record serves later calls with other owners, so it must leave here with the image's own
  // colours.
  for (int i = 0; i < r->colours; ++i)
    pal[i] = keep[static_cast<size_t>(i)];
  return bitmap;
}

// Maps the image if needed and joins its colour bitmap and mask into an icon, or into a cursor
// when kind is "CURSOR". The caller owns the handle.
HICON vokwinMakeIcon(VokElement* image, HDC dc, const char* kind) {
  VokNativeImage* r = nativeOf(image);
  if (!r) {
    vokwinMapImage(image);
    r = nativeOf(image);
  }
  if (!r || !dc) return nullptr;
  int w = dimension(image, "WIDTH"), h = dimension(image, "HEIGHT");
  if (w <= 0 || h <= 0) return nullptr;
  // No owner is passed, so transparent pixels come out black. Under a set mask bit, black leaves
  // the screen as it is.
  HBITMAP colour = vokwinImageToBitmap(image, dc, nullptr);
  HBITMAP mask = CreateBitmap(w, h, 1, 1, r->mask);
  HICON icon = nullptr;
  if (colour && mask) {
    ICONINFO info{};
    info.fIcon = kind && strcmp(kind, "CURSOR") == 0 ? FALSE : TRUE;
    if (!info.fIcon) {
      int x = 0, y = 0;
      const char* spot = VokGetAttribute(image, "HOTSPOT");
      // HOTSPOT is read as "x:y". Unless both numbers are there, the spot is 0, 0; negative
      // numbers are raised to 0 below.
      if (spot && sscanf(spot, "%d:%d", &x, &y) != 2) x = y = 0;
      info.xHotspot = static_cast<DWORD>(x < 0 ? 0 : x);
      info.yHotspot = static_cast<DWORD>(y < 0 ? 0 : y);
    }
    info.hbmMask = mask;
    info.hbmColor = colour;
    icon = CreateIconIndirect(&info);
  }
  // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not the icon was
  // made.
  if (colour) DeleteObject(colour);
  if (mask) DeleteObject(mask);
  return icon;
}

// Looks for an icon resource of the program first, whatever the kind, and then for an image
// element of that name. An icon made from an element is kept on the element, one for each kind,
// and belongs to it: callers must not destroy it.
HANDLE vokwinImageToCursorOrIcon(const char* name, HWND window, const char* kind) {
  if (!name) return nullptr;
  if (HICON icon = LoadIconA(GetModuleHandleA(nullptr), name)) return icon;
  VokElement* image = imageNamed(name);
  if (!image) return nullptr;
  const char* cache =
      kind && strcmp(kind, "CURSOR") == 0 ? "VOKWIN_HICON_CURSOR" : "VOKWIN_HICON_ICON";
  if (const char* cached = VokGetAttributeLocal(image, cache))
    return reinterpret_cast<HANDLE>(const_cast<char*>(cached));
  // A window that has no surface yet (a dialog being mapped is still
  // 0 x 0) gives no context: the screen's makes the same bitmaps.
  HDC dc = GetDC(window);
  if (!dc) {
    // The window is cleared along with the context, so that ReleaseDC below is given the same
    // window as the GetDC that succeeded.
    window = nullptr;
    dc = GetDC(nullptr);
  }
  if (!dc) return nullptr;
  HICON made = vokwinMakeIcon(image, dc, kind ? kind : "ICON");
  ReleaseDC(window, dc);
  if (made) VokSetAttributeRaw(image, cache, made);
  return made;
}

// Returns a bitmap that stays cached on the image, unlike vokwinImageToBitmap, whose result the
// caller deletes. Normal and inactive versions have separate slots, chosen by _MAKE_INACTIVE at
// the time of the call. The handle lives until vokwinDestroyImage.
HBITMAP vokwinImageBitmaps(const char* name, VokElement* element) {
  VokElement* image = imageNamed(name);
  if (!image) return nullptr;
  const char* cache =
      VokGetAttribute(image, "_MAKE_INACTIVE") ? "VOKWIN_HBITMAP_INACTIVE" : "VOKWIN_HBITMAP";
  if (const char* cached = VokGetAttributeLocal(image, cache))
    return reinterpret_cast<HBITMAP>(const_cast<char*>(cached));
  HWND w = element ? vokwinWindowOf(element) : nullptr;
  HDC dc = GetDC(w);
  if (!dc) return nullptr;
  HBITMAP bitmap = vokwinImageToBitmap(image, dc, element);
  ReleaseDC(w, dc);
  if (bitmap) VokSetAttributeRaw(image, cache, bitmap);
  return bitmap;
}

// Frees the record and the handles cached by vokwinImageBitmaps and vokwinImageToCursorOrIcon.
// Icons found as program resources were not put in a cache slot, so they are not destroyed here.
// Each slot is set to null after its handle is gone.
void vokwinDestroyImage(VokElement* image) {
  if (!image) return;
  if (VokNativeImage* r = nativeOf(image)) {
    free(r->info);
    free(r->pixels);
    free(r->mask);
    free(r);
  }
  image->native = nullptr;
  for (const char* cache : {"VOKWIN_HBITMAP", "VOKWIN_HBITMAP_INACTIVE"}) {
    if (const char* b = VokGetAttributeLocal(image, cache))
      DeleteObject(reinterpret_cast<HGDIOBJ>(const_cast<char*>(b)));
    VokSetAttributeRaw(image, cache, nullptr);
  }
  for (const char* cache : {"VOKWIN_HICON_CURSOR", "VOKWIN_HICON_ICON"}) {
    if (const char* icon = VokGetAttributeLocal(image, cache))
      DestroyIcon(reinterpret_cast<HICON>(const_cast<char*>(icon)));
    VokSetAttributeRaw(image, cache, nullptr);
  }
}

void vokwinDrawEdge(DRAWITEMSTRUCT* item) {
  RECT r = item->rcItem;
  DrawEdge(item->hDC, &r, (item->itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED,
           BF_RECT | BF_SOFT);
}

// DrawFocusRect inverts pixels, so a second call on the same rectangle would wipe the first one
// out. It belongs after the face has been painted.
void vokwinDrawFocusRect(DRAWITEMSTRUCT* item, int inset) {
  if (!(item->itemState & ODS_FOCUS)) return;
  RECT r = item->rcItem;
  InflateRect(&r, -inset, -inset);
  DrawFocusRect(item->hDC, &r);
}

// Paints the background around a picture at x, y (counted from the corner of rect) and leaves the
// picture's own place untouched, so that it does not flicker when it is drawn next. On return dc
// has no clip region.
void vokwinFillAroundImage(HDC dc, const RECT* rect, int x, int y, int w, int h, int border,
                           COLORREF colour) {
  RECT inner = *rect;
  InflateRect(&inner, -border, -border);
  HRGN region = CreateRectRgnIndirect(&inner);
  if (!region) return;
  // The hole is `border` smaller than the picture on each side. If it cannot be made, the whole
  // inner area is filled and the picture drawn afterwards still covers its part.
  HRGN hole = CreateRectRgn(rect->left + x + border, rect->top + y + border,
                            rect->left + x + w - border, rect->top + y + h - border);
  if (hole) {
    CombineRgn(region, region, hole, RGN_DIFF);
    DeleteObject(hole);
  }
  HBRUSH brush = CreateSolidBrush(colour);
  if (brush) {
    SelectClipRgn(dc, region);
    FillRect(dc, &inner, brush);
    SelectClipRgn(dc, nullptr);
    DeleteObject(brush);
  }
  DeleteObject(region);
}

// Paints the title centred on the face and the background around it. `border` is the width of the
// edge already drawn, which is kept free. A null title paints nothing at all.
void vokwinDrawButtonText(VokElement* button, DRAWITEMSTRUCT* item, const char* title, int border,
                          COLORREF bg) {
  if (!title) return;
  HDC dc = item->hDC;
  // A null answer to WM_GETFONT means that the control uses the system font.
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(item->hwndItem, WM_GETFONT, 0, 0));
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
  UINT align = GetTextAlign(dc);
  SetBkColor(dc, bg);
  COLORREF fg;
  if (item->itemState & ODS_DISABLED)
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  else if (vokwinGetColorRef(button, "FGCOLOR", &fg))
    SetTextColor(dc, fg);
  else
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  int len = static_cast<int>(strlen(title));
  // The title as shown: its "&" marks the mnemonic, drawn underlined, and
  // "&&" is one "&".
  RECT shown{0, 0, 0, 0};
  DrawTextA(dc, title, len, &shown, DT_SINGLELINE | DT_CALCRECT);
  SIZE extent{0, 0};
  GetTextExtentPoint32A(dc, title, len, &extent);
  // The height stays that of the plain measurement, but the width has to be that of the text
  // without its markers: "&Save" is as wide as "Save".
  extent.cx = shown.right - shown.left;
  const RECT& rc = item->rcItem;
  int W = rc.right - rc.left, H = rc.bottom - rc.top;
  int p = (item->itemState & ODS_SELECTED) ? 1 : 0;
  // x is the middle of the text and y its top. With W = 80, H = 25 and a text of 30 by 13, x = 40
  // and y = 6, so the cell runs from 25 to 55; a pressed button moves both by 1.
  int x = W / 2 + p, y = (H - extent.cy + 1) / 2 + p;
  RECT area = rc;
  InflateRect(&area, -border, -border);
  // The hole left for the text is the text's own cell (offsets are taken
  // from `area`, `border` inside rc): the text paints exactly that.
  vokwinFillAroundImage(dc, &area, x - extent.cx / 2 - border, y - border, extent.cx, extent.cy, 0,
                        bg);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  RECT cell{rc.left + x - extent.cx / 2, rc.top + y, rc.left + x - extent.cx / 2 + extent.cx,
            rc.top + y + extent.cy};
  DrawTextA(dc, title, len, &cell, DT_SINGLELINE | DT_LEFT | DT_TOP);
  SetTextAlign(dc, align);
  SelectObject(dc, old);
}

// Picks a picture for the state of the button, or the title when none applies, and paints it. A
// disabled button with IMAGE is taken as inactive before the pressed state is looked at. With both
// IMAGE and IMPRESS the pictures stand for the whole button and no edge is drawn.
void vokwinDrawButton(VokElement* button, DRAWITEMSTRUCT* item) {
  if (!button || !item || item->CtlType != ODT_BUTTON) return;
  const char* image = VokGetAttribute(button, "IMAGE");
  const char* inactiveName = VokGetAttribute(button, "IMINACTIVE");
  const char* press = VokGetAttribute(button, "IMPRESS");
  COLORREF bg = background(button);
  bool edge = !(image && press);
  int border = 2;
  bool off = VokGetAttributeBool(button, "ACTIVE") == 0;
  enum { Normal, Pressed, Inactive, Text } state;
  VokElement* picture = nullptr;
  if (image && off) {
    state = Inactive;
    picture = imageNamed(inactiveName);
    if (!picture) {
      picture = imageNamed(image);
      // vokwinImageToBitmap greys the colours only if it finds this attribute on the picture, so
      // it has to be set before that call.
      if (picture) VokSetAttribute(picture, "_MAKE_INACTIVE", "1");
    }
  } else if (press && item->itemAction && (item->itemState & ODS_SELECTED)) {
    state = Pressed;
    picture = imageNamed(press);
  } else if (image && item->itemAction) {
    state = Normal;
    picture = imageNamed(image);
  } else {
    state = Text;
  }
  HDC dc = item->hDC;
  const RECT& rc = item->rcItem;
  if (state == Text) {
    vokwinDrawEdge(item);
    vokwinDrawButtonText(button, item, VokGetAttribute(button, "TITLE"), 2, bg);
    vokwinDrawFocusRect(item, 2);
    return;
  }
  HBITMAP bitmap = picture ? vokwinImageToBitmap(picture, dc, button) : nullptr;
  if (state == Inactive && !inactiveName && picture)
    VokSetAttribute(picture, "_MAKE_INACTIVE", nullptr);
  if (!bitmap) return;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ was = memory ? SelectObject(memory, bitmap) : nullptr;
  int w = dimension(picture, "WIDTH"), h = dimension(picture, "HEIGHT");
  int W = rc.right - rc.left, H = rc.bottom - rc.top;
  const char* mv = VokGetAttribute(button, "IMMARGIN");
  int m = mv ? atoi(mv) : 2;
  // Without a memory context holding the bitmap there is nothing to copy from, so the button's
  // area is just filled with its background.
  if (!was) {
    HBRUSH b = CreateSolidBrush(bg);
    FillRect(dc, &rc, b);
    DeleteObject(b);
  } else if (state == Pressed) {
    int x = 0, y = 0;
    if (edge) {
      x = (W - 1 - 2 * border - w) / 2 + m + border;
      y = (H - 1 - 2 * border - h) / 2 + m + border;
    }
    vokwinFillAroundImage(dc, &rc, x, y, w, h, border, bg);
    BitBlt(dc, rc.left + x, rc.top + y, w, h, memory, 0, 0, SRCCOPY);
  } else {
    if (edge) vokwinDrawEdge(item);
    int b = edge ? border : 0;
    // A button that is held down but has no picture for it shows the normal one moved by 1. With W
    // = 40, w = 16 and an edge, x is (40 - 4 - 16) / 2 + 2 = 12, or 13 when pressed.
    int i = b + ((item->itemState & ODS_SELECTED) ? 1 : 0);
    int x = 0, y = 0;
    if (edge) {
      // Centred in the face inside the border: the margin is already part
      // of the face, so it is not added again.
      x = (W - 2 * border - w) / 2 + i;
      y = (H - 2 * border - h) / 2 + i;
    }
    vokwinFillAroundImage(dc, &rc, x, y, w, h, b, bg);
    BitBlt(dc, rc.left + x, rc.top + y, w, h, memory, 0, 0, SRCCOPY);
    vokwinDrawFocusRect(item, b);
  }
  (void)m;
  if (memory) {
    // A bitmap cannot be deleted while it is selected into a context, so the old object goes back
    // first.
    if (was) SelectObject(memory, was);
    DeleteDC(memory);
  }
  DeleteObject(bitmap);
}

// Paints an image label. Without a usable picture it paints nothing.
void vokwinDrawLabel(VokElement* label, DRAWITEMSTRUCT* item) {
  if (!label || !item || item->CtlType != ODT_BUTTON) return;
  VokElement* picture = imageNamed(VokGetAttribute(label, "IMAGE"));
  if (!picture) return;
  HDC dc = item->hDC;
  HBITMAP bitmap = vokwinImageToBitmap(picture, dc, label);
  if (!bitmap) return;
  // An action that is only a change of focus leaves the label as it is.
  if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    COLORREF bg = background(label);
    const RECT& rc = item->rcItem;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ was = memory ? SelectObject(memory, bitmap) : nullptr;
    if (was) {
      int w = dimension(picture, "WIDTH"), h = dimension(picture, "HEIGHT");
      int W = rc.right - rc.left, H = rc.bottom - rc.top;
      const char* a = VokGetAttribute(label, "ALIGNMENT");
      // The picture starts in the top left corner. ARIGHT moves it to the bottom right and ACENTER
      // to the middle in both directions: with W = 100 and w = 40, x is 60 or 30.
      int x = 0, y = 0;
      if (a && strcmp(a, "ARIGHT") == 0) {
        x = W - w;
        y = H - h;
      } else if (a && strcmp(a, "ACENTER") == 0) {
        x = (W - w) / 2;
        y = (H - h) / 2;
      }
      vokwinFillAroundImage(dc, &rc, x, y, w, h, 0, bg);
      BitBlt(dc, rc.left + x, rc.top + y, w, h, memory, 0, 0, SRCCOPY);
      SelectObject(memory, was);
    } else {
      HBRUSH b = CreateSolidBrush(bg);
      FillRect(dc, &rc, b);
      DeleteObject(b);
    }
    if (memory) DeleteDC(memory);
  }
  DeleteObject(bitmap);
}
