// The matrix class: creation, mapping, natural size, the repaint entry,
// destruction and the attributes, as rows of names and of numbered
// families. The record lives under "MATRIX_DATA" and is found by inherited
// lookup, so the in-place editors (children of the matrix once mapped) find
// it too.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "controls/attr_rows.h"
#include "controls/matrix/matrix_internal.h"
#include "graphics/rz.h"
#include "platform/present_hold.h"
#include "platform/user.h"
#include "toolkit/vok_class.h"

namespace {

const char* const kData = "MATRIX_DATA";
const char* const kCursorImage = "matrx_img_cur_excel";

// The formatted value of the LinCol helper, valid until its next call.
char linColFormatBuffer[4096];

// Reads one integer the way "%d" does (blanks, sign, digits), clamped.
// Cell names are read on every cell set: up to nine digits are added up
// here, longer numbers go to strtol for the clamping.
const char* scanInt(const char* text, int* out) {
  const char* p = text;
  while (*p && isspace((unsigned char)*p))
    p++;
  const char* digits = p;
  if (*digits == '+' || *digits == '-') digits++;
  if (!isdigit((unsigned char)*digits)) return nullptr;
  int v = 0;
  const char* q = digits;
  while (q - digits < 9 && isdigit((unsigned char)*q))
    v = v * 10 + (*q++ - '0');
  if (!isdigit((unsigned char)*q)) {
    *out = *p == '-' ? -v : v;
    return q;
  }
  errno = 0;
  char* end = nullptr;
  long w = strtol(p, &end, 10);
  if (w > INT_MAX) w = INT_MAX;
  if (w < INT_MIN) w = INT_MIN;
  *out = (int)w;
  return end;
}

// The decimal text of v at out; returns the end (no zero written).
char* putInt(char* out, int v) {
  unsigned u = v < 0 ? 0u - (unsigned)v : (unsigned)v;
  char digits[10];
  int n = 0;
  do {
    digits[n++] = (char)('0' + u % 10);
    u /= 10;
  } while (u);
  if (v < 0) *out++ = '-';
  while (n)
    *out++ = digits[--n];
  return out;
}

} // namespace

int vokmatrixScanInt(const char* text, int* out) {
  return text && scanInt(text, out) != nullptr;
}

int vokmatrixScanPair(const char* text, char separator, int* a, int* b) {
  if (!text) return 0;
  int x = 0, y = 0;
  const char* p = scanInt(text, &x);
  if (!p) return 0;
  *a = x;
  if (*p != separator) return 1;
  if (!scanInt(p + 1, &y)) return 1;
  *b = y;
  return 2;
}

VokMatrixData* vokmatrixData(VokElement* element) {
  return element ? (VokMatrixData*)(void*)VokGetAttributeInherited(element, kData) : nullptr;
}

VokMatrixAxis* vokmatrixAxis(VokMatrixData* m, int axis) {
  return axis == VOKMATRIX_COLUMNS ? &m->columns : &m->lines;
}

// The driver's own answer: the class getter asks this itself.
static int hasWindow(VokElement* e) {
  return e && vokDefaultGetAttr(e, "WID") != nullptr;
}

int vokmatrixMapped(VokMatrixData* m) {
  return m && m->canvas && hasWindow(m->self);
}

int vokmatrixShown(VokMatrixData* m) {
  if (!vokmatrixMapped(m)) return 0;
  if (VokGetAttributeBool(m->self, "VISIBLE") != 1) return 0;
  VokElement* dialog = VokDialogOf(m->self);
  return dialog && VokGetAttributeBool(dialog, "VISIBLE") == 1;
}

const char* vokmatrixName(char* buffer, const char* prefix, int line, int column) {
  // What "%s%d:%d" prints, cut to 63 bytes; named once per cell touched.
  size_t n = prefix ? strnlen(prefix, 41) : 0;
  if (n > 40) {
    snprintf(buffer, 64, "%s%d:%d", prefix, line, column);
    return buffer;
  }
  if (n) memcpy(buffer, prefix, n);
  char* p = putInt(buffer + n, line);
  *p++ = ':';
  *putInt(p, column) = '\0';
  return buffer;
}

VokFunction vokmatrixCallback(VokElement* element, const char* name) {
  const char* fn = VokGetAttribute(element, name);
  return fn && *fn ? VokFindFunction(fn) : nullptr;
}

RzCanvas* vokmatrixActivate(VokMatrixData* m) {
  RzCanvas* previous = rzActiveCanvas();
  rzActivate(m->canvas);
  return previous == m->canvas ? nullptr : previous;
}

void vokmatrixRestore(RzCanvas* previous) {
  if (previous) rzActivate(previous);
}

void vokmatrixCharSize(VokMatrixData* m, int* w, int* h) {
  int cw = 0, ch = 0;
  VokCharSize(m->self, &cw, &ch);
  // A font without metrics must not turn the unit formulas into nothing.
  if (cw <= 0) cw = 1;
  if (ch <= 0) ch = 1;
  if (w) *w = cw;
  if (h) *h = ch;
}

void vokmatrixNativeFont(VokMatrixData* m) {
  if (!m->canvas) return;
  const char* font = VokGetAttribute(m->self, "FONT");
  if (!font || !*font) return;
  // A toolkit font name is turned into the graphics library's text; a
  // native text is handed over as it is.
  const char* native = vokwinFontNameToNative(font);
  RzCanvas* previous = vokmatrixActivate(m);
  rzNativeFont(native ? native : font);
  vokmatrixRestore(previous);
}

int vokmatrixReadCount(VokElement* element, const char* name) {
  const char* text = strcmp(name, "NUMLIN_VISIBLE") == 0 || strcmp(name, "NUMCOL_VISIBLE") == 0
                         ? VokGetAttribute(element, name)
                         : VokGetAttributeInherited(element, name);
  int n = 0;
  if (!text || !scanInt(text, &n)) return 0;
  return n < 0 ? 0 : n;
}

void vokmatrixPublish(VokMatrixData* m, int axis) {
  VokMatrixAxis* a = vokmatrixAxis(m, axis);
  float pos = a->totalSize ? (float)a->scrollPos / (float)a->totalSize : 0.0f;
  float size = a->totalSize ? (float)a->visibleSize / (float)a->totalSize : 0.0f;
  char* posText = axis == VOKMATRIX_LINES ? m->posYText : m->posXText;
  char* sizeText = axis == VOKMATRIX_LINES ? m->dyText : m->dxText;
  snprintf(posText, sizeof m->posYText, "%.5f", pos);
  snprintf(sizeText, sizeof m->dyText, "%.5f", size);
  // Copies: the record goes before the element's table does.
  VokSetAttributeCopy(m->self, axis == VOKMATRIX_LINES ? "DY" : "DX", sizeText);
  VokSetAttributeCopy(m->self, axis == VOKMATRIX_LINES ? "POSY" : "POSX", posText);
}

// ---- Attribute helpers ----

void VokSetAttributeLinCol(VokElement* element, const char* prefix, int line, int column,
                           const char* value) {
  char name[64];
  VokSetAttribute(element, vokmatrixName(name, prefix, line, column), value);
}

void VokSetAttributeLinColCopy(VokElement* element, const char* prefix, int line, int column,
                               const char* value) {
  char name[64];
  vokmatrixName(name, prefix, line, column);
  // The text of a cell of a live matrix goes straight to the cell: the
  // class setter would take it there and drop the table's copy again, so
  // the copy is neither made nor dropped. The store's own bookkeeping and
  // the removal of an earlier copy stay as the class setter does them.
  if (prefix && !*prefix && line >= 1 && column >= 1) {
    VokMatrixData* m = vokmatrixData(element);
    if (m && m->self == element && hasWindow(element) &&
        vokmatrixSetCellOf(m, line, column, value)) {
      VokSetAttributeRaw(element, name, nullptr);
      return;
    }
  }
  VokSetAttributeCopy(element, name, value);
}

const char* VokGetAttributeLinCol(VokElement* element, const char* prefix, int line, int column) {
  char name[64];
  return VokGetAttribute(element, vokmatrixName(name, prefix, line, column));
}

int VokGetAttributeLinColInt(VokElement* element, const char* prefix, int line, int column) {
  char name[64];
  return VokGetAttributeInt(element, vokmatrixName(name, prefix, line, column));
}

float VokGetAttributeLinColFloat(VokElement* element, const char* prefix, int line, int column) {
  char name[64];
  return VokGetAttributeFloat(element, vokmatrixName(name, prefix, line, column));
}

void VokSetAttributeLinColFormat(VokElement* element, const char* prefix, int line, int column,
                                 const char* format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(linColFormatBuffer, sizeof linColFormatBuffer, format, args);
  va_end(args);
  VokSetAttributeLinColCopy(element, prefix, line, column, linColFormatBuffer);
}

namespace {

// ---- Natural size ----

int setNaturalSize(VokElement* e) {
  VokMatrixData* m = vokmatrixData(e);
  int vertical = 0, horizontal = 0;
  vokctlScrollbars(VokGetAttribute(e, "SCROLLBAR"), &vertical, &horizontal);
  const int thickness = vokctlScrollbarThickness();
  if (m && !vokmatrixMapped(m)) {
    m->lines.count = vokmatrixReadCount(e, "NUMLIN");
    m->columns.count = vokmatrixReadCount(e, "NUMCOL");
    const char* name = VokGetAttributeInherited(e, "VALUE_CB");
    m->valueCb = name ? vokFnAs<VokMatrixValueCbFn>(VokFindFunction(name)) : nullptr;
  }
  int w = 0, h = 0;
  VokSizeAttributeToPixels(e, &w, &h);
  if (w == 0 && m) w = vokmatrixNaturalWidth(e) + (vertical ? thickness : 0);
  if (h == 0 && m) h = vokmatrixNaturalHeight(e) + (horizontal ? thickness : 0);
  vokElementSetNaturalWidth(e, w);
  vokElementSetNaturalHeight(e, h);
  return 3;
}

// ---- Mapping and the first look ----

// ACTIVELIN%d and ACTIVECOL%d set before mapping were only stored: they
// take effect here, as the cell texts do.
void loadActive(VokElement* e, VokMatrixData* m) {
  struct {
    VokMatrixAxis* axis;
    const char* prefix;
  } axes[] = {{&m->lines, "ACTIVELIN"}, {&m->columns, "ACTIVECOL"}};
  for (const auto& x : axes) {
    if (!x.axis->inactive) continue;
    for (int i = 0; i < x.axis->count && i < x.axis->allocated; ++i) {
      char name[40];
      snprintf(name, sizeof name, "%s%d", x.prefix, i + 1);
      const char* value = VokGetAttributeLocal(e, name);
      x.axis->inactive[i] = value && vokParseYesNo(value) != 1;
    }
  }
}

void init(VokElement* e, VokMatrixData* m) {
  const char* name = VokGetAttributeInherited(e, "VALUE_CB");
  m->valueCb = name ? vokFnAs<VokMatrixValueCbFn>(VokFindFunction(name)) : nullptr;
  name = m->valueCb ? VokGetAttributeInherited(e, "VALUE_EDIT_CB") : nullptr;
  m->valueEditCb = name ? vokFnAs<VokMatrixValueEditCbFn>(VokFindFunction(name)) : nullptr;
  m->lines.count = vokmatrixReadCount(e, "NUMLIN");
  m->columns.count = vokmatrixReadCount(e, "NUMCOL");
  vokmatrixAlloc(m);
  m->columns.titleSize = vokmatrixTitleColumnWidth(e);
  m->lines.titleSize = vokmatrixTitleLineHeight(e);
  vokmatrixCanvasSize(m);
  vokmatrixColumnWidths(e);
  vokmatrixLineHeights(e);
  for (VokMatrixAxis* a : {&m->lines, &m->columns}) {
    a->first = 0;
    a->scrollPos = 0;
    a->focus = 0;
  }
  m->lincolMode = -1;
  m->editing = 0;
  vokmatrixVisibleRange(m, VOKMATRIX_COLUMNS);
  vokmatrixVisibleRange(m, VOKMATRIX_LINES);
  vokmatrixLoadCells(e);
  loadActive(e, m);
  m->editor = m->editText;
  if (const char* marked = VokGetAttributeInherited(e, "MARKED")) {
    std::string copy = marked;
    vokmatrixSetMarked(e, copy.c_str());
  }
}

int onMap(VokElement* e) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || m->self != e) return VOK_DEFAULT;
  if (!m->canvas && hasWindow(e)) {
    m->canvas = rzCreateCanvas(rzContextVokCanvas(), e);
    if (m->canvas) init(e, m);
  }
  return VOK_DEFAULT;
}

} // namespace

// The canvas gets no MAP_CB of its own from the driver, and sizes limited to
// a window of no size would all be 0: the matrix is initialised once its
// window has a size, at the first resize or repaint.
void vokmatrixEnsureInit(VokElement* e) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || m->self != e || m->canvas || !hasWindow(e)) return;
  RECT r{};
  GetClientRect((HWND)(const void*)vokDefaultGetAttr(e, "WID"), &r);
  if (r.right <= 0 || r.bottom <= 0) return;
  onMap(e);
}

namespace {

int onRepaint(VokElement* e, double, double) {
  vokmatrixEnsureInit(e);
  VokMatrixData* m = vokmatrixData(e);
  if (!m || m->self != e || !m->canvas) return VOK_DEFAULT;
  BvPresentHold hold; // the picture and its focus frame put at once
  vokmatrixCanvasSize(m);
  if (VokGetAttributeLocal(e, "_MATRIX_FIRST_TIME_")) {
    VokSetAttributeRaw(e, "_MATRIX_FIRST_TIME_", nullptr);
    vokmatrixNativeFont(m);
  }
  vokmatrixPublish(m, VOKMATRIX_LINES);
  vokmatrixPublish(m, VOKMATRIX_COLUMNS);
  vokmatrixDrawAll(e, 0);
  if (m->editing)
    vokmatrixEditorColors(e);
  else if (vokmatrixFocusVisible(m) && m->hasFocus)
    vokmatrixDrawFocus(e, m->lines.focus, m->columns.focus, 1);
  return VOK_DEFAULT;
}

VokElement* map(VokElement* e, VokElement* parent) {
  VokElement* result = vokDefaultMap(e, parent);
  VokMatrixData* m = vokmatrixData(e);
  if (!m || m->self != e) return result;
  for (VokElement* editor : {m->editText, m->editList}) {
    vokCallSetPosition(editor, vokElementX(e), vokElementY(e));
    vokCallMap(editor, e);
    VokSetAttribute(editor, "VISIBLE", "NO");
    VokSetAttribute(editor, "ACTIVE", "NO");
  }
  vokmatrixEnsureInit(e);
  return result;
}

void destroy(VokElement* e) {
  VokMatrixData* m = (VokMatrixData*)(void*)VokGetAttributeLocal(e, kData);
  if (!m) return;
  if (m->canvas) {
    if (rzActiveCanvas() == m->canvas) rzActivate(nullptr);
    rzKillCanvas(m->canvas);
  }
  m->canvas = nullptr;
  vokmatrixFreeTable(m);
  VokElement* text = m->editText;
  VokElement* list = m->editList;
  VokSetAttributeRaw(e, kData, nullptr);
  vokmatrixLooksChanged();
  free(m);
  if (text) VokDestroy(text);
  if (list) VokDestroy(list);
}

// ---- Attributes ----

// What a row asks of the dispatch besides its setter and getter.
enum : unsigned {
  kBeforeMapping = 1, // set before the matrix has a window too
  kNumbered = 2,      // a family whose prefix is followed by a number
  kLookForm = 4,      // a family naming a cell "%d:%d", a column "*:%d" or a line "%d:*"
};

// The names the rows compare and their workers use too.
constexpr char kFgColor[] = "FGCOLOR";
constexpr char kBgColor[] = "BGCOLOR";
constexpr char kFont[] = "FONT";
constexpr char kActive[] = "ACTIVE";
constexpr char kCaret[] = "CARET";
constexpr char kSelection[] = "SELECTION";

// What follows a look's prefix: "%d:%d" (1), "*:%d" (2, line -1) or "%d:*"
// (3, column -1); 0 for anything else.
int lookForm(const char* rest, int* l, int* c) {
  if (rest[0] == '*') {
    if (rest[1] != ':') return 0;
    int x = 0;
    if (!scanInt(rest + 2, &x)) return 0;
    *l = -1;
    *c = x;
    return 2;
  }
  int a = 0, b = 0;
  int k = vokmatrixScanPair(rest, ':', &a, &b);
  if (k == 2) {
    *l = a;
    *c = b;
    return 1;
  }
  if (k == 1) {
    const char* colon = strchr(rest, ':');
    if (colon && colon[1] == '*') {
      *l = a;
      *c = -1;
      return 3;
    }
  }
  return 0;
}

// The number after a family's prefix, once the family has been matched.
int numberIn(const char* rest) {
  int n = 0;
  scanInt(rest, &n);
  return n;
}

// Callbacks the matrix takes for itself: the application's function is kept
// aside under another name, and the matrix's own handler takes its place.
struct Moved {
  const char* name;
  const char* internal;
  const char* app;
};
const Moved kMoved[] = {
    {"ACTION", "vok_matrix_repaint", "VOK_MATRIX_APP_ACTION"},
    {"GETFOCUS_CB", "vok_matrix_getfocus", "VOK_MATRIX_APP_GETFOCUS_CB"},
    {"KEYPRESS_CB", "vok_matrix_tecla", "VOK_MATRIX_APP_KEYPRESS_CB"},
    {"KILLFOCUS_CB", "vok_matrix_killfocus", "VOK_MATRIX_APP_KILLFOCUS_CB"},
    {"SCROLL_CB", "vok_matrix_scrollcb", "VOK_MATRIX_APP_SCROLL_CB"},
};

const Moved* movedRow(const char* name) {
  for (const Moved& mv : kMoved)
    if (strcmp(name, mv.name) == 0) return &mv;
  return nullptr;
}

// The value may be the element's own entry, which the handler replaces.
void moveAside(VokMatrixData* m, const Moved& mv, const char* value) {
  const std::string held = value ? value : "";
  VokSetAttributeRawCopy(m->self, mv.app, value ? held.c_str() : nullptr);
  VokSetAttributeRaw(m->self, mv.name, mv.internal);
}

bool setCursor(VokMatrixData* m, const char* value) {
  const std::string held = value ? value : "";
  VokSetAttributeRawCopy(m->self, "Vok_matrix_cursor", value ? held.c_str() : kCursorImage);
  vokDefaultSetAttr(m->self, "CURSOR", VokGetAttributeLocal(m->self, "CURSOR"));
  return false;
}

void setCellOrTitle(VokMatrixData* m, const char* name, int l, int c, const char* value) {
  VokElement* e = m->self;
  if (c == 0)
    vokmatrixSetLineTitle(e, l);
  else if (l == 0)
    vokmatrixSetColumnTitle(e, c);
  else if (vokmatrixSetCellOf(m, l, c, value))
    // The cell holds the text now; a copy in the table would only make
    // every scan of the attributes as long as the matrix.
    VokSetAttributeRaw(e, name, nullptr);
}

const char* cellText(VokMatrixData* m, const char* name, int l, int c) {
  VokElement* e = m->self;
  if (l == 0 || c == 0) return vokDefaultGetAttr(e, name);
  // A cell in the table without text reads empty, not as its initial text.
  const char* text = vokmatrixGetCell(e, l, c);
  if (!text && l <= m->lines.count && c <= m->columns.count && l > 0 && c > 0) return "";
  return text;
}

// A worker of the element and the value as a row's setter, with nothing
// left to draw.
template <void (*Worker)(VokElement*, const char*)>
bool onElement(VokMatrixData* m, const char* value) {
  Worker(m->self, value);
  return false;
}
template <const char* (*Getter)(VokElement*)> const char* ofElement(VokMatrixData* m) {
  return Getter(m->self);
}

// The toolkit keeps and applies the value; the matrix is painted again.
template <const char* Name> bool keepAndRepaint(VokMatrixData* m, const char* value) {
  vokDefaultSetAttr(m->self, Name, value);
  return true;
}
template <const char* Name> const char* inheritedColour(VokMatrixData* m) {
  if (const char* own = VokGetAttributeInherited(m->self, Name)) return own;
  return vokDefaultGetAttr(m->self, Name);
}

// The in-place editor's caret and selection, while a cell is edited.
template <const char* Name> bool toEditor(VokMatrixData* m, const char* value) {
  if (m->editing) VokSetAttributeCopy(m->editText, Name, value);
  return false;
}
template <const char* Name> const char* fromEditor(VokMatrixData* m) {
  return m->editing ? VokGetAttribute(m->editText, Name) : nullptr;
}

// One buffer per axis, valid until that axis's count is read again.
template <int Axis> const char* countText(VokMatrixData* m) {
  static char buffer[16];
  snprintf(buffer, sizeof buffer, "%d", vokmatrixAxis(m, Axis)->count);
  return buffer;
}

bool setValue(VokMatrixData* m, const char* value) {
  vokmatrixSetCell(m->self, m->lines.focus + 1, m->columns.focus + 1, value);
  return false;
}
const char* getValue(VokMatrixData* m) {
  return vokmatrixGetCell(m->self, m->lines.focus + 1, m->columns.focus + 1);
}

bool setEditMode(VokMatrixData* m, const char* value) {
  vokmatrixEditMode(m->self, vokParseYesNo(value) == 1 ? 1 : 0);
  return false;
}

// Rows of plain names; a default is what the name reads while nothing set it.
using Row = CtlAttrRow<VokMatrixData>;
const Row kRows[] = {
    {"CURSOR", setCursor, nullptr, nullptr, kBeforeMapping},
    {"VALUE", setValue, getValue},
    {kCaret, toEditor<kCaret>, fromEditor<kCaret>},
    {kSelection, toEditor<kSelection>, fromEditor<kSelection>},
    {"ADDLIN", onElement<vokmatrixAddLines>, nullptr},
    {"DELLIN", onElement<vokmatrixDelLines>, nullptr},
    {"ADDCOL", onElement<vokmatrixAddColumns>, nullptr},
    {"DELCOL", onElement<vokmatrixDelColumns>, nullptr},
    {"NUMLIN", onElement<vokmatrixSetNumLin>, countText<VOKMATRIX_LINES>},
    {"NUMCOL", onElement<vokmatrixSetNumCol>, countText<VOKMATRIX_COLUMNS>},
    {"MARKED", onElement<vokmatrixSetMarked>, ofElement<vokmatrixGetMarked>},
    {"MARK_MODE", onElement<vokmatrixMarkSettingChanged>, nullptr, "NO"},
    {"AREA", onElement<vokmatrixMarkSettingChanged>, nullptr, "CONTINUOUS"},
    {"MULTIPLE", onElement<vokmatrixMarkSettingChanged>, nullptr},
    {"FOCUS_CELL", onElement<vokmatrixFocusCell>, ofElement<vokmatrixGetFocusCell>},
    {"ORIGIN", onElement<vokmatrixSetOrigin>, ofElement<vokmatrixGetOrigin>},
    {"EDIT_MODE", setEditMode, ofElement<vokmatrixGetEditMode>},
    {kFgColor, keepAndRepaint<kFgColor>, inheritedColour<kFgColor>},
    {kBgColor, keepAndRepaint<kBgColor>, inheritedColour<kBgColor>},
    {kActive, keepAndRepaint<kActive>, nullptr},
    {"REDRAW", onElement<vokmatrixRedraw>, nullptr},
    {"WIDTHDEF", nullptr, nullptr, "80"},
    {"HEIGHTDEF", nullptr, nullptr, "8"},
    {"NUMLIN_VISIBLE", nullptr, nullptr, "3"},
    {"NUMCOL_VISIBLE", nullptr, nullptr, "4"},
    {"RESIZEMATRIX", nullptr, nullptr, "NO"},
};

template <int Axis> bool setSize(VokMatrixData* m, const char* rest, const char*) {
  vokmatrixSetSizeAttr(m->self, numberIn(rest), Axis);
  return false;
}
template <int Axis> const char* getSize(VokMatrixData* m, const char* rest) {
  return vokmatrixGetSizeAttr(m->self, numberIn(rest), Axis);
}

template <int Axis> bool setActive(VokMatrixData* m, const char* rest, const char* value) {
  vokmatrixSetActive(m->self, Axis, numberIn(rest), value);
  return false;
}

bool setAlignment(VokMatrixData* m, const char* rest, const char*) {
  vokmatrixSetAlignment(m->self, numberIn(rest));
  return false;
}

bool setLook(VokMatrixData* m, const char* rest, const char*) {
  int l = 0, c = 0;
  lookForm(rest, &l, &c);
  vokmatrixSetCellLook(m->self, l, c);
  return false;
}

// A cell's look in force; a line's or column's own value, else the matrix's.
template <const char* Prefix, const char* (*Cell)(VokElement*, int, int)>
const char* getLook(VokMatrixData* m, const char* rest) {
  int l = 0, c = 0;
  if (lookForm(rest, &l, &c) == 1) return Cell(m->self, l, c);
  // The rest ends the whole name, which begins with the prefix.
  const char* own = VokGetAttributeLocal(m->self, rest - strlen(Prefix));
  return own ? own : VokGetAttribute(m->self, Prefix);
}

// Families of numbered names: a column's, line's or cell's own attribute.
using Family = CtlAttrFamily<VokMatrixData>;
const Family kFamilies[] = {
    {"WIDTH", setSize<VOKMATRIX_COLUMNS>, getSize<VOKMATRIX_COLUMNS>, kNumbered},
    {"HEIGHT", setSize<VOKMATRIX_LINES>, getSize<VOKMATRIX_LINES>, kNumbered},
    {"ALIGNMENT", setAlignment, nullptr, kNumbered},
    {kFont, setLook, getLook<kFont, vokmatrixGetCellFont>, kLookForm},
    {kFgColor, setLook, getLook<kFgColor, vokmatrixGetCellFgColor>, kLookForm},
    {kBgColor, setLook, getLook<kBgColor, vokmatrixGetCellBgColor>, kLookForm},
    {"ACTIVELIN", setActive<VOKMATRIX_LINES>, nullptr, kNumbered},
    {"ACTIVECOL", setActive<VOKMATRIX_COLUMNS>, nullptr, kNumbered},
};

// The family of the name, when what follows the prefix has the family's
// form; otherwise the name is a plain one ("WIDTHDEF").
const Family* familyOf(const char* name) {
  const Family* f = ctlAttrFamily(kFamilies, name);
  if (!f) return nullptr;
  const char* rest = name + strlen(f->prefix);
  int a = 0, b = 0;
  const bool fits =
      f->flags & kLookForm ? lookForm(rest, &a, &b) != 0 : scanInt(rest, &a) != nullptr;
  return fits ? f : nullptr;
}

void setAttr(VokElement* e, const char* name, const char* value) {
  VokMatrixData* m = vokmatrixData(e);
  if (!name) return;
  if (!m || m->self != e) {
    vokDefaultSetAttr(e, name, value);
    return;
  }
  const Row* row = ctlAttrRow(kRows, name);
  if (row && row->flags & kBeforeMapping) {
    row->set(m, value);
    return;
  }
  if (const Moved* mv = movedRow(name)) {
    moveAside(m, *mv, value);
    return;
  }
  if (name[0] == 'F' || name[0] == 'B') vokmatrixLooksChanged();
  if (!hasWindow(e)) {
    vokDefaultSetAttr(e, name, value);
    return;
  }
  // Cell and title names, by far the most frequent, are the only ones that
  // begin with a digit (or a blank or sign before one).
  int l = 0, c = 0;
  bool repaint = false;
  if (vokmatrixScanPair(name, ':', &l, &c) == 2) {
    setCellOrTitle(m, name, l, c, value);
  } else if (row && row->set) {
    repaint = row->set(m, value);
  } else if (const Family* f = familyOf(name); f && f->set) {
    repaint = f->set(m, name + strlen(f->prefix), value);
  } else {
    vokDefaultSetAttr(e, name, value);
  }
  if (repaint) onRepaint(e, 0, 0);
}

const char* getAttr(VokElement* e, const char* name) {
  if (!e || !name) return nullptr;
  VokMatrixData* m = vokmatrixData(e);
  if (!m || m->self != e || !hasWindow(e)) return vokDefaultGetAttr(e, name);
  int l = 0, c = 0;
  if (vokmatrixScanPair(name, ':', &l, &c) == 2) return cellText(m, name, l, c);
  if (const Row* row = ctlAttrRow(kRows, name); row && row->get) return row->get(m);
  if (const Family* f = familyOf(name); f && f->get) return f->get(m, name + strlen(f->prefix));
  return vokDefaultGetAttr(e, name);
}

const char* getDefaultAttr(VokElement* e, const char* name) {
  if (!e || !name) return nullptr;
  if (const Row* row = ctlAttrRow(kRows, name); row && row->byDefault) return row->byDefault;
  // The title column is aligned left, the others centred.
  const char* rest = strncmp(name, "ALIGNMENT", 9) == 0 ? name + 9 : nullptr;
  int n = 0;
  if (rest && scanInt(rest, &n)) return n == 0 ? "ALEFT" : "ACENTER";
  return vokDefaultGetDefaultAttr(e, name);
}

// ---- Creation ----

VokElement* create(VokClass*, void** parameters) {
  auto* m = (VokMatrixData*)calloc(1, sizeof(VokMatrixData));
  if (!m) return nullptr;
  VokElement* e = VokCreateCanvas(nullptr);
  if (!e) {
    free(m);
    return nullptr;
  }
  vokmatrixRegisterHandlers();
  VokSetAttributeRaw(e, kData, m);
  m->self = e;
  const char* action = parameters ? (const char*)parameters[0] : nullptr;
  VokSetAttributeRawCopy(e, "VOK_MATRIX_APP_ACTION", action);
  VokSetAttributeRaw(e, "ACTION", "vok_matrix_repaint");
  if (!VokGetAttributeInherited(e, "SCROLLBAR")) VokSetAttributeRaw(e, "SCROLLBAR", "YES");
  VokSetAttributeRaw(e, "MAP_CB", "vok_matrix_map");
  VokSetAttributeRaw(e, "RESIZE_CB", "vok_matrix_resize");
  VokSetAttributeRaw(e, "BUTTON_CB", "vok_matrix_botao");
  VokSetAttributeRaw(e, "MOTION_CB", "vok_matrix_move");
  for (int i = 1; i < 5; i++) {
    const Moved& mv = kMoved[i == 1 ? 2 : i == 2 ? 1 : i];
    if (const char* app = VokGetAttributeInherited(e, mv.name)) {
      std::string copy = app;
      VokSetAttributeRawCopy(e, mv.app, copy.c_str());
    }
    VokSetAttributeRaw(e, mv.name, mv.internal);
  }
  m->editText = VokCreateText("vok_matrix_textcb");
  VokSetAttributeRaw(m->editText, "VALUE", "");
  m->editList = VokCreateList("vok_matrix_dropcb");
  VokSetAttributeRaw(m->editList, "DROPDOWN", "YES");
  VokSetAttributeRaw(m->editList, "K_ANY", "vok_matrix_drop_tecla");
  for (VokElement* ed : {m->editText, m->editList}) {
    VokSetAttributeRaw(ed, "GETFOCUS_CB", "_do_nothing_");
    VokSetAttributeRaw(ed, "KILLFOCUS_CB", "vok_matrix_edit_killfocus");
    VokSetAttributeRaw(ed, "MATRIX_HANDLE", e);
  }
  VokSetAttributeRaw(e, "BORDER", "NO");
  VokSetAttributeRaw(m->editText, "BORDER", "YES");
  VokSetAttributeRaw(m->editList, "MULTIPLE", "NO");
  VokSetAttributeRaw(e, "FRAMECOLOR", "100 100 100");
  VokSetAttributeRaw(e, "_MATRIX_FIRST_TIME_", "1");
  VokSetAttributeRaw(e, "Vok_matrix_cursor", kCursorImage);
  m->editor = m->editText;
  return e;
}

// The cursor picture, rows from the top: '.' transparent, 'k' black, 'w' white.
const char* const kCursorRows[15] = {
    "....kkkkkk.....", "....kwwwwkk....", "....kwwwwkk....", "....kwwwwkk....", "kkkkkwwwwkkkkk.",
    "kwwwwwwwwwwwwkk", "kwwwwwwwwwwwwkk", "kwwwwwwwwwwwwkk", "kkkkkwwwwkkkkkk", ".kkkkwwwwkkkkkk",
    "....kwwwwkk....", "....kwwwwkk....", "....kkkkkkk....", ".....kkkkkk....", "...............",
};

} // namespace

void vokmatrixOpen(void) {
  vokmatrixStorageReset();
  vokmatrixGeometryReset();
  vokmatrixMarksReset();
  vokmatrixEditorReset();
  vokmatrixResetCounts();
  VokClass* c = vokClassNew("matrix", "n");
  if (c) {
    vokClassSetMethod(c, "SETNATURALSIZE", vokFn(setNaturalSize));
    vokClassSetMethod(c, "CREATE", vokFn(create));
    vokClassSetMethod(c, "DESTROY", vokFn(destroy));
    vokClassSetMethod(c, "MAP", vokFn(map));
    vokClassSetMethod(c, "SETATTR", vokFn(setAttr));
    vokClassSetMethod(c, "GETATTR", vokFn(getAttr));
    vokClassSetMethod(c, "GETDEFAULTATTR", vokFn(getDefaultAttr));
  }
  vokctlRegister("vok_matrix_repaint", onRepaint);
  vokctlRegister("vok_matrix_map", onMap);
  if (VokFindByName(kCursorImage)) return;
  unsigned char pixels[15 * 15];
  for (int y = 0; y < 15; y++)
    for (int x = 0; x < 15; x++) {
      char p = kCursorRows[y][x];
      pixels[y * 15 + x] = p == 'k' ? 1 : p == 'w' ? 2 : 0;
    }
  VokElement* image = VokCreateImage(15, 15, pixels);
  if (!image) return;
  VokSetAttributeRaw(image, "0", "BGCOLOR");
  VokSetAttributeRaw(image, "1", "0 0 0");
  VokSetAttributeRaw(image, "2", "255 255 255");
  VokSetAttributeRaw(image, "HOTSPOT", "7:7");
  VokSetName(kCursorImage, image);
}

void vokmatrixClose(void) {
  if (VokElement* image = VokFindByName(kCursorImage)) VokDestroy(image);
}

VokElement* VokCreateMatrix(const char* action) {
  return vokctlMade(VokCreateByClassArgs("matrix", (void*)action, nullptr), "matrix");
}
