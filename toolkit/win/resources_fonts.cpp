// Fonts: the 36 toolkit font names, the native font text "face:STYLES:size",
// a cache of the fonts made (shared by every element that asks for the
// same face, size and style), and the FONT and WINFONT setters, which lay
// the dialog out again since a new font changes natural sizes.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolkit/vok_attributes.h"
#include "toolkit/vok_driver.h"
#include "toolkit/win/attr_internal.h"

namespace {

struct ToolkitFont {
  const char* name;
  const char* native;
};

// By family, then size, then style (NORMAL, ITALIC, BOLD).
const ToolkitFont kFonts[36] = {
    {"HELVETICA_NORMAL_8", "Helvetica::8"},
    {"HELVETICA_ITALIC_8", "Helvetica:ITALIC:8"},
    {"HELVETICA_BOLD_8", "Helvetica:BOLD:8"},
    {"HELVETICA_NORMAL_10", "Helvetica::10"},
    {"HELVETICA_ITALIC_10", "Helvetica:ITALIC:10"},
    {"HELVETICA_BOLD_10", "Helvetica:BOLD:10"},
    {"HELVETICA_NORMAL_12", "Helvetica::12"},
    {"HELVETICA_ITALIC_12", "Helvetica:ITALIC:12"},
    {"HELVETICA_BOLD_12", "Helvetica:BOLD:12"},
    {"HELVETICA_NORMAL_14", "Helvetica::14"},
    {"HELVETICA_ITALIC_14", "Helvetica:ITALIC:14"},
    {"HELVETICA_BOLD_14", "Helvetica:BOLD:14"},
    {"COURIER_NORMAL_8", "Courier::8"},
    {"COURIER_ITALIC_8", "Courier:ITALIC:8"},
    {"COURIER_BOLD_8", "Courier:BOLD:8"},
    {"COURIER_NORMAL_10", "Courier::10"},
    {"COURIER_ITALIC_10", "Courier:ITALIC:10"},
    {"COURIER_BOLD_10", "Courier:BOLD:10"},
    {"COURIER_NORMAL_12", "Courier::12"},
    {"COURIER_ITALIC_12", "Courier:ITALIC:12"},
    {"COURIER_BOLD_12", "Courier:BOLD:12"},
    {"COURIER_NORMAL_14", "Courier::14"},
    {"COURIER_ITALIC_14", "Courier:ITALIC:14"},
    {"COURIER_BOLD_14", "Courier:BOLD:14"},
    {"TIMES_NORMAL_8", "Times New Roman::8"},
    {"TIMES_ITALIC_8", "Times New Roman:ITALIC:8"},
    {"TIMES_BOLD_8", "Times New Roman:BOLD:8"},
    {"TIMES_NORMAL_10", "Times New Roman::10"},
    {"TIMES_ITALIC_10", "Times New Roman:ITALIC:10"},
    {"TIMES_BOLD_10", "Times New Roman:BOLD:10"},
    {"TIMES_NORMAL_12", "Times New Roman::12"},
    {"TIMES_ITALIC_12", "Times New Roman:ITALIC:12"},
    {"TIMES_BOLD_12", "Times New Roman:BOLD:12"},
    {"TIMES_NORMAL_14", "Times New Roman::14"},
    {"TIMES_ITALIC_14", "Times New Roman:ITALIC:14"},
    {"TIMES_BOLD_14", "Times New Roman:BOLD:14"},
};

struct CachedFont {
  char face[36];
  int points;
  int bold, italic, underline, strikeout;
  HFONT font;
};
CachedFont* cache = nullptr;
int cacheCount = 0;
int cacheCapacity = 0;

bool fontTypes(const VokElement* e) {
  const char* t = e->type;
  return t == vokTypeButton || t == vokTypeCanvas || t == vokTypeDialog || t == vokTypeLabel ||
         t == vokTypeList || t == vokTypeText || t == vokTypeToggle || t == vokTypeMultiline ||
         t == vokTypeFrame;
}

void applyNative(VokElement* e, const char* text);

} // namespace

const char* vokwinFontNameToNative(const char* name) {
  if (!name) return nullptr;
  // Asked for every element a font is passed down to: only the family the
  // first letter names is compared.
  int first = name[0] == 'H' ? 0 : name[0] == 'C' ? 12 : name[0] == 'T' ? 24 : -1;
  if (first < 0) return nullptr;
  for (int i = first; i < first + 12; ++i)
    if (strcmp(kFonts[i].name, name) == 0) return kFonts[i].native;
  return nullptr;
}

const char* vokwinFontNameToToolkit(const char* text) {
  if (!text) return nullptr;
  for (const ToolkitFont& f : kFonts)
    if (strcmp(f.native, text) == 0) return f.name;
  return nullptr;
}

void vokwinStoreFontNames(VokElement* e, const char* text) {
  if (!text) return;
  const char* native = vokwinFontNameToNative(text);
  // Copies first: text may be the very value either name holds now.
  char* copy = vokwinStrDup(native ? native : text);
  if (!copy) return;
  VokSetAttributeRawCopy(e, "WINFONT", copy);
  VokSetAttributeRawCopy(e, "FONT", copy);
  free(copy);
}

int vokwinParseNativeFont(const char* text, char* face, int* points, int* bold, int* italic,
                          int* underline, int* strikeout) {
  *points = 9;
  *bold = *italic = *underline = *strikeout = 0;
  face[0] = '\0';
  if (!text) return 0;
  const char* colon = strchr(text, ':');
  size_t faceLength = colon ? static_cast<size_t>(colon - text) : strlen(text);
  if (faceLength > 33) return 0;
  memcpy(face, text, faceLength);
  face[faceLength] = '\0';
  if (!colon) return 1;
  const char* tail = colon + 1;
  if (strlen(tail) > 35) return 0;
  const char* p = tail;
  while (*p && *p != ':') {
    const char* end = p;
    while (*end && *end != ',' && *end != ':')
      ++end;
    size_t n = static_cast<size_t>(end - p);
    auto word = [p, n](const char* w) { return n == strlen(w) && strncmp(p, w, n) == 0; };
    if (n <= 11) {
      if (word("BOLD"))
        *bold = 1;
      else if (word("ITALIC"))
        *italic = 1;
      else if (word("UNDERLINE"))
        *underline = 1;
      else if (word("STRIKEOUT"))
        *strikeout = 1;
    }
    p = *end == ',' ? end + 1 : end;
  }
  if (*p == ':') {
    int size;
    if (vokwinReadInt(p + 1, &size)) *points = size;
  }
  return 1;
}

void vokwinSendFont(VokElement* e, HFONT font) {
  const char* handle = reinterpret_cast<const char*>(font);
  // The driver has no setter for HFONT: with its own setters and no class
  // the value is only stored, and a font passed down again is not stored
  // again (the element record keeps the own value beside its table).
  if (e->cls || vokDriver()->setAttr != vokwinSetAttr)
    VokSetAttribute(e, "HFONT", handle);
  else if (e->ownFont != handle)
    vokStoreFontHandle(e, handle);
  if (HWND w = vokwinOwnWindow(e))
    SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

namespace {

// The cached font of that face, size and style, made when missing; null
// when it cannot be made.
HFONT cachedFont(VokElement* e, const char* face, int points, int bold, int italic, int underline,
                 int strikeout) {
  if (!face || strlen(face) > 35) return nullptr;
  for (int i = 0; i < cacheCount; ++i) {
    const CachedFont& f = cache[i];
    if (strcmp(f.face, face) == 0 && f.points == points && f.bold == bold && f.italic == italic &&
        f.underline == underline && f.strikeout == strikeout)
      return f.font;
  }
  if (cacheCount == cacheCapacity) {
    int capacity = cacheCapacity ? cacheCapacity * 2 : 2;
    auto* grown = static_cast<CachedFont*>(realloc(cache, sizeof(CachedFont) * capacity));
    if (!grown) return nullptr;
    cache = grown;
    cacheCapacity = capacity;
  }
  HWND w = vokwinOwnWindow(e);
  if (!w) return nullptr;
  HDC dc = GetDC(w);
  // A window without a surface yet: the screen has the same resolution.
  if (!dc) {
    w = nullptr;
    dc = GetDC(nullptr);
  }
  if (!dc) return nullptr;
  int height = MulDiv(points, GetDeviceCaps(dc, LOGPIXELSY), 72);
  ReleaseDC(w, dc);
  if (height == 0 || height == -1) return nullptr;
  HFONT font = CreateFontA(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic ? TRUE : FALSE,
                           underline ? TRUE : FALSE, strikeout ? TRUE : FALSE, ANSI_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, face);
  if (!font) return nullptr;
  CachedFont& f = cache[cacheCount++];
  snprintf(f.face, sizeof f.face, "%s", face);
  f.points = points;
  f.bold = bold;
  f.italic = italic;
  f.underline = underline;
  f.strikeout = strikeout;
  f.font = font;
  return font;
}

// The last native font text applied and its cached font: a font passed
// down a tree is the same text for every element, read once. The cache's
// fonts live until it is freed, which forgets this too.
struct LastFont {
  char text[72];
  HFONT font;
};
LastFont lastFont{{0}, nullptr};

} // namespace

void vokwinFontCacheGet(VokElement* e, const char* face, int points, int bold, int italic,
                        int underline, int strikeout) {
  if (HFONT font = cachedFont(e, face, points, bold, italic, underline, strikeout))
    vokwinSendFont(e, font);
}

int vokwinFontCacheCount(void) {
  return cacheCount;
}

void vokwinFontCacheFree(void) {
  // The layout's measuring context holds one of these fonts.
  vokwinMeasureReset();
  for (int i = 0; i < cacheCount; ++i)
    DeleteObject(cache[i].font);
  free(cache);
  lastFont = LastFont{{0}, nullptr};
  cache = nullptr;
  cacheCount = cacheCapacity = 0;
}

namespace {

void applyNative(VokElement* e, const char* text) {
  if (lastFont.font && text && strcmp(lastFont.text, text) == 0) {
    vokwinSendFont(e, lastFont.font);
    return;
  }
  char face[40];
  int points, bold, italic, underline, strikeout;
  if (!vokwinParseNativeFont(text, face, &points, &bold, &italic, &underline, &strikeout)) return;
  HFONT font = cachedFont(e, face, points, bold, italic, underline, strikeout);
  if (!font) return;
  if (strlen(text) < sizeof lastFont.text) {
    memcpy(lastFont.text, text, strlen(text) + 1);
    lastFont.font = font;
  }
  vokwinSendFont(e, font);
}

// The font an element without a font of its own uses: its ancestors', else
// the default. Applied without storing names on the element, so a font set
// later on an ancestor still reaches it.
void applyInheritedFont(VokElement* e) {
  const char* font = VokGetAttributeInherited(e, "WINFONT");
  if (!font) {
    vokwinApplyDefaultFont(e);
    return;
  }
  char* copy = vokwinStrDup(font);
  if (copy) applyNative(e, copy);
  free(copy);
}

void relayoutFor(VokElement* e) {
  // Asked for every element a font reaches: the name's hash is known.
  constexpr const char* kMapping = "VOKWIN_IS_MAPPING";
  if (vokGetStoredHashed(e, kMapping, vokTextHashOf(kMapping), vokIsInheritable(kMapping))) return;
  VokElement* dialog = VokDialogOf(e);
  if (!dialog) dialog = e;
  // While a font is passed down a tree the dialog is laid out once, after.
  if (vokwinFontBatch > 0) {
    vokwinFontPending = dialog;
    return;
  }
  if (VokLayout(dialog) != 1) VokApplyPositions(dialog);
}

} // namespace

int vokwinFontBatch = 0;
VokElement* vokwinFontPending = nullptr;

void vokwinApplyDefaultFont(VokElement* e) {
  const char* font = VokGetGlobal("WIN_DEFAULTFONT");
  if (!font || !e->native || !fontTypes(e) || !vokwinOwnWindow(e)) return;
  char* copy = vokwinStrDup(font);
  if (copy) applyNative(e, copy);
  free(copy);
}

void vokwinSetWinFont(VokElement* e, const char* name, const char* value) {
  // Names are stored only on the element the font was set on; one passed
  // down from an ancestor is applied and stays the ancestor's.
  bool own = name && VokGetAttributeLocal(e, name) != nullptr;
  // Storing the names may free the very text given (it may be the value one
  // of them holds): a copy is applied then. A font passed down from an
  // ancestor is stored on nothing and is applied as given.
  char* copy = nullptr;
  if (own && value) {
    copy = vokwinStrDup(value);
    if (!copy) return;
    vokwinStoreFontNames(e, copy);
  } else if (!value && name && !own) {
    // Removed here: the other name goes too, so both keep one value.
    VokSetAttributeRaw(e, "FONT", nullptr);
    VokSetAttributeRaw(e, "WINFONT", nullptr);
  }
  const char* text = copy ? copy : value;
  if (!e->native || !fontTypes(e) || !vokwinOwnWindow(e)) {
    free(copy);
    return;
  }
  if (!text)
    applyInheritedFont(e);
  else
    applyNative(e, text);
  free(copy);
  relayoutFor(e);
}

void vokwinSetFont(VokElement* e, const char* name, const char* value) {
  const char* native = vokwinFontNameToNative(value);
  if (e->type == vokTypeFill || e->type == vokTypeHbox || e->type == vokTypeVbox) {
    if (value && name && VokGetAttributeLocal(e, name)) vokwinStoreFontNames(e, value);
    return;
  }
  vokwinSetWinFont(e, name, native ? native : value);
}

void vokwinApplyWinFont(VokElement* e) {
  if (!e || !e->native || !fontTypes(e)) return;
  applyInheritedFont(e);
}

void vokwinApplyFont(VokElement*) {
  // The map-time font is applied once, by vokwinApplyWinFont: FONT and
  // WINFONT hold the same native text.
}
