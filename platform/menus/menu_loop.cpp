// The modal menu loop, for a window's menu bar and for TrackPopupMenu. The
// loop takes the thread's input itself (mouse by screen position, keys by
// virtual key) and dispatches everything else. Levels are the bar or the
// root popup, then each submenu opened from the level before. The owner
// hears, in order: WM_ENTERMENULOOP, WM_INITMENU, then WM_INITMENUPOPUP
// before each popup opens, WM_MENUSELECT at each new selection, and
// WM_ENTERIDLE whenever the queue is empty; at the end WM_MENUSELECT with
// 0xFFFF, WM_UNINITMENUPOPUP per open popup (deepest first),
// WM_EXITMENULOOP, and the choice as a posted WM_COMMAND (or returned).
#include <algorithm>

#include "platform/kernel.h"
#include "platform/menus/menu_internal.h"
#include "platform/user/input.h"

namespace bvmenu {
namespace {

struct Level {
  HMENU menu = nullptr;
  HWND wnd = nullptr; // null for the bar
  int sel = -1;
  std::vector<RECT> rects; // screen coordinates
};

struct Loop {
  HWND owner = nullptr;
  bool bar = false;
  UINT flags = 0;
  bool notify = true;
  std::vector<Level> levels;
  UINT chosen = 0;
  bool picked = false;
  bool done = false;
};

thread_local bool inLoop = false;

void tell(Loop& lp, UINT msg, WPARAM wp, LPARAM lp2) {
  if (lp.notify && IsWindow(lp.owner)) SendMessageA(lp.owner, msg, wp, lp2);
}

bool itemAt(const Level& lv, int pos, Item* out) {
  Snapshot m;
  if (pos < 0 || !snapshot(lv.menu, &m) || static_cast<std::size_t>(pos) >= m.items.size())
    return false;
  *out = m.items[static_cast<std::size_t>(pos)];
  return true;
}

void refresh(Loop& lp, const Level& lv) {
  if (lv.wnd) {
    InvalidateRect(lv.wnd, nullptr, FALSE);
    UpdateWindow(lv.wnd);
  } else {
    drawBar(lp.owner);
  }
}

void select(Loop& lp, std::size_t L, int pos, bool mouse) {
  Level& lv = lp.levels[L];
  if (lv.sel == pos) return;
  if (lv.sel >= 0) setHilite(lv.menu, lv.sel, false);
  lv.sel = pos;
  Item it;
  bool has = itemAt(lv, pos, &it);
  if (has) setHilite(lv.menu, pos, true);
  refresh(lp, lp.levels[L]);
  if (!has) return;
  UINT fl = (it.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT)) | MF_HILITE |
            (it.type & (MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY)) |
            (it.sub ? MF_POPUP : 0) | (mouse ? MF_MOUSESELECT : 0);
  UINT first = it.sub ? static_cast<UINT>(pos) : it.id;
  tell(lp, WM_MENUSELECT, MAKEWPARAM(first, fl), reinterpret_cast<LPARAM>(lp.levels[L].menu));
}

// Closes the popups of level L and deeper, deepest first.
void closeFrom(Loop& lp, std::size_t L) {
  while (lp.levels.size() > L) {
    Level lv = lp.levels.back();
    lp.levels.pop_back();
    if (!lv.wnd) {
      // The bar stays; only its selection goes.
      lp.levels.push_back(lv);
      break;
    }
    if (lv.sel >= 0) setHilite(lv.menu, lv.sel, false);
    DestroyWindow(lv.wnd);
    tell(lp, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(lv.menu), 0);
  }
}

void firstSelectable(Loop& lp, std::size_t L) {
  Snapshot m;
  if (!snapshot(lp.levels[L].menu, &m)) return;
  for (std::size_t i = 0; i < m.items.size(); ++i)
    if (selectable(m.items[i])) {
      select(lp, L, static_cast<int>(i), false);
      return;
    }
}

// Shows a popup for `menu` placed by the anchor and returns its level.
bool showPopup(Loop& lp, HMENU menu, int x, int y, const RECT* anchor, bool below) {
  Snapshot m;
  if (!snapshot(menu, &m)) return false;
  std::vector<RECT> rects;
  SIZE size;
  popupLayout(m, &rects, &size);
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  if (anchor && below) {
    x = anchor->left;
    y = anchor->bottom;
    if (y + size.cy > sh && anchor->top - size.cy >= 0) y = anchor->top - size.cy;
  } else if (anchor) {
    // Beside the item, on the left when there is no room on the right.
    x = anchor->right;
    y = anchor->top - 3;
    if (x + size.cx > sw && anchor->left - size.cx >= 0) x = anchor->left - size.cx;
  }
  HWND w = createPopupWindow(menu, lp.owner, x, y);
  if (!w) return false;
  RECT wr;
  GetWindowRect(w, &wr);
  for (RECT& r : rects)
    OffsetRect(&r, wr.left, wr.top);
  Level lv;
  lv.menu = menu;
  lv.wnd = w;
  lv.rects = rects;
  lp.levels.push_back(lv);
  return true;
}

// Opens the submenu of the selected item of level L.
void openSub(Loop& lp, std::size_t L, bool selectFirst) {
  Item it;
  Level& lv = lp.levels[L];
  if (!itemAt(lv, lv.sel, &it) || !it.sub || !enabled(it) || !IsMenu(it.sub)) return;
  closeFrom(lp, L + 1);
  int pos = lv.sel;
  RECT anchor = lv.rects[static_cast<std::size_t>(pos)];
  bool below = lv.wnd == nullptr;
  tell(lp, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(it.sub), MAKELPARAM(pos, FALSE));
  if (lp.levels.size() != L + 1 || lp.levels[L].sel != pos) return; // the owner changed the loop
  if (showPopup(lp, it.sub, 0, 0, &anchor, below) && selectFirst) firstSelectable(lp, L + 1);
}

void choose(Loop& lp, const Item& it) {
  if (!enabled(it) || !selectable(it) || it.sub) return;
  lp.chosen = it.id;
  lp.picked = true;
  lp.done = true;
}

// Acts on the selected item as Enter does.
void activate(Loop& lp, std::size_t L) {
  Item it;
  if (!itemAt(lp.levels[L], lp.levels[L].sel, &it)) return;
  if (it.sub)
    openSub(lp, L, true);
  else
    choose(lp, it);
}

// Next selectable item of level L from the selection, by step, wrapping.
int stepFrom(Loop& lp, std::size_t L, int step) {
  Snapshot m;
  if (!snapshot(lp.levels[L].menu, &m) || m.items.empty()) return -1;
  int n = static_cast<int>(m.items.size());
  int at = lp.levels[L].sel;
  if (at < 0) at = step > 0 ? -1 : n;
  for (int k = 0; k < n; ++k) {
    at = ((at + step) % n + n) % n;
    if (selectable(m.items[static_cast<std::size_t>(at)])) return at;
  }
  return -1;
}

void barStep(Loop& lp, int step, bool open) {
  closeFrom(lp, 1);
  int to = stepFrom(lp, 0, step);
  if (to < 0) return;
  select(lp, 0, to, false);
  if (open) openSub(lp, 0, true);
}

void mnemonicKey(Loop& lp, std::size_t L, int ch) {
  Snapshot m;
  if (!snapshot(lp.levels[L].menu, &m)) return;
  std::vector<int> hits;
  for (std::size_t i = 0; i < m.items.size(); ++i)
    if (selectable(m.items[i]) && mnemonic(m.items[i].text) == ch)
      hits.push_back(static_cast<int>(i));
  if (hits.empty()) return;
  // Several items with the letter: each press moves to the next of them.
  int cur = lp.levels[L].sel;
  int to = hits[0];
  for (int h : hits)
    if (h > cur) {
      to = h;
      break;
    }
  closeFrom(lp, L + 1);
  select(lp, L, to, false);
  if (hits.size() == 1) activate(lp, L);
}

void key(Loop& lp, int vk) {
  std::size_t L = lp.levels.size() - 1;
  bool onBar = lp.levels[L].wnd == nullptr;
  switch (vk) {
  case VK_ESCAPE:
    if (L == 0)
      lp.done = true;
    else
      closeFrom(lp, L);
    return;
  case VK_MENU:
  case VK_F10: lp.done = true; return;
  case VK_UP:
  case VK_DOWN:
    if (onBar) {
      openSub(lp, 0, true);
    } else {
      int to = stepFrom(lp, L, vk == VK_DOWN ? 1 : -1);
      if (to >= 0) select(lp, L, to, false);
    }
    return;
  case VK_RIGHT: {
    Item it;
    if (onBar) {
      barStep(lp, 1, false);
    } else if (itemAt(lp.levels[L], lp.levels[L].sel, &it) && it.sub && enabled(it)) {
      openSub(lp, L, true);
    } else if (lp.bar) {
      barStep(lp, 1, true);
    }
    return;
  }
  case VK_LEFT:
    if (onBar)
      barStep(lp, -1, false);
    else if (lp.bar && L == 1)
      barStep(lp, -1, true);
    else if (L >= 1)
      closeFrom(lp, L);
    return;
  case VK_RETURN: activate(lp, L); return;
  case VK_F1: {
    // Help on the selected item; the menu stays open.
    Item it;
    if (!itemAt(lp.levels[L], lp.levels[L].sel, &it)) return;
    HELPINFO hi{sizeof(HELPINFO),
                HELPINFO_MENUITEM,
                static_cast<int>(it.sub ? 0 : it.id),
                lp.levels[L].menu,
                0,
                POINT{0, 0}};
    GetCursorPos(&hi.MousePos);
    tell(lp, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
    return;
  }
  default:
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) mnemonicKey(lp, L, vk);
    return;
  }
}

// The level and item under a screen point; false outside every menu.
bool hit(Loop& lp, POINT pt, std::size_t* L, int* pos) {
  for (std::size_t k = lp.levels.size(); k-- > 0;) {
    Level& lv = lp.levels[k];
    if (lv.wnd) {
      RECT wr;
      if (!GetWindowRect(lv.wnd, &wr) || !PtInRect(&wr, pt)) continue;
    }
    Snapshot m;
    snapshot(lv.menu, &m);
    *L = k;
    *pos = -1;
    for (std::size_t i = 0; i < lv.rects.size() && i < m.items.size(); ++i)
      if (selectable(m.items[i]) && PtInRect(&lv.rects[i], pt)) *pos = static_cast<int>(i);
    if (lv.wnd || *pos >= 0) return true;
  }
  return false;
}

void hover(Loop& lp, std::size_t L, int pos, bool openSubs) {
  if (pos < 0) return;
  Item it;
  if (!itemAt(lp.levels[L], pos, &it)) return;
  if (lp.levels[L].sel != pos) {
    closeFrom(lp, L + 1);
    select(lp, L, pos, true);
    if (openSubs && it.sub) openSub(lp, L, false);
  } else if (lp.levels.size() == L + 1) {
    if (openSubs && it.sub) openSub(lp, L, false);
  } else {
    // Back on the item whose submenu is open: that submenu stays, its
    // own submenus close.
    closeFrom(lp, L + 2);
    select(lp, L + 1, -1, true);
  }
}

bool buttonAllowed(const Loop& lp, UINT msg) {
  if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_LBUTTONDBLCLK) return true;
  bool right = msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP || msg == WM_RBUTTONDBLCLK;
  return right && !lp.bar && (lp.flags & TPM_RIGHTBUTTON);
}

void mouse(Loop& lp, UINT msg, POINT pt) {
  std::size_t L = 0;
  int pos = -1;
  bool in = hit(lp, pt, &L, &pos);
  bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN ||
              msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
  bool up = msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP;
  bool onBar = in && lp.levels[L].wnd == nullptr;
  if (msg == WM_MOUSEMOVE) {
    // On the bar, hovering moves between items only while a popup is open.
    if (in) hover(lp, L, pos, !onBar || lp.levels.size() > 1);
    return;
  }
  if (down) {
    if (!in) {
      lp.done = true; // a press outside every menu ends the loop
      return;
    }
    if (!buttonAllowed(lp, msg)) return;
    if (onBar && lp.levels[0].sel == pos && lp.levels.size() > 1) {
      lp.done = true; // pressing the open bar item again closes the menu
      return;
    }
    hover(lp, L, pos, true);
    return;
  }
  if (up && in && pos >= 0 && buttonAllowed(lp, msg)) {
    Item it;
    if (!itemAt(lp.levels[L], pos, &it)) return;
    if (it.sub) {
      if (lp.levels.size() == L + 1) openSub(lp, L, false);
      return;
    }
    choose(lp, it);
  }
}

// Mouse messages of any window of the thread, client or not, as the
// client message they stand for.
UINT mouseKind(UINT msg) {
  if (msg >= WM_NCMOUSEMOVE && msg <= WM_NCMBUTTONDBLCLK)
    return msg - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
  if (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK) return msg;
  return 0;
}

bool running(const Loop& lp) {
  return !lp.done && IsWindow(lp.owner) && IsMenu(lp.levels[0].menu);
}

void run(Loop& lp) {
  while (running(lp)) {
    MSG m;
    if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      // The owner hears that the loop waits (and may act from there, even
      // end it by destroying the window or the menu).
      HWND shown = lp.levels.back().wnd;
      tell(lp, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(shown));
      if (!running(lp)) break;
      // The program's idle work (cameras, recordings) goes on while the
      // menu is open.
      const int next = bvModalNext(&m);
      if (next == 0) continue;
      if (next < 0) break;
    } else if (m.message == WM_QUIT) {
      // Ends the loop; the quit stays for the caller's own loop.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (UINT kind = mouseKind(m.message)) {
      mouse(lp, kind, m.pt);
      continue;
    }
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
      key(lp, static_cast<int>(m.wParam));
      continue;
    }
    if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP || m.message == WM_CHAR ||
        m.message == WM_SYSCHAR || m.message == WM_MOUSEWHEEL)
      continue;
    DispatchMessageA(&m);
  }
}

bool begin(Loop& lp, HMENU root) {
  if (inLoop || !IsWindow(lp.owner) || !IsMenu(root)) return false;
  DWORD thread = GetWindowThreadProcessId(lp.owner, nullptr);
  if (thread != GetCurrentThreadId()) return false;
  inLoop = true;
  tell(lp, WM_ENTERMENULOOP, lp.bar ? FALSE : TRUE, 0);
  tell(lp, WM_INITMENU, reinterpret_cast<WPARAM>(root), 0);
  return true;
}

UINT finish(Loop& lp) {
  tell(lp, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  closeFrom(lp, lp.bar ? 1 : 0);
  if (lp.bar && !lp.levels.empty()) {
    clearHilite(lp.levels[0].menu);
    if (IsWindow(lp.owner)) drawBar(lp.owner);
  }
  bvwm::releaseInput();
  if (GetCapture() == lp.owner) ReleaseCapture();
  tell(lp, WM_EXITMENULOOP, lp.bar ? FALSE : TRUE, 0);
  inLoop = false;
  if (lp.picked && !(lp.flags & TPM_RETURNCMD) && IsWindow(lp.owner))
    PostMessageA(lp.owner, WM_COMMAND, MAKEWPARAM(lp.chosen, 0), 0);
  return lp.picked ? lp.chosen : 0;
}

bool startBar(Loop& lp, HWND hwnd) {
  HMENU bar = nullptr;
  std::vector<RECT> rects;
  if (!barItems(hwnd, &bar, &rects)) return false;
  lp.owner = hwnd;
  lp.bar = true;
  if (!begin(lp, bar)) return false;
  // The owner may have changed its bar in WM_INITMENU.
  if (!barItems(hwnd, &bar, &rects)) {
    finish(lp);
    return false;
  }
  SetCapture(hwnd);
  bvwm::grabInput(hwnd);
  Level lv;
  lv.menu = bar;
  lv.rects = rects;
  lp.levels.push_back(lv);
  return true;
}

} // namespace

void trackBarMouse(HWND hwnd, POINT pt) {
  Loop lp;
  if (!startBar(lp, hwnd)) return;
  mouse(lp, WM_LBUTTONDOWN, pt);
  run(lp);
  finish(lp);
}

void trackBarKey(HWND hwnd, int ch) {
  HMENU bar = GetMenu(hwnd);
  Snapshot m;
  if (!bar || !snapshot(bar, &m)) return;
  if (ch) {
    // Alt with a letter no bar item has does not enter the menu at all.
    int up = (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A' : ch;
    bool any = std::any_of(m.items.begin(), m.items.end(), [&](const Item& it) {
      return selectable(it) && mnemonic(it.text) == up;
    });
    if (!any) return;
    ch = up;
  }
  Loop lp;
  if (!startBar(lp, hwnd)) return;
  if (ch)
    mnemonicKey(lp, 0, ch);
  else
    firstSelectable(lp, 0);
  run(lp);
  finish(lp);
}

} // namespace bvmenu

using namespace bvmenu;

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  Loop lp;
  lp.owner = owner;
  lp.flags = flags;
  lp.notify = !(flags & TPM_NONOTIFY);
  if (!begin(lp, menu)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  tell(lp, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
  // The alignment flags say where (x, y) lies on the menu.
  Snapshot m;
  std::vector<RECT> rects;
  SIZE size{0, 0};
  if (snapshot(menu, &m)) popupLayout(m, &rects, &size);
  if (flags & TPM_RIGHTALIGN)
    x -= size.cx;
  else if (flags & TPM_CENTERALIGN)
    x -= size.cx / 2;
  if (flags & TPM_BOTTOMALIGN)
    y -= size.cy;
  else if (flags & TPM_VCENTERALIGN)
    y -= size.cy / 2;
  if (!showPopup(lp, menu, x, y, nullptr, false)) {
    finish(lp);
    return FALSE;
  }
  SetCapture(owner);
  // Through the menu's own window: the owner may be hidden (a tray menu).
  bvwm::grabInput(lp.levels[0].wnd ? lp.levels[0].wnd : owner);
  run(lp);
  UINT id = finish(lp);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(id);
  return TRUE;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, LPRECT rect) {
  if (!rect) return FALSE;
  if (HWND w = popupWindowOf(menu)) {
    Snapshot m;
    std::vector<RECT> rects;
    SIZE size;
    RECT wr;
    if (!snapshot(menu, &m) || !GetWindowRect(w, &wr)) return FALSE;
    popupLayout(m, &rects, &size);
    if (item >= rects.size()) return FALSE;
    *rect = rects[item];
    OffsetRect(rect, wr.left, wr.top);
    return TRUE;
  }
  HMENU bar = nullptr;
  std::vector<RECT> rects;
  if (!hwnd || !barItems(hwnd, &bar, &rects) || bar != menu || item >= rects.size()) return FALSE;
  *rect = rects[item];
  return TRUE;
}
