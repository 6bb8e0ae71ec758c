// What the layout measures with: font metrics and text extents, size
// attributes in pixels (SIZE in quarter and eighth characters, RASTERSIZE
// in pixels, screen fractions), and the decoration a dialog's window adds
// to its client area. A dialog's decoration is taken from the styles its
// window really has, so the layout and the window's client area agree.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "toolkit/vok_attributes.h"
#include "toolkit/vok_driver.h"
#include "toolkit/vok_hash.h"
#include "toolkit/win/attr_internal.h"
#include "toolkit/win/layout_internal.h"

namespace {

// The window a device context is taken of: the element's own, its box's
// dialog window, or the screen.
HWND metricsWindow(VokElement* e) {
  HWND w = vokwinWindowOf(e);
  return w && IsWindow(w) ? w : nullptr;
}

// Text measures with a font of the font cache depend on the font alone, so
// they are taken with one memory context kept for the purpose rather than
// a window's context fetched and released for every text of a layout; the
// metrics of each such font are kept too. Both go when the fonts do.
HDC measureDc = nullptr;
HGDIOBJ measureDcFont = nullptr;
// The font the context holds now: selected again only when it changes.
HFONT measureDcSelected = nullptr;
struct FontMetrics {
  HFONT font;
  int charWidth, charHeight;
};
FontMetrics metricsSeen[16];
int metricsCount = 0;

HFONT elementFont(VokElement* e) {
  const char* font = e ? vokwinLayoutFont(e) : nullptr;
  // Without a font the measures are a window's or the screen's context's.
  if (!font) vokwinLayoutUncached = true;
  return reinterpret_cast<HFONT>(const_cast<char*>(font));
}

HDC measuringDc(HFONT font) {
  if (!measureDc) {
    measureDc = CreateCompatibleDC(nullptr);
    if (!measureDc) return nullptr;
  }
  if (font == measureDcSelected) return measureDc;
  HGDIOBJ was = SelectObject(measureDc, font);
  if (!was) return nullptr;
  // The context's own font, put back before the context goes.
  if (!measureDcFont) measureDcFont = was;
  measureDcSelected = font;
  return measureDc;
}

struct FontDc {
  HWND window = nullptr;
  HDC dc = nullptr;
  HGDIOBJ old = nullptr;
  bool shared = false;
  explicit FontDc(VokElement* e) {
    if (HFONT font = elementFont(e)) {
      dc = measuringDc(font);
      shared = dc != nullptr;
      if (shared) return;
    }
    window = metricsWindow(e);
    dc = GetDC(window);
    // A window that has no surface yet measures as the screen does.
    if (!dc && window) {
      window = nullptr;
      dc = GetDC(nullptr);
    }
    HFONT font = elementFont(e);
    if (dc && font) old = SelectObject(dc, font);
  }
  ~FontDc() {
    if (!dc || shared) return;
    if (old) SelectObject(dc, old);
    ReleaseDC(window, dc);
  }
};

bool noOrOff(VokElement* e, const char* name) {
  return vokwinParseYesNo(VokGetAttribute(e, name)) == 0;
}

int clampInt(long long v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

int fractionOf(const char* text) {
  static const struct {
    const char* word;
    int n;
  } words[] = {{"FULL", 1}, {"HALF", 2}, {"THIRD", 3}, {"QUARTER", 4}, {"EIGHTH", 8}};
  for (const auto& w : words)
    if (VokCompareNoCase(text, w.word) == 0) return w.n;
  return 0;
}

// The decoration of a dialog from its attributes, for elements that have
// no window styles of their own to ask.
void attributeDecoration(VokElement* e, int* width, int* height) {
  bool caption = !(noOrOff(e, "MAXBOX") && noOrOff(e, "MINBOX") && noOrOff(e, "MENUBOX") &&
                   !VokGetAttribute(e, "TITLE"));
  bool resize = !noOrOff(e, "RESIZE");
  if (resize)
    *width = 2 * GetSystemMetrics(SM_CXFRAME);
  else if (caption)
    *width = 2 * GetSystemMetrics(SM_CXDLGFRAME);
  else if (!noOrOff(e, "BORDER"))
    *width = 2 * GetSystemMetrics(SM_CXBORDER);
  else
    *width = 0;
  int h = 0;
  if (caption)
    h += vokwinYesOn(e, "TOOLBOX") && VokGetAttribute(e, "PARENTDIALOG")
             ? GetSystemMetrics(SM_CYSMCAPTION)
             : GetSystemMetrics(SM_CYCAPTION);
  if (resize)
    h += 2 * GetSystemMetrics(SM_CYFRAME);
  else if (caption)
    h += 2 * GetSystemMetrics(SM_CYDLGFRAME);
  else if (!noOrOff(e, "BORDER"))
    h += 2 * GetSystemMetrics(SM_CYBORDER);
  if (VokGetAttribute(e, "MENU")) h += GetSystemMetrics(SM_CYMENU);
  *height = h;
}

// The decoration of a dialog's window: of the window itself once it exists,
// else of the styles mapping chose for it; false when neither is known.
bool windowDecoration(VokElement* dialog, int* width, int* height) {
  if (!dialog || dialog->type != vokTypeDialog) return false;
  DWORD style, ex;
  BOOL menu;
  HWND w = vokwinOwnWindow(dialog);
  if (w) {
    style = static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE));
    ex = static_cast<DWORD>(GetWindowLongA(w, GWL_EXSTYLE));
    menu = GetMenu(w) != nullptr;
  } else {
    const void* s = VokGetAttributeLocal(dialog, "_VOKWIN_STYLE");
    const void* x = VokGetAttributeLocal(dialog, "_VOKWIN_EXSTYLE");
    if (!s || !x) return false;
    style = static_cast<DWORD>(reinterpret_cast<uintptr_t>(s));
    ex = static_cast<DWORD>(reinterpret_cast<uintptr_t>(x)) & 0x7FFFFFFFu;
    const char* name = VokGetAttribute(dialog, "MENU");
    VokElement* m = name ? VokFindByName(name) : nullptr;
    menu = m && m->type == vokTypeMenu;
  }
  if (style & WS_CHILD) menu = FALSE;
  RECT r{0, 0, 0, 0};
  AdjustWindowRectEx(&r, style, menu, ex);
  *width = r.right - r.left;
  *height = r.bottom - r.top;
  return true;
}

bool ownGetters(const VokElement* e) {
  return !e->cls && vokDriver()->getAttr == vokwinGetAttr &&
         vokDriver()->getDefaultAttr == vokwinGetDefaultAttr;
}

} // namespace

const char* vokwinLayoutFont(VokElement* e) {
  // HFONT is inherited: only a value of the element's own is its answer.
  if (e->ownFont && ownGetters(e)) return e->ownFont;
  return VokGetAttribute(e, "HFONT");
}

const char* vokwinLayoutTitle(VokElement* e) {
  // TITLE is never inherited and has no default: the own value is all.
  if (ownGetters(e)) return e->ownTitle;
  return VokGetAttribute(e, "TITLE");
}

const char* vokwinLayoutRead(VokElement* e, const VokwinLayoutName& n) {
  if (!ownGetters(e)) return VokGetAttribute(e, n.name);
  struct Rows {
    const VokwinAttrRow* row[4];
  };
  static const Rows rows{{vokwinAttrRow(kVokwinExpand.name), vokwinAttrRow(kVokwinImage.name),
                          vokwinAttrRow(kVokwinMargin.name), vokwinAttrRow(kVokwinGap.name)}};
  const VokwinAttrRow* row = rows.row[n.slot];
  if (row && row->getter)
    if (const char* live = row->getter(e)) return live;
  if (const char* stored = vokGetStoredHashed(e, n.name, n.hash, n.inheritable ? 1 : 0))
    return stored;
  if (!row) return nullptr;
  return row->defaultFn ? row->defaultFn(e) : row->defaultText;
}

void vokwinMeasureReset(void) {
  // Fonts go with the context: measures taken with them may differ now.
  vokLayoutChanged();
  if (measureDc) {
    if (measureDcFont) SelectObject(measureDc, measureDcFont);
    DeleteDC(measureDc);
  }
  measureDc = nullptr;
  measureDcFont = nullptr;
  measureDcSelected = nullptr;
  metricsCount = 0;
}

void VokCharSize(VokElement* e, int* charWidth, int* charHeight) {
  HFONT font = elementFont(e);
  for (int i = 0; font && i < metricsCount; ++i)
    if (metricsSeen[i].font == font) {
      if (charWidth) *charWidth = metricsSeen[i].charWidth;
      if (charHeight) *charHeight = metricsSeen[i].charHeight;
      return;
    }
  FontDc f(e);
  TEXTMETRICA tm{};
  bool read = f.dc && GetTextMetricsA(f.dc, &tm);
  if (!read) tm = TEXTMETRICA{};
  if (charWidth) *charWidth = tm.tmAveCharWidth;
  if (charHeight) *charHeight = tm.tmHeight;
  if (read && f.shared) {
    FontMetrics& m = metricsSeen[metricsCount < 16 ? metricsCount++ : 15];
    m = FontMetrics{font, tm.tmAveCharWidth, tm.tmHeight};
  }
}

void VokTextWidth(VokElement* e, const char* text, int* width) {
  if (!width) return;
  *width = 0;
  if (!text || !*text) return;
  FontDc f(e);
  SIZE s{0, 0};
  size_t n = strlen(text);
  if (n > INT_MAX) n = INT_MAX;
  if (f.dc && GetTextExtentPoint32A(f.dc, text, static_cast<int>(n), &s)) *width = s.cx;
}

void vokwinWidestLine(VokElement* e, const char* text, int* width) {
  if (!width) return;
  *width = 0;
  if (!text || !*text) return;
  FontDc f(e);
  if (!f.dc) return;
  const char* line = text;
  for (;;) {
    const char* end = strchr(line, '\n');
    size_t n = end ? static_cast<size_t>(end - line) : strlen(line);
    SIZE s{0, 0};
    if (n > 0 && n <= INT_MAX && GetTextExtentPoint32A(f.dc, line, static_cast<int>(n), &s) &&
        s.cx > *width)
      *width = s.cx;
    if (!end) break;
    line = end + 1;
  }
}

int vokwinDialogBorderWidth(VokElement* e) {
  if (!e) return 0;
  int w, h;
  if (!windowDecoration(e, &w, &h)) attributeDecoration(e, &w, &h);
  return w;
}

int vokwinDialogBorderHeight(VokElement* e) {
  if (!e) return 0;
  int w, h;
  if (!windowDecoration(e, &w, &h)) attributeDecoration(e, &w, &h);
  return h;
}

int vokwinScreenFractionWidth(VokElement* e, int n) {
  RECT r{};
  GetWindowRect(GetDesktopWindow(), &r);
  if (n < 1) n = 1;
  return (r.right - r.left + 1) / n - vokwinDialogBorderWidth(e);
}

int vokwinScreenFractionHeight(VokElement* e, int n) {
  RECT r{};
  GetWindowRect(GetDesktopWindow(), &r);
  if (n < 1) n = 1;
  return (r.bottom - r.top + 1) / n - vokwinDialogBorderHeight(e);
}

int vokwinSizeToPixels(VokElement* e, int* width, int* height, bool asUser) {
  *width = *height = 0;
  if (!e) return 0;
  const char* value = nullptr;
  bool inChars = false;
  if (e->type == vokTypeDialog && !asUser) value = vokCallGetAttr(e, "RASTERSIZE");
  // Asked of every element of a layout: the names' hashes are known.
  constexpr uint32_t kRasterHash = vokTextHashOf("RASTERSIZE"), kSizeHash = vokTextHashOf("SIZE");
  if (!value)
    value = static_cast<const char*>(vokTableGetHashed(e->attributes, "RASTERSIZE", kRasterHash));
  if (!value) {
    value = static_cast<const char*>(vokTableGetHashed(e->attributes, "SIZE", kSizeHash));
    inChars = value != nullptr;
  }
  if (!value) return 0;
  // A size text holds at most 39 characters; a longer one is no size.
  char text[40];
  size_t n = strnlen(value, sizeof text);
  if (n >= sizeof text) return 0;
  memcpy(text, value, n + 1);
  char* heightText = strchr(text, 'x');
  if (heightText)
    *heightText++ = '\0';
  else
    heightText = text + n;
  int cw = 0, ch = 0;
  if (inChars) VokCharSize(e, &cw, &ch);
  int bits = 0, v;
  int kw = fractionOf(text), kh = fractionOf(heightText);
  // Screen fractions depend on the screen and on the dialog's window.
  if (kw || kh) vokwinLayoutUncached = true;
  if (int k = kw) {
    *width = vokwinScreenFractionWidth(e, k);
    bits |= 1;
  } else if (vokParseInt(text, &v, nullptr)) {
    *width = inChars ? clampInt(static_cast<long long>(v) * cw / 4) : v;
    bits |= 1;
  }
  if (int k = kh) {
    *height = vokwinScreenFractionHeight(e, k);
    bits |= 2;
  } else if (vokParseInt(heightText, &v, nullptr)) {
    *height = inChars ? clampInt(static_cast<long long>(v) * ch / 8) : v;
    bits |= 2;
  }
  return bits;
}

int VokSizeAttributeToPixels(VokElement* e, int* width, int* height) {
  int w, h;
  int bits = vokwinSizeToPixels(e, &w, &h, false);
  if (width) *width = w;
  if (height) *height = h;
  return bits;
}
