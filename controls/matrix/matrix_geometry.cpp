// Sizes, visible range and cell geometry of the matrix, and column resizing
// with the mouse. Geometry uses window pixels (x right, y down); drawing
// turns y over for the graphics library. Sizes never go below 0: a negative
// size attribute means the same default at any time (10 character widths,
// one character height), and the title line is bounded by the canvas height.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "controls/matrix/matrix_internal.h"

namespace {

// The negated test also turns NaN into 0, and the upper bound keeps the conversion to int in
// range.
int clampSize(double v) {
  if (!(v > 0)) return 0;
  if (v > 1e9) return 1000000000;
  return (int)v;
}

// Units are quarters of a character, plus 8 pixels of padding: 40 units at 8 pixels a character
// give 80 + 8 = 88. Zero gets no padding, so the column takes no room.
int widthOf(int units, int cw) {
  if (units == 0) return 0;
  if (units < 0) return 10 * cw + 8;
  return clampSize((double)units / 4 * cw + 8);
}

// Units are eighths of a character height, plus 6 pixels: 8 units at height 16 give 22. The
// fraction is dropped before the padding is added.
int heightOf(int units, int ch) {
  if (units == 0) return 0;
  if (units < 0) return ch + 6;
  return clampSize(std::trunc((double)units / 8 * ch) + 6);
}

// Text that doesn't scan as a number counts as 0, which widthOf and heightOf turn into size 0.
int readUnits(const char* text) {
  int v = 0;
  return vokmatrixScanInt(text, &v) ? v : 0;
}

// Own attributes of a numbered family, read once for a long run of numbers:
// on a large table most numbers have none, and one pass over the table is
// cheaper than a look-up per number.
struct OwnNumbers {
  bool scanned = false;
  std::unordered_map<int, std::string> values;
};

// Collects sizes named prefix plus number or, with 'title' set, line titles named "line:0". An
// entry missing from the result means the attribute isn't set.
void scanOwn(VokElement* e, const char* prefix, bool title, OwnNumbers* out) {
  out->scanned = true;
  size_t n = strlen(prefix);
  for (const char* k = VokFirstAttributeName(e); k; k = VokNextAttributeName(e)) {
    if (strncmp(k, prefix, n) != 0) continue;
    int a = 0, b = 0;
    char check[64];
    if (title) {
      if (vokmatrixScanPair(k, ':', &a, &b) != 2 || b != 0) continue;
      snprintf(check, sizeof check, "%d:0", a);
    } else {
      if (!vokmatrixScanInt(k + n, &a)) continue;
      snprintf(check, sizeof check, "%s%d", prefix, a);
    }
    // The name is rebuilt from its number and must match exactly. "WIDTH05" would otherwise stand
    // in for "WIDTH5", which is the one name a direct look-up asks for.
    if (strcmp(check, k) != 0) continue;
    if (const char* v = VokGetAttributeLocal(e, k)) out->values[a] = v;
  }
}

// Once the cache is scanned it is the sole source, so a number missing there costs no look-up in
// the attribute table.
const char* ownNumber(VokElement* e, const char* prefix, int number, OwnNumbers* cache,
                      std::string* hold) {
  if (cache && cache->scanned) {
    auto it = cache->values.find(number);
    return it == cache->values.end() ? nullptr : it->second.c_str();
  }
  char b[64];
  snprintf(b, sizeof b, "%s%d", prefix, number);
  const char* v = VokGetAttributeLocal(e, b);
  if (v && hold) {
    *hold = v;
    return hold->c_str();
  }
  return v;
}

const char* ownTitle(VokElement* e, int line, OwnNumbers* cache) {
  if (cache && cache->scanned) {
    auto it = cache->values.find(line);
    return it == cache->values.end() ? nullptr : it->second.c_str();
  }
  char b[64];
  return VokGetAttributeLocal(e, vokmatrixName(b, "", line, 0));
}

// The line's own HEIGHT comes first, then a title of several lines, then the default. With
// characters 16 high a three-line title gives 3 * 16 + 2 * 3 + 6 = 60; a title without a line
// break doesn't count.
int lineHeightFrom(VokElement* e, VokMatrixData* m, int index, const char* def, OwnNumbers* heights,
                   OwnNumbers* titles) {
  int cw, ch;
  vokmatrixCharSize(m, &cw, &ch);
  std::string hold;
  const char* own = ownNumber(e, "HEIGHT", index + 1, heights, &hold);
  if (own) return heightOf(readUnits(own), ch);
  const char* title = ownTitle(e, index + 1, titles);
  if (title && strchr(title, '\n')) {
    int h = 0;
    vokmatrixTextHeight(m, title, &h, nullptr, nullptr);
    return h + 6;
  }
  return heightOf(readUnits(def), ch);
}

int columnWidthFrom(VokElement* e, VokMatrixData* m, int index, const char* def,
                    OwnNumbers* widths) {
  int cw;
  vokmatrixCharSize(m, &cw, nullptr);
  std::string hold;
  const char* own = ownNumber(e, "WIDTH", index + 1, widths, &hold);
  return widthOf(readUnits(own ? own : def), cw);
}

// Sizes of indexes from..to-1 of an axis into 'out'; returns their sum.
int64_t axisSizes(VokElement* e, VokMatrixData* m, int axis, int from, int to, int32_t* out,
                  int limit) {
  OwnNumbers own, titles;
  // With 12 attributes and 1000 lines one scan is made; with 12 attributes and a single new column
  // the look-up by number is used.
  const bool many = VokAttributeCount(e) < to - from;
  std::string def;
  const char* d = VokGetAttribute(e, axis == VOKMATRIX_LINES ? "HEIGHTDEF" : "WIDTHDEF");
  def = d ? d : "";
  if (many) {
    scanOwn(e, axis == VOKMATRIX_LINES ? "HEIGHT" : "WIDTH", false, &own);
    if (axis == VOKMATRIX_LINES) scanOwn(e, "", true, &titles);
  }
  int64_t total = 0;
  for (int i = from; i < to; i++) {
    int s = axis == VOKMATRIX_LINES ? lineHeightFrom(e, m, i, def.c_str(), many ? &own : nullptr,
                                                     many ? &titles : nullptr)
                                    : columnWidthFrom(e, m, i, def.c_str(), many ? &own : nullptr);
    // The limit is applied before the test for negatives, so a negative limit ends as size 0 and
    // not as a negative size.
    if (s > limit) s = limit;
    if (s < 0) s = 0;
    out[i] = s;
    total += s;
  }
  return total;
}

// Bounds the upper end only; a caller whose difference may fall below 0 has to check that itself,
// as vokmatrixVisibleRange does.
int32_t clampTotal(int64_t t) {
  return t > INT32_MAX ? INT32_MAX : (int32_t)t;
}

} // namespace

// Returns the number of text lines, 0 for null or empty text. A break at the very end counts as
// one more line, so "a\n" has two. The output pointers may be null.
int vokmatrixTextHeight(VokMatrixData* m, const char* text, int* height, int* lineHeight,
                        int* spacing) {
  if (height) *height = 0;
  if (lineHeight) *lineHeight = 0;
  if (spacing) *spacing = 0;
  if (!text || !*text) return 0;
  int n = 1;
  for (const char* p = text; *p; p++)
    if (*p == '\n') n++;
  int ch;
  vokmatrixCharSize(m, nullptr, &ch);
  if (height) *height = n * ch + 3 * (n - 1);
  if (lineHeight) *lineHeight = ch;
  if (spacing) *spacing = 3;
  return n;
}

void vokmatrixTextWidth(VokMatrixData* m, const char* text, int* width) {
  *width = 0;
  if (!text || !*text || !m->canvas) return;
  RzCanvas* previous = vokmatrixActivate(m);
  std::string line;
  for (const char* p = text;; p++) {
    // The end of the text is handled like a line break, so the last line is measured too before
    // the loop stops.
    if (*p == '\n' || *p == '\0') {
      int w = 0;
      if (!line.empty()) rzTextSize(line.c_str(), &w, nullptr);
      if (w > *width) *width = w;
      line.clear();
      if (!*p) break;
    } else {
      line += *p;
    }
  }
  vokmatrixRestore(previous);
}

// WIDTH0 decides if it is set. Otherwise a matrix with a value callback has no title column, and
// one without gets its widest title plus 8 pixels.
int vokmatrixTitleColumnWidth(VokElement* e) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m) return 0;
  int cw;
  vokmatrixCharSize(m, &cw, nullptr);
  if (const char* own = VokGetAttributeLocal(e, "WIDTH0")) return widthOf(readUnits(own), cw);
  if (m->valueCb) return 0;
  // -1 means that no title was found, which gives width 0; a title that measures 0 still gives 8.
  int widest = -1;
  auto consider = [&](const char* t) {
    if (!t || !*t) return;
    int w = 0;
    VokTextWidth(e, t, &w);
    if (w > widest) widest = w;
  };
  if (VokAttributeCount(e) < m->lines.count) {
    OwnNumbers titles;
    scanOwn(e, "", true, &titles);
    // The attribute table can hold titles for lines outside the matrix, so the range is checked
    // here.
    for (auto& [line, text] : titles.values)
      if (line >= 1 && line <= m->lines.count) consider(text.c_str());
  } else {
    for (int l = 1; l <= m->lines.count; l++) {
      char b[64];
      consider(VokGetAttributeLocal(e, vokmatrixName(b, "", l, 0)));
    }
  }
  return widest < 0 ? 0 : widest + 8;
}

// Follows the same order as the title column: HEIGHT0, then 0 with a value callback, then the
// tallest title plus 6. The loop starts at column 0 to take in the corner cell.
int vokmatrixTitleLineHeight(VokElement* e) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m) return 0;
  int ch;
  vokmatrixCharSize(m, nullptr, &ch);
  if (const char* own = VokGetAttributeLocal(e, "HEIGHT0")) return heightOf(readUnits(own), ch);
  if (m->valueCb) return 0;
  int tallest = 0;
  for (int c = 0; c <= m->columns.count; c++) {
    char b[64];
    int h = 0;
    vokmatrixTextHeight(m, VokGetAttributeLocal(e, vokmatrixName(b, "", 0, c)), &h, nullptr,
                        nullptr);
    if (h > tallest) tallest = h;
  }
  return tallest ? tallest + 6 : 0;
}

int vokmatrixColumnWidth(VokElement* e, int index) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m) return 0;
  const char* def = VokGetAttribute(e, "WIDTHDEF");
  std::string d = def ? def : "";
  return columnWidthFrom(e, m, index, d.c_str(), nullptr);
}

int vokmatrixLineHeight(VokElement* e, int index) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m) return 0;
  const char* def = VokGetAttribute(e, "HEIGHTDEF");
  std::string d = def ? def : "";
  return lineHeightFrom(e, m, index, d.c_str(), nullptr, nullptr);
}

// Adds to totalSize, so it can read a newly added range alone; reading a range twice counts it
// twice, and a full read must zero the total first. visibleSize must be set before, because it
// caps the sizes: at 0 they all become 0.
void vokmatrixAxisSizes(VokElement* e, int axis, int from, int to) {
  VokMatrixData* m = vokmatrixData(e);
  VokMatrixAxis* a = vokmatrixAxis(m, axis);
  int64_t total = (int64_t)a->totalSize + axisSizes(e, m, axis, from, to, a->sizes, a->visibleSize);
  a->totalSize = clampTotal(total);
}

void vokmatrixColumnWidths(VokElement* e) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || !m->columns.sizes) return;
  m->columns.totalSize = 0;
  vokmatrixAxisSizes(e, VOKMATRIX_COLUMNS, 0, m->columns.count);
}

void vokmatrixLineHeights(VokElement* e) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || !m->lines.sizes) return;
  m->lines.totalSize = 0;
  vokmatrixAxisSizes(e, VOKMATRIX_LINES, 0, m->lines.count);
}

// Works from the attributes and not from the stored sizes, so it doesn't depend on a canvas. The
// count is held at 10000 to bound the loop.
int vokmatrixNaturalWidth(VokElement* e) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m) return 0;
  int n = vokmatrixReadCount(e, "NUMCOL_VISIBLE");
  if (n > 10000) n = 10000;
  int64_t w = vokmatrixTitleColumnWidth(e);
  for (int i = 0; i < n; i++)
    w += vokmatrixColumnWidth(e, i);
  return clampTotal(w);
}

int vokmatrixNaturalHeight(VokElement* e) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m) return 0;
  int n = vokmatrixReadCount(e, "NUMLIN_VISIBLE");
  if (n > 10000) n = 10000;
  int64_t h = vokmatrixTitleLineHeight(e);
  for (int i = 0; i < n; i++)
    h += vokmatrixLineHeight(e, i);
  return clampTotal(h);
}

// The title sizes must be known before this runs. A canvas 600 wide with a title column of 40
// gives visibleSize 560 and xMax 599.
void vokmatrixCanvasSize(VokMatrixData* m) {
  if (!m->canvas) return;
  RzCanvas* previous = vokmatrixActivate(m);
  int w = 0, h = 0;
  rzGetCanvasSize(&w, &h, nullptr, nullptr);
  m->columns.visibleSize = w - m->columns.titleSize;
  m->lines.visibleSize = h - m->lines.titleSize;
  m->xMax = w - 1;
  m->yMax = h - 1;
  vokmatrixRestore(previous);
}

// Finds the last entry in view from 'first', and moves 'first' back if the entries run out before
// the view is full. scrollPos changes just in that second case; otherwise vokmatrixScrollPos
// derives it from 'first'.
void vokmatrixVisibleRange(VokMatrixData* m, int axis) {
  VokMatrixAxis* a = vokmatrixAxis(m, axis);
  const int n = a->count;
  if (n == 0 || !a->sizes) return;
  if (a->first > n - 1) a->first = n - 1;
  if (a->first < 0) a->first = 0;
  const int v = a->visibleSize;
  if (v <= 0) {
    a->last = 0;
    a->lastVisibleSize = 0;
    return;
  }
  int64_t sum = 0;
  for (int j = a->first; j < n; j++) {
    // With entries of 50, a view of 120 and first 2, the sum is 100 at index 4, so last is 4 with
    // 20 pixels showing. An entry ending exactly at the edge is the last one, shown whole.
    if (sum + a->sizes[j] >= v) {
      a->last = j;
      a->lastVisibleSize = (int32_t)(v - sum);
      return;
    }
    sum += a->sizes[j];
  }
  a->last = n - 1;
  a->lastVisibleSize = a->sizes[n - 1];
  // Fills the view backwards from the end with whole entries. With ten entries of 50 and a view of
  // 120, two fit: first becomes 8 and scrollPos 500 - 100 = 400.
  int64_t back = 0;
  int first = n;
  while (first > 0 && back + a->sizes[first - 1] <= v) {
    back += a->sizes[first - 1];
    first--;
  }
  // The last entry alone larger than the view still starts the view.
  if (first == n) first = n - 1;
  a->first = first;
  a->scrollPos = clampTotal(a->totalSize - back);
  if (a->scrollPos < 0) a->scrollPos = 0;
}

void vokmatrixScrollPos(VokMatrixData* m, int axis) {
  VokMatrixAxis* a = vokmatrixAxis(m, axis);
  // From the nearer end: near the bottom of a long table the total minus
  // the sizes from `first` on (exact while the total is not held at the
  // int range).
  if (a->first > a->count / 2 && a->first <= a->count && a->totalSize < INT32_MAX) {
    int64_t tail = 0;
    for (int i = a->first; i < a->count; i++)
      tail += a->sizes[i];
    a->scrollPos = clampTotal(a->totalSize - tail);
    return;
  }
  int64_t sum = 0;
  for (int i = 0; i < a->first && i < a->count; i++)
    sum += a->sizes[i];
  a->scrollPos = clampTotal(sum);
}

int vokmatrixCellVisible(VokMatrixData* m, int l, int c) {
  // vokmatrixVisibleRange leaves first and last alone on an empty axis, so they can't be relied on
  // here.
  if (m->lines.count == 0 || m->columns.count == 0) return 0;
  return l >= m->lines.first && l <= m->lines.last && c >= m->columns.first && c <= m->columns.last;
}

// Returns 0 and leaves the outputs unset for a cell out of view. The size is not cut at the edge
// of the view, and a column of size 0 gives width -1, which vokmatrixEditShow raises to 0.
int vokmatrixCellRect(VokMatrixData* m, int l, int c, int* x, int* y, int* w, int* h) {
  if (!vokmatrixCellVisible(m, l, c)) return 0;
  int64_t px = m->columns.titleSize, py = m->lines.titleSize;
  for (int i = m->columns.first; i < c; i++)
    px += m->columns.sizes[i];
  for (int i = m->lines.first; i < l; i++)
    py += m->lines.sizes[i];
  *x = (int)px;
  *y = (int)py;
  *w = m->columns.sizes[c] - 1;
  *h = m->lines.sizes[l] - 1;
  return 1;
}

namespace {
// Returns -1 for the title and -2 for a point past the last entry or on an empty axis. Entries of
// size 0 are passed over.
int indexAt(const VokMatrixAxis* a, int p) {
  if (p < a->titleSize) return -1;
  if (a->count == 0) return -2;
  int64_t edge = a->titleSize;
  for (int i = a->first; i <= a->last; i++) {
    edge += i == a->last ? a->lastVisibleSize : a->sizes[i];
    if (edge >= p && a->sizes[i] > 0) return i;
  }
  return -2;
}
} // namespace

// Fails only if both axes miss. On success one of the two can still be -2, and -1 stands for the
// title line or column.
int vokmatrixCellAt(VokMatrixData* m, int x, int y, int* l, int* c) {
  int col = indexAt(&m->columns, x);
  int lin = indexAt(&m->lines, y);
  if (col == -2 && lin == -2) return 0;
  *l = lin;
  *c = col;
  return 1;
}

// Index -1 is the title; other indexes count from 0. Changes the stored pixels and not the
// attributes, then redraws if the entry is in view.
void vokmatrixSetSize(VokElement* e, int index, int pixels, int axis) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || !m->canvas) return;
  VokMatrixAxis* a = vokmatrixAxis(m, axis);
  if (pixels < 0) pixels = 0;
  int kind = axis;
  if (index == -1) {
    if (a->titleSize <= 0) return;
    // The title line is bounded by the height, the title column by the width.
    const int bound = axis == VOKMATRIX_LINES ? m->yMax : m->xMax;
    if (pixels > bound) pixels = bound;
    if (pixels < 0) pixels = 0;
    // What the title gains the cells lose: a title going from 40 to 60 takes a visible size of 560
    // down to 540.
    a->visibleSize += a->titleSize - pixels;
    a->titleSize = pixels;
    kind = 0;
  } else {
    if (index < 0 || index >= a->count) return;
    if (pixels > a->visibleSize) pixels = a->visibleSize > 0 ? a->visibleSize : 0;
    // The total is corrected by the difference, so this must come before the old size is
    // overwritten.
    a->totalSize = clampTotal((int64_t)a->totalSize + pixels - a->sizes[index]);
    a->sizes[index] = pixels;
  }
  vokmatrixVisibleRange(m, axis);
  if (index != -1 && (index < a->first || index > a->last)) return;
  if (!vokmatrixShown(m)) return;
  vokmatrixDrawAll(e, kind);
  vokmatrixPublish(m, axis);
  if (m->editing) {
    // The typed text is stored first, because vokmatrixEditShow fills the editor again from the
    // cell's value and would lose it. Hiding and showing moves the editor to the cell's new place.
    vokmatrixStoreEditValue(e);
    vokmatrixEditHide(e);
  }
  vokmatrixEditShow(e);
}

// Number 0 is the title and the others count from 1, hence the number - 1 passed to
// vokmatrixSetSize.
void vokmatrixSetSizeAttr(VokElement* e, int number, int axis) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || !m->canvas) return;
  VokMatrixAxis* a = vokmatrixAxis(m, axis);
  if (number < 0 || number > a->count) return;
  char b[64];
  snprintf(b, sizeof b, "%s%d", axis == VOKMATRIX_COLUMNS ? "WIDTH" : "HEIGHT", number);
  const char* own = VokGetAttributeLocal(e, b);
  int cw, ch;
  vokmatrixCharSize(m, &cw, &ch);
  int pixels;
  if (!own) {
    // A removed size is back to what the defaults give.
    if (number == 0)
      pixels =
          axis == VOKMATRIX_COLUMNS ? vokmatrixTitleColumnWidth(e) : vokmatrixTitleLineHeight(e);
    else
      pixels = axis == VOKMATRIX_COLUMNS ? vokmatrixColumnWidth(e, number - 1)
                                         : vokmatrixLineHeight(e, number - 1);
  } else {
    int v = readUnits(own);
    pixels = axis == VOKMATRIX_COLUMNS ? widthOf(v, cw) : heightOf(v, ch);
  }
  vokmatrixSetSize(e, number - 1, pixels, axis);
}

// Turns pixels back into units, undoing widthOf and heightOf: 88 pixels at character width 8 give
// (352 - 32) / 8 = 40. The text sits in a static buffer that the next call overwrites.
const char* vokmatrixGetSizeAttr(VokElement* e, int number, int axis) {
  static char buffer[24];
  VokMatrixData* m = vokmatrixData(e);
  if (!m) return nullptr;
  VokMatrixAxis* a = vokmatrixAxis(m, axis);
  if (number < 0 || number > a->count || !a->sizes) return nullptr;
  int s = number == 0 ? a->titleSize : a->sizes[number - 1];
  int cw, ch;
  vokmatrixCharSize(m, &cw, &ch);
  if (s == 0)
    snprintf(buffer, sizeof buffer, "0");
  else if (axis == VOKMATRIX_COLUMNS)
    snprintf(buffer, sizeof buffer, "%d", (int)(((int64_t)s * 4 - 32) / cw));
  else
    snprintf(buffer, sizeof buffer, "%d", (int)(((int64_t)s * 8 - 48) / ch));
  return buffer;
}

namespace {

int onResize(VokElement* e, int width, int height) {
  vokmatrixEnsureInit(e);
  VokMatrixData* m = vokmatrixData(e);
  if (!m || m->self != e || !m->canvas) return VOK_DEFAULT;
  m->xMax = width - 1;
  m->yMax = height - 1;
  m->columns.visibleSize = width - m->columns.titleSize;
  m->lines.visibleSize = height - m->lines.titleSize;
  // Both ranges depend on the visible sizes set just above, so they are worked out last.
  vokmatrixVisibleRange(m, VOKMATRIX_COLUMNS);
  vokmatrixVisibleRange(m, VOKMATRIX_LINES);
  return VOK_DEFAULT;
}

// ---- Column resizing: one resize at a time in the process ----
struct ResizeState {
  int resizing;
  int column;
  int left;
  int guideX;
} resize = {0, 0, 0, -1};

// Needs RESIZEMATRIX set to something other than "NO", and a title line, since the borders are
// grabbed there.
int allowed(VokElement* e, VokMatrixData* m) {
  const char* r = VokGetAttribute(e, "RESIZEMATRIX");
  return r && strcmp(r, "NO") != 0 && m->lines.titleSize != 0;
}

// Finds the column border within 2 pixels of x, inside the title line. With a title column of 40
// and a first column of 88, x from 38 to 42 takes the title column and 126 to 130 the first
// column.
int hit(VokElement* e, VokMatrixData* m, int x, int y, int* column, int* left) {
  if (!allowed(e, m) || y >= m->lines.titleSize) return 0;
  int edge = m->columns.titleSize;
  if (abs(edge - x) <= 2) {
    *column = -1;
    *left = 0;
    return 1;
  }
  if (m->columns.count == 0) return 0;
  // A column of size 0 shares its right border with the one before it, which is found first and so
  // is the one resized.
  for (int i = m->columns.first; i <= m->columns.last; i++) {
    int l = edge;
    edge += m->columns.sizes[i];
    if (abs(edge - x) < 3) {
      *column = i;
      *left = l;
      return 1;
    }
  }
  return 0;
}

// Here y counts from the bottom, so the line runs from the lower edge of the title line down to
// the foot of the canvas.
void guide(VokMatrixData* m, int x) {
  rzLine(x, m->yMax - m->lines.titleSize, x, 0);
}

} // namespace

// Only records what is being resized; the guide line appears with the first accepted drag.
int vokmatrixResizeStart(VokElement* e, int x, int y) {
  VokMatrixData* m = vokmatrixData(e);
  int column = 0, left = 0;
  if (!m || !hit(e, m, x, y, &column, &left)) return 0;
  resize.left = left;
  resize.column = column;
  resize.resizing = 1;
  resize.guideX = -1;
  return 1;
}

int vokmatrixResizing(void) {
  return resize.resizing;
}

void vokmatrixResizeDrag(VokElement* e, int x) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || !m->canvas) return;
  int cw;
  vokmatrixCharSize(m, &cw, nullptr);
  // Positions that would leave less than one character plus padding are ignored, and the guide
  // stays where it was. With left 40 and characters 8 wide, that is x below 56.
  if (x < resize.left + cw + 8) return;
  RzCanvas* previous = vokmatrixActivate(m);
  rzWriteMode(RZ_WRITE_XOR);
  rzForeground(0x666666);
  // Drawing the same line again in XOR mode restores the pixels under it, so this removes the old
  // guide.
  if (resize.guideX != -1) guide(m, resize.guideX);
  guide(m, x);
  resize.guideX = x;
  rzWriteMode(RZ_WRITE_REPLACE);
  rzFlush();
  vokmatrixRestore(previous);
}

// Ends the resize even without a canvas, so the state can't stay stuck.
void vokmatrixResizeEnd(VokElement* e, int x) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || !m->canvas) {
    resize.resizing = 0;
    return;
  }
  RzCanvas* previous = vokmatrixActivate(m);
  int cw;
  vokmatrixCharSize(m, &cw, nullptr);
  int w = x - resize.left - 8;
  // Too small a width becomes one character: with left 40 and characters 8 wide, x = 45 gives -3,
  // then 8, and a column of 16. With x = 140 the column becomes 100.
  if (w < cw) w = cw;
  // The guide must go before vokmatrixSetSize redraws: on a fresh drawing the XOR line would
  // appear instead of vanishing.
  if (resize.guideX != -1) {
    rzWriteMode(RZ_WRITE_XOR);
    rzForeground(0x666666);
    guide(m, resize.guideX);
    rzWriteMode(RZ_WRITE_REPLACE);
    resize.guideX = -1;
  }
  resize.resizing = 0;
  vokmatrixSetSize(e, resize.column, w + 8, VOKMATRIX_COLUMNS);
  vokmatrixRestore(previous);
}

// Away from a border the matrix's own cursor is put back, so the resize cursor doesn't linger.
void vokmatrixResizeCursor(VokElement* e, int x, int y) {
  VokMatrixData* m = vokmatrixData(e);
  int column = 0, left = 0;
  if (m && hit(e, m, x, y, &column, &left))
    vokDefaultSetAttr(e, "CURSOR", "RESIZE_W");
  else
    vokmatrixRestoreCursor(e);
}

// Without a Vok_matrix_cursor value the current cursor stays as it is.
void vokmatrixRestoreCursor(VokElement* e) {
  const char* own = VokGetAttributeInherited(e, "Vok_matrix_cursor");
  if (!own) return;
  std::string copy = own;
  VokSetAttributeCopy(e, "CURSOR", copy.c_str());
}

void vokmatrixGeometryReset(void) {
  resize = {0, 0, 0, -1};
}

void vokmatrixRegisterGeometry(void) {
  vokctlRegister("vok_matrix_resize", onResize);
}
