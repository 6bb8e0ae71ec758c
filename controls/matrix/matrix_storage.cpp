// The matrix's cell table and the shape attributes: NUMLIN, NUMCOL, ADDLIN,
// ADDCOL, DELLIN, DELCOL. Insertions and deletions move the rows (or the
// cells of each row), the titles, the marks, the activity flags and the
// colour and font attributes of lines, columns and cells, so that they stay
// with their contents; line heights stay with their positions, column widths
// move with their columns. Storage only grows; a failed allocation leaves
// the table as it was and the change is not made.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "controls/matrix/matrix_internal.h"

namespace {

// Counts beyond these are refused like a failed allocation: a table that
// large would take more memory than any screen of it could show.
constexpr int32_t kMaxLines = 10000000;
constexpr int32_t kMaxColumns = 1000000;

// Process-wide scratch of the moves, kept between calls.
std::vector<VokMatrixCell> cellScratch;
std::vector<int32_t> sizeScratch;
std::vector<VokMatrixCell*> rowScratch;

template <typename T> bool growArray(T** array, int32_t oldCount, int32_t newCount) {
  T* grown = (T*)realloc(*array, (size_t)newCount * sizeof(T));
  if (!grown) return false;
  memset(grown + oldCount, 0, (size_t)(newCount - oldCount) * sizeof(T));
  *array = grown;
  return true;
}

bool growAxis(VokMatrixAxis* a, int32_t end) {
  if (!growArray(&a->sizes, a->allocated, end)) return false;
  if (!growArray(&a->marked, a->allocated, end)) return false;
  if (!growArray(&a->inactive, a->allocated, end)) return false;
  return true;
}

void emptyCell(VokMatrixCell* cell) {
  if (cell->value) cell->value[0] = '\0';
  cell->marked = 0;
}

// Makes room for k lines added at index first (the old count).
bool growLines(VokMatrixData* m, int32_t k, int32_t first) {
  int64_t end = (int64_t)first + k;
  if (end > kMaxLines) return false;
  VokMatrixAxis* a = &m->lines;
  if (end > a->allocated) {
    // Every array is grown before allocated changes, so a failure part-way
    // leaves larger arrays that are still consistent with the old count.
    if (!growArray(&m->cells, a->allocated, (int32_t)end)) return false;
    if (!growAxis(a, (int32_t)end)) return false;
    a->allocated = (int32_t)end;
  }
  for (int32_t i = first; i < end; i++) {
    if (VokMatrixCell* row = m->cells[i])
      for (int32_t c = 0; c < m->columns.allocated; c++)
        emptyCell(&row[c]);
    a->marked[i] = 0;
    a->inactive[i] = 0;
  }
  return true;
}

bool growColumns(VokMatrixData* m, int32_t k, int32_t first) {
  int64_t end = (int64_t)first + k;
  if (end > kMaxColumns) return false;
  VokMatrixAxis* a = &m->columns;
  if (end > a->allocated) {
    for (int32_t l = 0; l < m->lines.allocated; l++)
      if (m->cells[l] && !growArray(&m->cells[l], a->allocated, (int32_t)end)) return false;
    if (!growAxis(a, (int32_t)end)) return false;
    a->allocated = (int32_t)end;
  }
  for (int32_t l = 0; l < m->lines.allocated; l++)
    if (VokMatrixCell* row = m->cells[l])
      for (int32_t c = first; c < end; c++)
        emptyCell(&row[c]);
  for (int32_t c = first; c < end; c++) {
    a->marked[c] = 0;
    a->inactive[c] = 0;
  }
  return true;
}

// ---- Attributes that travel with their line or column ----

// The numbered attribute families. For lines the moving number is the line;
// for columns it is the column. "other" is the second number of cell forms.
enum Form { TITLE, STAR, CELL, PLAIN };
struct Family {
  const char* prefix;
  Form form;
};
const Family kLineFamilies[] = {{"", TITLE},    {"BGCOLOR", STAR}, {"FGCOLOR", STAR},
                                {"FONT", STAR}, {"BGCOLOR", CELL}, {"FGCOLOR", CELL},
                                {"FONT", CELL}};
const Family kColumnFamilies[] = {{"", TITLE},       {"ALIGNMENT", PLAIN}, {"BGCOLOR", STAR},
                                  {"FGCOLOR", STAR}, {"FONT", STAR},       {"BGCOLOR", CELL},
                                  {"FGCOLOR", CELL}, {"FONT", CELL}};

struct Entry {
  int family;
  int number;
  int other;
  std::string value;
};

std::string familyName(bool lines, const Family& f, int number, int other) {
  char b[96];
  switch (f.form) {
  case TITLE:
    if (lines)
      snprintf(b, sizeof b, "%d:0", number);
    else
      snprintf(b, sizeof b, "0:%d", number);
    break;
  case STAR:
    if (lines)
      snprintf(b, sizeof b, "%s%d:*", f.prefix, number);
    else
      snprintf(b, sizeof b, "%s*:%d", f.prefix, number);
    break;
  case CELL:
    if (lines)
      snprintf(b, sizeof b, "%s%d:%d", f.prefix, number, other);
    else
      snprintf(b, sizeof b, "%s%d:%d", f.prefix, other, number);
    break;
  case PLAIN: snprintf(b, sizeof b, "%s%d", f.prefix, number); break;
  }
  return b;
}

// Reads a key as one of the families; only the names the formats make
// (no blanks, no leading zeros) are the attributes that move.
bool classify(bool lines, const char* key, int otherCount, int* family, int* number, int* other) {
  const Family* fams = lines ? kLineFamilies : kColumnFamilies;
  int n = lines ? 7 : 8;
  for (int i = 0; i < n; i++) {
    const Family& f = fams[i];
    size_t len = strlen(f.prefix);
    if (strncmp(key, f.prefix, len) != 0) continue;
    const char* rest = key + len;
    int a = 0, b = 0;
    if (!((rest[0] >= '0' && rest[0] <= '9') || rest[0] == '*' || rest[0] == '-')) continue;
    switch (f.form) {
    case TITLE:
      if (vokmatrixScanPair(rest, ':', &a, &b) != 2) continue;
      if (lines ? b != 0 : a != 0) continue;
      *number = lines ? a : b;
      *other = 0;
      break;
    case STAR:
      if (lines) {
        if (vokmatrixScanPair(rest, ':', &a, &b) != 1) continue;
        *number = a;
      } else {
        if (rest[0] != '*' || rest[1] != ':') continue;
        if (vokmatrixScanPair(rest + 2, ':', &a, &b) != 1) continue;
        *number = a;
      }
      *other = 0;
      break;
    case CELL:
      if (vokmatrixScanPair(rest, ':', &a, &b) != 2) continue;
      *number = lines ? a : b;
      *other = lines ? b : a;
      if (*other < 0 || *other > otherCount) continue;
      break;
    case PLAIN:
      if (vokmatrixScanPair(rest, ':', &a, &b) != 1) continue;
      *number = a;
      *other = 0;
      break;
    }
    if (familyName(lines, f, *number, *other) != key) continue;
    *family = i;
    return true;
  }
  return false;
}

// Collects the attributes of numbers lo..hi of the axis's families.
std::vector<Entry> collect(VokElement* e, bool lines, int otherCount, int lo, int hi) {
  std::vector<Entry> found;
  std::vector<std::string> keys;
  for (const char* key = VokFirstAttributeName(e); key; key = VokNextAttributeName(e))
    keys.emplace_back(key);
  for (const std::string& key : keys) {
    int family = 0, number = 0, other = 0;
    if (!classify(lines, key.c_str(), otherCount, &family, &number, &other)) continue;
    if (number < lo || number > hi) continue;
    const char* v = VokGetAttributeLocal(e, key.c_str());
    if (!v) continue;
    found.push_back({family, number, other, v});
  }
  return found;
}

void putEntry(VokElement* e, bool lines, const Entry& entry, int number, const char* value) {
  const Family& f = (lines ? kLineFamilies : kColumnFamilies)[entry.family];
  VokSetAttributeRawCopy(e, familyName(lines, f, number, entry.other).c_str(), value);
}

// Insertion of k after position p (count now n): numbers p+1..n-k move up by
// k; numbers p+1..p+k end with none (titles with the empty text).
void moveAttributesUp(VokElement* e, bool lines, int otherCount, int p, int k, int n) {
  std::vector<Entry> entries = collect(e, lines, otherCount, p + 1, n);
  for (const Entry& entry : entries)
    putEntry(e, lines, entry, entry.number, nullptr);
  for (const Entry& entry : entries)
    if (entry.number <= n - k) putEntry(e, lines, entry, entry.number + k, entry.value.c_str());
  for (int number = p + 1; number <= p + k; number++) {
    char b[32];
    if (lines)
      snprintf(b, sizeof b, "%d:0", number);
    else
      snprintf(b, sizeof b, "0:%d", number);
    VokSetAttributeRawCopy(e, b, "");
  }
}

// Deletion of k from number l (count now n): numbers l..n take those of
// l+k..n+k; the old last k keep theirs.
void moveAttributesDown(VokElement* e, bool lines, int otherCount, int l, int k, int n) {
  std::vector<Entry> entries = collect(e, lines, otherCount, l, n + k);
  for (const Entry& entry : entries)
    if (entry.number <= n) putEntry(e, lines, entry, entry.number, nullptr);
  for (const Entry& entry : entries)
    if (entry.number >= l + k) putEntry(e, lines, entry, entry.number - k, entry.value.c_str());
}

template <typename T> void rotateBlock(T* array, int from, int to, int k, std::vector<T>& scratch) {
  // Moves array[from..from+k-1] so that it starts at 'to', shifting the
  // entries in between the other way.
  if (k <= 0 || from == to) return;
  if (scratch.size() < (size_t)k) scratch.resize((size_t)(k > 5 ? k : 5));
  memcpy(scratch.data(), array + from, (size_t)k * sizeof(T));
  if (to < from)
    memmove(array + to + k, array + to, (size_t)(from - to) * sizeof(T));
  else
    memmove(array + from, array + from + k, (size_t)(to - from) * sizeof(T));
  memcpy(array + to, scratch.data(), (size_t)k * sizeof(T));
}

void recomputeTitleWidth(VokElement* e, VokMatrixData* m) {
  int w = vokmatrixTitleColumnWidth(e);
  if (w != m->columns.titleSize) {
    m->columns.visibleSize = m->xMax - w + 1;
    m->columns.titleSize = w;
    vokmatrixVisibleRange(m, VOKMATRIX_COLUMNS);
  }
}

// Insertion (direction 0, p the line after which, k lines) or deletion
// (direction 1, p the first deleted line number).
void shiftLines(VokElement* e, VokMatrixData* m, int p, int k, int direction) {
  VokMatrixAxis* a = &m->lines;
  const int n = a->count;
  std::vector<unsigned char> bytes;
  if (direction == 0) {
    rotateBlock(m->cells, n - k, p, k, rowScratch);
    std::vector<unsigned char> scratch;
    rotateBlock(a->marked, n - k, p, k, scratch);
    rotateBlock(a->inactive, n - k, p, k, scratch);
    for (int i = p; i < p + k; i++)
      a->marked[i] = a->inactive[i] = 0;
    moveAttributesUp(e, true, m->columns.count, p, k, n);
    if (a->focus >= p) a->focus += k;
  } else {
    const int first = p - 1;
    rotateBlock(m->cells, first, n, k, rowScratch);
    std::vector<unsigned char> scratch;
    rotateBlock(a->marked, first, n, k, scratch);
    rotateBlock(a->inactive, first, n, k, scratch);
    for (int i = n; i < n + k; i++)
      a->marked[i] = a->inactive[i] = 0;
    moveAttributesDown(e, true, m->columns.count, p, k, n);
    if (a->focus >= p) a->focus -= k;
  }
  recomputeTitleWidth(e, m);
}

void shiftColumns(VokElement* e, VokMatrixData* m, int p, int k, int direction) {
  VokMatrixAxis* a = &m->columns;
  const int n = a->count;
  const int from = direction == 0 ? n - k : p - 1;
  const int to = direction == 0 ? p : n;
  for (int l = 0; l < m->lines.count; l++)
    if (VokMatrixCell* row = m->cells[l]) rotateBlock(row, from, to, k, cellScratch);
  rotateBlock(a->sizes, from, to, k, sizeScratch);
  std::vector<unsigned char> scratch;
  rotateBlock(a->marked, from, to, k, scratch);
  rotateBlock(a->inactive, from, to, k, scratch);
  for (int i = to; i < to + k; i++)
    a->marked[i] = a->inactive[i] = 0;
  if (direction == 0) {
    moveAttributesUp(e, false, m->lines.count, p, k, n);
    if (a->focus >= p) a->focus += k;
  } else {
    moveAttributesDown(e, false, m->lines.count, p, k, n);
    if (a->focus >= p) a->focus -= k;
  }
  // Widths moved with their columns: the total is that of the ones in use.
  int64_t total = 0;
  for (int i = 0; i < n; i++)
    total += a->sizes[i];
  a->totalSize = (int32_t)total;
  vokmatrixVisibleRange(m, VOKMATRIX_COLUMNS);
}

// Hides a shown matrix for a change; 1 when it did.
int hide(VokMatrixData* m) {
  if (!vokmatrixShown(m)) return 0;
  VokSetAttribute(m->self, "VISIBLE", "NO");
  return 1;
}

void reveal(VokMatrixData* m, int hidden) {
  if (!hidden) return;
  vokmatrixPublish(m, VOKMATRIX_LINES);
  vokmatrixPublish(m, VOKMATRIX_COLUMNS);
  VokSetAttribute(m->self, "VISIBLE", "YES");
}

// Reads "%d-%d" for ADDLIN and DELLIN; 0 when the value holds no number.
int readBlock(const char* value, int* p, int* k) {
  *p = 0;
  *k = 1;
  int a = 0, b = 1;
  int n = vokmatrixScanPair(value, '-', &a, &b);
  if (n >= 1) *p = a;
  if (n == 2) *k = b;
  return n;
}

void addBlock(VokElement* e, const char* value, int axis) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || !value || !m->cells) return;
  VokMatrixAxis* a = vokmatrixAxis(m, axis);
  int p, k;
  readBlock(value, &p, &k);
  const int n = a->count;
  // A count below 1 adds nothing.
  if (p < 0 || p > n || k < 1 || (int64_t)n + k > INT32_MAX / 2) return;
  vokmatrixEditMode(e, 0);
  int hidden = hide(m);
  if (axis == VOKMATRIX_LINES)
    vokmatrixSetLineCount(e, n + k);
  else
    vokmatrixSetColumnCount(e, n + k);
  if (a->count == n + k) {
    if (p == n) {
      if (axis == VOKMATRIX_LINES)
        vokmatrixLoadLines(e, n);
      else
        vokmatrixLoadColumns(e, n);
    } else if (axis == VOKMATRIX_LINES) {
      shiftLines(e, m, p, k, 0);
    } else {
      shiftColumns(e, m, p, k, 0);
    }
  }
  reveal(m, hidden);
}

void delBlock(VokElement* e, const char* value, int axis) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || !value || !m->cells) return;
  VokMatrixAxis* a = vokmatrixAxis(m, axis);
  int l, k;
  if (readBlock(value, &l, &k) == 0) return;
  const int n = a->count;
  if (l < 1 || l > n || k < 1) return;
  if (k > n - l + 1) k = n - l + 1;
  vokmatrixEditMode(e, 0);
  // The focus leaves the block: to the line after it when the block starts
  // at line 1, else to the line before it. A block of every line leaves no
  // cell to go to.
  if (a->focus + 1 >= l && a->focus + 1 <= l + k - 1) {
    if (l == 1 && k == n) {
      a->focus = 0;
    } else {
      a->focus = l == 1 ? l + k - 1 : l - 2;
      if (axis == VOKMATRIX_LINES)
        vokmatrixToggleMark(e, 0, a->focus, m->columns.focus, 0, 0);
      else
        vokmatrixToggleMark(e, 0, m->lines.focus, a->focus, 0, 0);
    }
  }
  // Where the focus ends, reckoned before the count shrinks: the shrinking
  // pulls a focus past the new end back, and the shift would then move it
  // back again, before line 1.
  const int kept = a->focus >= l + k - 1 ? a->focus - k : a->focus;
  int hidden = hide(m);
  if (axis == VOKMATRIX_LINES)
    vokmatrixSetLineCount(e, n - k);
  else
    vokmatrixSetColumnCount(e, n - k);
  if (l != n) {
    if (axis == VOKMATRIX_LINES)
      shiftLines(e, m, l, k, 1);
    else
      shiftColumns(e, m, l, k, 1);
  }
  a->focus = a->count == 0 ? 0 : kept;
  reveal(m, hidden);
}

void setCount(VokElement* e, VokMatrixData* m, int axis, int n) {
  VokMatrixAxis* a = vokmatrixAxis(m, axis);
  const int o = a->count;
  if (n > o) {
    bool ok = axis == VOKMATRIX_LINES ? growLines(m, n - o, o) : growColumns(m, n - o, o);
    if (!ok) return;
  }
  a->count = n;
  if (axis == VOKMATRIX_LINES) recomputeTitleWidth(e, m);
  if (n > o) {
    vokmatrixAxisSizes(e, axis, o, n);
  } else {
    if (a->first > n - 1) {
      a->first = 0;
      if (a->focus > n - 1) a->focus = 0;
    } else if (a->focus > n - 1) {
      // The focus never stays on a line or column that is gone.
      a->focus = n > 0 ? n - 1 : 0;
    }
    for (int i = o - 1; i >= n; i--)
      a->totalSize -= a->sizes[i];
  }
  vokmatrixVisibleRange(m, axis);
}

void setNum(VokElement* e, const char* value, int axis) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || !value || !m->cells) return;
  int n = 0;
  if (!vokmatrixScanInt(value, &n)) n = 0;
  if (n < 0) n = 0;
  if (n > INT32_MAX / 2) return;
  VokMatrixAxis* a = vokmatrixAxis(m, axis);
  const int old = a->count;
  int hidden = hide(m);
  setCount(e, m, axis, n);
  if (a->count == n && n > old) {
    if (axis == VOKMATRIX_LINES)
      vokmatrixLoadLines(e, old);
    else
      vokmatrixLoadColumns(e, old);
  }
  reveal(m, hidden);
}

void loadBlock(VokElement* e, int l0, int c0) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || m->valueCb || !m->cells) return;
  // Only names that exist are worth looking up: on a large table most
  // cells have no initial text.
  if (VokAttributeCount(e) < (m->lines.count - l0) * (int64_t)(m->columns.count - c0)) {
    std::vector<std::pair<int, int>> found;
    for (const char* k = VokFirstAttributeName(e); k; k = VokNextAttributeName(e)) {
      if (k[0] < '0' || k[0] > '9') continue;
      int l = 0, c = 0;
      if (vokmatrixScanPair(k, ':', &l, &c) != 2) continue;
      char b[64];
      if (strcmp(vokmatrixName(b, "", l, c), k) != 0) continue;
      if (l - 1 >= l0 && l - 1 < m->lines.count && c - 1 >= c0 && c - 1 < m->columns.count)
        found.emplace_back(l, c);
    }
    for (auto [l, c] : found) {
      char b[64];
      const char* v = VokGetAttributeLocal(e, vokmatrixName(b, "", l, c));
      if (v && *v) vokmatrixStoreText(m, l - 1, c - 1, v);
    }
    return;
  }
  for (int l = l0; l < m->lines.count; l++)
    for (int c = c0; c < m->columns.count; c++) {
      char b[64];
      const char* v = VokGetAttributeLocal(e, vokmatrixName(b, "", l + 1, c + 1));
      if (v && *v) vokmatrixStoreText(m, l, c, v);
    }
}

} // namespace

int vokmatrixAlloc(VokMatrixData* m) {
  VokMatrixAxis* lines = &m->lines;
  VokMatrixAxis* cols = &m->columns;
  if (lines->count > kMaxLines) lines->count = 0;
  if (cols->count > kMaxColumns) cols->count = 0;
  int32_t la = lines->count ? lines->count : 5;
  int32_t ca = cols->count ? cols->count : 5;
  m->cells = (VokMatrixCell**)calloc((size_t)la, sizeof(VokMatrixCell*));
  bool ok = m->cells != nullptr;
  for (VokMatrixAxis* a : {lines, cols}) {
    int32_t n = a == lines ? la : ca;
    a->sizes = (int32_t*)calloc((size_t)n, sizeof(int32_t));
    a->marked = (unsigned char*)calloc((size_t)n, 1);
    a->inactive = (unsigned char*)calloc((size_t)n, 1);
    ok = ok && a->sizes && a->marked && a->inactive;
  }
  if (!ok) {
    // No table: the matrix shows nothing and takes no shape attribute.
    vokmatrixFreeTable(m);
    lines->count = cols->count = 0;
    return 0;
  }
  lines->allocated = la;
  cols->allocated = ca;
  return 1;
}

void vokmatrixFreeTable(VokMatrixData* m) {
  if (m->cells) {
    for (int32_t l = 0; l < m->lines.allocated; l++)
      if (VokMatrixCell* row = m->cells[l]) {
        for (int32_t c = 0; c < m->columns.allocated; c++)
          free(row[c].value);
        free(row);
      }
    free(m->cells);
  }
  m->cells = nullptr;
  for (VokMatrixAxis* a : {&m->lines, &m->columns}) {
    free(a->sizes);
    free(a->marked);
    free(a->inactive);
    a->sizes = nullptr;
    a->marked = a->inactive = nullptr;
    a->allocated = 0;
  }
}

VokMatrixCell* vokmatrixCell(VokMatrixData* m, int l, int c) {
  if (!m->cells || l < 0 || c < 0 || l >= m->lines.allocated || c >= m->columns.allocated)
    return nullptr;
  if (!m->cells[l]) {
    m->cells[l] = (VokMatrixCell*)calloc((size_t)m->columns.allocated, sizeof(VokMatrixCell));
    if (!m->cells[l]) return nullptr;
  }
  return &m->cells[l][c];
}

const VokMatrixCell* vokmatrixPeekCell(VokMatrixData* m, int l, int c) {
  if (!m->cells || l < 0 || c < 0 || l >= m->lines.allocated || c >= m->columns.allocated)
    return nullptr;
  return m->cells[l] ? &m->cells[l][c] : nullptr;
}

int vokmatrixCellMarked(VokMatrixData* m, int l, int c) {
  const VokMatrixCell* cell = vokmatrixPeekCell(m, l, c);
  return cell && cell->marked;
}

void vokmatrixSetCellMark(VokMatrixData* m, int l, int c, int marked) {
  if (!marked) {
    const VokMatrixCell* cell = vokmatrixPeekCell(m, l, c);
    if (!cell || !cell->marked) return;
  }
  if (VokMatrixCell* cell = vokmatrixCell(m, l, c)) cell->marked = marked ? 1 : 0;
}

int vokmatrixStoreText(VokMatrixData* m, int l, int c, const char* text) {
  VokMatrixCell* cell = vokmatrixCell(m, l, c);
  if (!cell) return 0;
  size_t length = strlen(text);
  if (length > (size_t)INT32_MAX - 64) return 0;
  if (cell->capacity <= (int64_t)length) {
    int32_t capacity = (int32_t)((length / 25 + 1) * 25);
    char* buffer = (char*)malloc((size_t)capacity + 1);
    if (!buffer) return 0;
    free(cell->value);
    cell->value = buffer;
    cell->capacity = capacity;
  }
  memcpy(cell->value, text, length + 1);
  return 1;
}

const char* vokmatrixCellValue(VokElement* e, int l, int c) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m) return nullptr;
  if (m->valueCb) return m->valueCb(m->self, l + 1, c + 1);
  char b[64];
  if (l < 0 || c < 0) return VokGetAttributeLocal(m->self, vokmatrixName(b, "", l + 1, c + 1));
  const VokMatrixCell* cell = vokmatrixPeekCell(m, l, c);
  return cell ? cell->value : nullptr;
}

void vokmatrixLoadCells(VokElement* e) {
  loadBlock(e, 0, 0);
}
void vokmatrixLoadLines(VokElement* e, int first) {
  loadBlock(e, first, 0);
}
void vokmatrixLoadColumns(VokElement* e, int first) {
  loadBlock(e, 0, first);
}

void vokmatrixSetLineCount(VokElement* e, int n) {
  if (VokMatrixData* m = vokmatrixData(e)) setCount(e, m, VOKMATRIX_LINES, n);
}
void vokmatrixSetColumnCount(VokElement* e, int n) {
  if (VokMatrixData* m = vokmatrixData(e)) setCount(e, m, VOKMATRIX_COLUMNS, n);
}

void vokmatrixSetNumLin(VokElement* e, const char* value) {
  setNum(e, value, VOKMATRIX_LINES);
}
void vokmatrixSetNumCol(VokElement* e, const char* value) {
  setNum(e, value, VOKMATRIX_COLUMNS);
}
void vokmatrixAddLines(VokElement* e, const char* value) {
  addBlock(e, value, VOKMATRIX_LINES);
}
void vokmatrixDelLines(VokElement* e, const char* value) {
  delBlock(e, value, VOKMATRIX_LINES);
}
void vokmatrixAddColumns(VokElement* e, const char* value) {
  addBlock(e, value, VOKMATRIX_COLUMNS);
}
void vokmatrixDelColumns(VokElement* e, const char* value) {
  delBlock(e, value, VOKMATRIX_COLUMNS);
}

void vokmatrixStorageReset(void) {
  cellScratch.clear();
  sizeScratch.clear();
  rowScratch.clear();
}
