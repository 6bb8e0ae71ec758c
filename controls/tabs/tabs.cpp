// The tabs control, class "tabs": children stacked in a zbox inside the
// control's canvas, one shown at a time, named by a strip of tabs on one
// side. A click on a tab, the arrow keys, the scroll buttons or the popup
// menu of titles ask for a change, which a child's ACTIVE "NO" or the
// application's TABCHANGE_CB can refuse.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/tabs/tabs_internal.h"
#include "graphics/rz.h"
#include "toolkit/vok_class.h"

namespace {

// Keeps a VokTabsData record for a control and turns layout calls, pointer events and keys into a
// choice of current tab. Layout has a fixed order: setNaturalSize measures the titles and sets the
// strip depth, setCurrentSize uses that depth to size the child area and rebuild an off-screen
// image, and setPosition places the zbox. Drawing needs windowCanvas, which mapped makes once the
// element has a window, and then it lays the dialog out again. User requests go through change,
// which may refuse them, while setting VALUE writes the index directly.
typedef int (*VokTabChangeCb)(VokElement* tabs, VokElement* next, VokElement* previous);

// The record's address is stored under this key on the control and on the items of the popup menu,
// so both can reach it with a local lookup.
const char* const kData = "TABS_DATA";
int nameCounter = 0; // names of children that came without one
// Caps a title's length at 1048576 pixels. computeLengths also stops the sum at 64 times this,
// 67108864, so adding one more tab to a full total still fits an int.
constexpr int kLongest = 1 << 20;

VokTabsData* dataOf(VokElement* e) {
  return e ? (VokTabsData*)(void*)VokGetAttributeLocal(e, kData) : nullptr;
}

bool sideways(const VokTabsData* t) {
  return t->type == kTabsLeft || t->type == kTabsRight;
}

// The copy is made before the old text is freed, so text may point into the field itself. A null
// text clears the field.
void replace(char** field, const char* text) {
  char* copy = text ? strdup(text) : nullptr;
  free(*field);
  *field = copy;
}

void relayout(VokElement* e) {
  VokElement* dialog = VokDialogOf(e);
  if (!dialog) return;
  VokLayout(dialog);
  VokApplyPositions(dialog);
}

int indexOf(const VokTabsData* t, VokElement* child) {
  for (int i = 0; i < t->count; i++)
    if (t->items[i].child == child) return i;
  return -1;
}

// The zbox shows the child named by its VALUE.
void showCurrent(VokTabsData* t) {
  // A control made without children has current 0 and count 0, and stops here.
  if (t->current < 0 || t->current >= t->count) return;
  VokSetAttributeCopy(t->zbox, "VALUE", VokNameOf(t->items[t->current].child));
}

void repaint(VokTabsData* t) {
  if (t->windowCanvas) voktabsRepaint(t);
}

// Tries to make tab i current; 1 when it became current.
int change(VokTabsData* t, int i) {
  // Callers rely on this range check: with no tabs next gives 0 and previous gives -1, and both
  // are turned away here.
  if (i < 0 || i >= t->count || i == t->current) return 0;
  VokElement* candidate = t->items[i].child;
  if (vokctlIs(VokGetAttribute(candidate, "ACTIVE"), "NO")) return 0;
  // The callback runs while current still holds the old index, so VOK_IGNORE leaves nothing to
  // undo.
  if (VokFunction f = vokctlCallback(t->element, "TABCHANGE_CB")) {
    VokElement* old = t->current < t->count ? t->items[t->current].child : nullptr;
    if (vokFnAs<VokTabChangeCb>(f)(t->element, candidate, old) == VOK_IGNORE) return 0;
  }
  t->current = i;
  repaint(t);
  showCurrent(t);
  return 1;
}

// Wraps from the last tab to the first: with 3 tabs, 2 leads to 0. An inactive tab is not skipped,
// so change refuses it and the current tab stays.
int next(const VokTabsData* t) {
  return t->current + 1 < t->count ? t->current + 1 : 0;
}
int previous(const VokTabsData* t) {
  return t->current > 0 ? t->current - 1 : t->count - 1;
}

// ---- Tab lengths and sizes ----

void computeLengths(VokElement* e, VokTabsData* t) {
  int ch = 0;
  VokCharSize(t->count ? t->items[0].child : e, nullptr, &ch);
  int depth = ch;
  int minimum = vokctlParseInt(VokGetAttribute(e, "TABSIZE"), 0);
  const int c = t->current;
  for (int i = 0; i < t->count; i++) {
    VokElement* child = t->items[i].child;
    const char* title = VokGetAttribute(child, "TABTITLE");
    // Later tabs keep their lengths until this one has a title.
    if (!title) break;
    int length = 0;
    VokTextWidth(child, title, &length);
    const int size = vokctlParseInt(VokGetAttributeInherited(child, "TABSIZE"), 0);
    // A child's TABSIZE that exceeds its text wins even over a larger minimum: text 40, child 50
    // and minimum 60 give 50. With a child size of 0 the same text would give 60.
    if (size > length)
      length = size;
    else if (minimum > length)
      length = minimum;
    // Lengths are summed along the strip: no tab is longer than a screen
    // could ever show.
    if (length > kLongest) length = kLongest;
    // With two or more tabs the extras add up to 2n - 1 whichever tab is current, so moving the
    // choice does not change their sum. For five tabs with the third current they are 2, 1, 3, 1,
    // 2, which is 9; with the first current they are 2, 1, 2, 2, 2, again 9.
    int extra = 2;
    if (i == c - 1 || i == c + 1) extra = 1;
    if (i == c) extra = i == 0 || i == t->count - 1 ? 2 : 3;
    // A side strip runs downwards but its titles stay horizontal, so a tab's length along the
    // strip comes from the character height and the widest title goes into the depth.
    if (sideways(t)) {
      t->items[i].length = extra + 4 + ch;
      if (length > depth) depth = length;
    } else {
      t->items[i].length = extra + 20 + length;
    }
  }
  t->total = 0;
  for (int i = 0; i < t->count; i++) {
    VokElement* child = t->items[i].child;
    // Missing titles and sizes are filled in after the measuring loop, so a tab that stopped that
    // loop is measured on the next layout pass.
    if (!VokGetAttribute(child, "TABTITLE")) VokSetAttribute(child, "TABTITLE", "   ");
    if (!VokGetAttribute(child, "TABSIZE")) VokSetAttribute(child, "TABSIZE", "0");
    t->total = t->total + t->items[i].length > kLongest * 64 ? kLongest * 64
                                                             : t->total + t->items[i].length;
  }
  // A character height of 16 gives a top or bottom strip a depth of 23. A side strip is at least
  // 52 deep, because onButton expects the three scroll buttons next to each other across it.
  int s = sideways(t) ? depth + 22 : ch + 6;
  if (sideways(t) && s < 51) s = 51;
  t->depth = s + 1;
}

// Leaves 10 pixels around the child area, which is where the 20 in the size methods comes from.
// The strip pushes the child along just when it lies at the top or left: a top strip of depth 23
// puts childY at 33, a bottom one at 10.
void childPlace(VokTabsData* t) {
  const int s = t->depth;
  t->childX = t->type == kTabsLeft ? s + 10 : 10;
  t->childY = t->type == kTabsTop ? s + 10 : 10;
}

int setNaturalSize(VokElement* e) {
  VokTabsData* t = dataOf(e);
  if (!t) return 0;
  vokCallSetNaturalSize(t->zbox);
  const int cw = vokElementNaturalWidth(t->zbox), ch = vokElementNaturalHeight(t->zbox);
  // Must come before depth is read, since it sets it. A top strip of depth 23 over a 200 x 100
  // zbox then asks for 220 x 143.
  computeLengths(e, t);
  const int s = t->depth;
  vokElementSetNaturalWidth(e, cw + (sideways(t) ? s : 0) + 20);
  vokElementSetNaturalHeight(e, ch + (sideways(t) ? 0 : s) + 20);
  childPlace(t);
  return 3;
}

void killImage(VokTabsData* t) {
  if (t->imageCanvas) {
    // setCurrentSize reactivates savedCanvas after calling this, so a pointer to the canvas about
    // to be killed must not stay there.
    if (t->savedCanvas == t->imageCanvas) t->savedCanvas = nullptr;
    // The image canvas may be the active one; drawing moves to the window canvas before it goes.
    // The canvas is killed ahead of the image it draws on.
    if (rzActiveCanvas() == t->imageCanvas) rzActivate(t->windowCanvas);
    rzKillCanvas(t->imageCanvas);
  }
  t->imageCanvas = nullptr;
  if (t->image) rzKillImage(t->image);
  t->image = nullptr;
  delete t->look;
  t->look = nullptr;
}

void setCurrentSize(VokElement* e, int w, int h) {
  VokTabsData* t = dataOf(e);
  if (!t) return;
  t->width = w;
  t->height = h;
  vokElementSetCurrentWidth(e, w);
  vokElementSetCurrentHeight(e, h);
  const int s = t->depth;
  t->childWidth = w - 20 - (sideways(t) ? s : 0);
  t->childHeight = h - 20 - (sideways(t) ? 0 : s);
  childPlace(t);
  // Before the window canvas exists just the sizes are recorded. The layout that mapped starts
  // comes back here and builds the image.
  if (t->windowCanvas) {
    t->savedCanvas = rzActiveCanvas();
    rzActivate(t->windowCanvas);
    killImage(t);
    // An empty size gets no image, so image and imageCanvas both stay null, as they do when either
    // creation fails.
    if (w > 0 && h > 0) {
      t->image = rzCreateImage(w, h);
      if (t->image) {
        t->imageCanvas = rzCreateCanvas(rzContextImage(), t->image);
        if (!t->imageCanvas) {
          rzKillImage(t->image);
          t->image = nullptr;
        }
      }
    }
    if (t->imageCanvas) {
      rzActivate(t->imageCanvas);
      rzBackOpacity(RZ_TRANSPARENT);
      voktabsStripFont(t);
    }
    // Puts back the canvas that was active on entry, unless it was the old image canvas, which
    // killImage has cleared from savedCanvas.
    if (t->savedCanvas) rzActivate(t->savedCanvas);
  }
  vokCallSetCurrentSize(t->zbox, t->childWidth, t->childHeight);
}

void setPosition(VokElement* e, int x, int y) {
  VokTabsData* t = dataOf(e);
  if (!t) return;
  // The child position is an offset inside the control's own canvas, so x and y are not added to
  // it.
  vokCallSetPosition(t->zbox, t->childX, t->childY);
  vokElementSetX(e, x);
  vokElementSetY(e, y);
  VokApplyPositions(t->zbox);
}

// ---- Handlers ----

void mapped(VokElement* e) {
  VokTabsData* t = dataOf(e);
  // Map, resize and the first paint all lead here; the windowCanvas test lets one of them do the
  // work. If the canvas could not be made, the field stays null and a later event tries again.
  if (!t || t->element != e || t->windowCanvas || !vokctlHasWindow(e)) return;
  t->windowCanvas = rzCreateCanvas(rzContextVokCanvas(), e);
  t->buttonState = 0;
  // This second layout is needed because an earlier setCurrentSize found no window canvas and made
  // no image. windowCanvas is already set, so a resize event during it returns at once.
  relayout(e);
}

int onRepaint(VokElement* e, double, double) {
  VokTabsData* t = dataOf(e);
  if (!t || t->element != e) return VOK_DEFAULT;
  // The window may have had its size before it could be drawn on, with no
  // later MAP_CB or RESIZE_CB: the first paint makes the window canvas.
  if (!t->windowCanvas) mapped(e);
  repaint(t);
  return VOK_DEFAULT;
}

int onMap(VokElement* e) {
  mapped(e);
  return VOK_DEFAULT;
}

int onResize(VokElement* e, int, int) {
  mapped(e);
  return VOK_DEFAULT;
}

int onFocus(VokElement*) {
  return VOK_DEFAULT;
}

// KILLFOCUS_CB gets a second argument, always 0.
int onKillFocus(VokElement*, int) {
  return VOK_DEFAULT;
}

void popupMenu(VokTabsData* t) {
  VokElement* menu = VokCreateMenu(nullptr);
  if (!menu) return;
  for (int i = 0; i < t->count; i++) {
    VokElement* child = t->items[i].child;
    const char* title = VokGetAttribute(child, "TABTITLE");
    // An untitled child gets no entry. The item carries the tab's index rather than its place in
    // the menu, so the entries after a gap still name the right tab.
    if (!title) continue;
    VokElement* item = VokCreateItem(title, "voktabs_popup_menu");
    if (!item) continue;
    char id[16];
    snprintf(id, sizeof id, "%4d", i);
    VokSetAttributeCopy(item, "VOKTABS_ID", id);
    VokSetAttributeRaw(item, kData, t);
    if (i == t->current) VokSetAttribute(item, "VALUE", "ON");
    VokAppendChild(menu, item);
  }
  VokPopup(menu, -5, -5);
  VokDestroy(menu);
}

int onMenuItem(VokElement* item, int) {
  auto* t = (VokTabsData*)(void*)VokGetAttributeLocal(item, kData);
  const char* id = VokGetAttribute(item, "VOKTABS_ID");
  int i = -1;
  // The index was written padded to four places, such as "   2", and sscanf skips the blanks. The
  // choice then goes through change, so it can be refused like a click.
  if (!t || !id || sscanf(id, "%d", &i) != 1) return VOK_DEFAULT;
  if (i != t->current) change(t, i);
  return VOK_DEFAULT;
}

int onButton(VokElement* e, int button, int pressed, int x, int y, char*) {
  VokTabsData* t = dataOf(e);
  if (!t) return VOK_DEFAULT;
  // buttonState is 0 when idle and 1, 2 or 3 while next, menu or previous is held down. A release
  // adds 3, so the test against which + 3 succeeds only over the button that was pressed: press
  // next (1), release on previous, and 4 does not equal 6.
  if (button == '1' && !pressed && t->buttonState != 0) t->buttonState += 3;
  if (button != '1' || t->element != e) return VOK_DEFAULT;
  const int L = voktabsAvailable(t), S = t->depth;
  int along = 0, across = 0;
  // Maps the four sides to one pair of coordinates: along runs down the strip's length, and across
  // is 0 beside the child and S - 1 at the outer edge. With S 23, y 5 on a top strip gives across
  // 17; on a bottom strip of a control 200 high, y 190 gives 13.
  switch (t->type) {
  case kTabsTop: along = x, across = S - y - 1; break;
  case kTabsBottom: along = x, across = y + S - t->height; break;
  case kTabsLeft: along = y, across = S - x - 1; break;
  default: along = y, across = x + S - t->width; break;
  }
  // A release outside the strip cancels a held scroll button.
  if (along < 0 || along > L - 1 || across < 0 || across > S - 1) {
    if (!pressed) t->buttonState = 0;
    return VOK_DEFAULT;
  }
  const VoktabsScroll& sc = t->scroll;
  // The buttons fill the last 50 pixels of a horizontal strip. With L 300, along 290 gives d2 41,
  // next; 270 gives 21, the menu; 255 gives 6, previous. On a side strip they share the far end
  // and are told apart by across.
  if (sc.scrolling) {
    int d1, d2;
    if (sideways(t))
      d1 = L - along - 1, d2 = 49 - across;
    else
      d1 = across, d2 = along - L + 51;
    if (d1 <= 17 && d2 >= 1) {
      const int which = d2 >= 35 ? 1 : d2 < 18 ? 3 : 2; // next, previous, menu
      if (pressed) {
        t->buttonState = which;
        return VOK_DEFAULT;
      }
      const int state = t->buttonState;
      // Any release ends the press, acted on or not, so the state never
      // grows beyond one press.
      t->buttonState = 0;
      if (state == which + 3) {
        if (which == 1)
          change(t, next(t));
        else if (which == 3)
          change(t, previous(t));
        else
          popupMenu(t);
      }
      repaint(t);
      return VOK_DEFAULT;
    }
  }
  // A release with a nonzero state belongs to a press that began on a scroll button, so it picks
  // no tab and only resets the state below.
  if (pressed || t->buttonState == 0) {
    int p = t->current != 0 ? 1 : 0;
    // A stub stands for the neighbour just outside the range first to last, so clicking it asks
    // for first - 1, or last + 1 at the other end.
    if (sc.leftStub) {
      if (along < p + sc.leftLength && across <= S - 2) {
        change(t, sc.first - 1);
        return VOK_DEFAULT;
      }
      p += sc.leftLength;
    }
    for (int i = sc.first; i <= sc.last && i < t->count; i++) {
      const int length = sc.cut ? sc.remainder : t->items[i].length;
      // The ranges are half open, so neighbouring tabs share no pixel: from p 1 a length of 72
      // covers 1 to 72, and the next tab starts at 73.
      if (along >= p && along < p + length) {
        if (i != t->current) change(t, i);
        return VOK_DEFAULT;
      }
      p += length;
    }
    if (sc.rightStub && along >= p && along < p + sc.rightLength) change(t, sc.last + 1);
  } else {
    t->buttonState = 0;
    repaint(t);
  }
  return VOK_DEFAULT;
}

int onKey(VokElement* e, int key) {
  VokTabsData* t = dataOf(e);
  if (!t || t->element != e) return VOK_PASS_ON;
  const int forward = sideways(t) ? K_DOWN : K_RIGHT;
  const int back = sideways(t) ? K_UP : K_LEFT;
  if (key == forward)
    change(t, next(t));
  else if (key == back)
    change(t, previous(t));
  else
    return VOK_PASS_ON;
  // The arrow key counts as used even when change refused the tab, so it is not passed on.
  return VOK_IGNORE;
}

// ---- Class methods ----

void setFont(char** field, const char* value, bool toolkitName) {
  if (!toolkitName) {
    replace(field, value);
    return;
  }
  // A toolkit font name with no native form leaves the earlier font in place, whereas a native
  // name is stored as given, and null clears it.
  if (const char* native = vokwinFontNameToNative(value)) replace(field, native);
}

void setAttr(VokElement* e, const char* name, const char* value) {
  VokTabsData* t = dataOf(e);
  if (!t || !name) {
    vokDefaultSetAttr(e, name, value);
    return;
  }
  if (strcmp(name, "ALIGNMENT") == 0) {
    VokSetAttributeCopy(t->zbox, "ALIGNMENT", value);
    vokDefaultSetAttr(e, name, value);
  } else if (strcmp(name, "TABTYPE") == 0) {
    static const char* const kTypes[] = {"TOP", "BOTTOM", "LEFT", "RIGHT"};
    // A word that matches none of the four types falls back to the top strip rather than keeping
    // the old side.
    t->type = kTabsTop;
    for (int i = 0; i < 4; i++)
      if (vokctlIs(value, kTypes[i])) t->type = i;
    if (t->windowCanvas) {
      relayout(e);
      repaint(t);
    }
  } else if (strcmp(name, "VALUE") == 0) {
    // Setting VALUE skips change: neither ACTIVE "NO" nor TABCHANGE_CB can stop it. A name that
    // belongs to no child of this control is ignored.
    const int i = value ? indexOf(t, VokFindByName(value)) : -1;
    if (i >= 0) {
      t->current = i;
      repaint(t);
      showCurrent(t);
    }
  } else if (strcmp(name, "ACTION") == 0) {
    // The given value is not stored; the control's own paint handler is put in its place, so the
    // strip goes on being drawn.
    if (value) VokSetAttributeRaw(e, "ACTION", "voktabs_repaint_cb");
  } else if (strcmp(name, "FONT") == 0 || strcmp(name, "WIN_FONT") == 0) {
    // The first letter tells the two spellings apart: FONT holds a toolkit name to be converted,
    // WIN_FONT a native one.
    setFont(&t->font, value, name[0] == 'F');
  } else if (strcmp(name, "FONT_ACTIVE") == 0 || strcmp(name, "WIN_FONT_ACTIVE") == 0) {
    setFont(&t->activeFont, value, name[0] == 'F');
  } else if (strcmp(name, "FONT_INACTIVE") == 0 || strcmp(name, "WIN_FONT_INACTIVE") == 0) {
    setFont(&t->inactiveFont, value, name[0] == 'F');
  } else if (strcmp(name, "BGCOLOR") == 0) {
    // The three shadow shades are derived from the background and must be renewed with it. Nothing
    // is repainted here.
    t->background = vokdrawRgbToColor(value);
    vokdrawShadowColors(t->background, &t->light, &t->mid, &t->dark);
  } else if (strcmp(name, "FGCOLOR") == 0) {
    t->text = vokdrawRgbToColor(value);
  } else if (strcmp(name, "REPAINT") == 0) {
    if (vokIsExactlyYes(value)) {
      repaint(t);
      showCurrent(t);
    }
  } else {
    vokDefaultSetAttr(e, name, value);
  }
}

const char* getAttr(VokElement* e, const char* name) {
  VokTabsData* t = dataOf(e);
  if (t && name && strcmp(name, "VALUE") == 0) {
    // showCurrent writes the zbox's VALUE, so this reads back the name of the child on show.
    if (const char* v = VokGetAttribute(t->zbox, "VALUE")) return v;
  }
  return vokDefaultGetAttr(e, name);
}

VokElement* map(VokElement* e, VokElement* parent) {
  VokTabsData* t = dataOf(e);
  if (!t) return vokDefaultMap(e, parent);
  // create stores -1 to mean that no BGCOLOR has been set; only then is the colour taken from the
  // element's surroundings.
  if (t->background == -1) {
    t->background = vokdrawRgbToColor(vokdrawBgColor(e));
    vokdrawShadowColors(t->background, &t->light, &t->mid, &t->dark);
  }
  // The window takes the surroundings' colour while it is made; the
  // element's own attributes are left as they were.
  const bool ownColour = VokGetAttributeLocal(e, "BGCOLOR") != nullptr;
  // Copied because the attribute is overwritten below, before its old value is put back. A null
  // border stays null and is restored as such.
  char* border =
      VokGetAttributeLocal(e, "BORDER") ? strdup(VokGetAttributeLocal(e, "BORDER")) : nullptr;
  if (!ownColour) VokSetAttributeRawCopy(e, "BGCOLOR", vokdrawDefaultBgColor(e));
  VokSetAttributeRaw(e, "BORDER", "NO");
  vokDefaultMap(e, parent);
  if (!ownColour) VokSetAttributeRaw(e, "BGCOLOR", nullptr);
  VokSetAttributeRawCopy(e, "BORDER", border);
  free(border);
  // The zbox is mapped into the control, so the control has to be mapped first.
  vokCallMap(t->zbox, e);
  return e;
}

void destroy(VokElement* e) {
  VokTabsData* t = dataOf(e);
  if (!t) return;
  RzCanvas* active = rzActiveCanvas();
  // One of the control's own canvases must not be reactivated after it has been killed.
  if (active == t->imageCanvas || active == t->windowCanvas) active = nullptr;
  if (t->windowCanvas) {
    rzActivate(t->windowCanvas);
    killImage(t);
    rzKillCanvas(t->windowCanvas);
    t->windowCanvas = nullptr;
    if (active) rzActivate(active);
  }
  delete t->look;
  free(t->items);
  free(t->font);
  free(t->activeFont);
  free(t->inactiveFont);
  // Cleared before the record is freed, so a later dataOf gives null rather than a stale pointer.
  VokSetAttributeRaw(e, kData, nullptr);
  free(t);
}

// Ties a callback attribute to the name under which create registers its function.
struct Handler {
  const char* attribute;
  const char* name;
};
// RESIZE_CB has its own name: one function cannot be called with both the
// map and the resize argument lists.
const Handler kHandlers[] = {
    {"ACTION", "voktabs_repaint_cb"},       {"MAP_CB", "voktabs_map_cb"},
    {"RESIZE_CB", "voktabs_resize_cb"},     {"BUTTON_CB", "voktabs_button_cb"},
    {"GETFOCUS_CB", "voktabs_getfocus_cb"}, {"KILLFOCUS_CB", "voktabs_killfocus_cb"},
    {"K_ANY", "voktabs_k_any_cb"},
};

VokElement* create(VokClass*, void** parameters) {
  VokElement* e = VokCreateCanvas(nullptr);
  auto* t = (VokTabsData*)calloc(1, sizeof(VokTabsData));
  VokElement* zbox = VokCreateZbox(nullptr);
  if (!e || !t || !zbox) {
    if (e) VokDestroy(e);
    if (zbox) VokDestroy(zbox);
    free(t);
    return nullptr;
  }
  t->zbox = zbox;
  t->element = e;
  t->activeFlag = 1;
  VokAppendChild(e, zbox);
  for (void** p = parameters; p && *p; p++) {
    auto* child = (VokElement*)*p;
    // showCurrent picks a child by name, so one without a name could not be shown.
    if (!VokNameOf(child)) {
      char name[48];
      snprintf(name, sizeof name, "##$$@TABSNAME%d", nameCounter++);
      VokSetName(name, child);
    }
    t->count++;
    VokAppendChild(zbox, child);
  }
  // Room for at least one item is asked for, so a null result means no memory even when there are
  // no children.
  t->items = (VoktabsItem*)calloc(t->count ? t->count : 1, sizeof(VoktabsItem));
  if (!t->items) {
    // The zbox already belongs to e, so it is not destroyed separately as it is in the failure
    // above.
    VokDestroy(e);
    free(t);
    return nullptr;
  }
  int i = 0;
  // Items follow the zbox's own order, which makes a tab's index the same as its child's place
  // there.
  for (VokElement* c = VokNextChild(zbox, nullptr); c && i < t->count; c = VokNextBrother(c))
    t->items[i++].child = c;
  for (const Handler& h : kHandlers)
    VokSetAttributeRaw(e, h.attribute, h.name);
  vokctlRegister("voktabs_repaint_cb", onRepaint);
  vokctlRegister("voktabs_map_cb", onMap);
  vokctlRegister("voktabs_resize_cb", onResize);
  vokctlRegister("voktabs_button_cb", onButton);
  vokctlRegister("voktabs_getfocus_cb", onFocus);
  vokctlRegister("voktabs_killfocus_cb", onKillFocus);
  vokctlRegister("voktabs_k_any_cb", onKey);
  t->background = -1;
  t->text = 0;
  t->light = 0xFFFFFF;
  t->mid = 0xC0C0C0;
  t->dark = 0x808080;
  VokSetAttributeRaw(e, kData, t);
  t->type = kTabsTop;
  return e;
}

} // namespace

void voktabsOpen(void) {
  // Registered before the class test, so it is renewed even when the class already exists. The
  // other handlers are registered in create.
  vokctlRegister("voktabs_popup_menu", onMenuItem);
  VokClass* c = vokClassNew("tabs", "C");
  if (!c) return; // already registered
  nameCounter = 0;
  vokClassSetMethod(c, "SETNATURALSIZE", vokFn(setNaturalSize));
  vokClassSetMethod(c, "SETCURRENTSIZE", vokFn(setCurrentSize));
  vokClassSetMethod(c, "SETPOSITION", vokFn(setPosition));
  vokClassSetMethod(c, "CREATE", vokFn(create));
  vokClassSetMethod(c, "DESTROY", vokFn(destroy));
  vokClassSetMethod(c, "MAP", vokFn(map));
  vokClassSetMethod(c, "SETATTR", vokFn(setAttr));
  vokClassSetMethod(c, "GETATTR", vokFn(getAttr));
}

VokElement* VokCreateTabsArray(VokElement** children) {
  return vokctlMade(VokCreateByClassArray("tabs", (void**)children), "tabs");
}

// The arguments must end with a null VokElement pointer. A null first argument makes a control
// without children.
VokElement* VokCreateTabs(VokElement* first, ...) {
  int capacity = 1, n = 0;
  // The spare slot beyond capacity holds the closing null. Capacity doubles when full, so five
  // children take it through 1, 2, 4 and 8.
  auto** list = (VokElement**)malloc(sizeof(VokElement*) * (capacity + 1));
  if (!list) return vokctlMade(nullptr, "tabs");
  va_list args;
  va_start(args, first);
  for (VokElement* c = first; c; c = va_arg(args, VokElement*)) {
    if (n == capacity) {
      capacity *= 2;
      auto** grown = (VokElement**)realloc(list, sizeof(VokElement*) * (capacity + 1));
      if (!grown) {
        va_end(args);
        // A failed realloc leaves the old block allocated, so it is freed here.
        free(list);
        return vokctlMade(nullptr, "tabs");
      }
      list = grown;
    }
    list[n++] = c;
  }
  va_end(args);
  list[n] = nullptr;
  VokElement* tabs = VokCreateTabsArray(list);
  // create copies the children into the zbox and its own item array, so the list is not needed
  // afterwards.
  free(list);
  return tabs;
}
