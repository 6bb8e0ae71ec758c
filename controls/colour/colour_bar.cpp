// The colour bar, class "colorbar": a grid of up to 256 colour cells in
// parts (columns or rows) beside a preview of the primary and secondary
// colours, drawn through a double buffer. The layout uses at most one part
// per cell, so a number of parts above the number of cells never divides
// by zero, and cells past the sixteenth start black.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/attr_rows.h"
#include "controls/internal.h"
#include "graphics/rz.h"
#include "toolkit/vok_class.h"

namespace {

typedef char* (*VokCellCb)(VokElement*, int);

// Encoded colours have the form 0x00RRGGBB, so a value with the top byte set equals no cell's
// colour, and box() draws no chequer until TRANSPARENCY is set.
constexpr long kNoTransparency = 0xFF000000L;

// The record behind one bar. width and height hold the double buffer's size as last read by
// canvases() or repaint(), and every rectangle is worked out afresh from them, so no layout needs
// updating when an attribute changes. primary and secondary are indices into colours and must stay
// below cells, because drawPreview() uses them unchecked.
struct VokColorbarData {
  VokElement* element;
  int width, height;
  RzCanvas* dbuffer;
  RzCanvas* window;
  long colours[256];
  int cells;
  int parts;
  int vertical;
  int squared;
  int shadowed;
  long light, mid, dark;
  int bufferize;
  long transparency;
  int showSecondary;
  // Above 0 this is the preview's extent in pixels along the bar; any other value makes preview()
  // take a share of the canvas.
  int previewSize;
  int primary;
  int secondary;
};

struct Rect {
  int xmin, xmax, ymin, ymax;
};

const char* const kData = "COLORBAR_DATA";
// One buffer serves the numeric and colour getters of every bar, so a returned text lasts only
// until the next such read, even from another bar.
char getBuffer[64];

const unsigned char kDefaults[16][3] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

VokColorbarData* dataOf(VokElement* e) {
  return e ? (VokColorbarData*)(void*)VokGetAttributeLocal(e, kData) : nullptr;
}

int partsOf(const VokColorbarData* b) {
  return b->parts < b->cells ? b->parts : b->cells;
}
// At least 1, since partsOf() never exceeds the number of cells: 16 cells in 4 parts give 4 per
// part, and 16 cells with 20 parts asked for give 16 parts of 1.
int perPart(const VokColorbarData* b) {
  return b->cells / partsOf(b);
}

// The preview sits at the low end of the bar: the bottom when vertical, the left when horizontal.
// Without a fixed size it takes the room of one more cell beside the cells of a part. With 16
// cells in one part on a 40 x 340 canvas, that is 340 / 17 = 20 pixels.
Rect preview(const VokColorbarData* b) {
  const int w = b->width, h = b->height, cpp = perPart(b);
  Rect r{0, 0, 0, 0};
  if (b->vertical) {
    r.xmax = w;
    r.ymax = b->previewSize > 0 ? r.ymin + b->previewSize : h / (cpp + 1);
  } else {
    r.ymax = h;
    r.xmax = b->previewSize > 0 ? r.xmin + b->previewSize : w / (cpp + 1);
  }
  // Shrinks the longer side about its middle. The 40 x 20 area above has half sides 20 and 10, so
  // x becomes 10 to 30 and y stays 0 to 20.
  if (b->squared) {
    const int a = (r.xmax - r.xmin) / 2, c = (r.ymax - r.ymin) / 2;
    if (a < c) {
      const int cy = (r.ymin + r.ymax) / 2;
      r.ymin = cy - a, r.ymax = cy + a;
    } else {
      const int cx = (r.xmin + r.xmax) / 2;
      r.xmin = cx - c, r.xmax = cx + c;
    }
  }
  return r;
}

// Cells fill one part after another, starting at the edge where preview() ends, so both functions
// must agree on that edge. On the 40 x 340 canvas with one part of 16, a cell may be 40 wide and
// (340 - 20) / 16 = 20 high. Squared makes it 20 x 20, centring gives an offset of 10, and cell 3
// covers x 10 to 30, y 80 to 100.
Rect cell(const VokColorbarData* b, int i) {
  const int w = b->width, h = b->height, parts = partsOf(b), cpp = perPart(b);
  const Rect p = preview(b);
  Rect r;
  if (b->vertical) {
    int cw = w / parts, ch = (h - p.ymax) / cpp;
    if (b->squared) cw = ch = cw < ch ? cw : ch;
    const int off = (w - parts * cw) / 2, c = i / cpp, row = i % cpp;
    r = {c * cw + off, (c + 1) * cw + off, row * ch + p.ymax, (row + 1) * ch + p.ymax};
  } else {
    int ch = h / parts, cw = (w - p.xmax) / cpp;
    if (b->squared) cw = ch = cw < ch ? cw : ch;
    // Centring is across the bar only; along it, pixels lost to the integer division stay unused
    // at the far end.
    const int off = (h - parts * ch) / 2, pos = i % cpp, row = i / cpp;
    r = {pos * cw + p.xmax, (pos + 1) * cw + p.xmax, row * ch + off, (row + 1) * ch + off};
  }
  return r;
}

// Hit test over the same rectangles that drawCell() uses. Both comparisons are strict, so a point
// on the line between two cells belongs to neither.
int cellAt(const VokColorbarData* b, int x, int y) {
  for (int i = 0; i < b->cells; i++) {
    const Rect r = cell(b, i);
    if (r.xmin < x && x < r.xmax && r.ymin < y && y < r.ymax) return i;
  }
  // The same number tells partial() to redraw no cell; callers here only test for a negative
  // result.
  return -9;
}

// Which part of the preview a point hits: -1 the primary colour, -2 the secondary, 1 the area
// around them, 0 nothing. The area around them is reported only while the secondary colour is
// shown.
int previewAt(const VokColorbarData* b, int x, int y) {
  const Rect p = preview(b);
  if (!b->showSecondary)
    return p.xmin + 5 < x && x < p.xmax - 5 && p.ymin + 5 < y && y < p.ymax - 5 ? -1 : 0;
  // These extents repeat those of drawPreview() with its margin of 5, so change both together. For
  // a preview 50 wide, dx is 2 * 40 / 3 + 5 = 31: the primary box spans x 5 to 31 and the
  // secondary 19 to 45. The primary is tested first because it is drawn on top where they overlap.
  const int dx = 2 * ((p.xmax - p.xmin) - 10) / 3 + 5, dy = 2 * ((p.ymax - p.ymin) - 10) / 3 + 5;
  if (p.xmin + 5 < x && x < p.xmin + dx && p.ymax - dy < y && y < p.ymax - 5) return -1;
  if (p.xmax - dx < x && x < p.xmax - 5 && p.ymin + 5 < y && y < p.ymin + dy) return -2;
  return p.xmin < x && x < p.xmax && p.ymin < y && y < p.ymax ? 1 : 0;
}

// A filled box with a black outline. The transparent colour is shown as a two-by-two chequer of
// greys instead of a flat fill.
void box(const VokColorbarData* b, int x1, int x2, int y1, int y2, long colour) {
  rzInteriorStyle(RZ_INTERIOR_SOLID);
  if (colour == b->transparency) {
    const int xm = (x1 + x2) / 2, ym = (y1 + y2) / 2;
    rzForeground(0xEEEEEE);
    rzBox(x1, xm, y1, ym);
    rzBox(xm, x2, ym, y2);
    rzForeground(0xCCCCCC);
    rzBox(x1, xm, ym, y2);
    rzBox(xm, x2, y1, ym);
  } else {
    rzForeground(colour);
    rzBegin(RZ_POLY_FILL);
    rzVertex(x1, y1);
    rzVertex(x1, y2);
    rzVertex(x2, y2);
    rzVertex(x2, y1);
    rzEnd();
  }
  rzForeground(0);
  rzBegin(RZ_POLY_CLOSED);
  rzVertex(x1, y1);
  rzVertex(x1, y2);
  rzVertex(x2, y2);
  rzVertex(x2, y1);
  rzEnd();
}

void drawCell(const VokColorbarData* b, int i) {
  const Rect r = cell(b, i);
  // The inset of 2 on each side leaves a gap of 4 pixels between neighbours. cellAt() tests the
  // full rectangle, so a click in the gap still finds a cell.
  box(b, r.xmin + 2, r.xmax - 2, r.ymin + 2, r.ymax - 2, b->colours[i]);
  if (b->shadowed)
    vokdrawSunkenFrame(r.xmin + 2, r.ymin + 2, r.xmax - 2, r.ymax - 2, b->light, b->mid, b->dark);
}

void drawPreview(const VokColorbarData* b) {
  const Rect p = preview(b);
  // A preview under 5 pixels in either direction gets no margin, as a margin of 5 on both sides
  // would turn its box inside out.
  const int m = p.xmax - p.xmin < 5 || p.ymax - p.ymin < 5 ? 0 : 5;
  if (!b->showSecondary) {
    box(b, p.xmin + m, p.xmax - m, p.ymin + m, p.ymax - m, b->colours[b->primary]);
    return;
  }
  const int dx = m + 2 * ((p.xmax - p.xmin) - 2 * m) / 3;
  const int dy = m + 2 * ((p.ymax - p.ymin) - 2 * m) / 3;
  // The secondary goes first, at the bottom right, so that the primary at the top left covers it
  // where the two overlap.
  box(b, p.xmax - dx, p.xmax - m, p.ymin + m, p.ymin + dy, b->colours[b->secondary]);
  box(b, p.xmin + m, p.xmin + dx, p.ymax - dy, p.ymax - m, b->colours[b->primary]);
}

// The window canvas and its double buffer, made on the first call that
// finds the window drawable; reads the buffer's size.
int canvases(VokElement* e, VokColorbarData* b) {
  if (!b->window) {
    if (!vokctlHasWindow(e)) return 0;
    b->window = rzCreateCanvas(rzContextVokCanvas(), e);
    if (!b->window) return 0;
  }
  if (!b->dbuffer) {
    b->dbuffer = rzCreateCanvas(rzContextDBuffer(), b->window);
    if (!b->dbuffer) return 0;
  }
  // The size is read from the active canvas, so the buffer is made active for a moment and the
  // caller's canvas put back.
  RzCanvas* previous = rzActiveCanvas();
  rzActivate(b->dbuffer);
  rzGetCanvasSize(&b->width, &b->height, nullptr, nullptr);
  if (previous) rzActivate(previous);
  return 1;
}

// Draws the whole bar into the double buffer and flushes it. It may be called before the element
// has a window: canvases() then fails and nothing is drawn.
void repaint(VokElement* e, VokColorbarData* b) {
  // While BUFFERIZE is on, attribute changes only alter the record. Turning it off makes its
  // setter ask for a redraw, which shows all of them at once.
  if (b->bufferize) return;
  if (!b->dbuffer && !canvases(e, b)) return;
  RzCanvas* previous = rzActiveCanvas();
  if (rzActivate(b->dbuffer) != 0) {
    if (previous) rzActivate(previous);
    return;
  }
  // The size and the three shadow colours are refreshed here before any drawing, because the
  // cells' rectangles and sunken frames are computed from them.
  rzGetCanvasSize(&b->width, &b->height, nullptr, nullptr);
  const long bg = vokdrawRgbToColor(vokdrawBgColor(e));
  vokdrawShadowColors(bg, &b->light, &b->mid, &b->dark);
  rzBackground(bg);
  rzForeground(bg);
  rzClear();
  drawPreview(b);
  for (int i = 0; i < b->cells; i++)
    drawCell(b, i);
  rzFlush();
  if (previous && previous != b->dbuffer) rzActivate(previous);
}

// Redraws the preview when asked and one cell (or all with -1, none with -9).
void partial(VokColorbarData* b, bool withPreview, int which) {
  // Without a buffer nothing has been drawn yet, and the first full repaint will pick up the
  // changed record.
  if (!b->dbuffer) return;
  RzCanvas* previous = rzActiveCanvas();
  if (rzActivate(b->dbuffer) != 0) return;
  if (withPreview) drawPreview(b);
  if (which == -1)
    for (int i = 0; i < b->cells; i++)
      drawCell(b, i);
  else if (which >= 0 && which < b->cells)
    drawCell(b, which);
  rzFlush();
  if (previous && previous != b->dbuffer) rzActivate(previous);
}

int onResize(VokElement* e, int, int) {
  VokColorbarData* b = dataOf(e);
  if (!b) return VOK_IGNORE;
  return canvases(e, b) ? VOK_DEFAULT : VOK_IGNORE;
}

int onRepaint(VokElement* e, double, double) {
  VokColorbarData* b = dataOf(e);
  if (!b) return VOK_IGNORE;
  repaint(e, b);
  return VOK_DEFAULT;
}

// Asks CELL_CB for a colour of the cell; 1 when the cell took one.
bool askColour(VokElement* e, VokColorbarData* b, VokFunction f, int i) {
  if (!f) return false;
  const char* text = vokFnAs<VokCellCb>(f)(e, i);
  unsigned r, g, bl;
  // A null answer or text that is no colour leaves the cell as it was, and the caller then skips
  // the redraw.
  if (!text || !VokParseColor(text, &r, &g, &bl)) return false;
  b->colours[i] = rzEncodeColor((int)(r & 0xFF), (int)(g & 0xFF), (int)(bl & 0xFF));
  return true;
}

// Releases are ignored; only presses act. A double click edits a colour or swaps the two, a single
// left click picks the primary, a right click the secondary, and a right click with shift goes to
// EXTENDED_CB.
int onButton(VokElement* e, int button, int pressed, int x, int y, char* status) {
  VokColorbarData* b = dataOf(e);
  if (!b || !pressed) return VOK_IGNORE;
  // The pointer's y counts down from the top while the layout counts up from the bottom: on a bar
  // 340 high, y 0 becomes 339.
  y = b->height - y - 1;
  const size_t n = status ? strlen(status) : 0;
  // The length is checked before each position is read, so a null or short status simply means no
  // double click and no shift.
  const bool dbl = n > 5 && status[5] == 'D', shift = n > 0 && status[0] == 'S';
  if (button == '1' && dbl) {
    VokFunction f = vokctlCallback(e, "CELL_CB");
    const int i = cellAt(b, x, y);
    if (i >= 0) {
      // The preview repeats the colours of two cells, so it needs redrawing only when the edited
      // cell is one of them.
      if (askColour(e, b, f, i)) partial(b, i == b->primary || i == b->secondary, i);
      return VOK_DEFAULT;
    }
    const int hit = previewAt(b, x, y);
    if (hit == 0) return VOK_DEFAULT;
    if (hit == 1) {
      if (!b->showSecondary) return VOK_IGNORE;
      // With no callback the swap goes ahead; with one, any answer but VOK_DEFAULT refuses it
      // before the record changes.
      if (VokFunction s = vokctlCallback(e, "SWITCH_CB"))
        if (vokFnAs<VokSizeCb>(s)(e, b->primary, b->secondary) != VOK_DEFAULT) return VOK_IGNORE;
      const int t = b->primary;
      b->primary = b->secondary;
      b->secondary = t;
      partial(b, true, -9);
      return VOK_DEFAULT;
    }
    const int which = hit == -1 ? b->primary : b->secondary;
    // Editing from the preview changes the cell behind it, so both the preview and that cell are
    // redrawn.
    if (askColour(e, b, f, which)) partial(b, true, which);
    return VOK_DEFAULT;
  }
  if (button == '1') {
    const int i = cellAt(b, x, y);
    if (i < 0) return VOK_IGNORE;
    // The second argument tells the callback which choice is being made: -1 for the primary, -2
    // for the secondary, the same codes previewAt() returns. The index is stored only after the
    // callback agrees.
    if (VokFunction s = vokctlCallback(e, "SELECT_CB"))
      if (vokFnAs<VokSizeCb>(s)(e, i, -1) != VOK_DEFAULT) return VOK_IGNORE;
    b->primary = i;
    partial(b, true, -9);
    return VOK_DEFAULT;
  }
  if (button == '3' && shift) {
    VokFunction f = vokctlCallback(e, "EXTENDED_CB");
    const int i = cellAt(b, x, y);
    if (!f || i < 0) return VOK_IGNORE;
    // The callback may have changed any number of cells, so the preview and all the cells are
    // redrawn.
    if (vokFnAs<VokIntCb>(f)(e, i) == VOK_DEFAULT) partial(b, true, -1);
    return VOK_DEFAULT;
  }
  if (button == '3') {
    if (!b->showSecondary) return VOK_IGNORE;
    const int i = cellAt(b, x, y);
    if (i < 0) return VOK_IGNORE;
    if (VokFunction s = vokctlCallback(e, "SELECT_CB"))
      if (vokFnAs<VokSizeCb>(s)(e, i, -2) != VOK_DEFAULT) return VOK_IGNORE;
    b->secondary = i;
    partial(b, true, -9);
    return VOK_DEFAULT;
  }
  return VOK_DEFAULT;
}

// A whole number with nothing after it; false otherwise.
bool number(const char* text, int* out) {
  if (!text) return false;
  char* end = nullptr;
  long v = strtol(text, &end, 10);
  // Text without a number moves end nowhere. The limits also catch numbers too large for strtol,
  // which come back as the extreme values of long. In each case the caller's variable is left
  // untouched.
  if (end == text || v < -1000000 || v > 1000000) return false;
  *out = (int)v;
  return true;
}

bool colour(const char* text, long* out) {
  unsigned r, g, b;
  if (!VokParseColor(text, &r, &g, &b)) return false;
  *out = rzEncodeColor((int)(r & 0xFF), (int)(g & 0xFF), (int)(b & 0xFF));
  return true;
}

const char* rgbText(long c) {
  unsigned char r, g, bl;
  rzDecodeColor(c, &r, &g, &bl);
  snprintf(getBuffer, sizeof getBuffer, "%d %d %d", r, g, bl);
  return getBuffer;
}

const char* intText(int v) {
  snprintf(getBuffer, sizeof getBuffer, "%d", v);
  return getBuffer;
}

// Accepts 1 to 256, the size of the colours array. Colours above a reduced count stay in the
// record and show again if the count grows.
bool setCells(VokColorbarData* b, const char* value) {
  int n = 0;
  if (!number(value, &n) || n < 1 || n > 256) return false;
  b->cells = n;
  // Moves a choice that fell off the end to the last cell: going from 16 cells to 8 turns
  // secondary 15 into 7.
  if (b->primary >= n) b->primary = n - 1;
  if (b->secondary >= n) b->secondary = n - 1;
  return true;
}
bool setParts(VokColorbarData* b, const char* value) {
  int n = 0;
  if (!number(value, &n) || n < 1) return false;
  b->parts = n;
  return true;
}
// The index is checked against the present number of cells, so NUM_CELLS has to be raised before a
// choice beyond the old count is accepted.
bool setCellIndex(int* cell, const VokColorbarData* b, const char* value) {
  int n = 0;
  if (!number(value, &n) || n < 1 || n >= b->cells) return false;
  *cell = n;
  return true;
}
bool setPreviewSize(VokColorbarData* b, const char* value) {
  int n = 0;
  if (!number(value, &n) || n <= 0) return false;
  b->previewSize = n;
  return true;
}
bool setTransparency(VokColorbarData* b, const char* value) {
  return colour(value, &b->transparency);
}

using Row = CtlAttrRow<VokColorbarData>;
// Setters that parse a value return false when they refuse it, which leaves the record unchanged
// and saves a redraw. The lambdas capture nothing, which is what lets them convert to the table's
// plain function pointers.
const Row kRows[] = {
    {"NUM_CELLS", setCells, [](VokColorbarData* b) { return intText(b->cells); }},
    {"NUM_PARTS", setParts, [](VokColorbarData* b) { return intText(b->parts); }},
    {"ORIENTATION",
     [](VokColorbarData* b, const char* v) {
       // Any value other than HORIZONTAL selects the vertical layout.
       b->vertical = strcmp(v, "HORIZONTAL") != 0;
       return true;
     },
     [](VokColorbarData* b) { return b->vertical ? "VERTICAL" : "HORIZONTAL"; }},
    {"PRIMARY_CELL",
     [](VokColorbarData* b, const char* v) { return setCellIndex(&b->primary, b, v); },
     [](VokColorbarData* b) { return intText(b->primary); }},
    {"SECONDARY_CELL",
     [](VokColorbarData* b, const char* v) { return setCellIndex(&b->secondary, b, v); },
     [](VokColorbarData* b) { return intText(b->secondary); }},
    {"SHOW_SECONDARY",
     [](VokColorbarData* b, const char* v) {
       b->showSecondary = ctlYes(v);
       return true;
     },
     [](VokColorbarData* b) { return ctlYesNo(b->showSecondary); }},
    {"SHOW_PREVIEW",
     [](VokColorbarData* b, const char* v) {
       b->previewSize = ctlYes(v) ? -9 : 0;
       return true;
     },
     [](VokColorbarData* b) { return ctlYesNo(b->previewSize != 0); }},
    {"PREVIEW_SIZE", setPreviewSize, [](VokColorbarData* b) { return intText(b->previewSize); }},
    {"SQUARED",
     [](VokColorbarData* b, const char* v) {
       b->squared = ctlYes(v);
       return true;
     },
     [](VokColorbarData* b) { return ctlYesNo(b->squared); }},
    {"SHADOWED",
     [](VokColorbarData* b, const char* v) {
       b->shadowed = ctlYes(v);
       return true;
     },
     [](VokColorbarData* b) { return ctlYesNo(b->shadowed); }},
    // Switching the buffer on draws nothing now; switching it off draws at once.
    {"BUFFERIZE",
     [](VokColorbarData* b, const char* v) {
       b->bufferize = ctlYes(v);
       return !b->bufferize;
     },
     nullptr},
    {"TRANSPARENCY", setTransparency,
     [](VokColorbarData* b) {
       // The unset marker is no real colour, so it reads as null instead of being decoded to three
       // numbers.
       return b->transparency == kNoTransparency ? nullptr : rgbText(b->transparency);
     }},
};

// CELLn: the colour of cell n. CELL_CB and the like read no number and change nothing.
bool setCell(VokElement* e, VokColorbarData* b, const char* name, const char* value) {
  int n = 0;
  long c = 0;
  if (!number(name + 4, &n)) return false;
  // The range is tested first, so an index outside the cells never gets as far as the colour or
  // the array.
  const bool taken = n >= 0 && n < b->cells && colour(value, &c);
  // Cell colours are answered from the record only, so a refused CELLn
  // reads back as NULL.
  VokSetAttributeRaw(e, name, nullptr);
  if (!taken) return false;
  b->colours[n] = c;
  return true;
}

// Names in kRows and names starting with CELL are handled here and not passed on; everything else,
// and any null argument, goes to the default method. The redraw comes last, after the record holds
// the new value.
void setAttr(VokElement* e, const char* name, const char* value) {
  VokColorbarData* b = dataOf(e);
  if (!b || !name || !value) {
    vokDefaultSetAttr(e, name, value);
    return;
  }
  bool redraw = false;
  if (const Row* row = ctlAttrRow(kRows, name); row && row->set) {
    redraw = row->set(b, value);
  } else if (strncmp(name, "CELL", 4) == 0) {
    redraw = setCell(e, b, name, value);
  } else {
    vokDefaultSetAttr(e, name, value);
    return;
  }
  if (redraw) repaint(e, b);
}

const char* getAttr(VokElement* e, const char* name) {
  VokColorbarData* b = dataOf(e);
  if (!b || !name) return vokDefaultGetAttr(e, name);
  if (const Row* row = ctlAttrRow(kRows, name); row && row->get) return row->get(b);
  int n = 0;
  // A numbered cell outside the range reads as null here, without asking the default method.
  if (strncmp(name, "CELL", 4) == 0 && number(name + 4, &n))
    return n >= 0 && n < b->cells ? rgbText(b->colours[n]) : nullptr;
  return vokDefaultGetAttr(e, name);
}

void destroy(VokElement* e) {
  VokColorbarData* b = dataOf(e);
  if (!b) return;
  RzCanvas* active = rzActiveCanvas();
  // An active canvas must not be killed, so activation is dropped first if it is one of this bar's
  // two.
  if (active == b->dbuffer || active == b->window) rzActivate(nullptr);
  // The buffer was created on top of the window canvas, so it goes first.
  if (b->dbuffer) rzKillCanvas(b->dbuffer);
  if (b->window) rzKillCanvas(b->window);
  // Detaches the record before freeing it, so dataOf() yields null for any later call on the
  // element.
  VokSetAttributeRaw(e, kData, nullptr);
  free(b);
}

// The record is zeroed by calloc, so both canvases start null and are made later by canvases(). If
// the element cannot be made, the record is freed here, since destroy() would never see it.
VokElement* create(VokClass*, void**) {
  auto* b = (VokColorbarData*)calloc(1, sizeof(VokColorbarData));
  if (!b) return nullptr;
  VokElement* e = VokCreateCanvas("");
  if (!e) {
    free(b);
    return nullptr;
  }
  VokSetAttributeRaw(e, "BORDER", "NO");
  // The handlers and the attribute methods find the record through this attribute, and do nothing
  // of their own until it is set.
  VokSetAttributeRaw(e, kData, b);
  VokSetAttributeRaw(e, "RESIZE_CB", "colorbar_resize");
  VokSetAttributeRaw(e, "ACTION", "colorbar_repaint");
  VokSetAttributeRaw(e, "BUTTON_CB", "colorbar_button");
  vokctlRegister("colorbar_resize", onResize);
  vokctlRegister("colorbar_repaint", onRepaint);
  vokctlRegister("colorbar_button", onButton);
  b->element = e;
  b->cells = 16;
  b->parts = 1;
  b->vertical = 1;
  b->squared = 1;
  b->shadowed = 1;
  b->light = 0xFFFFFF;
  b->mid = 0xC0C0C0;
  b->dark = 0x808080;
  b->transparency = kNoTransparency;
  b->previewSize = -9;
  b->primary = 0;
  b->secondary = 15;
  for (int i = 0; i < 16; i++)
    b->colours[i] = rzEncodeColor(kDefaults[i][0], kDefaults[i][1], kDefaults[i][2]);
  return e;
}

} // namespace

// Must run before VokCreateColorbar(), which looks the class up by name.
void vokcolorbarOpen(void) {
  VokClass* c = vokClassNew("colorbar", nullptr);
  if (!c) return;
  vokClassSetMethod(c, "CREATE", vokFn(create));
  vokClassSetMethod(c, "DESTROY", vokFn(destroy));
  vokClassSetMethod(c, "SETATTR", vokFn(setAttr));
  vokClassSetMethod(c, "GETATTR", vokFn(getAttr));
}

VokElement* VokCreateColorbar(void) {
  return vokctlMade(VokCreateByClass("colorbar"), "colorbar");
}
