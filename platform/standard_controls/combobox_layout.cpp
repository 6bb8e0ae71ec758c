/*
 * Works out a combo box's rectangles from its client area, kind and item height, sizes the open
 * list and draws the button. It keeps no state, so each caller passes the same inputs and gets the
 * same answer. comboFieldHeight adds the padding and edge that comboLayout takes off, so the two
 * must change together.
 */
#include "platform/standard_controls/combobox_layout.h"

#include <algorithm>

namespace bvctl {

namespace {
constexpr int kEdge = 2;       // a sunken 3-D edge
constexpr int kPad = 2;        // between the edge and the text
constexpr int kListBorder = 2; // the drop-down's one-pixel frame, both sides
} // namespace

int comboFieldHeight(int itemHeight, bool ownEdge) {
  return itemHeight + 2 * kPad + (ownEdge ? 2 * kEdge : 0);
}

ComboLayout comboLayout(const RECT& client, DWORD kind, int itemHeight, int buttonWidth,
                        bool ownEdge) {
  ComboLayout l;
  l.ownEdge = ownEdge;
  l.inner = client;
  if (ownEdge) InflateRect(&l.inner, -kEdge, -kEdge);
  if (kind == CBS_SIMPLE) {
    // The edit keeps its own edge above the list.
    int editHeight = itemHeight + 2 * kPad + 2 * kEdge;
    l.edit = RECT{client.left, client.top, client.right,
                  std::min(client.bottom, client.top + editHeight)};
    l.field = l.edit;
    l.list = RECT{client.left, l.edit.bottom, client.right, std::max(l.edit.bottom, client.bottom)};
    return l;
  }
  // A combo narrower than the button gives it the whole inner width; field and edit then shrink to
  // zero width instead of turning inside out.
  int bw = std::min(buttonWidth, static_cast<int>(l.inner.right - l.inner.left));
  l.button = RECT{l.inner.right - bw, l.inner.top, l.inner.right, l.inner.bottom};
  l.field = RECT{l.inner.left + 1, l.inner.top + 1, l.button.left - 1, l.inner.bottom - 1};
  if (l.field.right < l.field.left) l.field.right = l.field.left;
  if (kind == CBS_DROPDOWN) {
    int top = l.inner.top + kPad;
    l.edit =
        RECT{l.inner.left + 1, top, std::max(l.inner.left + 1, static_cast<int>(l.button.left) - 1),
             std::min(static_cast<int>(l.inner.bottom), top + itemHeight)};
  }
  return l;
}

// With room 100 and 13-pixel rows, (100 - 2) / 13 gives 7 rows: 20 items make 93 pixels, 3 make
// 41, and an empty list still shows one row, 15.
int dropListHeight(int room, int itemHeight, int count, bool noIntegral) {
  int ih = std::max(1, itemHeight);
  room = std::max(room, ih + kListBorder);
  int capacity = std::max(1, (room - kListBorder) / ih);
  // Keeps the full 100 only when the items fill it; fewer items still shrink the list.
  if (noIntegral && count >= capacity) return room;
  int shown = count > 0 ? std::min(count, capacity) : 1;
  return shown * ih + kListBorder;
}

void drawDropButton(HDC hdc, const RECT& button, bool pressed, bool enabled) {
  if (IsRectEmpty(&button)) return;
  RECT r = button;
  if (pressed)
    DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT | BF_FLAT | BF_MIDDLE | BF_ADJUST);
  else
    DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
  // A downward triangle of rows 7, 5, 3 and 1 pixels wide, in the middle.
  int cx = (button.left + button.right) / 2 + (pressed ? 1 : 0);
  int cy = (button.top + button.bottom) / 2 - 2 + (pressed ? 1 : 0);
  HBRUSH ink = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  for (int row = 0; row < 4; ++row) {
    RECT line{cx - 3 + row, cy + row, cx + 4 - row, cy + row + 1};
    FillRect(hdc, &line, ink);
  }
}

} // namespace bvctl
