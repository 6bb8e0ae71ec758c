// Drawing of the matrix straight onto its window canvas: the corner, the
// titles with raised or sunken frames, the cells with their colours, the
// grid, the dropdown buttons and the focus frame. Positions are window
// pixels (y down); every call to the graphics library gets yMax - y. Nothing
// is drawn unless the matrix is mapped and shown. The attributes that are
// the same for every cell are read once per drawing call.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "controls/matrix/matrix_internal.h"
#include "platform/present_hold.h"

namespace {

const long kGrey = 0x666666;
const long kWhite = 0xFFFFFF;

// What one drawing call reads once.
struct Ctx {
  VokElement* e;
  VokMatrixData* m;
  int yMax;
  long frame;
  long cellBg, cellFg;
  float factor;
  int inactiveAll;
  int ownLooks; // the table holds some per-cell, line or column look
  long dialogBg;
  VokFunction drawCb, bgCb, fgCb, dropCheck;
  std::string font;
  int charHeight;
};

long rgbOf(VokElement* e, const char* name, long fallback) {
  unsigned r = (fallback >> 16) & 0xFF, g = (fallback >> 8) & 0xFF, b = fallback & 0xFF;
  VokGetAttributeRgb(e, name, &r, &g, &b);
  return rzEncodeColor((int)(r & 0xFF), (int)(g & 0xFF), (int)(b & 0xFF));
}

long parse(const char* text, long fallback) {
  unsigned r = (fallback >> 16) & 0xFF, g = (fallback >> 8) & 0xFF, b = fallback & 0xFF;
  VokParseColor(text, &r, &g, &b);
  return rzEncodeColor((int)(r & 0xFF), (int)(g & 0xFF), (int)(b & 0xFF));
}

long scale(long colour, float f) {
  if (f == 1.0f) return colour;
  int r = (int)(((colour >> 16) & 0xFF) * f), g = (int)(((colour >> 8) & 0xFF) * f),
      b = (int)((colour & 0xFF) * f);
  return rzEncodeColor(r, g, b);
}

VokFunction inheritedFn(VokElement* e, const char* name) {
  const char* n = VokGetAttributeInherited(e, name);
  return n && *n ? VokFindFunction(n) : nullptr;
}

// Whether the table holds a look of a cell, line or column. A scan of the
// table is kept until the table changes size or a look is set through the
// matrix (vokmatrixLooksChanged), so drawing one cell does not scan it.
struct LooksScan {
  const VokElement* element = nullptr;
  int entries = 0;
  bool found = false;
};
LooksScan looksScan;

bool scanOwnLooks(VokElement* e) {
  for (const char* k = VokFirstAttributeName(e); k; k = VokNextAttributeName(e)) {
    for (const char* p : {"BGCOLOR", "FGCOLOR", "FONT"}) {
      size_t n = strlen(p);
      if (strncmp(k, p, n) == 0 && (k[n] == '*' || (k[n] >= '0' && k[n] <= '9') || k[n] == '-'))
        return true;
    }
  }
  return false;
}

bool hasOwnLooks(VokElement* e) {
  if (looksScan.element != e || looksScan.entries != VokAttributeCount(e)) {
    looksScan.element = e;
    looksScan.entries = VokAttributeCount(e);
    looksScan.found = scanOwnLooks(e);
  }
  return looksScan.found;
}

Ctx context(VokElement* e, VokMatrixData* m) {
  Ctx x;
  x.e = e;
  x.m = m;
  x.yMax = m->yMax;
  x.frame = rgbOf(e, "FRAMECOLOR", 0x646464);
  x.cellBg = rgbOf(e, "BGCOLOR", 0xFFFFFF);
  x.cellFg = rgbOf(e, "FGCOLOR", 0x000000);
  const char* mode = VokGetAttribute(e, "MARK_MODE");
  x.factor = mode && strcmp(mode, "NO") != 0 ? 0.8f : 1.0f;
  x.inactiveAll = VokGetAttributeBool(e, "ACTIVE") == 0;
  x.ownLooks = hasOwnLooks(e);
  VokElement* dialog = VokDialogOf(e);
  const char* dbg = dialog ? VokGetAttribute(dialog, "BGCOLOR") : nullptr;
  x.dialogBg = parse(dbg, 0xC0C0C0);
  x.drawCb = inheritedFn(e, "DRAW_CB");
  x.bgCb = inheritedFn(e, "BGCOLOR_CB");
  x.fgCb = inheritedFn(e, "FGCOLOR_CB");
  x.dropCheck = vokmatrixCallback(e, "DROPCHECK_CB");
  const char* font = VokGetAttribute(e, "FONT");
  const char* native = font ? vokwinFontNameToNative(font) : nullptr;
  x.font = native ? native : font ? font : "";
  vokmatrixCharSize(m, nullptr, &x.charHeight);
  return x;
}

int Y(const Ctx& x, int y) {
  return x.yMax - y;
}

void box(const Ctx& x, long colour, int x1, int x2, int y1, int y2) {
  if (x2 < x1 || y2 < y1) return;
  rzForeground(colour);
  rzBox(x1, x2, Y(x, y2), Y(x, y1));
}

void line(const Ctx& x, long colour, int x1, int y1, int x2, int y2) {
  rzForeground(colour);
  rzLine(x1, Y(x, y1), x2, Y(x, y2));
}

int callColour(VokFunction f, VokElement* e, int lin, int col, long* out) {
  if (!f) return 0;
  unsigned r = 0, g = 0, b = 0;
  if (vokFnAs<VokMatrixColorCb>(f)(e, lin, col, &r, &g, &b) == VOK_IGNORE) return 0;
  *out = rzEncodeColor((int)(r & 0xFF), (int)(g & 0xFF), (int)(b & 0xFF));
  return 1;
}

const char* ownLook(const Ctx& x, const char* prefix, int lin, int col) {
  if (!x.ownLooks) return nullptr;
  char name[96];
  const char* v = VokGetAttributeLocal(x.e, vokmatrixName(name, prefix, lin, col));
  if (v) return v;
  snprintf(name, sizeof name, "%s%d:*", prefix, lin);
  if ((v = VokGetAttributeLocal(x.e, name))) return v;
  snprintf(name, sizeof name, "%s*:%d", prefix, col);
  return VokGetAttributeLocal(x.e, name);
}

long titleBg(const Ctx& x, int lin, int col) {
  long c;
  if (!callColour(x.bgCb, x.e, lin, col, &c)) {
    char name[64];
    const char* own =
        x.ownLooks ? VokGetAttributeLocal(x.e, vokmatrixName(name, "BGCOLOR", lin, col)) : nullptr;
    c = own ? parse(own, x.dialogBg) : x.dialogBg;
  }
  VokMatrixData* m = x.m;
  if ((lin == 0 && col > 0 && m->columns.marked[col - 1]) ||
      (col == 0 && lin > 0 && m->lines.marked[lin - 1]))
    c = scale(c, x.factor);
  return c;
}

long titleFg(const Ctx& x, int lin, int col) {
  char name[64];
  const char* own =
      x.ownLooks ? VokGetAttributeLocal(x.e, vokmatrixName(name, "FGCOLOR", lin, col)) : nullptr;
  return own ? parse(own, 0) : 0;
}

long bgColour(const Ctx& x, int lin, int col, int kind, int mark) {
  long c;
  if (callColour(x.bgCb, x.e, lin, col, &c)) return c;
  if (kind == 0) return titleBg(x, lin, col);
  const char* own = ownLook(x, "BGCOLOR", lin, col);
  c = own ? parse(own, x.cellBg) : x.cellBg;
  return mark ? scale(c, x.factor) : c;
}

long fgColour(const Ctx& x, int lin, int col, int kind, int mark) {
  long c;
  if (callColour(x.fgCb, x.e, lin, col, &c)) return c;
  if (kind == 0) return titleFg(x, lin, col);
  const char* own = ownLook(x, "FGCOLOR", lin, col);
  c = own ? parse(own, x.cellFg) : x.cellFg;
  return mark ? scale(c, x.factor) : c;
}

int alignmentOf(VokElement* e, int column) {
  char name[32];
  snprintf(name, sizeof name, "ALIGNMENT%d", column);
  const char* a = VokGetAttribute(e, name);
  if (a && strcmp(a, "ALEFT") == 0) return 2;
  if (a && strcmp(a, "ACENTER") == 0) return 1;
  return 3;
}

void clipTo(const Ctx& x, int x1, int x2, int y1, int y2) {
  rzClipArea(x1, x2, Y(x, y2), Y(x, y1));
  rzClip(RZ_CLIP_AREA);
}

// Sets (does not switch on) the clip of a cell's text: the cell from x1 to
// its visible end xLimit and from y1 to y2, less the text's margins.
void textClipArea(const Ctx& x, int x1, int xLimit, int y1, int y2) {
  rzClipArea(x1 + 4, xLimit - 4, Y(x, y2 - 3), Y(x, y1 + 3));
}

// The cell under the in-place editor: the editor shows it, so the matrix
// draws nothing there. l and c count from 0.
bool underEditor(const VokMatrixData* m, int l, int c) {
  return m->editing && l == m->lines.focus && c == m->columns.focus;
}

// The text of a cell, its colour, font, clip and opacity already in place:
// anchored by the alignment, one line at a time around the cell's middle.
void drawText(const Ctx& x, int x1, int x2, int y1, int y2, const char* text, int alignment) {
  int ax;
  if (alignment == 1) {
    ax = (x1 + x2) / 2;
    rzTextAlignment(RZ_ALIGN_CENTRE);
  } else if (alignment == 2) {
    ax = x1 + 4;
    rzTextAlignment(RZ_ALIGN_MIDDLE_LEFT);
  } else {
    ax = x2 - 4;
    rzTextAlignment(RZ_ALIGN_MIDDLE_RIGHT);
  }
  const int yc = (int)((y1 + y2) / 2.0 + 0.5);
  if (!strchr(text, '\n')) {
    rzText(ax, Y(x, yc), text);
    return;
  }
  int n = 1;
  for (const char* p = text; *p; p++)
    n += *p == '\n';
  const int h = x.charHeight;
  const int total = n * h + 3 * (n - 1);
  int y = yc - total / 2 + h / 2;
  std::string part;
  for (const char* p = text;; p++) {
    if (*p == '\n' || !*p) {
      if (!part.empty()) rzText(ax, Y(x, y), part.c_str());
      part.clear();
      y += h + 3;
      if (!*p) break;
    } else {
      part += *p;
    }
  }
}

// A cell's or title's text in its own font and colour (grey while its line,
// its column or the whole matrix is inactive), under the clip and opacity
// already in place. lin and col count from 1; 0 is the title.
void cellText(const Ctx& x, int x1, int x2, int y1, int y2, const char* text, int alignment,
              int kind, int lin, int col) {
  VokMatrixData* m = x.m;
  const bool inactive = (lin > 0 && m->lines.inactive[lin - 1]) ||
                        (col > 0 && m->columns.inactive[col - 1]) || x.inactiveAll;
  const long fg = inactive ? kGrey : fgColour(x, lin, col, kind, kind == 2);
  const char* font = ownLook(x, "FONT", lin, col);
  if (font) {
    const char* native = vokwinFontNameToNative(font);
    rzNativeFont(native ? native : font);
  }
  rzForeground(fg);
  drawText(x, x1, x2, y1, y2, text, alignment);
  if (font && !x.font.empty()) rzNativeFont(x.font.c_str());
}

// kind 0 a title, 1 a cell, 2 a marked cell; alignment 1 centred, 2 left,
// 3 right.
void drawCell(const Ctx& x, int x1, int x2, int y1, int y2, const char* text, int alignment,
              int xLimit, int kind, int lin, int col) {
  if (kind == 0)
    box(x, bgColour(x, lin, col, 0, 0), x1 + 2, xLimit - 2, y1 + 2, y2 - 2);
  else
    box(x, bgColour(x, lin, col, kind, kind == 2), x1, x2 - 1, y1, y2);
  if (x.drawCb) {
    int ax1 = kind == 0 ? x1 + 1 : x1, ax2 = kind == 0 ? xLimit - 1 : x2 - 1;
    int ay1 = kind == 0 ? y1 + 1 : y1, ay2 = kind == 0 ? y2 - 1 : y2;
    clipTo(x, ax1, ax2, ay1, ay2);
    int r = vokFnAs<VokMatrixDrawCb>(x.drawCb)(x.e, lin, col, ax1, ax2, Y(x, ay1), Y(x, ay2));
    rzClip(RZ_CLIP_OFF);
    if (r == VOK_DEFAULT) return;
  }
  if (!text || !*text) return;
  textClipArea(x, x1, xLimit, y1, y2);
  rzClip(RZ_CLIP_AREA);
  rzBackOpacity(RZ_TRANSPARENT);
  cellText(x, x1, x2, y1, y2, text, alignment, kind, lin, col);
  rzClip(RZ_CLIP_OFF);
}

void titleFrame(const Ctx& x, int px, int py, int w, int h, int lin, int col) {
  if (w < 2 || h < 2) return;
  VokMatrixData* m = x.m;
  int sunken = (col == 0 && lin > 0 && m->lines.marked[lin - 1]) ||
               (lin == 0 && col > 0 && m->columns.marked[col - 1]);
  long a = sunken ? kWhite : kGrey, b = sunken ? kGrey : kWhite;
  int bottom = sunken ? py + h - 2 : py + h - 1;
  line(x, a, px + w - 1, py, px + w - 1, py + h - 1);
  line(x, a, px, bottom, px + w - 1, bottom);
  line(x, b, px, py, px, py + h - 1);
  line(x, b, px, py, px + w - 1, py);
  box(x, titleBg(x, lin, col), px + 1, px + w - 2, py + 1, sunken ? py + h - 3 : py + h - 2);
}

// Left edges of the visible columns and tops of the visible lines.
struct Grid {
  std::vector<int> x, y;
};

Grid grid(VokMatrixData* m) {
  Grid g;
  if (m->columns.count) {
    int p = m->columns.titleSize;
    for (int c = m->columns.first; c <= m->columns.last; c++) {
      g.x.push_back(p);
      p += m->columns.sizes[c];
    }
  }
  if (m->lines.count) {
    int p = m->lines.titleSize;
    for (int l = m->lines.first; l <= m->lines.last; l++) {
      g.y.push_back(p);
      p += m->lines.sizes[l];
    }
  }
  return g;
}

int visW(VokMatrixData* m, int c) {
  return c == m->columns.last ? m->columns.lastVisibleSize : m->columns.sizes[c];
}
int visH(VokMatrixData* m, int l) {
  return l == m->lines.last ? m->lines.lastVisibleSize : m->lines.sizes[l];
}

void lineTitles(const Ctx& x, const Grid& g, int lin1, int lin2) {
  VokMatrixData* m = x.m;
  const int tw = m->columns.titleSize;
  if (tw == 0 || m->lines.count == 0) return;
  if (lin1 < m->lines.first) lin1 = m->lines.first;
  if (lin2 > m->lines.last) lin2 = m->lines.last;
  const int align = alignmentOf(x.e, 0);
  for (int l = lin1; l <= lin2; l++) {
    const int h = m->lines.sizes[l];
    if (h == 0) continue;
    const int y = g.y[l - m->lines.first];
    titleFrame(x, 0, y, tw, h, l + 1, 0);
    drawCell(x, 0, tw, y, y + h - 1, vokmatrixCellValue(x.e, l, -1), align, tw, 0, l + 1, 0);
    line(x, x.frame, tw - 1, y, tw - 1, y + h - 1);
  }
}

void columnTitles(const Ctx& x, const Grid& g, int col1, int col2) {
  VokMatrixData* m = x.m;
  const int th = m->lines.titleSize;
  if (th == 0 || m->columns.count == 0) return;
  if (col1 < m->columns.first) col1 = m->columns.first;
  if (col2 > m->columns.last) col2 = m->columns.last;
  for (int c = col1; c <= col2; c++) {
    const int w = m->columns.sizes[c];
    if (w == 0) continue;
    const int px = g.x[c - m->columns.first], vw = visW(m, c);
    titleFrame(x, px, 0, vw, th, 0, c + 1);
    const char* text = vokmatrixCellValue(x.e, -1, c);
    int tw = 0;
    vokmatrixTextWidth(m, text, &tw);
    drawCell(x, px, px + w, 0, th - 1, text, tw > vw - 7 ? 2 : 1, px + vw, 0, 0, c + 1);
    line(x, x.frame, px, th - 1, px + vw - 1, th - 1);
  }
}

void corner(const Ctx& x) {
  VokMatrixData* m = x.m;
  const int tw = m->columns.titleSize, th = m->lines.titleSize;
  if ((m->lines.count == 0 && m->columns.count == 0) || tw == 0 || th == 0) return;
  titleFrame(x, 0, 0, tw, th, 0, 0);
  drawCell(x, 0, tw, 0, th - 1, vokmatrixCellValue(x.e, -1, -1), 1, tw, 0, 0, 0);
}

void clearArea(const Ctx& x, int x1, int x2, int y1, int y2) {
  box(x, x.dialogBg, x1, x2, y1, y2);
}

void dropButton(const Ctx& x, int xr, int yt, int yb) {
  const int x2 = xr - 2, x1 = x2 - 18, y1 = yt + 2, y2 = yb - 2;
  box(x, titleBg(x, 0, 0), x1, x2, y1, y2);
  rzForeground(x.frame);
  rzRect(x1, x2, Y(x, y2), Y(x, y1));
  const int xc = x2 - 9, ym = y2 - (y2 - y1) / 2;
  rzBegin(RZ_POLY_FILL);
  rzVertex(xc, Y(x, ym + 3));
  rzVertex(xc + 4, Y(x, ym - 1));
  rzVertex(xc - 4, Y(x, ym - 1));
  rzEnd();
}

int hasDrop(const Ctx& x, int l, int c) {
  return x.dropCheck && vokFnAs<VokMatrixCellCb>(x.dropCheck)(x.e, l + 1, c + 1) == VOK_DEFAULT;
}

// The cells one at a time, each with its background, text, dropdown
// button and grid lines in turn: the order a DRAW_CB or a button wider
// than its cell can see.
void cellsOneByOne(const Ctx& x, const Grid& g, int lin1, int col1, int lin2, int col2, int ya,
                   int yb) {
  VokMatrixData* m = x.m;
  const int fl = m->lines.first, fc = m->columns.first;
  for (int c = col1; c <= col2; c++) {
    const int w = m->columns.sizes[c];
    if (w == 0) continue;
    const int cx = g.x[c - fc], xe = cx + visW(m, c);
    const int align = alignmentOf(x.e, c + 1);
    line(x, x.frame, cx, ya - 1, xe - 1, ya - 1);
    for (int l = lin1; l <= lin2; l++) {
      const int h = m->lines.sizes[l];
      if (h == 0) continue;
      const int y = g.y[l - fl];
      if (!underEditor(m, l, c)) {
        drawCell(x, cx, cx + w - 1, y, y + h - 2, vokmatrixCellValue(x.e, l, c), align, xe,
                 vokmatrixCellMarked(m, l, c) ? 2 : 1, l + 1, c + 1);
        if (hasDrop(x, l, c)) dropButton(x, cx + w - 1, y, y + h - 1);
      }
      line(x, x.frame, cx, y + h - 1, xe - 1, y + h - 1);
    }
    line(x, x.frame, xe - 1, ya, xe - 1, yb - 1);
  }
}

// The same picture with far fewer drawing calls: cell areas, text clips and
// grid lines never overlap, so the backgrounds can go first (one box for
// each run of equal colour down a column, one box for the whole block when
// it is all one colour), then the texts under one clip switched on once,
// then each grid line once across the whole block. A grid line is a box one
// pixel thick: the same pixels as a line, in one call instead of two.
void cellsBatched(const Ctx& x, const Grid& g, int lin1, int col1, int lin2, int col2, int ya,
                  int yb) {
  VokMatrixData* m = x.m;
  const int fl = m->lines.first, fc = m->columns.first;
  // Backgrounds.
  struct Run {
    int c, l1, l2;
    long colour;
  };
  std::vector<Run> runs;
  int shownColumns = 0;
  for (int c = col1; c <= col2; c++) {
    if (m->columns.sizes[c] == 0) continue;
    shownColumns++;
    Run run{c, -1, -1, 0};
    for (int l = lin1; l <= lin2; l++) {
      if (m->lines.sizes[l] == 0) continue;
      if (underEditor(m, l, c)) {
        if (run.l1 >= 0) runs.push_back(run);
        run.l1 = -1;
        continue;
      }
      const int kind = vokmatrixCellMarked(m, l, c) ? 2 : 1;
      const long bg = bgColour(x, l + 1, c + 1, kind, kind == 2);
      if (run.l1 >= 0 && bg == run.colour) {
        run.l2 = l;
        continue;
      }
      if (run.l1 >= 0) runs.push_back(run);
      run = Run{c, l, l, bg};
    }
    if (run.l1 >= 0) runs.push_back(run);
  }
  auto bottomOf = [&](int l) { return g.y[l - fl] + m->lines.sizes[l] - 2; };
  bool single = shownColumns > 0 && (int)runs.size() == shownColumns;
  for (const Run& r : runs)
    single = single && r.l1 == runs[0].l1 && r.l2 == runs[0].l2 && r.colour == runs[0].colour;
  if (single) {
    const Run& a = runs.front();
    const Run& b = runs.back();
    box(x, a.colour, g.x[a.c - fc], g.x[b.c - fc] + m->columns.sizes[b.c] - 2, g.y[a.l1 - fl],
        bottomOf(a.l2));
  } else {
    for (const Run& r : runs) {
      const int cx = g.x[r.c - fc];
      box(x, r.colour, cx, cx + m->columns.sizes[r.c] - 2, g.y[r.l1 - fl], bottomOf(r.l2));
    }
  }
  // Texts.
  bool clipping = false;
  rzBackOpacity(RZ_TRANSPARENT);
  for (int c = col1; c <= col2; c++) {
    const int w = m->columns.sizes[c];
    if (w == 0) continue;
    const int cx = g.x[c - fc], xe = cx + visW(m, c), x2 = cx + w - 1;
    const int alignment = alignmentOf(x.e, c + 1);
    for (int l = lin1; l <= lin2; l++) {
      const int h = m->lines.sizes[l];
      if (h == 0 || underEditor(m, l, c)) continue;
      const char* text = vokmatrixCellValue(x.e, l, c);
      if (!text || !*text) continue;
      const int y1 = g.y[l - fl], y2 = y1 + h - 2;
      textClipArea(x, cx, xe, y1, y2);
      if (!clipping) rzClip(RZ_CLIP_AREA);
      clipping = true;
      cellText(x, cx, x2, y1, y2, text, alignment, vokmatrixCellMarked(m, l, c) ? 2 : 1, l + 1,
               c + 1);
    }
  }
  if (clipping) rzClip(RZ_CLIP_OFF);
  // Grid lines, each once across the block.
  int hx1 = -1, hx2 = -1;
  for (int c = col1; c <= col2; c++) {
    if (m->columns.sizes[c] == 0) continue;
    if (hx1 < 0) hx1 = g.x[c - fc];
    hx2 = g.x[c - fc] + visW(m, c) - 1;
  }
  if (hx1 < 0) return;
  box(x, x.frame, hx1, hx2, ya - 1, ya - 1);
  for (int l = lin1; l <= lin2; l++) {
    const int h = m->lines.sizes[l];
    if (h == 0) continue;
    const int y = g.y[l - fl] + h - 1;
    box(x, x.frame, hx1, hx2, y, y);
  }
  for (int c = col1; c <= col2; c++) {
    if (m->columns.sizes[c] == 0) continue;
    const int xl = g.x[c - fc] + visW(m, c) - 1;
    box(x, x.frame, xl, xl, ya, yb - 1);
  }
}

enum { kLineTitles = 1, kColumnTitles = 2 };

void cells(const Ctx& x, const Grid& g, int lin1, int col1, int lin2, int col2,
           int titles = kLineTitles | kColumnTitles) {
  VokMatrixData* m = x.m;
  if (m->lines.count == 0 || m->columns.count == 0) return;
  if (lin1 < m->lines.first) lin1 = m->lines.first;
  if (lin2 > m->lines.last) lin2 = m->lines.last;
  if (col1 < m->columns.first) col1 = m->columns.first;
  if (col2 > m->columns.last) col2 = m->columns.last;
  if (lin1 > lin2 || col1 > col2) return;
  if (titles & kLineTitles) lineTitles(x, g, lin1, lin2);
  if (titles & kColumnTitles) columnTitles(x, g, col1, col2);
  const int fl = m->lines.first, fc = m->columns.first;
  const int xa = g.x[col1 - fc], xb = g.x[col2 - fc] + visW(m, col2);
  const int ya = g.y[lin1 - fl], yb = g.y[lin2 - fl] + visH(m, lin2);
  if (col2 == m->columns.count - 1 && xb < m->xMax) clearArea(x, xb, m->xMax, 0, m->yMax);
  if (lin2 == m->lines.count - 1 && yb < m->yMax) clearArea(x, 0, m->xMax, yb, m->yMax);
  line(x, x.frame, xa - 1, ya, xa - 1, yb - 1);
  if (x.drawCb || x.dropCheck)
    cellsOneByOne(x, g, lin1, col1, lin2, col2, ya, yb);
  else
    cellsBatched(x, g, lin1, col1, lin2, col2, ya, yb);
}

// The canvas active for one drawing call, and what it draws put on the
// screen once at its end rather than a request per box, line and text.
struct Session {
  RzCanvas* previous = nullptr;
  bool ok = false;
  bool held = false;
  explicit Session(VokMatrixData* m) {
    if (!m || !vokmatrixShown(m)) return;
    held = bvPresentsHold();
    previous = vokmatrixActivate(m);
    ok = true;
  }
  ~Session() {
    if (!ok) return;
    rzFlush();
    vokmatrixRestore(previous);
    bvPresentsRelease(held);
  }
};

} // namespace

void vokmatrixDrawAll(VokElement* e, int kind) {
  VokMatrixData* m = vokmatrixData(e);
  Session s(m);
  if (!s.ok) return;
  Ctx x = context(e, m);
  Grid g = grid(m);
  const bool lines = m->lines.count > 0, cols = m->columns.count > 0;
  if (!lines || !cols) {
    const char* bg = VokGetAttribute(VokParentOf(e), "BGCOLOR");
    rzBackground(bg ? parse(bg, x.dialogBg) : x.dialogBg);
    rzClear();
  }
  corner(x);
  if (cols && (kind == 0 || kind == 1) && m->lines.titleSize)
    columnTitles(x, g, m->columns.first, m->columns.last);
  if (lines && (kind == 0 || kind == 2) && m->columns.titleSize)
    lineTitles(x, g, m->lines.first, m->lines.last);
  if (lines && cols) cells(x, g, m->lines.first, m->columns.first, m->lines.last, m->columns.last);
}

int vokmatrixDrawMoved(VokElement* e, int axis, int oldFirst) {
  VokMatrixData* m = vokmatrixData(e);
  if (!m || !vokmatrixShown(m) || m->editing || m->lines.count == 0 || m->columns.count == 0)
    return 0;
  VokMatrixAxis* a = vokmatrixAxis(m, axis);
  const int first = a->first;
  if (oldFirst < 0 || oldFirst >= a->count || oldFirst == first) return 0;
  const int lo = first < oldFirst ? first : oldFirst, hi = first < oldFirst ? oldFirst : first;
  int64_t shift = 0;
  for (int i = lo; i < hi && shift < a->visibleSize; i++)
    shift += a->sizes[i];
  const int T = a->titleSize, V = a->visibleSize;
  if (shift <= 0 || shift >= V) return 0;
  const bool forward = first > oldFirst;
  // Moving forward keeps a picture only when the old view reached the far
  // edge; what lay beyond it is drawn below.
  if (forward) {
    int64_t filled = 0;
    for (int i = oldFirst; i < a->count && filled < V; i++)
      filled += a->sizes[i];
    if (filled < V) return 0;
  }
  Session s(m);
  if (!s.ok) return 0;
  Ctx x = context(e, m);
  // A dropdown button narrower cells can spill into the cell to their left:
  // moved columns are drawn whole for it.
  if (axis == VOKMATRIX_COLUMNS && x.dropCheck) return 0;
  const int d = (int)shift;
  // The part that stays on the window moves within the cell area (clipped
  // to it, so that nothing lands on the titles), in the graphics library's
  // y-up coordinates; what comes into view is drawn afresh.
  int from = T, to = T + V - 1; // the strip drawn afresh, window pixels
  if (forward)
    from = T + V - d;
  else
    to = T + d - 1;
  const int sign = forward ? -1 : 1;
  if (axis == VOKMATRIX_LINES) {
    clipTo(x, 0, m->xMax, T, m->yMax);
    rzScrollArea(0, m->xMax, 0, Y(x, T), 0, -sign * d);
  } else {
    clipTo(x, T, m->xMax, 0, m->yMax);
    rzScrollArea(T, m->xMax, 0, m->yMax, sign * d, 0);
  }
  rzClip(RZ_CLIP_OFF);
  // The entries that meet the strip; for columns also the last visible
  // one, whose picture depends on how much of it shows.
  int e1 = -1, e2 = -1;
  int64_t p = T;
  for (int i = a->first; i <= a->last; i++) {
    const int64_t end = p + a->sizes[i] - 1;
    if (a->sizes[i] > 0 && end >= from && p <= to) {
      if (e1 < 0) e1 = i;
      e2 = i;
    }
    p += a->sizes[i];
  }
  Grid g = grid(m);
  if (axis == VOKMATRIX_LINES) {
    if (e1 >= 0) cells(x, g, e1, m->columns.first, e2, m->columns.last, kLineTitles);
  } else {
    if (e1 >= 0) cells(x, g, m->lines.first, e1, m->lines.last, e2, kColumnTitles);
    if (e1 < 0 || e2 < a->last)
      cells(x, g, m->lines.first, a->last, m->lines.last, a->last, kColumnTitles);
  }
  // The focus frame was taken off with the cell's plain background; the
  // cell is drawn as it is.
  const int fl = m->lines.focus, fc = m->columns.focus;
  if (vokmatrixCellVisible(m, fl, fc)) cells(x, g, fl, fc, fl, fc);
  return 1;
}

void vokmatrixLooksChanged(void) {
  looksScan.element = nullptr;
}

void vokmatrixDrawCells(VokElement* e, int lin1, int col1, int lin2, int col2) {
  VokMatrixData* m = vokmatrixData(e);
  // A block wholly outside the visible part draws nothing: the attributes
  // need not be read for it.
  if (!m || m->lines.count == 0 || m->columns.count == 0 || lin2 < m->lines.first ||
      lin1 > m->lines.last || col2 < m->columns.first || col1 > m->columns.last)
    return;
  Session s(m);
  if (!s.ok) return;
  Ctx x = context(e, m);
  cells(x, grid(m), lin1, col1, lin2, col2);
}

void vokmatrixDrawLineTitles(VokElement* e, int lin1, int lin2) {
  VokMatrixData* m = vokmatrixData(e);
  Session s(m);
  if (!s.ok) return;
  Ctx x = context(e, m);
  lineTitles(x, grid(m), lin1, lin2);
}

void vokmatrixDrawColumnTitles(VokElement* e, int col1, int col2) {
  VokMatrixData* m = vokmatrixData(e);
  Session s(m);
  if (!s.ok) return;
  Ctx x = context(e, m);
  columnTitles(x, grid(m), col1, col2);
}

void vokmatrixDrawCorner(VokElement* e) {
  VokMatrixData* m = vokmatrixData(e);
  Session s(m);
  if (!s.ok) return;
  corner(context(e, m));
}

void vokmatrixFrameColor(VokElement* e) {
  rzForeground(rgbOf(e, "FRAMECOLOR", 0x646464));
}

void vokmatrixClearArea(VokElement* e, int x1, int x2, int y1, int y2) {
  VokMatrixData* m = vokmatrixData(e);
  Session s(m);
  if (!s.ok) return;
  clearArea(context(e, m), x1, x2, y1, y2);
}

void vokmatrixDrawDropButton(VokElement* e, int xr, int yt, int yb) {
  VokMatrixData* m = vokmatrixData(e);
  Session s(m);
  if (!s.ok) return;
  dropButton(context(e, m), xr, yt, yb);
}

void vokmatrixDrawFocus(VokElement* e, int l, int c, int show) {
  VokMatrixData* m = vokmatrixData(e);
  int px = 0, py = 0, w = 0, h = 0;
  if (!m || !vokmatrixCellRect(m, l, c, &px, &py, &w, &h)) return;
  Session s(m);
  if (!s.ok) return;
  Ctx x = context(e, m);
  const int xe = px + w - 2, ye = py + h - 2;
  const int drop = hasDrop(x, l, c);
  if (VokGetAttributeBool(e, "HIDEFOCUS") == 1) {
    if (!show && drop) dropButton(x, px + w, py, py + h);
    return;
  }
  if (!show) {
    // The frame's inner ring crosses the text area of a cell whose text
    // runs to its edges (two lines in one line's height): painting the
    // rings in the background would take pixels of the text with them, so
    // the cell is drawn again as a full redraw draws it.
    cells(x, grid(m), l, c, l, c, 0);
    return;
  }
  const int marked = vokmatrixCellMarked(m, l, c);
  const long bg = bgColour(x, l + 1, c + 1, 1, 0);
  const long a = fgColour(x, l + 1, c + 1, 1, marked);
  auto outline = [&](long colour, int x1, int y1, int x2, int y2) {
    if (x2 < x1 || y2 < y1) return;
    rzForeground(colour);
    rzRect(x1, x2, Y(x, y2), Y(x, y1));
  };
  outline(a, px, py, xe, ye);
  outline(a, px + 2, py + 2, xe - 2, ye - 2);
  outline(bg, px + 1, py + 1, xe - 1, ye - 1);
}
