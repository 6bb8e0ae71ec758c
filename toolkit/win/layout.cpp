// The layout in three passes: natural sizes bottom-up, current sizes
// top-down, positions top-down. Elements with a class are laid out by
// their class; the built-in rules here only compute, and placing the
// native windows is the placement's work.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "toolkit/vok_attributes.h"
#include "toolkit/vok_class.h"
#include "toolkit/vok_hash.h"
#include "toolkit/win/attr_internal.h"
#include "toolkit/win/layout_internal.h"

// Set by VokLayout around the current-size pass of a dialog with SHRINK. While it is 1, elements
// may become smaller than their natural size.
int vokwinShrink = 0;

namespace {

// Expand bits take spare room first; fill bits get it only in a box where no child has the expand
// bit for that direction. naturalFill sets fill bits alone, while vokExpandFlags sets both kinds
// together.
constexpr uint32_t kFillH = 0x80, kExpandH = 0x40, kExpandV = 0x20, kFillV = 0x10;

bool expandsH(const VokElement* e) {
  return (e->expand & (kFillH | kExpandH)) != 0;
}
bool expandsV(const VokElement* e) {
  return (e->expand & (kFillV | kExpandV)) != 0;
}

int maxOf(int a, int b) {
  return a > b ? a : b;
}

int readInt(VokElement* e, const char* name) {
  int v;
  return vokwinReadInt(VokGetAttribute(e, name), &v) ? v : 0;
}

int charHeight(VokElement* e) {
  int ch = 0;
  VokCharSize(e, nullptr, &ch);
  return ch;
}

int childCount(VokElement* e) {
  int n = 0;
  for (VokElement* c = e->firstChild; c; c = c->brother)
    ++n;
  return n;
}

// The image element an attribute names, or null.
VokElement* imageOf(VokElement* e) {
  const char* value = vokwinLayoutRead(e, kVokwinImage);
  // The size now depends on another element, which the remembered result does not watch. The flag
  // makes vokNaturalSize measure this element anew each time.
  if (value) vokwinLayoutUncached = true;
  VokElement* image = value ? VokFindByName(value) : nullptr;
  return image && image->type == vokTypeImage ? image : nullptr;
}

int imageWidth(VokElement* image) {
  return image ? readInt(image, "WIDTH") : 0;
}
int imageHeight(VokElement* image) {
  return image ? readInt(image, "HEIGHT") : 0;
}

// Natural sizes of the types with a text or a picture.
void naturalButton(VokElement* e, int ow, int oh, int cw, int ch) {
  if (VokElement* image = imageOf(e)) {
    if (!image->native) vokwinMapImage(image);
    int margin = VokGetAttribute(e, "IMPRESS") ? 0 : 2 * readInt(e, "IMMARGIN") + 4;
    e->naturalWidth = imageWidth(image) + margin;
    e->naturalHeight = imageHeight(image) + margin;
    return;
  }
  int tw = 0;
  if (ow <= 0) VokTextWidth(e, vokwinLayoutTitle(e), &tw);
  e->naturalWidth = ow > 0 ? ow : tw + 4 * cw;
  e->naturalHeight = oh > 0 ? oh : ch + 13;
}

void naturalToggle(VokElement* e, int ow, int oh, int ch) {
  // Here the attribute alone decides, not whether it names an image: with no such image the toggle
  // is as large as the margin.
  if (vokwinLayoutRead(e, kVokwinImage)) {
    VokElement* image = imageOf(e);
    int margin = 2 * readInt(e, "IMMARGIN") + 4;
    e->naturalWidth = imageWidth(image) + margin;
    e->naturalHeight = imageHeight(image) + margin;
    return;
  }
  int tw = 0;
  if (ow <= 0) VokTextWidth(e, vokwinLayoutTitle(e), &tw);
  e->naturalWidth = ow > 0 ? ow : tw + 24;
  e->naturalHeight = oh > 0 ? oh : maxOf(ch, 16);
}

// Measures the widest line of the title and its number of lines, then grows to hold the picture if
// there is one. A size above 0 replaces the text's measure, but the picture can still enlarge it.
void naturalLabel(VokElement* e, int ow, int oh, int ch) {
  const char* title = vokwinLayoutTitle(e);
  int w = ow;
  if (ow <= 0) {
    vokwinWidestLine(e, title, &w);
    w += 1;
  }
  int h = oh;
  if (oh <= 0 && title) {
    int lines = 1;
    // A real line break and a backslash followed by n both start a new line, and the second
    // character of the pair is skipped. A title with one break and ch = 16 is 32 high.
    for (const char* p = title; *p; ++p)
      if (*p == '\n') {
        ++lines;
      } else if (p[0] == '\\' && p[1] == 'n') {
        ++lines;
        ++p;
      }
    h = ch * lines;
  }
  if (VokElement* image = imageOf(e)) {
    if (!image->native) vokwinMapImage(image);
    w = maxOf(w, imageWidth(image));
    h = maxOf(h, imageHeight(image));
  }
  e->naturalWidth = w;
  e->naturalHeight = h;
}

// A name that is a whole decimal number above 0 is a list item.
bool isItemName(const char* name) {
  // "12" and "007" pass; "0", "1a" and the empty name do not.
  if (!isdigit(static_cast<unsigned char>(name[0]))) return false;
  bool nonZero = false;
  for (const char* p = name; *p; ++p) {
    if (!isdigit(static_cast<unsigned char>(*p))) return false;
    if (*p != '0') nonZero = true;
  }
  return nonZero;
}

// Items are kept among the element's other attributes, so the whole table is walked to find them.
void naturalList(VokElement* e, int ow, int oh, int cw, int ch) {
  int count = 0, widest = 0;
  VokHashTable* table = e->attributes;
  for (const void* key = vokTableFirstKey(table); key; key = vokTableNextKey(table)) {
    if (!isItemName(static_cast<const char*>(key))) continue;
    ++count;
    // With a given width the texts need no measuring, but the count is still wanted for the
    // height.
    if (ow > 0) continue;
    int tw = 0;
    VokTextWidth(e, static_cast<const char*>(vokTableCurrentValue(table)), &tw);
    if (tw > widest) widest = tw;
  }
  bool dropdown = vokwinYesOn(e, "DROPDOWN");
  bool editbox = vokwinYesOn(e, "EDITBOX");
  // The width is rounded down to whole characters and three are added: with cw = 8 and a widest
  // text of 50 pixels, (6 + 3) * 8 = 72, plus the scroll bar for a dropdown or edit box.
  int chars = cw > 0 ? widest / cw : 0;
  e->naturalWidth =
      ow > 0 ? ow : (chars + 3) * cw + (dropdown || editbox ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  int edge = GetSystemMetrics(SM_CYEDGE);
  if (oh > 0)
    e->naturalHeight = oh;
  else if (dropdown)
    e->naturalHeight = ch + 2 * edge + 4;
  else
    e->naturalHeight = (count ? count : 3) * ch + 2 * edge + 2 + (editbox ? ch + 10 : 0);
}

void naturalMultiline(VokElement* e, int ow, int oh, int cw, int ch) {
  // Outside mapping the natural size is left as it was. A result that depends on this inherited
  // attribute is also why the type is absent from remembered().
  if (!VokGetAttributeInherited(e, "VOKWIN_IS_MAPPING")) return;
  if (ow < 0) ow = 0;
  if (oh < 0) oh = 0;
  const char* value = VokGetAttributeLocal(e, "VALUE");
  int longest = 0, lines = 1;
  if ((ow == 0 || oh == 0) && value) {
    int line = 0;
    for (const char* p = value; *p; ++p) {
      // Breaks are counted as in naturalLabel, and an escaped backslash counts as one character.
      // Each character is taken as cw wide without measuring it, so the text "ab", a break and
      // "abcd" gives 4 * cw and 2 lines, which at ch = 16 is 32 + 8 + 2 = 42 high.
      if (*p == '\n' || (p[0] == '\\' && p[1] == 'n')) {
        if (*p == '\\') ++p;
        longest = maxOf(longest, line);
        line = 0;
        ++lines;
        continue;
      }
      if (p[0] == '\\' && p[1] == '\\') ++p;
      line += cw;
    }
    longest = maxOf(longest, line);
  }
  if (ow == 0)
    e->naturalWidth = value ? longest + 2 * cw + GetSystemMetrics(SM_CXVSCROLL) : 6 * cw + 2;
  else
    e->naturalWidth = ow;
  if (oh == 0)
    e->naturalHeight =
        value ? static_cast<int>(lines * ch + ch * 0.5 + 2.0) : static_cast<int>(ch * 1.5) + 2;
  else
    e->naturalHeight = oh;
}

// A fill has a size in one direction only, that of the nearest hbox or vbox above it, and the
// first number gives it in either case. It stretches only if its direct parent is such a box and
// that size is not above 0, which replaces whatever vokExpandFlags had set.
void naturalFill(VokElement* e, int cw, int ch) {
  e->expand = 0;
  const char* value = VokGetAttributeLocal(e, "RASTERSIZE");
  bool inChars = false;
  if (!value) {
    value = VokGetAttributeLocal(e, "SIZE");
    inChars = value != nullptr;
  }
  VokElement* axis = e->parent;
  while (axis && axis->type != vokTypeHbox && axis->type != vokTypeVbox)
    axis = axis->parent;
  int first = 0;
  if (!value || !vokwinReadInt(value, &first)) first = 0;
  e->naturalWidth = e->naturalHeight = 0;
  // SIZE counts in quarters of the character width and eighths of its height: 10 gives 10 * 8 / 4
  // = 20 pixels at cw = 8, and 10 * 16 / 8 = 20 at ch = 16. RASTERSIZE wins over SIZE and is used
  // as it stands.
  if (axis && axis->type == vokTypeHbox)
    e->naturalWidth = inChars ? static_cast<int>(static_cast<long long>(first) * cw / 4) : first;
  else if (axis)
    e->naturalHeight = inChars ? static_cast<int>(static_cast<long long>(first) * ch / 8) : first;
  if (e->parent && e->parent->type == vokTypeHbox && e->naturalWidth <= 0) e->expand |= kFillH;
  if (e->parent && e->parent->type == vokTypeVbox && e->naturalHeight <= 0) e->expand |= kFillV;
}

void naturalDialog(VokElement* e) {
  int ow, oh;
  int bits = vokwinSizeToPixels(e, &ow, &oh, true);
  bool hasW = (bits & 1) && ow > 0, hasH = (bits & 2) && oh > 0;
  VokElement* child = e->firstChild;
  if (!child) {
    e->naturalWidth = ow;
    e->naturalHeight = oh;
    return;
  }
  // The child's flags are added to the dialog's, where a box or frame narrows its own by them.
  e->expand |= static_cast<uint32_t>(vokNaturalSize(child));
  if (!hasW && !hasH) {
    e->naturalWidth = child->naturalWidth;
    e->naturalHeight = child->naturalHeight;
    return;
  }
  // With only one side given, the other one keeps at least its current size. With neither given,
  // the child alone decides.
  e->naturalWidth = hasW ? ow : maxOf(e->currentWidth, child->naturalWidth);
  e->naturalHeight = hasH ? oh : maxOf(e->currentHeight, child->naturalHeight);
}

// Sums of sizes are taken in 64 bits and held to the largest size, so
// children as large as size texts can say cannot wrap their box round.
int heldSize(long long v) {
  return static_cast<int>(std::clamp<long long>(v, -kVokwinMostSize, kVokwinMostSize));
}

// Measures all children and combines them: sizes add up along the box and the largest counts
// across it. An hbox with children 30 and 50 wide, a gap of 5 and a margin of 10 is 80 + 5 + 20 =
// 105 wide.
void naturalBox(VokElement* e, int ow, int oh) {
  uint32_t any = 0;
  long long sumW = 0, sumH = 0;
  int maxW = 0, maxH = 0;
  for (VokElement* c = e->firstChild; c; c = c->brother) {
    any |= static_cast<uint32_t>(vokNaturalSize(c));
    sumW += c->naturalWidth;
    sumH += c->naturalHeight;
    maxW = maxOf(maxW, c->naturalWidth);
    maxH = maxOf(maxH, c->naturalHeight);
  }
  // A box stretches in a direction only if some child does, otherwise it would claim room that
  // none of them uses.
  e->expand &= any;
  long long gaps = static_cast<long long>(childCount(e) - 1) * vokGap(e);
  long long mx = vokMarginX(e), my = vokMarginY(e);
  if (e->type == vokTypeHbox) {
    e->naturalWidth = heldSize(sumW + gaps + 2 * mx);
    if (ow > 0) e->naturalWidth = maxOf(e->naturalWidth, ow);
    e->naturalHeight = heldSize(maxH + 2 * my);
  } else if (e->type == vokTypeVbox) {
    e->naturalWidth = heldSize(maxW + 2 * mx);
    e->naturalHeight = heldSize(sumH + gaps + 2 * my);
    // The minimum height is the first number, converted as a width.
    if (ow > 0) e->naturalHeight = maxOf(e->naturalHeight, ow);
  } else {
    e->naturalWidth = oh > 0 ? maxOf(maxW, oh) : maxW;
    e->naturalHeight = ow > 0 ? maxOf(maxH, ow) : maxH;
  }
}

void naturalFrame(VokElement* e, int ow, int oh, int ch) {
  VokElement* child = e->firstChild;
  uint32_t flags = child ? static_cast<uint32_t>(vokNaturalSize(child)) : 0;
  e->expand &= flags;
  // The 4 is two pixels on each side, matching the offset of 2 in vokwinPosition and the 4 taken
  // off in currentFrame. The three have to change together.
  int w = (child ? child->naturalWidth : 0) + 4;
  int h = (child ? child->naturalHeight : 0) + 4 + (VokGetAttributeLocal(e, "TITLE") ? ch : 0);
  e->naturalWidth = ow > 0 ? maxOf(w, ow) : w;
  e->naturalHeight = oh > 0 ? maxOf(h, oh) : h;
}

// ---- Current sizes ----

void currentBox(VokElement* e, int width, int height) {
  if (!vokwinShrink) {
    // Offering 0 in a direction the box does not stretch in makes the maximum below fall back to
    // the natural size.
    if (!expandsH(e)) width = 0;
    if (!expandsV(e)) height = 0;
    e->currentWidth = maxOf(e->naturalWidth, width);
    e->currentHeight = maxOf(e->naturalHeight, height);
  } else {
    e->currentWidth = expandsH(e) ? width : e->naturalWidth;
    e->currentHeight = expandsV(e) ? height : e->naturalHeight;
  }
  int mx = vokMarginX(e), my = vokMarginY(e);
  if (e->type == vokTypeZbox) {
    for (VokElement* c = e->firstChild; c; c = c->brother)
      vokCurrentSize(c, e->currentWidth, e->currentHeight);
    return;
  }
  bool across = e->type == vokTypeHbox;
  uint32_t expandBit = across ? kExpandH : kExpandV;
  uint32_t fillBit = across ? kFillH : kFillV;
  long long sum = 0;
  int expanders = 0, fills = 0;
  for (VokElement* c = e->firstChild; c; c = c->brother) {
    sum += across ? c->naturalWidth : c->naturalHeight;
    if (c->expand & expandBit) ++expanders;
    if (c->expand & fillBit) ++fills;
  }
  // Room left after margins, gaps and natural sizes. A box 200 wide with margin 10, gap 5 and
  // children of 30 and 50 has 200 - 20 - 5 - 80 = 95; two stretching children get 47 each, and the
  // odd pixel stays unused. When shrinking it may be negative, and the shares then make the
  // children smaller.
  int spare = heldSize((across ? e->currentWidth - 2ll * mx : e->currentHeight - 2ll * my) -
                       static_cast<long long>(childCount(e) - 1) * vokGap(e) - sum);
  uint32_t takes = 0;
  int share = 0;
  // Ordinary stretching children come first, and fills share the room only if there are none. The
  // box must carry the bit too.
  if ((e->expand & expandBit) && expanders) {
    takes = expandBit;
    share = spare / expanders;
  } else if ((e->expand & fillBit) && fills) {
    takes = fillBit;
    share = spare / fills;
  }
  for (VokElement* c = e->firstChild; c; c = c->brother) {
    int extra = takes && (c->expand & takes) ? share : 0;
    if (across)
      vokCurrentSize(c, c->naturalWidth + extra, e->currentHeight - 2 * my);
    else
      vokCurrentSize(c, e->currentWidth - 2 * mx, c->naturalHeight + extra);
  }
}

void currentFrame(VokElement* e, int width, int height) {
  int title = VokGetAttributeLocal(e, "TITLE") ? charHeight(e) : 0;
  VokElement* child = e->firstChild;
  int cw = 0, chh = 0;
  if (child) {
    // The child is sized before the frame, because the frame's own size is worked out from what
    // the child really took.
    vokCurrentSize(child, width - 4, height - 4 - title);
    cw = child->currentWidth;
    chh = child->currentHeight;
  }
  if (!vokwinShrink) {
    e->currentWidth = maxOf(e->naturalWidth, cw + 4);
    e->currentHeight = maxOf(e->naturalHeight, chh + 4 + title);
  } else {
    e->currentWidth = expandsH(e) ? cw + 4 : e->naturalWidth;
    e->currentHeight = expandsV(e) ? chh + 4 + title : e->naturalHeight;
  }
}

// ---- Positions ----

void positionLine(VokElement* e, int x, int y) {
  bool across = e->type == vokTypeHbox;
  const char* a = VokGetAttribute(e, "ALIGNMENT");
  int mode = 0; // 0 start, 1 centre, 2 end
  if (a && strcmp(a, "ACENTER") == 0)
    mode = 1;
  else if (a && across && (strcmp(a, "SOUTH") == 0 || strcmp(a, "ABOTTOM") == 0))
    mode = 2;
  else if (a && !across && (strcmp(a, "EAST") == 0 || strcmp(a, "ARIGHT") == 0))
    mode = 2;
  // In 64 bits: many children as large as layout makes them run past an
  // int; vokPosition holds what it is given.
  long long mx = vokMarginX(e), my = vokMarginY(e), gap = vokGap(e);
  long long at = across ? x + mx : y + my;
  for (VokElement* c = e->firstChild; c; c = c->brother) {
    long long room = across ? e->currentHeight - c->currentHeight - 2 * my
                            : e->currentWidth - c->currentWidth - 2 * mx;
    long long offset = mode == 1 ? room / 2 : mode == 2 ? room : 0;
    if (across) {
      vokPosition(c, heldSize(at), heldSize(y + my + offset));
      at += c->currentWidth + gap;
    } else {
      vokPosition(c, heldSize(x + mx + offset), heldSize(at));
      at += c->currentHeight + gap;
    }
  }
}

void positionZbox(VokElement* e, int x, int y) {
  const char* a = VokGetAttribute(e, "ALIGNMENT");
  // dx and dy as halves (1) or wholes (2) of the free room, or 0.
  int fx = 1, fy = 1;
  // Without a known word a child is centred both ways. A single side fixes one direction and
  // leaves the other centred, so NORTH puts children at the top middle.
  auto is = [a](const char* word) { return a && strcmp(a, word) == 0; };
  if (is("NORTH") || is("ATOP"))
    fy = 0;
  else if (is("SOUTH") || is("ABOTTOM"))
    fy = 2;
  else if (is("WEST") || is("ALEFT"))
    fx = 0;
  else if (is("EAST") || is("ARIGHT"))
    fx = 2;
  else if (is("NE"))
    fx = 2, fy = 0;
  else if (is("SE"))
    fx = 2, fy = 2;
  else if (is("NW"))
    fx = 0, fy = 0;
  else if (is("SW"))
    fx = 0, fy = 2;
  // Children lie on top of each other, so each is placed in the whole box on its own. Margins play
  // no part here.
  for (VokElement* c = e->firstChild; c; c = c->brother) {
    long long dw = static_cast<long long>(e->currentWidth) - c->currentWidth,
              dh = static_cast<long long>(e->currentHeight) - c->currentHeight;
    long long dx = fx == 1 ? dw / 2 : fx == 2 ? dw : 0;
    long long dy = fy == 1 ? dh / 2 : fy == 2 ? dh : 0;
    vokPosition(c, heldSize(x + dx), heldSize(y + dy));
  }
}

} // namespace

// ---- Small readers ----

// Margins and gaps are held as sizes are, so twice one plus a size fits an int.
int vokMarginX(VokElement* e) {
  int v;
  return vokwinReadInt(vokwinLayoutRead(e, kVokwinMargin), &v) ? heldSize(v) : 0;
}

int vokMarginY(VokElement* e) {
  // The number after the 'x', as VokGetAttributeSecondInt reads it.
  const char* value = vokwinLayoutRead(e, kVokwinMargin);
  int first, second;
  const char* rest = nullptr;
  // "10x5" gives 5, while "10" alone gives 0, so a single number sets the horizontal margin only.
  if (!value || !vokParseInt(value, &first, &rest) || *rest != 'x') return 0;
  return vokParseInt(rest + 1, &second, nullptr) ? heldSize(second) : 0;
}

int vokGap(VokElement* e) {
  int v;
  return vokwinReadInt(vokwinLayoutRead(e, kVokwinGap), &v) ? heldSize(v) : 0;
}

// Resets the flags from the EXPAND text before the natural size is measured; the rules for
// containers then narrow or widen them. No text counts as YES, and a word other than YES, NO or
// HORIZONTAL means vertical.
void vokExpandFlags(VokElement* e) {
  const char* v = vokwinLayoutRead(e, kVokwinExpand);
  if (!v || vokIsExactlyYes(v))
    e->expand = 0xF0;
  else if (strcmp(v, "NO") == 0)
    e->expand = 0;
  else if (strcmp(v, "HORIZONTAL") == 0)
    e->expand = 0xC0;
  else
    e->expand = 0x30;
}

int vokNaturalSizeZero(VokElement*, int* width, int* height) {
  *width = *height = 0;
  return 0;
}

// Each side not given becomes two characters. The result tells which ones were: 1 for the width, 2
// for the height, 3 for both. Either pointer may be null.
int vokNaturalSizeCanvas(VokElement* e, int* width, int* height) {
  int ow, oh;
  vokwinSizeToPixels(e, &ow, &oh, false);
  int cw = 0, ch = 0;
  int defaulted = 0;
  if (ow <= 0 || oh <= 0) VokCharSize(e, &cw, &ch);
  if (ow <= 0) {
    ow = 2 * cw;
    defaulted |= 1;
  }
  if (oh <= 0) {
    oh = 2 * ch;
    defaulted |= 2;
  }
  if (width) *width = ow;
  if (height) *height = oh;
  return defaulted;
}

int vokwinNaturalSizeCanvas(VokElement* e, int* width, int* height) {
  return vokNaturalSizeCanvas(e, width, height);
}

// ---- The passes ----

namespace {

// The types whose rules write the whole result from the element's
// attributes, its font and its children's results, and nothing else.
bool remembered(const VokElement* e) {
  const char* t = e->type;
  return t == vokTypeLabel || t == vokTypeButton || t == vokTypeToggle || t == vokTypeText ||
         t == vokTypeCanvas || t == vokTypeFill || t == vokTypeHbox || t == vokTypeVbox ||
         t == vokTypeZbox || t == vokTypeFrame || t == vokTypeList ||
         (t == vokTypeRadio && e->firstChild);
}

// The children whose results the rules of the type read.
bool measuresAll(const VokElement* e) {
  return e->type == vokTypeHbox || e->type == vokTypeVbox || e->type == vokTypeZbox;
}
bool measuresFirst(const VokElement* e) {
  return e->type == vokTypeFrame || e->type == vokTypeRadio;
}

// Versions only go up, in vokNaturalSize, when a child's result changes. With the same children, a
// different sum therefore shows that at least one of them has changed.
uint64_t childSum(const VokElement* e) {
  uint64_t sum = 0;
  if (measuresAll(e)) {
    for (const VokElement* c = e->firstChild; c; c = c->brother)
      sum += c->layoutVersion;
  } else if (measuresFirst(e) && e->firstChild) {
    sum = e->firstChild->layoutVersion;
  }
  return sum;
}

// A mark must not outlast the parent's measuring. One left on a child that the rule did not ask
// about would make a later pass skip measuring it.
void clearFresh(VokElement* e) {
  for (VokElement* c = e->firstChild; c; c = c->brother)
    c->layoutFresh = 0;
}

// Whether the element's remembered result still stands. The children are
// measured first (their results are then used as they are by the rules
// that may follow), since a result stands only while theirs do.
bool stillStands(VokElement* e) {
  if (!e->layoutKnown || e->layoutStamp != vokLayoutEpoch.load(std::memory_order_relaxed))
    return false;
  if (!measuresAll(e) && !measuresFirst(e)) return true;
  for (VokElement* c = e->firstChild; c; c = c->brother) {
    vokNaturalSize(c);
    // Marks the child so that its next vokNaturalSize returns at once, which keeps a failed check
    // from measuring the subtree twice.
    c->layoutFresh = 1;
    if (measuresFirst(e)) break;
  }
  // The epoch is compared again because measuring the children may itself have advanced it.
  return childSum(e) == e->layoutChildSum &&
         e->layoutStamp == vokLayoutEpoch.load(std::memory_order_relaxed);
}

} // namespace

bool vokwinLayoutUncached = false;

// Entry to the first pass. It reuses a remembered result where one stands, otherwise measures by
// the built-in rules or the element's class. It returns the expand flags and leaves the sizes in
// the element.
int vokNaturalSize(VokElement* e) {
  if (e->layoutFresh) {
    // Measured by the parent's check a moment ago.
    e->layoutFresh = 0;
    return static_cast<int>(e->expand);
  }
  int expand;
  if (!e->cls) {
    const bool remember = remembered(e);
    if (remember && stillStands(e)) {
      clearFresh(e);
      // The remembered values are written back, in case the fields have been changed since they
      // were measured.
      e->expand = e->layoutExpand;
      e->naturalWidth = e->layoutWidth;
      e->naturalHeight = e->layoutHeight;
      return static_cast<int>(e->expand);
    }
    const uint64_t epoch = vokLayoutEpoch.load(std::memory_order_relaxed);
    // The flag is saved and cleared so that it speaks for this element alone. A child that cannot
    // be remembered does not spoil its parent: it is measured again each time, and its version
    // tells the parent about a change.
    const bool outer = vokwinLayoutUncached;
    vokwinLayoutUncached = false;
    expand = vokwinNaturalSize(e);
    clearFresh(e);
    // A result is kept only if nothing outside was read and the epoch stood still while measuring.
    // Otherwise the stamp becomes 0 instead of the epoch.
    const bool watched = remember && !vokwinLayoutUncached &&
                         epoch == vokLayoutEpoch.load(std::memory_order_relaxed);
    vokwinLayoutUncached = outer;
    e->layoutStamp = watched ? epoch : 0;
    e->layoutChildSum = childSum(e);
  } else {
    vokExpandFlags(e);
    vokCallSetNaturalSize(e);
    expand = static_cast<int>(e->expand);
  }
  e->naturalWidth = heldSize(e->naturalWidth);
  e->naturalHeight = heldSize(e->naturalHeight);
  // The version is raised only when a size or flag really differs. Measuring again with the same
  // outcome lets the parent's remembered result stand.
  if (!e->layoutKnown || e->layoutWidth != e->naturalWidth || e->layoutHeight != e->naturalHeight ||
      e->layoutExpand != e->expand) {
    ++e->layoutVersion;
    e->layoutKnown = 1;
    e->layoutWidth = e->naturalWidth;
    e->layoutHeight = e->naturalHeight;
    e->layoutExpand = e->expand;
  }
  return expand;
}

// The built-in rules, one for each type. A type not listed here gets its expand flags and keeps
// the natural size it had.
int vokwinNaturalSize(VokElement* e) {
  vokExpandFlags(e);
  const char* t = e->type;
  if (t == vokTypeDialog) {
    naturalDialog(e);
    return static_cast<int>(e->expand);
  }
  bool measured = t == vokTypeHbox || t == vokTypeVbox || t == vokTypeZbox || t == vokTypeFrame ||
                  t == vokTypeRadio || t == vokTypeButton || t == vokTypeCanvas ||
                  t == vokTypeFill || t == vokTypeLabel || t == vokTypeList ||
                  t == vokTypeMultiline || t == vokTypeText || t == vokTypeToggle;
  if (!measured) return static_cast<int>(e->expand);
  int ow = 0, oh = 0, cw = 0, ch = 0;
  if (t != vokTypeFill && t != vokTypeRadio) vokwinSizeToPixels(e, &ow, &oh, false);
  if (t != vokTypeHbox && t != vokTypeVbox && t != vokTypeZbox && t != vokTypeRadio)
    VokCharSize(e, &cw, &ch);
  if (t == vokTypeHbox || t == vokTypeVbox || t == vokTypeZbox) {
    naturalBox(e, ow, oh);
  } else if (t == vokTypeFrame) {
    naturalFrame(e, ow, oh, ch);
  } else if (t == vokTypeRadio) {
    if (VokElement* c = e->firstChild) {
      // As a frame's: the radio takes its child's current size, so it may
      // claim spare room only where the child would use it; else its box's
      // fills get nothing and the room is lost.
      e->expand &= static_cast<uint32_t>(vokNaturalSize(c));
      e->naturalWidth = c->naturalWidth;
      e->naturalHeight = c->naturalHeight;
    }
  } else if (t == vokTypeButton) {
    naturalButton(e, ow, oh, cw, ch);
  } else if (t == vokTypeCanvas) {
    vokNaturalSizeCanvas(e, &e->naturalWidth, &e->naturalHeight);
  } else if (t == vokTypeFill) {
    naturalFill(e, cw, ch);
  } else if (t == vokTypeLabel) {
    naturalLabel(e, ow, oh, ch);
  } else if (t == vokTypeList) {
    naturalList(e, ow, oh, cw, ch);
  } else if (t == vokTypeMultiline) {
    naturalMultiline(e, ow, oh, cw, ch);
  } else if (t == vokTypeText) {
    int tw = 0;
    const char* value = VokGetAttributeLocal(e, "VALUE");
    if (ow <= 0 && value) VokTextWidth(e, value, &tw);
    // Without a VALUE the field is six characters wide; the 8 and the 10 are added around the text
    // in both cases.
    e->naturalWidth = ow > 0 ? ow : value ? tw + 8 : 6 * cw + 8;
    e->naturalHeight = oh > 0 ? oh : ch + 10;
  } else if (t == vokTypeToggle) {
    naturalToggle(e, ow, oh, ch);
  }
  return static_cast<int>(e->expand);
}

// Sizes given and taken are held, as natural sizes are, whatever a class's
// own rule or a parent's arithmetic made of them.
void vokCurrentSize(VokElement* e, int width, int height) {
  // Held on the way in and again on the way out, since the rule or class called between them
  // writes the current size itself.
  width = heldSize(width);
  height = heldSize(height);
  if (e->cls)
    vokCallSetCurrentSize(e, width, height);
  else
    vokwinCurrentSize(e, width, height);
  e->currentWidth = heldSize(e->currentWidth);
  e->currentHeight = heldSize(e->currentHeight);
}

void vokwinCurrentSize(VokElement* e, int width, int height) {
  const char* t = e->type;
  if (t == vokTypeDialog) {
    // A dialog never goes below its natural size unless it is shrinking, when it takes exactly
    // what it is given.
    if (!vokwinShrink) {
      e->currentWidth = maxOf(width, e->naturalWidth);
      e->currentHeight = maxOf(height, e->naturalHeight);
    } else {
      e->currentWidth = width;
      e->currentHeight = height;
    }
    if (e->firstChild) vokCurrentSize(e->firstChild, e->currentWidth, e->currentHeight);
  } else if (t == vokTypeHbox || t == vokTypeVbox || t == vokTypeZbox) {
    currentBox(e, width, height);
  } else if (t == vokTypeList || t == vokTypeButton || t == vokTypeToggle || t == vokTypeLabel ||
             t == vokTypeText || t == vokTypeMultiline || t == vokTypeFill || t == vokTypeCanvas) {
    // Elements without children take the offered size in a direction they stretch in, even if it
    // is below the natural one, and their natural size otherwise.
    e->currentWidth = expandsH(e) ? width : e->naturalWidth;
    e->currentHeight = expandsV(e) ? height : e->naturalHeight;
  } else if (t == vokTypeFrame) {
    currentFrame(e, width, height);
  } else if (t == vokTypeRadio) {
    if (VokElement* c = e->firstChild) {
      vokCurrentSize(c, width, height);
      e->currentWidth = c->currentWidth;
      e->currentHeight = c->currentHeight;
    }
  }
}

// Positions are held as sizes are: a place plus a size then fits an int,
// and so do the window edges made of them.
void vokPosition(VokElement* e, int x, int y) {
  x = heldSize(x);
  y = heldSize(y);
  // Stored before the class or the built-in rule runs, so either can read the element's new place.
  e->x = x;
  e->y = y;
  if (e->cls)
    vokCallSetPosition(e, x, y);
  else
    vokwinPosition(e, x, y);
}

void vokwinPosition(VokElement* e, int x, int y) {
  // Holds and stores the position itself, so a direct call gives the same result as one that came
  // through vokPosition.
  x = heldSize(x);
  y = heldSize(y);
  e->x = x;
  e->y = y;
  const char* t = e->type;
  if (t == vokTypeDialog || t == vokTypeRadio) {
    if (e->firstChild) vokPosition(e->firstChild, x, y);
  } else if (t == vokTypeFrame) {
    int title = VokGetAttributeLocal(e, "TITLE") ? charHeight(e) : 0;
    // The child sits two pixels inside the frame, and below the title line if there is one.
    if (e->firstChild) vokPosition(e->firstChild, x + 2, y + 2 + title);
  } else if (t == vokTypeHbox || t == vokTypeVbox) {
    positionLine(e, x, y);
  } else if (t == vokTypeZbox) {
    positionZbox(e, x, y);
  }
}

// Runs the three passes in the order they depend on each other: current sizes need the natural
// ones, and positions need the current ones. Null gives 1, anything else 0.
int VokLayout(VokElement* e) {
  if (!e) return 1;
  if (e->type != vokTypeDialog) {
    // An element inside a dialog is laid out again in the place it already has. Its size and
    // position are saved first, because the passes write over those fields.
    int w = e->currentWidth, h = e->currentHeight, x = e->x, y = e->y;
    vokNaturalSize(e);
    vokCurrentSize(e, w, h);
    vokPosition(e, x, y);
    return 0;
  }
  vokNaturalSize(e);
  int ignoredW, ignoredH;
  // Only the bits matter here, as they tell which sides the dialog's size attribute gives. A side
  // not given is offered as 0, which vokwinCurrentSize raises to the natural size when not
  // shrinking.
  int bits = VokSizeAttributeToPixels(e, &ignoredW, &ignoredH);
  int w = (bits & 1) ? e->naturalWidth : 0;
  int h = (bits & 2) ? e->naturalHeight : 0;
  const char* shrink = VokGetAttribute(e, "SHRINK");
  vokwinShrink = vokIsExactlyYes(shrink) ? 1 : 0;
  vokCurrentSize(e, w, h);
  // Cleared at once, so that a later layout of a single element does not shrink by accident.
  vokwinShrink = 0;
  vokPosition(e, 0, 0);
  return 0;
}
