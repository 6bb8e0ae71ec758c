// Drawing of the tabs control into its server image: the page with its
// bevelled frame, the tabs with cut corners, the current tab joined to the
// page, stubs with jagged edges, titles clipped inside their tabs, and the
// three scroll buttons. Everything is built once for a strip along the top
// and turned to the other sides by one mapping from strip coordinates
// (p along the strip, q across it from the tabs' base outwards).
#include <cstring>
#include <string>
#include <vector>

#include "controls/tabs/tabs_internal.h"

namespace {

constexpr long kGrey = 0x808080;

enum TabKind { kNormal, kLeftStub, kRightStub, kCut };

struct Painter {
  VokTabsData* t;
  int W, H, S;
  long bg;

  // Canvas point of strip point (p, q); q = -1 is the page's strip edge.
  void at(int p, int q, int* x, int* y) const {
    switch (t->type) {
    case kTabsTop: *x = p, *y = H - S - 1 + q; break;
    case kTabsBottom: *x = p, *y = S - 1 - q; break;
    case kTabsLeft: *x = S - 1 - q, *y = H - 1 - p; break;
    default: *x = W - S - 1 + q, *y = H - 1 - p; break;
    }
  }

  // Edge kinds: 0 and 2 one light line; 1 a lower edge (dark, and mid one
  // pixel above, shorter at both ends); 3 a right edge (dark, and mid one
  // pixel to the left, shorter at both ends).
  void edge(int kind, int x1, int y1, int x2, int y2) const {
    if (kind == 0 || kind == 2) {
      rzForeground(t->light);
      rzLine(x1, y1, x2, y2);
      return;
    }
    rzForeground(t->dark);
    rzLine(x1, y1, x2, y2);
    rzForeground(t->mid);
    if (kind == 1) {
      const int a = x1 < x2 ? x1 : x2, b = x1 < x2 ? x2 : x1;
      if (b - 1 >= a + 1) rzLine(a + 1, y1 + 1, b - 1, y1 + 1);
    } else {
      const int a = y1 < y2 ? y1 : y2, b = y1 < y2 ? y2 : y1;
      if (b - 1 >= a + 1) rzLine(x1 - 1, a + 1, x1 - 1, b - 1);
    }
  }
  void stripEdge(int kind, int p1, int q1, int p2, int q2) const {
    int x1, y1, x2, y2;
    at(p1, q1, &x1, &y1);
    at(p2, q2, &x2, &y2);
    edge(kind, x1, y1, x2, y2);
  }
  void line(int p1, int q1, int p2, int q2) const {
    int x1, y1, x2, y2;
    at(p1, q1, &x1, &y1);
    at(p2, q2, &x2, &y2);
    rzLine(x1, y1, x2, y2);
  }
  // Two background lines along the edges from the corner, then the
  // diagonal in the colour.
  void cornerCut(int x, int y, int x2, int y2, long colour) const {
    rzForeground(bg);
    rzLine(x, y, x2, y);
    rzLine(x, y, x, y2);
    rzForeground(colour);
    rzLine(x, y2, x2, y);
  }
  void stripCorner(int p, int q, int p2, int q2, long colour) const {
    int x, y, x2, y2;
    at(p, q, &x, &y);
    at(p2, q2, &x2, &y2);
    cornerCut(x, y, x2, y2, colour);
  }
  // A side edge broken in fifths, as where a tab was cut off.
  void jagged(int p, int q1, int q2) const {
    const int k = (q2 - q1) / 5;
    rzForeground(t->dark);
    line(p, q1, p, q1 + k);
    line(p - 1, q1 + k, p - 1, q1 + 2 * k);
    line(p, q1 + 2 * k, p, q1 + 3 * k);
    line(p + 1, q1 + 3 * k, p + 1, q1 + 4 * k);
    line(p, q1 + 4 * k, p, q2);
    rzForeground(t->mid);
    line(p, q1 + k, p, q1 + 2 * k);
    line(p, q1 + 3 * k, p, q1 + 4 * k);
  }
  void box(int p1, int q1, int p2, int q2) const {
    int x1, y1, x2, y2;
    at(p1, q1, &x1, &y1);
    at(p2, q2, &x2, &y2);
    rzBox(x1 < x2 ? x1 : x2, x1 < x2 ? x2 : x1, y1 < y2 ? y1 : y2, y1 < y2 ? y2 : y1);
  }
  void clipTo(int p1, int q1, int p2, int q2) const {
    int x1, y1, x2, y2;
    at(p1, q1, &x1, &y1);
    at(p2, q2, &x2, &y2);
    rzClipArea(x1 < x2 ? x1 : x2, x1 < x2 ? x2 : x1, y1 < y2 ? y1 : y2, y1 < y2 ? y2 : y1);
  }

  // Kinds of a tab's outer, leading and trailing edges on this side.
  int outerKind() const {
    static const int k[] = {0, 1, 2, 3};
    return k[t->type];
  }
  int leadingKind() const { return t->type == kTabsTop || t->type == kTabsBottom ? 2 : 0; }
  int trailingKind() const { return t->type == kTabsTop || t->type == kTabsBottom ? 3 : 1; }
  int pageKind() const { return outerKind(); }

  // The surroundings' colour where the strip lies and the page's colour on
  // the page: what clearing the whole picture first and filling the page
  // gives (the two boxes cover it all, the page's last), with one fill of
  // each pixel instead of two.
  void page(long surroundings) const {
    int x1 = 0, x2 = W - 1, y1 = 0, y2 = H - 1;
    switch (t->type) {
    case kTabsTop: y2 = H - S - 2; break;
    case kTabsBottom: y1 = S; break;
    case kTabsLeft: x1 = S; break;
    default: x2 = W - S - 2; break;
    }
    rzForeground(surroundings);
    switch (t->type) {
    case kTabsTop: rzBox(0, W - 1, H - S - 1, H - 1); break;
    case kTabsBottom: rzBox(0, W - 1, 0, S - 1); break;
    case kTabsLeft: rzBox(0, S - 1, 0, H - 1); break;
    default: rzBox(W - S - 1, W - 1, 0, H - 1); break;
    }
    rzForeground(bg);
    // Filled and outlined in the one colour: the fill covers the outline's
    // pixels already.
    rzBox(x1, x2, y1, y2);
    // Every edge but the strip's own side.
    if (t->type != kTabsLeft) edge(2, x1, y1, x1, y2);
    if (t->type != kTabsTop) edge(0, x1, y2, x2, y2);
    if (t->type != kTabsBottom) edge(1, x1, y1, x2, y1);
    if (t->type != kTabsRight) edge(3, x2, y1, x2, y2);
  }

  void title(int i, int p, int q, int alignment, bool current) const {
    VokElement* child = t->items[i].child;
    const char* text = VokGetAttributeInherited(child, "TABTITLE");
    if (!text) return;
    rzForeground(t->text);
    const char* active = VokGetAttribute(child, "ACTIVE");
    bool otherFont = false;
    if (active && !vokIsExactlyYes(active)) {
      rzForeground(kGrey);
      if (t->inactiveFont) rzNativeFont(t->inactiveFont), otherFont = true;
    } else if (current && t->activeFont) {
      rzNativeFont(t->activeFont);
      otherFont = true;
    }
    int x, y;
    at(p, q, &x, &y);
    rzTextAlignment(alignment);
    rzClip(RZ_CLIP_AREA);
    rzText(x, y, text);
    // Every tab after this one is drawn in the strip's font again.
    if (otherFont) voktabsStripFont(t);
    rzClip(RZ_CLIP_OFF);
  }

  void tab(int i, int a, TabKind kind) const {
    const VoktabsScroll& sc = t->scroll;
    const int c = t->current;
    int d = kind == kRightStub  ? sc.rightLength
            : kind == kLeftStub ? sc.leftLength
            : kind == kCut      ? sc.remainder
                                : t->items[i].length;
    const bool current = i == c;
    const int depth = current ? S : S - 1;
    if (c != 0 && (kind == kLeftStub || (i == 0 && kind == kNormal))) a++, d--;
    if (d <= 0) return;
    const int p1 = a, p2 = a + d - 1, top = depth - 1;
    const int side = current ? 0 : 1;
    rzForeground(bg);
    // Its outline in the fill's colour would cover no pixel the fill leaves.
    box(p1, 0, p2, top);
    stripEdge(outerKind(), p1, top, p2, top);
    const bool along = t->type == kTabsTop || t->type == kTabsBottom;
    // Corner colours of a normal tab, leading and trailing.
    const long leadCorner = t->type == kTabsTop || t->type == kTabsLeft ? t->light : t->dark;
    const long trailCorner = t->dark;
    switch (kind) {
    case kNormal:
      clipTo(p1 + 2, 2, p2 - 2, top - 2);
      title(i, a + d / 2, depth / 2, 8, current);
      if (i != c + 1) stripEdge(leadingKind(), p1, side, p1, top);
      if (i != c - 1) stripEdge(trailingKind(), p2, side, p2, top);
      stripCorner(p1, top, p1 + 2, top - 2, leadCorner);
      stripCorner(p2, top, p2 - 2, top - 2, trailCorner);
      break;
    case kLeftStub:
      clipTo(p1 + 2, 0, p2, top);
      if (along)
        title(i, a + d - 11, depth / 2, 2, current);
      else
        title(i, a + d - 4, depth / 2, 1, current);
      jagged(p1, side, top);
      if (sc.first != c) stripEdge(trailingKind(), p2, side, p2, top);
      if (along) stripCorner(p2, top, p2 - 2, top - 2, t->dark);
      break;
    case kRightStub:
      clipTo(p1, 0, p2 - 2, top);
      if (t->type == kTabsTop)
        title(i, (p1 + p2) / 2 + 11, depth / 2, 3, current);
      else if (t->type == kTabsBottom)
        title(i, p1 + 11, depth / 2, 3, current);
      else
        title(i, a + 3, depth / 2, 0, current);
      jagged(p2, side, top);
      if (sc.last != c) stripEdge(leadingKind(), p1, side, p1, top);
      if (t->type == kTabsTop) stripCorner(p1, top, p1 + 2, top - 2, t->light);
      if (t->type == kTabsBottom) stripCorner(p1, top, p1 + 2, top - 2, t->dark);
      break;
    case kCut:
      clipTo(p1 + 2, 2, p2 - 2, top - 2);
      title(i, a + d / 2, depth / 2, 8, current);
      jagged(p1, side, top);
      jagged(p2, side, top);
      break;
    }
  }

  void button(int bx, int by) const {
    rzForeground(bg);
    rzBox(bx, bx + 16, by, by + 16);
    edge(0, bx, by + 16, bx + 16, by + 16);
    edge(2, bx, by, bx, by + 16);
    edge(1, bx, by, bx + 16, by);
    edge(3, bx + 16, by, bx + 16, by + 16);
  }
  // Arrow in black: 0 up, 1 down, 2 left, 3 right.
  static void arrow(int bx, int by, int direction) {
    static const int points[4][6] = {
        {4, 4, 8, 12, 12, 4}, {4, 12, 8, 4, 12, 12}, {4, 8, 12, 12, 12, 4}, {12, 8, 4, 12, 4, 4}};
    const int* v = points[direction];
    rzForeground(0);
    for (int mode : {0, 2}) {
      rzBegin(mode);
      for (int k = 0; k < 3; k++)
        rzVertex(bx + v[2 * k], by + v[2 * k + 1]);
      rzEnd();
    }
  }
  void buttons(int o) const {
    int x, y;
    switch (t->type) {
    case kTabsTop: x = o, y = H - S; break;
    case kTabsBottom: x = o, y = S - 18; break;
    case kTabsLeft: x = S - 52, y = H - o - 17; break;
    default: x = W - S, y = H - o - 17; break;
    }
    button(x + 34, y);
    button(x + 17, y);
    button(x, y);
    cornerCut(x + 50, y + 16, x + 48, y + 14, t->dark);
    cornerCut(x + 50, y, x + 48, y + 2, t->dark);
    cornerCut(x, y + 16, x + 2, y + 14, t->light);
    cornerCut(x, y, x + 2, y + 2, t->dark);
    rzForeground(t->mid);
    for (int k = 0; k < 3; k++)
      rzRect(x + 19 + 5 * k, x + 21 + 5 * k, y + 7, y + 9);
    const bool along = t->type == kTabsTop || t->type == kTabsBottom;
    const int previousX = t->type == kTabsRight ? x + 34 : x;
    const int nextX = t->type == kTabsRight ? x : x + 34;
    arrow(previousX, y, along ? 2 : 0);
    arrow(nextX, y, along ? 3 : 1);
  }

  void tabs() const {
    const VoktabsScroll& sc = t->scroll;
    const int L = voktabsAvailable(t), c = t->current;
    const int pk = pageKind();
    int p = 0;
    if (sc.leftStub && sc.first > 0) {
      tab(sc.first - 1, p, kLeftStub);
      p += sc.leftLength;
    }
    if (sc.cut) {
      if (c != 0) stripEdge(pk, 0, -1, p, -1);
      tab(c, p, kCut);
      p += sc.remainder;
      stripEdge(pk, p, -1, L - 1, -1);
    } else {
      for (int i = sc.first; i <= sc.last && i < t->count; i++) {
        const int length = t->items[i].length;
        if (i == c) {
          if (c != 0) stripEdge(pk, 0, -1, p, -1);
          tab(i, p, kNormal);
          stripEdge(pk, p + length - 1, -1, L - 1, -1);
        } else {
          tab(i, p, kNormal);
        }
        p += length;
      }
    }
    if (sc.rightStub && sc.last + 1 < t->count) {
      tab(sc.last + 1, p, kRightStub);
      p += sc.rightLength;
    }
    if (sc.scrolling) buttons(p + 7);
  }
};

} // namespace

void voktabsStripFont(VokTabsData* t) {
  if (t->font) {
    rzNativeFont(t->font);
    return;
  }
  if (const char* native = vokwinFontNameToNative(VokGetAttribute(t->element, "FONT"))) {
    rzNativeFont(native);
    return;
  }
  rzFont(RZ_TYPEFACE_SANS, RZ_FONT_PLAIN, 8);
}

namespace {

void addInt(std::string* k, long v) {
  k->append((const char*)&v, sizeof v);
}
// A text with its length, or a mark for none.
void addText(std::string* k, const char* text) {
  if (!text) {
    addInt(k, -1);
    return;
  }
  const size_t n = strlen(text);
  addInt(k, (long)n);
  k->append(text, n);
}

// Every input of the picture: sizes, the side, the layout just computed,
// the colours, the fonts and, per child, the title and the state that its
// tab is drawn with.
std::string lookOf(const VokTabsData* t, long surroundings) {
  std::string k;
  k.reserve(256);
  for (long v : {(long)t->width, (long)t->height, (long)t->depth, (long)t->type, (long)t->count,
                 (long)t->current, surroundings, t->background, t->text, t->light, t->mid, t->dark})
    addInt(&k, v);
  const VoktabsScroll& sc = t->scroll;
  for (int v : {sc.scrolling, sc.first, sc.last, sc.leftStub, sc.rightStub, sc.cut, sc.remainder,
                sc.leftLength, sc.rightLength})
    addInt(&k, v);
  addText(&k, t->font);
  addText(&k, t->activeFont);
  addText(&k, t->inactiveFont);
  if (!t->font) addText(&k, VokGetAttribute(t->element, "FONT"));
  for (int i = 0; i < t->count; i++) {
    VokElement* child = t->items[i].child;
    addInt(&k, t->items[i].length);
    addText(&k, VokGetAttributeInherited(child, "TABTITLE"));
    addText(&k, VokGetAttribute(child, "ACTIVE"));
  }
  return k;
}

} // namespace

void voktabsRepaint(VokTabsData* t) {
  if (!t->windowCanvas) return;
  RzCanvas* previous = rzActiveCanvas();
  rzActivate(t->imageCanvas ? t->imageCanvas : t->windowCanvas);
  std::vector<int> lengths((size_t)t->count);
  for (int i = 0; i < t->count; i++)
    lengths[(size_t)i] = t->items[i].length;
  const bool sideways = t->type == kTabsLeft || t->type == kTabsRight;
  voktabsScrollLayout(voktabsAvailable(t), sideways ? 17 : 51, lengths.data(), t->count, t->current,
                      t->scroll.first, &t->scroll);
  const long surroundings = vokdrawRgbToColor(vokdrawDefaultBgColor(t->element));
  // Only a picture in the image is kept: the window's pixels are not ours.
  std::string look;
  if (t->imageCanvas && vokctlDrawCacheOn()) look = lookOf(t, surroundings);
  if (look.empty() || !t->look || *t->look != look) {
    Painter painter{t, t->width, t->height, t->depth, t->background};
    rzBackground(surroundings);
    voktabsStripFont(t);
    rzBackOpacity(RZ_TRANSPARENT);
    painter.page(surroundings);
    painter.tabs();
    if (!look.empty()) {
      if (!t->look) t->look = new std::string;
      t->look->swap(look);
    } else {
      delete t->look;
      t->look = nullptr;
    }
  }
  if (t->imageCanvas) {
    rzActivate(t->windowCanvas);
    rzPutImageRect(t->image, 0, 0, 0, 0, 0, 0);
  }
  if (previous) rzActivate(previous);
}
