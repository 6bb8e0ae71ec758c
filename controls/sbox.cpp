// The split box, class "sbox": one child in a horizontal box beside a
// 5-pixel bar on one side. Dragging the bar away from the child widens (or
// heightens) the box, and the dialog is laid out again at every step. It
// draws nothing: the bar is a plain canvas with a border and a colour, and
// the work is in the layout methods. One drag runs at a time in the whole
// process; a destroyed bar ends the drag it was in, so no pointer to it is
// left behind.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "controls/internal.h"
#include "platform/user.h"
#include "toolkit/vok_class.h"

namespace {

enum : int { kNorth = 1, kSouth = 2, kWest = 4, kEast = 8 };
constexpr int kBar = 5;

struct VokSboxData {
  VokElement* bar;
  VokElement* childBox;
  VokElement* container;
  int width, height;
  int childWidth, childHeight;
  int childX, childY;
  int naturalWidth, naturalHeight;
  int direction;
  char* savedCursor;
};

struct DragState {
  VokElement* bar;
  int pressX, pressY;
  int pressWidth, pressHeight;
};
DragState drag;

const char* const kData = "sbox_internal_data";

VokSboxData* dataOf(VokElement* e) {
  return e ? (VokSboxData*)(void*)VokGetAttributeLocal(e, kData) : nullptr;
}
// The bar finds its split box's record up the parent chain.
VokSboxData* dataOfBar(VokElement* bar) {
  return bar ? (VokSboxData*)(void*)VokGetAttributeInherited(bar, kData) : nullptr;
}

bool sideways(const VokSboxData* s) {
  return s->direction == kWest || s->direction == kEast;
}
int shareX(const VokSboxData* s) {
  return sideways(s) ? kBar : 0;
}
int shareY(const VokSboxData* s) {
  return sideways(s) ? 0 : kBar;
}
int maxOf(int a, int b) {
  return a > b ? a : b;
}

void relayout(VokElement* e) {
  VokElement* dialog = VokDialogOf(e);
  if (!dialog) return;
  VokLayout(dialog);
  VokApplyPositions(dialog);
}

void storeSizes(VokSboxData* s, int width, int height) {
  s->width = width;
  s->height = height;
  s->childWidth = width - shareX(s);
  s->childHeight = height - shareY(s);
  s->childX = s->direction == kWest ? kBar : 0;
  s->childY = s->direction == kNorth ? kBar : 0;
}

void endDrag() {
  if (drag.bar) ReleaseCapture();
  drag.bar = nullptr;
}

// ---- Bar handlers ----

int onButton(VokElement* bar, int, int pressed, int, int, char*) {
  VokSboxData* s = dataOfBar(bar);
  if (!s) return VOK_DEFAULT;
  if (pressed) {
    if (drag.bar) return VOK_DEFAULT; // one drag at a time
    drag.bar = bar;
    if (HWND w = (HWND)(const void*)VokGetAttribute(bar, "WID")) SetCapture(w);
    drag.pressX = drag.pressY = 0;
    vokctlPointer(&drag.pressX, &drag.pressY);
    drag.pressWidth = s->width;
    drag.pressHeight = s->height;
  } else if (drag.bar) {
    // The capture goes with the drag, or the bar would keep every pointer
    // event of the screen.
    endDrag();
  }
  return VOK_DEFAULT;
}

int onMotion(VokElement* bar, int, int, char*) {
  VokSboxData* s = dataOfBar(bar);
  if (!s) return VOK_DEFAULT;
  if (!drag.bar) {
    const char* cursor = sideways(s) ? "RESIZE_W" : "RESIZE_N";
    if (!s->savedCursor) {
      const char* previous = VokGetAttribute(bar, "CURSOR");
      s->savedCursor = strdup(previous ? previous : "");
    }
    const char* now = VokGetAttribute(bar, "CURSOR");
    if (!now || strcmp(now, cursor) != 0) VokSetAttribute(bar, "CURSOR", cursor);
    return VOK_DEFAULT;
  }
  if (drag.bar != bar) return VOK_DEFAULT;
  int x = drag.pressX, y = drag.pressY;
  vokctlPointer(&x, &y);
  int dx = x - drag.pressX, dy = y - drag.pressY;
  if (s->direction == kWest) dx = -dx;
  if (s->direction == kNorth) dy = -dy;
  if (sideways(s)) {
    const int width = drag.pressWidth + dx;
    if (width == s->width) return VOK_DEFAULT;
    storeSizes(s, maxOf(width, s->naturalWidth), s->height);
  } else {
    const int height = drag.pressHeight + dy;
    if (height == s->height) return VOK_DEFAULT;
    storeSizes(s, s->width, maxOf(height, s->naturalHeight));
  }
  relayout(s->container);
  return VOK_DEFAULT;
}

// KILLFOCUS_CB gets a second argument, always 0.
int onKillFocus(VokElement* bar, int) {
  if (dataOfBar(bar) && drag.bar) endDrag();
  return VOK_DEFAULT;
}

// ---- Class methods ----

int setNaturalSize(VokElement* e) {
  VokSboxData* s = dataOf(e);
  if (!s) return 0;
  vokCallSetNaturalSize(s->childBox);
  vokElementSetNaturalWidth(s->bar, kBar);
  vokElementSetNaturalHeight(s->bar, kBar);
  s->naturalWidth = vokElementNaturalWidth(s->childBox) + shareX(s);
  s->naturalHeight = vokElementNaturalHeight(s->childBox) + shareY(s);
  // Only the dimension the bar resizes keeps a size above the natural one;
  // the record keeps both, and the current size takes that one from it.
  s->width = sideways(s) ? maxOf(s->naturalWidth, s->width) : s->naturalWidth;
  s->height = sideways(s) ? s->naturalHeight : maxOf(s->naturalHeight, s->height);
  const int width = s->width, height = s->height;
  vokElementSetNaturalWidth(s->bar, sideways(s) ? kBar : width);
  vokElementSetNaturalHeight(s->bar, sideways(s) ? height : kBar);
  vokElementSetNaturalWidth(s->childBox, width - shareX(s));
  vokElementSetNaturalHeight(s->childBox, height - shareY(s));
  vokElementSetNaturalWidth(e, width);
  vokElementSetNaturalHeight(e, height);
  return 0;
}

void setCurrentSize(VokElement* e, int width, int height) {
  VokSboxData* s = dataOf(e);
  if (!s) return;
  if (sideways(s))
    width = s->width;
  else
    height = s->height;
  storeSizes(s, width, height);
  vokElementSetCurrentWidth(e, width);
  vokElementSetCurrentHeight(e, height);
  vokCallSetCurrentSize(s->childBox, s->childWidth, s->childHeight);
  // The bar is a plain canvas that does not expand: its size is set here.
  vokElementSetCurrentWidth(s->bar, sideways(s) ? kBar : width);
  vokElementSetCurrentHeight(s->bar, sideways(s) ? height : kBar);
}

void setPosition(VokElement* e, int, int) {
  VokSboxData* s = dataOf(e);
  if (!s) return;
  // Positions inside the split box are relative to its own window.
  int x = 0, y = 0;
  if (s->direction == kEast) x = s->width - kBar;
  if (s->direction == kSouth) y = s->height - kBar;
  vokElementSetX(s->bar, x);
  vokElementSetY(s->bar, y);
  vokCallSetPosition(s->childBox, s->childX, s->childY);
  VokApplyPositions(s->childBox);
  VokApplyPositions(s->bar);
}

VokElement* map(VokElement* e, VokElement* parent) {
  VokSboxData* s = dataOf(e);
  if (!s) return e;
  VokElement* result = vokDefaultMap(e, parent);
  vokCallMap(s->childBox, e);
  vokCallMap(s->bar, e);
  vokCallSetNaturalSize(s->childBox);
  vokCallSetNaturalSize(s->bar);
  return result;
}

void setAttr(VokElement* e, const char* name, const char* value) {
  VokSboxData* s = dataOf(e);
  if (!s || !name) {
    vokDefaultSetAttr(e, name, value);
    return;
  }
  if (strcmp(name, "COLOR") == 0) {
    VokSetAttributeCopy(s->bar, "BGCOLOR", value);
  } else if (strcmp(name, "RASTERSIZE") == 0) {
    int w = -1, h = -1;
    if (value && vokctlHasWindow(e)) {
      w = s->width, h = s->height;
      sscanf(value, "%dx%d", &w, &h);
      s->width = w, s->height = h;
      relayout(e);
    } else {
      s->width = s->height = -1;
    }
  } else if (strcmp(name, "SIZE") == 0) {
    if (vokctlHasWindow(e)) {
      int w = 0, h = 0;
      VokSizeAttributeToPixels(e, &w, &h);
      s->width = w, s->height = h;
      relayout(e);
    }
  } else if (strcmp(name, "DIRECTION") == 0) {
    static const struct {
      const char* word;
      int direction;
    } kWords[] = {{"NORTH", kNorth}, {"SOUTH", kSouth}, {"WEST", kWest}, {"EAST", kEast}};
    for (const auto& w : kWords)
      if (vokctlIs(value, w.word)) s->direction = w.direction;
  } else {
    vokDefaultSetAttr(e, name, value);
  }
}

const char* getAttr(VokElement* e, const char* name) {
  if (dataOf(e) && name) {
    if (strcmp(name, "EXPAND") == 0 || strcmp(name, "SCROLLBAR") == 0) return "NO";
    if (strcmp(name, "GAP") == 0) return "0";
    if (strcmp(name, "MARGIN") == 0) return "0x0";
    // The direction in force: a word that was refused is not read back.
    if (strcmp(name, "DIRECTION") == 0) {
      switch (dataOf(e)->direction) {
      case kNorth: return "NORTH";
      case kSouth: return "SOUTH";
      case kWest: return "WEST";
      default: return "EAST";
      }
    }
  }
  return vokDefaultGetAttr(e, name);
}

void destroy(VokElement* e) {
  VokSboxData* s = dataOf(e);
  if (!s) return;
  if (drag.bar == s->bar) endDrag();
  free(s->savedCursor);
  VokSetAttributeRaw(e, kData, nullptr);
  free(s);
}

VokElement* create(VokClass*, void** parameters) {
  auto* s = (VokSboxData*)calloc(1, sizeof(VokSboxData));
  if (!s) return nullptr;
  // Without a parameter array the box simply holds no child.
  VokElement* child = parameters ? (VokElement*)parameters[0] : nullptr;
  s->childBox = VokCreateHbox(child, nullptr);
  s->container = VokCreateCanvas(nullptr);
  s->bar = VokCreateCanvas(nullptr);
  if (!s->childBox || !s->container || !s->bar) {
    for (VokElement* made : {s->childBox, s->container, s->bar})
      if (made) VokDestroy(made);
    free(s);
    return nullptr;
  }
  s->direction = kEast;
  s->width = s->height = -1;
  VokAppendChild(s->container, s->childBox);
  VokAppendChild(s->container, s->bar);
  VokSetAttribute(s->container, "BORDER", "NO");
  VokSetAttribute(s->bar, "BORDER", "YES");
  VokSetAttribute(s->bar, "EXPAND", "NO");
  VokSetAttribute(s->bar, "BGCOLOR", "200 200 200");
  VokSetAttributeRaw(s->container, kData, s);
  VokSetAttributeRaw(s->bar, "BUTTON_CB", "voksbox_button_cb");
  VokSetAttributeRaw(s->bar, "KILLFOCUS_CB", "voksbox_killfocus_cb");
  VokSetAttributeRaw(s->bar, "MOTION_CB", "voksbox_motion_cb");
  return s->container;
}

} // namespace

void voksboxOpen(void) {
  drag = DragState{};
  vokctlRegister("voksbox_killfocus_cb", onKillFocus);
  vokctlRegister("voksbox_button_cb", onButton);
  vokctlRegister("voksbox_motion_cb", onMotion);
  VokClass* c = vokClassNew("sbox", "C");
  if (!c) return; // already registered
  vokClassSetMethod(c, "SETNATURALSIZE", vokFn(setNaturalSize));
  vokClassSetMethod(c, "SETCURRENTSIZE", vokFn(setCurrentSize));
  vokClassSetMethod(c, "SETPOSITION", vokFn(setPosition));
  vokClassSetMethod(c, "CREATE", vokFn(create));
  vokClassSetMethod(c, "DESTROY", vokFn(destroy));
  vokClassSetMethod(c, "MAP", vokFn(map));
  vokClassSetMethod(c, "SETATTR", vokFn(setAttr));
  vokClassSetMethod(c, "GETATTR", vokFn(getAttr));
}

VokElement* VokCreateSbox(VokElement* child) {
  return vokctlMade(VokCreateByClassArgs("sbox", (void*)child, nullptr), "sbox");
}
