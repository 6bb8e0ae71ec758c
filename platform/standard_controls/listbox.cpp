// The LISTBOX class (and the list of a combo box, "ComboLBox"): items drawn
// as rows with the selection highlighted and the caret's focus rectangle,
// single or extended selection by mouse and keyboard, its own vertical
// scrolling, the LB_ messages and the LBN_ notifications.
#include <algorithm>
#include <cstring>

#include "platform/standard_controls/controls_internal.h"
#include "platform/standard_controls/listbox_model.h"

namespace bvctl {
namespace {

constexpr int kTextIndent = 2;

// The state of one list window, made in WM_NCCREATE and destroyed in WM_NCDESTROY. The model holds
// the items, the selection and the caret, anchor and top indexes; the rest is what the window
// itself needs.
struct ListBox {
  ListModel m;
  HFONT font = nullptr;
  // Only a starting value: WM_NCCREATE and WM_SETFONT replace it with the font's line height,
  // LB_SETITEMHEIGHT with the program's own.
  int itemHeight = 13;
  bool focused = false;
  bool tracking = false;   // the left button went down inside and is held
  bool trackClears = true; // a plain press: dragging selects anchor..caret only
  HWND combo = nullptr;    // the combo box this list belongs to
  bool dropped = false;    // shown as a combo's drop-down, holding the capture
  bool bar = false;        // made with a vertical bar, shown while the items overflow
};

StateTable<ListBox>& table() {
  static StateTable<ListBox> t;
  return t;
}

DWORD style(HWND h) {
  return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
}

int clientHeight(HWND h) {
  RECT rc;
  GetClientRect(h, &rc);
  return rc.bottom - rc.top;
}

// Rows that show whole; at least one so paging always moves.
int rows(HWND h, const ListBox* lb) {
  return std::max(1, clientHeight(h) / std::max(1, lb->itemHeight));
}

// Brings the model's indexes into range first, so the bar gets a valid position. With 10 items and
// 4 whole rows the range is 0..9 and the page 4, which lets the thumb go no further than 6, the
// same last top that clamp allows.
void syncScroll(HWND h, ListBox* lb) {
  lb->m.clamp(rows(h, lb));
  // SetScrollInfo can show a bar on a window made without one, so such lists stop here.
  if (!lb->bar) return;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask =
      SIF_RANGE | SIF_PAGE | SIF_POS | ((style(h) & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
  si.nMin = 0;
  si.nMax = std::max(0, lb->m.count() - 1);
  si.nPage = static_cast<UINT>(rows(h, lb));
  si.nPos = lb->m.top;
  SetScrollInfo(h, SB_VERT, &si, TRUE);
}

// The usual last step after a change to the model: indexes and bar are put right before the
// repaint is asked for, so paint finds a valid top.
void changed(HWND h, ListBox* lb) {
  syncScroll(h, lb);
  InvalidateRect(h, nullptr, TRUE);
}

// LBN_ codes go to the parent; a combo's list tells its combo instead.
void notify(HWND h, ListBox* lb, UINT code) {
  if (lb->combo) {
    comboListEvent(lb->combo, code);
    return;
  }
  // These three codes need LBS_NOTIFY; the rest pass without it. The focus codes don't come
  // through here but go straight to notifyParent.
  if (code == LBN_SELCHANGE || code == LBN_DBLCLK || code == LBN_SELCANCEL) {
    if (!(style(h) & LBS_NOTIFY)) return;
  }
  notifyParent(h, code);
}

// Sets the default colours, then lets the parent change them and supply a brush through
// WM_CTLCOLORLISTBOX. A combo's list asks the combo's parent, yet still passes its own handle. The
// brush is borrowed, so callers must not delete it.
HBRUSH background(HWND h, ListBox* lb, HDC hdc) {
  HWND target = lb->combo ? lb->combo : h;
  HWND parent = GetParent(target);
  SetTextColor(hdc, GetSysColor(IsWindowEnabled(h) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
  HBRUSH b = nullptr;
  if (parent)
    b = reinterpret_cast<HBRUSH>(SendMessageA(
        parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(h)));
  return b ? b : GetSysColorBrush(COLOR_WINDOW);
}

// Works for rows out of view too, and doesn't check the index: with top 3 and rows of 16, item 5
// spans 32..48 and item 2 spans -16..0.
RECT itemRect(HWND h, const ListBox* lb, int i) {
  RECT rc;
  GetClientRect(h, &rc);
  int y = (i - lb->m.top) * lb->itemHeight;
  return RECT{rc.left, y, rc.right, y + lb->itemHeight};
}

void paint(HWND h, ListBox* lb, HDC hdc) {
  RECT rc;
  GetClientRect(h, &rc);
  HGDIOBJ oldFont = SelectObject(hdc, controlFont(lb->font));
  HBRUSH bg = background(h, lb, hdc);
  // Read after background() so that a text colour set by the parent is kept for the unselected
  // rows.
  COLORREF text = GetTextColor(hdc);
  bool enabled = IsWindowEnabled(h);
  // The rows are filled first, so the text must not paint its own background over the highlight.
  SetBkMode(hdc, TRANSPARENT);
  int y = 0;
  // A last row that is cut off is still drawn: with a height of 50 and rows of 16, the one at 48
  // is included.
  for (int i = lb->m.top; i < lb->m.count() && y < rc.bottom; ++i, y += lb->itemHeight) {
    const ListItem* it = lb->m.item(i);
    RECT r{rc.left, y, rc.right, y + lb->itemHeight};
    bool sel = it->selected;
    FillRect(hdc, &r, sel ? GetSysColorBrush(COLOR_HIGHLIGHT) : bg);
    SetTextColor(hdc, !enabled ? GetSysColor(COLOR_GRAYTEXT)
                      : sel    ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                               : text);
    TextOutA(hdc, r.left + kTextIndent, r.top, it->text.c_str(), static_cast<int>(it->text.size()));
  }
  // Only the part below the last row is left to fill, since each row filled its own background.
  if (y < rc.bottom) {
    RECT rest{rc.left, y, rc.right, rc.bottom};
    FillRect(hdc, &rest, bg);
  }
  // The caret's focus rectangle; an empty list shows it on its first row.
  if (lb->focused && !lb->combo) {
    int caret = lb->m.count() ? lb->m.caret : lb->m.top;
    RECT f = itemRect(h, lb, caret);
    // DrawFocusRect inverts pixels, so it has to come after the fills and be drawn once.
    if (f.bottom > 0 && f.top < rc.bottom) DrawFocusRect(hdc, &f);
  }
  SelectObject(hdc, oldFont);
}

// The item under a client point; -1 below the last item or outside.
int itemAt(HWND h, const ListBox* lb, int x, int y) {
  RECT rc;
  GetClientRect(h, &rc);
  if (x < rc.left || x >= rc.right || y < 0 || y >= rc.bottom) return -1;
  // With top 3 and rows of 16, y 40 gives 3 + 2 = 5.
  int i = lb->m.top + y / std::max(1, lb->itemHeight);
  return lb->m.valid(i) ? i : -1;
}

// Takes any top, even a negative one or one past the end, since clamp corrects it. The comparison
// follows the clamp, so scrolling against either end repaints nothing.
void scrollTo(HWND h, ListBox* lb, int top) {
  int old = lb->m.top;
  lb->m.top = top;
  lb->m.clamp(rows(h, lb));
  if (lb->m.top != old) changed(h, lb);
}

// One flag per item, so that moveCaret can compare the selection before and after a move.
std::vector<bool> snapshot(const ListModel& m) {
  std::vector<bool> s;
  for (int i = 0; i < m.count(); ++i)
    s.push_back(m.item(i)->selected);
  return s;
}

// Moves the caret to `to` as the keyboard or a drag does, selecting by the
// kind of list and the modifiers; true when the selection changed.
bool moveCaret(HWND h, ListBox* lb, int to, bool shift, bool ctrl) {
  // An empty list would give the clamp below an upper bound of -1, under its lower bound of 0.
  if (lb->m.count() == 0) return false;
  to = std::clamp(to, 0, lb->m.count() - 1);
  std::vector<bool> before = snapshot(lb->m);
  if (!lb->m.multi) {
    lb->m.selectOnly(to);
  } else if (shift) {
    // The anchor stays put, so the next shifted key can grow or shrink the same range. With Ctrl
    // held as well, the items outside the range keep their state.
    lb->m.selectRange(lb->m.anchor, to, true, !ctrl);
    lb->m.caret = to;
  } else if (ctrl) {
    // Ctrl alone moves just the caret; the selection stays the same, so the result is false and no
    // notification follows.
    lb->m.caret = to;
  } else {
    lb->m.selectOnly(to);
  }
  lb->m.ensureVisible(to, rows(h, lb));
  // Repaints even when the selection is unchanged, because the caret or the top row may have
  // moved.
  changed(h, lb);
  return snapshot(lb->m) != before;
}

// Selects on the press but leaves the notification to WM_LBUTTONUP, so a whole drag is told once.
void press(HWND h, ListBox* lb, WPARAM keys, int x, int y) {
  int i = itemAt(h, lb, x, y);
  bool shift = keys & MK_SHIFT, ctrl = keys & MK_CONTROL;
  if (i >= 0) {
    if (!lb->m.multi || (!shift && !ctrl)) {
      lb->m.selectOnly(i);
      lb->trackClears = true;
    } else if (shift) {
      // With the anchor on 2, a shifted click on 5 selects 2..5 and leaves the anchor on 2.
      lb->m.selectRange(lb->m.anchor, i, true, !ctrl);
      lb->m.caret = i;
      lb->trackClears = !ctrl;
    } else {
      // Ctrl toggles one item and makes it the anchor. A drag from here adds to the selection, as
      // trackClears is off.
      lb->m.setSelected(i, !lb->m.item(i)->selected);
      lb->m.caret = lb->m.anchor = i;
      lb->trackClears = false;
    }
    lb->m.ensureVisible(i, rows(h, lb));
    changed(h, lb);
  }
  // Set even when the press hit no item, so a drag that starts in the blank part can still reach
  // the rows.
  lb->tracking = true;
  SetCapture(h);
}

// A drag with the button held: the row under the pointer, scrolling by
// one row when the pointer is above or below the list.
void drag(HWND h, ListBox* lb, int y) {
  if (lb->m.count() == 0) return;
  int r = rows(h, lb);
  // With top 3 and 4 whole rows, a pointer above gives 2 and one below gives 7. Each is one row
  // out of view, so ensureVisible scrolls by exactly one.
  int i = y < 0                  ? lb->m.top - 1
          : y >= clientHeight(h) ? lb->m.top + r
                                 : lb->m.top + y / lb->itemHeight;
  i = std::clamp(i, 0, lb->m.count() - 1);
  // Moves within the same row end here and cause no repaint.
  if (i == lb->m.caret && lb->m.item(i)->selected) return;
  if (!lb->m.multi)
    lb->m.selectOnly(i);
  else {
    lb->m.selectRange(lb->m.anchor, i, true, lb->trackClears);
    lb->m.caret = i;
  }
  lb->m.ensureVisible(i, r);
  changed(h, lb);
}

void key(HWND h, ListBox* lb, WPARAM vk) {
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  // One row less than a full page, so a row of the old view remains for context: 5 rows move by 4.
  int page = std::max(1, rows(h, lb) - 1);
  // The cases that leave the target unset return before it is used.
  int c = lb->m.caret, to;
  switch (vk) {
  case VK_UP:
  case VK_LEFT: to = c - 1; break;
  case VK_DOWN:
  case VK_RIGHT: to = c + 1; break;
  case VK_PRIOR: to = c - page; break;
  case VK_NEXT: to = c + page; break;
  case VK_HOME: to = 0; break;
  // Gives -1 for an empty list, which moveCaret turns away before using it.
  case VK_END: to = lb->m.count() - 1; break;
  case VK_SPACE:
    // Space acts on the caret's item in an extended list only: Ctrl toggles it, Shift selects from
    // the anchor to it, and a plain press selects it alone. The caret doesn't move.
    if (lb->m.multi && lb->m.valid(c)) {
      if (ctrl)
        lb->m.setSelected(c, !lb->m.item(c)->selected);
      else if (shift)
        lb->m.selectRange(lb->m.anchor, c, true, true);
      else
        lb->m.selectOnly(c);
      // With Shift the anchor is kept, so the range can be extended again from the same end.
      if (!shift) lb->m.anchor = c;
      changed(h, lb);
      notify(h, lb, LBN_SELCHANGE);
    }
    return;
  default: return;
  }
  // With nothing selected yet, the first arrow selects the caret's item.
  if (lb->m.selectedCount() == 0 &&
      (vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT))
    to = c;
  // Told only when the selection changed (a key at the end does nothing).
  if (moveCaret(h, lb, to, shift, ctrl)) notify(h, lb, LBN_SELCHANGE);
}

void typeAhead(HWND h, ListBox* lb, char c) {
  // Control characters such as Backspace and Enter also come as WM_CHAR. The cast keeps bytes from
  // 0x80 up from comparing as negative.
  if (static_cast<unsigned char>(c) < ' ') return;
  // The search starts after the caret and wraps, so pressing a letter again steps through the
  // items that begin with it.
  int i = lb->m.find(lb->m.caret, std::string(1, c), false);
  if (i >= 0 && moveCaret(h, lb, i, false, false)) notify(h, lb, LBN_SELCHANGE);
}

// Without LBS_NOINTEGRALHEIGHT a list box is as tall as its whole rows.
void integralHeight(HWND h, ListBox* lb, WINDOWPOS* wp) {
  // With SWP_NOSIZE the height in the structure isn't used, so there is nothing to round.
  if (lb->combo || (style(h) & LBS_NOINTEGRALHEIGHT) || (wp->flags & SWP_NOSIZE)) return;
  // The frame's height from the styles: a window still smaller than its
  // frame has an empty client area, which would not tell it.
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, style(h), FALSE, static_cast<DWORD>(GetWindowLongA(h, GWL_EXSTYLE)));
  // AdjustWindowRectEx leaves scroll bars out, so the horizontal bar's height is added by hand.
  int nc =
      frame.bottom - frame.top + ((style(h) & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
  int client = wp->cy - nc;
  // With a height of 100, a frame of 4 and rows of 13, 96 / 13 gives 7 rows or 91, so the window
  // becomes 95 high.
  int whole = client / std::max(1, lb->itemHeight) * lb->itemHeight;
  // A window too low for one whole row keeps the height it was given.
  if (whole > 0) wp->cy = whole + nc;
}

std::string textOf(LPARAM lp) {
  return lp ? std::string(reinterpret_cast<const char*>(lp)) : std::string();
}

// Answers the LB_ messages from the model. Those that alter what is shown end in changed(). None
// of them calls notify, so a selection made by the program isn't reported back to it.
LRESULT listMessage(HWND h, ListBox* lb, UINT msg, WPARAM wp, LPARAM lp) {
  // Signed, because -1 has a meaning of its own in several messages. Most take the item index
  // here, but LB_SETSEL has it in lParam.
  int i = static_cast<int>(static_cast<INT_PTR>(wp));
  switch (msg) {
  case LB_ADDSTRING:
  case LB_INSERTSTRING: {
    std::string t = textOf(lp);
    // LB_INSERTSTRING uses the given place even in a sorted list, and -1 appends. Only
    // LB_ADDSTRING looks for the sorted place.
    int at = msg == LB_ADDSTRING ? lb->m.addPosition(t) : i;
    int r = lb->m.insert(at, t);
    if (r < 0) return LB_ERR;
    changed(h, lb);
    return r;
  }
  case LB_DELETESTRING:
    if (!lb->m.remove(i)) return LB_ERR;
    changed(h, lb);
    return lb->m.count();
  case LB_RESETCONTENT:
    lb->m.clear();
    changed(h, lb);
    return TRUE;
  case LB_GETCOUNT: return lb->m.count();
  case LB_GETTEXT: {
    const ListItem* it = lb->m.item(i);
    if (!it || !lp) return LB_ERR;
    // No buffer size is passed: the caller must provide room for LB_GETTEXTLEN characters and the
    // terminator.
    std::memcpy(reinterpret_cast<char*>(lp), it->text.c_str(), it->text.size() + 1);
    return static_cast<LRESULT>(it->text.size());
  }
  case LB_GETTEXTLEN: {
    const ListItem* it = lb->m.item(i);
    return it ? static_cast<LRESULT>(it->text.size()) : LB_ERR;
  }
  case LB_SETCURSEL:
    if (lb->m.multi || (i != -1 && !lb->m.valid(i))) return LB_ERR;
    // An index of -1 clears the selection but leaves the caret. The message then returns LB_ERR,
    // although the clearing was done.
    lb->m.selectOnly(i);
    if (lb->m.valid(i)) lb->m.ensureVisible(i, rows(h, lb));
    changed(h, lb);
    return lb->m.valid(i) ? i : LB_ERR;
  case LB_GETCURSEL:
    // An extended list answers with its caret, whether or not that item is selected.
    if (lb->m.multi) return lb->m.count() ? lb->m.caret : LB_ERR;
    return lb->m.current() >= 0 ? lb->m.current() : LB_ERR;
  case LB_SETSEL: {
    int at = static_cast<int>(lp);
    if (!lb->m.multi || (at != -1 && !lb->m.valid(at))) return LB_ERR;
    // An index of -1 sets or clears all items at once.
    lb->m.setSelected(at, wp != 0);
    if (at >= 0 && wp) lb->m.caret = at;
    changed(h, lb);
    return 0;
  }
  case LB_GETSEL: {
    const ListItem* it = lb->m.item(i);
    return it ? (it->selected ? 1 : 0) : LB_ERR;
  }
  case LB_GETSELCOUNT: return lb->m.multi ? lb->m.selectedCount() : LB_ERR;
  case LB_GETSELITEMS: {
    if (!lb->m.multi || !lp) return LB_ERR;
    std::vector<int> s = lb->m.selection();
    // wParam is the room in the caller's array, counted in ints; a negative one counts as 0.
    int n = std::min(static_cast<int>(s.size()), std::max(0, i));
    std::copy(s.begin(), s.begin() + n, reinterpret_cast<int*>(lp));
    return n;
  }
  case LB_FINDSTRING:
  case LB_FINDSTRINGEXACT: {
    // wParam names the item before the first one searched, so -1 starts at the top.
    int r = lb->m.find(i, textOf(lp), msg == LB_FINDSTRINGEXACT);
    return r >= 0 ? r : LB_ERR;
  }
  case LB_SELECTSTRING: {
    if (lb->m.multi) return LB_ERR;
    int r = lb->m.find(i, textOf(lp), false);
    if (r < 0) return LB_ERR;
    lb->m.selectOnly(r);
    lb->m.ensureVisible(r, rows(h, lb));
    changed(h, lb);
    return r;
  }
  case LB_GETTOPINDEX: return lb->m.top;
  case LB_SETTOPINDEX:
    // Index 0 is also accepted for an empty list, where no index is valid.
    if (!lb->m.valid(i) && !(i == 0 && lb->m.count() == 0)) return LB_ERR;
    // changed() clamps this, so asking for item 9 of 10 with 4 whole rows ends with 6 on top.
    lb->m.top = i;
    changed(h, lb);
    return 0;
  case LB_GETITEMDATA: {
    const ListItem* it = lb->m.item(i);
    return it ? static_cast<LRESULT>(it->data) : LB_ERR;
  }
  case LB_SETITEMDATA:
    if (i == -1) {
      for (int k = 0; k < lb->m.count(); ++k)
        lb->m.setData(k, static_cast<std::uintptr_t>(lp));
      return 0;
    }
    return lb->m.setData(i, static_cast<std::uintptr_t>(lp)) ? 0 : LB_ERR;
  case LB_GETCARETINDEX: return lb->m.caret;
  case LB_SETCARETINDEX:
    if (!lb->m.valid(i)) return LB_ERR;
    lb->m.caret = i;
    lb->m.ensureVisible(i, rows(h, lb));
    changed(h, lb);
    return 0;
  case LB_GETANCHORINDEX: return lb->m.anchor;
  case LB_SETANCHORINDEX:
    if (!lb->m.valid(i)) return LB_ERR;
    // The anchor isn't drawn, so no repaint is needed.
    lb->m.anchor = i;
    return 0;
  case LB_GETITEMRECT: {
    if (!lp || !lb->m.valid(i)) return LB_ERR;
    *reinterpret_cast<RECT*>(lp) = itemRect(h, lb, i);
    return 1;
  }
  case LB_ITEMFROMPOINT: {
    // The coordinates are signed: a point above or left of the client area is negative.
    int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
    int r = itemAt(h, lb, x, y);
    if (r >= 0) return MAKELONG(r, 0);
    // Outside: the nearest item, with the high word set.
    int near = std::clamp(lb->m.top + (y < 0 ? 0 : y / std::max(1, lb->itemHeight)), 0,
                          std::max(0, lb->m.count() - 1));
    // With 5 items, top 0 and rows of 16, y 200 gives row 12, clamped to 4. An empty list gives 0.
    return MAKELONG(near, 1);
  }
  case LB_SETITEMHEIGHT: {
    int hgt = LOWORD(lp);
    // The lower limit keeps the divisions by the row height valid.
    if (hgt < 1 || hgt > 255) return LB_ERR;
    lb->itemHeight = hgt;
    changed(h, lb);
    return 0;
  }
  case LB_GETITEMHEIGHT: return lb->itemHeight;
  default: return DefWindowProcA(h, msg, wp, lp);
  }
}

// The mouse while the list is a combo's open drop-down: it follows the
// pointer, a release over an item chooses it, a press outside closes.
LRESULT droppedMouse(HWND h, ListBox* lb, UINT msg, LPARAM lp) {
  int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
  int i = itemAt(h, lb, x, y);
  RECT rc;
  GetClientRect(h, &rc);
  POINT p{x, y};
  bool inside = PtInRect(&rc, p);
  switch (msg) {
  case WM_MOUSEMOVE:
    // Repaints only when the pointer reaches another item. The combo isn't told of this; it hears
    // only of a choice or a cancel.
    if (i >= 0 && !(lb->m.item(i)->selected)) {
      lb->m.selectOnly(i);
      changed(h, lb);
    }
    return 0;
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
    // A press inside does nothing yet, since the choice is made on release.
    if (!inside) comboListEvent(lb->combo, LBN_SELCANCEL);
    return 0;
  case WM_LBUTTONUP:
    // A release off the items leaves the list open.
    if (i >= 0) {
      lb->m.selectOnly(i);
      changed(h, lb);
      // Sent after the selection is set, so a handler that asks for LB_GETCURSEL gets the chosen
      // item.
      comboListEvent(lb->combo, kComboChosen);
    }
    return 0;
  default: return 0;
  }
}

} // namespace

// The list window must exist already, otherwise nothing happens. The sorted flag affects only
// later LB_ADDSTRING calls; items already present aren't reordered.
void listboxAttachCombo(HWND list, HWND combo, bool sorted) {
  if (ListBox* lb = table().get(list)) {
    lb->combo = combo;
    lb->m.sorted = sorted;
  }
}

// Only sets the flag; showing the window and taking the capture are up to the caller. While it is
// set, losing the capture reports LBN_SELCANCEL, so a close that should stay silent must clear it
// before releasing the capture.
void listboxSetDropped(HWND list, bool dropped) {
  if (ListBox* lb = table().get(list)) lb->dropped = dropped;
}

LRESULT CALLBACK listboxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  ListBox* lb = table().get(h);
  // Some messages arrive before WM_NCCREATE has made the state, or after WM_NCDESTROY has dropped
  // it.
  if (!lb && msg != WM_NCCREATE) return DefWindowProcA(h, msg, wp, lp);
  switch (msg) {
  case WM_NCCREATE: {
    ListBox* n = table().create(h);
    DWORD st = reinterpret_cast<CREATESTRUCTA*>(lp)->style;
    n->m.multi = (st & LBS_EXTENDEDSEL) != 0;
    n->m.sorted = (st & LBS_SORT) != 0;
    // Noted at creation because the window's own WS_VSCROLL comes and goes as the bar is shown and
    // hidden.
    n->bar = (st & WS_VSCROLL) != 0;
    n->itemHeight = fontLineHeight(nullptr);
    return DefWindowProcA(h, msg, wp, lp);
  }
  case WM_CREATE:
    // The first size goes through the integral-height rule too.
    SetWindowPos(h, nullptr, 0, 0, reinterpret_cast<CREATESTRUCTA*>(lp)->cx,
                 reinterpret_cast<CREATESTRUCTA*>(lp)->cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // If the size didn't change there may be no WM_SIZE, so the bar is set up here as well.
    syncScroll(h, lb);
    return 0;
  // The state is gone after the first call, so lb must not be used from there on.
  case WM_NCDESTROY: table().destroy(h); return DefWindowProcA(h, msg, wp, lp);
  case WM_WINDOWPOSCHANGING: integralHeight(h, lb, reinterpret_cast<WINDOWPOS*>(lp)); return 0;
  // A new height changes the number of whole rows, and with it the page size and the last allowed
  // top.
  case WM_SIZE: changed(h, lb); return DefWindowProcA(h, msg, wp, lp);
  case WM_ERASEBKGND: {
    RECT rc;
    GetClientRect(h, &rc);
    HDC hdc = reinterpret_cast<HDC>(wp);
    FillRect(hdc, &rc, background(h, lb, hdc));
    return 1;
  }
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(h, &ps);
    paint(h, lb, hdc);
    EndPaint(h, &ps);
    return 0;
  }
  // In a dialog this brings the arrows and typed characters here, while Tab stays with the dialog.
  case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
  case WM_SETFONT:
    lb->font = reinterpret_cast<HFONT>(wp);
    lb->itemHeight = fontLineHeight(lb->font);
    // Setting the present size again sends it through integralHeight with the new row height. A
    // height of 95 with a frame of 4 and rows of 16 becomes 84. The rounding only goes down.
    if (!lb->combo) {
      RECT wr;
      GetWindowRect(h, &wr);
      SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, wr.bottom - wr.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    syncScroll(h, lb);
    if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
    return 0;
  case WM_GETFONT: return reinterpret_cast<LRESULT>(lb->font);
  case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
  case WM_SETFOCUS:
    lb->focused = true;
    InvalidateRect(h, nullptr, TRUE);
    if (!lb->combo) notifyParent(h, LBN_SETFOCUS);
    return 0;
  case WM_KILLFOCUS:
    lb->focused = false;
    // Releasing the capture brings WM_CAPTURECHANGED, which ends the drag; the later button
    // release is then ignored.
    if (lb->tracking && GetCapture() == h) ReleaseCapture();
    InvalidateRect(h, nullptr, TRUE);
    if (!lb->combo) notifyParent(h, LBN_KILLFOCUS);
    return 0;
  case WM_MOUSEACTIVATE:
    // A combo's drop-down never takes the activation from the dialog.
    if (lb->combo) return MA_NOACTIVATE;
    return DefWindowProcA(h, msg, wp, lp);
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
    if (lb->dropped) return droppedMouse(h, lb, msg, lp);
    // A combo's list that isn't dropped passes the focus to its combo and doesn't keep it.
    if (lb->combo)
      SetFocus(lb->combo);
    else if (GetFocus() != h)
      SetFocus(h);
    // The second press doesn't start tracking, so its release sends no further LBN_SELCHANGE.
    if (msg == WM_LBUTTONDBLCLK) {
      int i = itemAt(h, lb, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      if (i >= 0) notify(h, lb, LBN_DBLCLK);
      return 0;
    }
    press(h, lb, wp, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
    return 0;
  case WM_MOUSEMOVE:
    if (lb->dropped) return droppedMouse(h, lb, msg, lp);
    if (lb->tracking && GetCapture() == h) drag(h, lb, GET_Y_LPARAM(lp));
    return 0;
  case WM_LBUTTONUP:
    if (lb->dropped) return droppedMouse(h, lb, msg, lp);
    if (!lb->tracking) return 0;
    lb->tracking = false;
    if (GetCapture() == h) ReleaseCapture();
    // Windows tells of a click even when it picked the item already selected.
    if (lb->m.count()) notify(h, lb, LBN_SELCHANGE);
    return 0;
  case WM_CAPTURECHANGED:
    lb->tracking = false;
    // lParam is the window that gains the capture. Anything but this list, including none, closes
    // the drop-down.
    if (lb->dropped && reinterpret_cast<HWND>(lp) != h) comboListEvent(lb->combo, LBN_SELCANCEL);
    return 0;
  case WM_MOUSEWHEEL: {
    // Turning the wheel away is positive and must lower the top: a delta of 120 gives
    // -kWheelLines.
    int lines = -GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA * kWheelLines;
    scrollTo(h, lb, lb->m.top + lines);
    return 0;
  }
  case WM_VSCROLL: {
    int r = rows(h, lb);
    switch (LOWORD(wp)) {
    case SB_LINEUP: scrollTo(h, lb, lb->m.top - 1); break;
    case SB_LINEDOWN: scrollTo(h, lb, lb->m.top + 1); break;
    case SB_PAGEUP: scrollTo(h, lb, lb->m.top - r); break;
    case SB_PAGEDOWN: scrollTo(h, lb, lb->m.top + r); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: scrollTo(h, lb, static_cast<short>(HIWORD(wp))); break;
    case SB_TOP: scrollTo(h, lb, 0); break;
    // The count is past the last allowed top; the clamp in scrollTo brings it back.
    case SB_BOTTOM: scrollTo(h, lb, lb->m.count()); break;
    default: break;
    }
    return 0;
  }
  case WM_KEYDOWN: key(h, lb, wp); return 0;
  case WM_CHAR: typeAhead(h, lb, static_cast<char>(wp)); return 0;
  default:
    if (msg >= LB_ADDSTRING && msg <= LB_ITEMFROMPOINT) return listMessage(h, lb, msg, wp, lp);
    return DefWindowProcA(h, msg, wp, lp);
  }
}

} // namespace bvctl
