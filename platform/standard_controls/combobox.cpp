// The COMBOBOX class in its three kinds: simple (an edit over a list that
// always shows), drop-down (an edit and a button opening a separate list
// window) and drop-down list (a selection field and the button). The height
// it is given is the opened height; the window itself keeps the closed one.
#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

#include "platform/standard_controls/combobox_layout.h"
#include "platform/standard_controls/controls_internal.h"
#include "platform/user/input.h"

namespace bvctl {
namespace {

// Identifiers of the child windows. The edit gets its identifier in both kinds that have one, the
// list only in a simple combo, because the drop-down list is a popup and has none.
constexpr int kEditId = 1001;
constexpr int kListId = 1000;

// State of one combo window, made in WM_NCCREATE and destroyed in WM_NCDESTROY. The two flags
// settingText and sizing mark messages the combo causes itself, so its handlers don't take them
// for the user's or the parent's.
struct Combo {
  HWND edit = nullptr;
  HWND list = nullptr;
  WNDPROC editProc = nullptr; // the edit's procedure under the combo's watch
  HFONT font = nullptr;
  int itemHeight = 13; // of the selection field
  // Height of the closed window and the open list together, so drop() takes the window's height
  // off to find the room for the list.
  int droppedHeight = 0;
  bool dropped = false;
  bool focused = false;
  bool settingText = false; // the combo itself writes the edit's text
  bool sizing = false;      // the combo sets its own closed height
  bool listScrolls = false; // the list has the vertical scroll bar
  int told = -1;            // the selection the parent last heard of
};

// Code that sends a message which may destroy the combo looks the state up here again afterwards
// instead of trusting its old pointer.
StateTable<Combo>& table() {
  static StateTable<Combo> t;
  return t;
}

DWORD style(HWND h) {
  return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
}
DWORD kind(HWND h) {
  // The low two bits hold the kind as a number, not as flags: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and
  // CBS_DROPDOWNLIST 3, so they must be compared whole.
  return style(h) & 3;
}
bool hasEdit(HWND h) {
  return kind(h) == CBS_SIMPLE || kind(h) == CBS_DROPDOWN;
}

ComboLayout layout(HWND h, const Combo* c) {
  RECT rc;
  GetClientRect(h, &rc);
  // With WS_EX_CLIENTEDGE the edge lies outside the client area, so the combo must not draw a
  // second one. A simple combo has none of its own, as its edit and list carry theirs.
  bool ownEdge = !(GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) && kind(h) != CBS_SIMPLE;
  return comboLayout(rc, kind(h), c->itemHeight, GetSystemMetrics(SM_CXVSCROLL), ownEdge);
}

// Window height that leaves room for one selection field. With a 13-pixel item and no client edge
// the field takes 13 + 4 + 4 = 21, and any non-client frame is added. Callers use it for the
// drop-down kinds only, so it doesn't test for a simple combo.
int closedHeight(HWND h, const Combo* c) {
  RECT wr, cr;
  GetWindowRect(h, &wr);
  GetClientRect(h, &cr);
  int nc = (wr.bottom - wr.top) - (cr.bottom - cr.top);
  bool ownEdge = !(GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  return nc + comboFieldHeight(c->itemHeight, ownEdge);
}

// Puts the window at its closed height (drop-down kinds) and the children
// in their places.
void relayout(HWND h, Combo* c) {
  if (kind(h) != CBS_SIMPLE) {
    RECT wr;
    GetWindowRect(h, &wr);
    int want = closedHeight(h, c);
    if (wr.bottom - wr.top != want) {
      // SetWindowPos sends WM_WINDOWPOSCHANGING and WM_SIZE back to comboProc. Without the flag
      // the closed height would be stored as droppedHeight, and WM_SIZE would enter relayout
      // again.
      c->sizing = true;
      SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left, want,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      c->sizing = false;
    }
  }
  // Measured only after the resize, since the rectangles come from the new client area.
  ComboLayout l = layout(h, c);
  if (c->edit)
    MoveWindow(c->edit, l.edit.left, l.edit.top, l.edit.right - l.edit.left,
               l.edit.bottom - l.edit.top, TRUE);
  if (kind(h) == CBS_SIMPLE && c->list)
    MoveWindow(c->list, l.list.left, l.list.top, l.list.right - l.list.left,
               l.list.bottom - l.list.top, TRUE);
  InvalidateRect(h, nullptr, TRUE);
}

std::string itemText(HWND list, int i) {
  LRESULT n = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
  if (n < 0) return std::string();
  // One byte more than the text, for the null LB_GETTEXT writes; the resize below drops it again.
  // A bad index gives a negative length and so an empty string.
  std::string s(static_cast<size_t>(n) + 1, '\0');
  SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
  s.resize(static_cast<size_t>(n));
  return s;
}

// The first item the edit's text begins, -1 for none or an empty text.
int itemBegunByEdit(const Combo* c) {
  int len = GetWindowTextLengthA(c->edit);
  if (len <= 0) return -1;
  std::string t(static_cast<size_t>(len) + 1, '\0');
  GetWindowTextA(c->edit, t.data(), len + 1);
  t.resize(static_cast<size_t>(len));
  // Starting at -1 searches from the top. LB_ERR is -1 too, so a failed search can go straight to
  // LB_SETCURSEL, where it clears the selection.
  return static_cast<int>(SendMessageA(c->list, LB_FINDSTRING, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(t.c_str())));
}

int current(const Combo* c) {
  return static_cast<int>(SendMessageA(c->list, LB_GETCURSEL, 0, 0));
}

// The edit shows the selected item's text, all selected.
void showSelection(HWND h, Combo* c) {
  if (c->edit) {
    int i = current(c);
    // Setting the text makes the edit send its change notices. Unflagged, WM_COMMAND would treat
    // them as typing, and with the list closed editTyped would clear the selection just shown.
    c->settingText = true;
    SetWindowTextA(c->edit, i >= 0 ? itemText(c->list, i).c_str() : "");
    c->settingText = false;
    if (GetFocus() == c->edit) SendMessageA(c->edit, EM_SETSEL, 0, -1);
  }
  InvalidateRect(h, nullptr, TRUE);
}

// Used when the user changed the selection. The text and told are brought up to date before
// CBN_SELCHANGE, so a parent that asks during the notice gets the new state.
void selectionChanged(HWND h, Combo* c) {
  showSelection(h, c);
  c->told = current(c);
  notifyParent(h, CBN_SELCHANGE);
}

RECT droppedRect(HWND h, const Combo* c) {
  RECT wr;
  GetWindowRect(h, &wr);
  // A simple combo's window already contains its list. For the other kinds the asked height
  // counts, but never less than the closed window's.
  if (kind(h) != CBS_SIMPLE)
    wr.bottom = wr.top + std::max(c->droppedHeight, static_cast<int>(wr.bottom - wr.top));
  return wr;
}

// The dropped list is never narrower than its widest item (its text in the
// list's font, the item's margins and, when the list scrolls, the bar), so
// no item is cut; it stays on the screen.
int droppedWidth(HWND list, int comboWidth, int count, int height, int itemHeight) {
  int widest = 0;
  HDC dc = GetDC(list);
  // Without a device context nothing can be measured, and the list takes the combo's width.
  if (!dc) return comboWidth;
  HGDIOBJ old = nullptr;
  if (HFONT font = reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0)))
    old = SelectObject(dc, font);
  std::string text;
  for (int i = 0; i < count; ++i) {
    LRESULT n = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (n <= 0) continue;
    text.assign(static_cast<std::size_t>(n) + 1, '\0');
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&text[0]));
    SIZE s{0, 0};
    // The buffer is one byte longer than the item, so the length is taken up to the null.
    if (GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(std::strlen(text.c_str())), &s))
      widest = std::max(widest, static_cast<int>(s.cx));
  }
  if (old) SelectObject(dc, old);
  ReleaseDC(list, dc);
  int want = widest + 8; // the item's margins and the list's border
  // Room for the bar is added when the style has it or the rows don't fit: 20 rows of 13 need 260
  // pixels, more than a height of 93. A widest text of 100 then asks for 108 plus the bar.
  if ((GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL) ||
      (itemHeight > 0 && count * itemHeight > height))
    want += GetSystemMetrics(SM_CXVSCROLL);
  return std::min(std::max(comboWidth, want), static_cast<int>(GetSystemMetrics(SM_CXSCREEN)));
}

// Opens the list below the combo, or above when only that fits. Does nothing for a simple combo or
// one already open.
void drop(HWND h, Combo* c) {
  if (c->dropped || kind(h) == CBS_SIMPLE || !c->list) return;
  // Sent before the items are counted, so a parent may fill the list in answer to it and still get
  // the right height.
  notifyParent(h, CBN_DROPDOWN);
  // The parent may have destroyed the combo in that call. The window is tested first because c may
  // be read only while it exists.
  if (!IsWindow(h) || !IsWindow(c->list)) return;
  RECT wr;
  GetWindowRect(h, &wr);
  int count = static_cast<int>(SendMessageA(c->list, LB_GETCOUNT, 0, 0));
  int ih = static_cast<int>(SendMessageA(c->list, LB_GETITEMHEIGHT, 0, 0));
  int height = dropListHeight(c->droppedHeight - (wr.bottom - wr.top), ih, count,
                              (style(h) & CBS_NOINTEGRALHEIGHT) != 0);
  int y = wr.bottom;
  // Opens upwards only if the list would pass the bottom of the screen and fits above. On a
  // 600-pixel screen a combo from 569 to 590 with a 93-pixel list gets y = 476; if it fits neither
  // way, it stays below.
  if (y + height > GetSystemMetrics(SM_CYSCREEN) && wr.top - height >= 0) y = wr.top - height;
  // An edit's text picks the item it begins.
  if (c->edit) {
    int found = itemBegunByEdit(c);
    if (found >= 0) SendMessageA(c->list, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
  }
  // The selection to return to if the list is cancelled. Taken after the edit's text has picked
  // its item, so that pick alone doesn't count as a change in closeUp.
  c->told = current(c);
  c->dropped = true;
  int width = droppedWidth(c->list, wr.right - wr.left, count, height, ih);
  // Moves a wide list left until its right side is on the screen; the later max with 0 keeps the
  // left side on it.
  int x = std::min(static_cast<int>(wr.left), GetSystemMetrics(SM_CXSCREEN) - width);
  SetWindowPos(c->list, HWND_TOPMOST, std::max(0, x), y, width, height,
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
  listboxSetDropped(c->list, true);
  SetCapture(c->list);
  bvwm::grabInput(c->list); // a click anywhere outside closes it
  InvalidateRect(h, nullptr, TRUE);
}

// Closes the drop-down; `chosen` keeps what the list shows, otherwise the
// list goes back to the selection the parent knows.
void closeUp(HWND h, Combo* c, bool chosen) {
  if (!c->dropped) return;
  // Cleared before anything else is called, so a nested call, such as a parent answering a notice
  // with CB_SHOWDROPDOWN, returns at the test above.
  c->dropped = false;
  listboxSetDropped(c->list, false);
  bvwm::releaseInput();
  if (GetCapture() == c->list) ReleaseCapture();
  // The old selection is put back before CBN_SELENDCANCEL goes out, so the parent never finds the
  // abandoned one when it asks.
  if (!chosen && current(c) != c->told)
    SendMessageA(c->list, LB_SETCURSEL, static_cast<WPARAM>(c->told), 0);
  notifyParent(h, chosen ? CBN_SELENDOK : CBN_SELENDCANCEL);
  ShowWindow(c->list, SW_HIDE);
  InvalidateRect(h, nullptr, TRUE);
  notifyParent(h, CBN_CLOSEUP);
  // CBN_SELCHANGE comes last, after CBN_CLOSEUP, and only if the choice differs from told. Picking
  // the item that was already selected sends none.
  if (chosen && current(c) != c->told) selectionChanged(h, c);
}

// Typing in the edit: an open list shows the first item the text begins;
// a closed one has no selection any more.
void editTyped(Combo* c) {
  // With no match itemBegunByEdit gives -1, which leaves an open list without a selection. The
  // edit's text isn't touched, so the user can go on typing.
  SendMessageA(c->list, LB_SETCURSEL, static_cast<WPARAM>(c->dropped ? itemBegunByEdit(c) : -1), 0);
  // While the list is open told keeps its value, so a later choice or cancel is still compared
  // with what the parent knew.
  if (!c->dropped) c->told = -1;
}

void toggle(HWND h, Combo* c) {
  if (c->dropped)
    closeUp(h, c, true);
  else
    drop(h, c);
}

// Keys the combo takes from its edit or itself; true when used.
bool comboKey(HWND h, Combo* c, WPARAM vk) {
  bool alt = GetKeyState(VK_MENU) < 0;
  if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
    toggle(h, c);
    return true;
  }
  // Enter accepts and Esc cancels only while the list is open; otherwise they go back unused.
  if (c->dropped && (vk == VK_RETURN || vk == VK_ESCAPE)) {
    closeUp(h, c, vk == VK_RETURN);
    return true;
  }
  switch (vk) {
  case VK_UP:
  case VK_DOWN:
  case VK_PRIOR:
  // The list moves its own selection, open or hidden, so these keys also work on a closed combo.
  case VK_NEXT: SendMessageA(c->list, WM_KEYDOWN, vk, 0); return true;
  case VK_HOME:
  case VK_END:
    if (c->edit) return false; // they move the edit's caret
    SendMessageA(c->list, WM_KEYDOWN, vk, 0);
    return true;
  default: return false;
  }
}

// Both the combo and its edit can hold the focus, and the focused flag joins them into one: the
// parent gets a single CBN_SETFOCUS however it moves between the two.
void focusGained(HWND h, Combo* c) {
  if (c->focused) return;
  c->focused = true;
  InvalidateRect(h, nullptr, TRUE);
  notifyParent(h, CBN_SETFOCUS);
}

void focusLost(HWND h, Combo* c, HWND to) {
  // Focus going to the combo or its own edit hasn't left the control, so neither the list is
  // closed nor the parent told.
  if (!c->focused || to == h || (to && to == c->edit)) return;
  c->focused = false;
  // Leaving counts as a cancel, so a selection not yet reported is undone before CBN_KILLFOCUS.
  closeUp(h, c, false);
  InvalidateRect(h, nullptr, TRUE);
  notifyParent(h, CBN_KILLFOCUS);
}

// Stands in front of the edit's own procedure to take the list's keys and follow the focus;
// everything else is passed on.
LRESULT CALLBACK editWatch(HWND e, UINT msg, WPARAM wp, LPARAM lp) {
  HWND h = GetParent(e);
  Combo* c = table().get(h);
  // Outliving its combo (destruction order), the edit stays an edit.
  if (!c || !c->editProc) return CallWindowProcA(bvctl::editProc, e, msg, wp, lp);
  // Kept in a local because the calls below may destroy the combo and its state with it, while
  // this pointer stays usable.
  WNDPROC next = c->editProc;
  switch (msg) {
  case WM_KEYDOWN:
    if (comboKey(h, c, wp)) return 0;
    break;
  case WM_SYSKEYDOWN:
    if ((wp == VK_DOWN || wp == VK_UP) && comboKey(h, c, wp)) return 0;
    break;
  case WM_CHAR:
    // Enter and Esc closing the drop-down are not typed.
    if (wp == '\r' || wp == 27) return 0;
    break;
  case WM_GETDLGCODE: {
    LRESULT r = CallWindowProcA(next, e, msg, wp, lp);
    const MSG* m = reinterpret_cast<const MSG*>(lp);
    // In a dialog Enter and Esc would press the default or cancel button. Asking for all keys
    // while the list is open lets them reach comboKey and close it first.
    if (c->dropped && m && m->message == WM_KEYDOWN &&
        (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
      r |= DLGC_WANTALLKEYS;
    return r;
  }
  case WM_SETFOCUS: {
    LRESULT r = CallWindowProcA(next, e, msg, wp, lp);
    // The edit's handling of the message may have ended the combo, so the state is fetched again
    // before use.
    if ((c = table().get(h))) focusGained(h, c);
    return r;
  }
  case WM_KILLFOCUS: {
    LRESULT r = CallWindowProcA(next, e, msg, wp, lp);
    if ((c = table().get(h))) focusLost(h, c, reinterpret_cast<HWND>(wp));
    return r;
  }
  default: break;
  }
  return CallWindowProcA(next, e, msg, wp, lp);
}

void create(HWND h, Combo* c, const CREATESTRUCTA* cs) {
  DWORD st = style(h);
  // The asked height is saved before relayout shrinks the window, which is the only place left to
  // learn it from during creation.
  c->droppedHeight = cs->cy;
  HINSTANCE inst = cs->hInstance;
  if (hasEdit(h)) {
    // A combo created disabled gets no WM_ENABLE to pass on, so the edit must start disabled too.
    DWORD es = WS_CHILD | WS_VISIBLE | ES_LEFT | ES_AUTOHSCROLL | (st & WS_DISABLED);
    c->edit =
        CreateWindowExA(kind(h) == CBS_SIMPLE ? WS_EX_CLIENTEDGE : 0, "EDIT", "", es, 0, 0, 0, 0, h,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), inst, nullptr);
    if (c->edit)
      c->editProc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrA(c->edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editWatch)));
  }
  DWORD bar = c->listScrolls ? WS_VSCROLL : 0;
  if (kind(h) == CBS_SIMPLE) {
    c->list = CreateWindowExA(
        WS_EX_CLIENTEDGE, "ComboLBox", "", WS_CHILD | WS_VISIBLE | bar | LBS_NOINTEGRALHEIGHT, 0, 0,
        0, 0, h, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), inst, nullptr);
  } else {
    // A popup isn't clipped to the combo or its parent and can reach past both. It isn't a child
    // either, so WM_DESTROY has to destroy it by hand. It starts hidden, without WS_VISIBLE.
    c->list = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "ComboLBox", "",
                              WS_POPUP | WS_BORDER | bar | LBS_NOINTEGRALHEIGHT, 0, 0, 0, 0, h,
                              nullptr, inst, nullptr);
  }
  if (c->list) listboxAttachCombo(c->list, h, (st & CBS_SORT) != 0);
  relayout(h, c);
}

// For messages that change the items: the combo is repainted because the text in its selection
// field may depend on them.
LRESULT fromList(HWND h, Combo* c, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r = SendMessageA(c->list, msg, wp, lp);
  InvalidateRect(h, nullptr, TRUE);
  return r;
}

// Answers the CB_ messages, mostly by sending the matching LB_ message to the list, which holds
// the items, their data and the selection.
LRESULT comboMessage(HWND h, Combo* c, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
  case CB_ADDSTRING: return fromList(h, c, LB_ADDSTRING, 0, lp);
  case CB_INSERTSTRING: return fromList(h, c, LB_INSERTSTRING, wp, lp);
  case CB_DELETESTRING: return fromList(h, c, LB_DELETESTRING, wp, 0);
  case CB_GETCOUNT: return SendMessageA(c->list, LB_GETCOUNT, 0, 0);
  case CB_GETCURSEL: return current(c);
  case CB_GETLBTEXT: return SendMessageA(c->list, LB_GETTEXT, wp, lp);
  case CB_GETLBTEXTLEN: return SendMessageA(c->list, LB_GETTEXTLEN, wp, 0);
  case CB_GETITEMDATA: return SendMessageA(c->list, LB_GETITEMDATA, wp, 0);
  case CB_SETITEMDATA: return SendMessageA(c->list, LB_SETITEMDATA, wp, lp);
  case CB_FINDSTRING: return SendMessageA(c->list, LB_FINDSTRING, wp, lp);
  case CB_FINDSTRINGEXACT: return SendMessageA(c->list, LB_FINDSTRINGEXACT, wp, lp);
  case CB_RESETCONTENT:
    SendMessageA(c->list, LB_RESETCONTENT, 0, 0);
    c->told = -1;
    showSelection(h, c);
    return CB_OKAY;
  case CB_SETCURSEL: {
    int i = static_cast<int>(static_cast<INT_PTR>(wp));
    LRESULT r = SendMessageA(c->list, LB_SETCURSEL, wp, 0);
    // LB_SETCURSEL returns LB_ERR for -1 even though it cleared the selection. Only for another
    // index does that mean failure.
    if (r == LB_ERR && i != -1) return CB_ERR;
    // The program made this change, so told is updated without a CBN_SELCHANGE, and a later close
    // doesn't report it as the user's.
    c->told = current(c);
    showSelection(h, c);
    return r;
  }
  case CB_SELECTSTRING: {
    LRESULT r = SendMessageA(c->list, LB_SELECTSTRING, wp, lp);
    if (r == LB_ERR) return CB_ERR;
    c->told = current(c);
    showSelection(h, c);
    return r;
  }
  case CB_SHOWDROPDOWN:
    if (wp)
      drop(h, c);
    else
      closeUp(h, c, false);
    return TRUE;
  case CB_GETDROPPEDSTATE: return c->dropped;
  case CB_GETDROPPEDCONTROLRECT:
    if (!lp) return CB_ERR;
    *reinterpret_cast<RECT*>(lp) = droppedRect(h, c);
    return CB_OKAY;
  case CB_LIMITTEXT:
    if (!c->edit) return CB_ERR;
    SendMessageA(c->edit, EM_LIMITTEXT, wp, 0);
    return TRUE;
  case CB_GETEDITSEL:
    if (!c->edit) return CB_ERR;
    return SendMessageA(c->edit, EM_GETSEL, wp, lp);
  case CB_SETEDITSEL:
    if (!c->edit) return CB_ERR;
    // Both ends are 16-bit and sign-extended, so 0xFFFF becomes -1: start 0 with end -1 selects
    // the whole text.
    SendMessageA(c->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lp))),
                 static_cast<LPARAM>(static_cast<short>(HIWORD(lp))));
    return TRUE;
  case CB_SETITEMHEIGHT: {
    int hgt = LOWORD(lp);
    if (hgt < 1 || hgt > 255) return CB_ERR;
    // Index -1 means the selection field, whose height decides the closed window's, so everything
    // is laid out again. Other indexes set the one height shared by the list's rows.
    if (static_cast<int>(static_cast<INT_PTR>(wp)) == -1) {
      c->itemHeight = hgt;
      relayout(h, c);
      return CB_OKAY;
    }
    return SendMessageA(c->list, LB_SETITEMHEIGHT, 0, lp);
  }
  case CB_GETITEMHEIGHT:
    if (static_cast<int>(static_cast<INT_PTR>(wp)) == -1) return c->itemHeight;
    return SendMessageA(c->list, LB_GETITEMHEIGHT, 0, 0);
  case CB_GETCOMBOBOXINFO: {
    auto* info = reinterpret_cast<COMBOBOXINFO*>(lp);
    // The caller must fill in cbSize first; a different size is refused and nothing is written.
    if (!info || info->cbSize != sizeof(COMBOBOXINFO)) return FALSE;
    ComboLayout l = layout(h, c);
    info->rcItem = l.field;
    info->rcButton = l.button;
    info->stateButton =
        kind(h) == CBS_SIMPLE ? STATE_SYSTEM_INVISIBLE : (c->dropped ? STATE_SYSTEM_PRESSED : 0);
    info->hwndCombo = h;
    info->hwndItem = c->edit;
    info->hwndList = c->list;
    return TRUE;
  }
  default: return DefWindowProcA(h, msg, wp, lp);
  }
}

void paint(HWND h, Combo* c, HDC hdc) {
  RECT rc;
  GetClientRect(h, &rc);
  ComboLayout l = layout(h, c);
  HGDIOBJ oldFont = SelectObject(hdc, controlFont(c->font));
  bool enabled = IsWindowEnabled(h);
  // A simple combo paints only the background around its children, which draw themselves.
  if (kind(h) == CBS_SIMPLE) {
    FillRect(hdc, &rc, controlColor(h, hdc, WM_CTLCOLORSTATIC, COLOR_BTNFACE));
    SelectObject(hdc, oldFont);
    return;
  }
  HBRUSH field = controlColor(h, hdc, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC,
                              enabled ? COLOR_WINDOW : COLOR_BTNFACE);
  // Read after controlColor, because the parent may have set its own text colour in the device
  // context while answering.
  COLORREF text = GetTextColor(hdc);
  if (l.ownEdge) {
    RECT e = rc;
    DrawEdge(hdc, &e, EDGE_SUNKEN, BF_RECT);
  }
  RECT inner = l.inner;
  RECT left{inner.left, inner.top, l.button.left, inner.bottom};
  FillRect(hdc, &left, field);
  // Only this kind draws the text here; in a drop-down combo the edit shows it.
  if (kind(h) == CBS_DROPDOWNLIST) {
    int i = current(c);
    // The highlight shows focus on the closed field. While the list is open, its own selection
    // shows the place instead.
    bool lit = c->focused && !c->dropped;
    RECT f = l.field;
    if (lit) FillRect(hdc, &f, GetSysColorBrush(COLOR_HIGHLIGHT));
    if (i >= 0) {
      std::string t = itemText(c->list, i);
      SetBkMode(hdc, TRANSPARENT);
      SetTextColor(hdc, !enabled ? GetSysColor(COLOR_GRAYTEXT)
                        : lit    ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                 : text);
      RECT tr = f;
      tr.left += 2;
      DrawTextA(hdc, t.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (lit) DrawFocusRect(hdc, &f);
  }
  drawDropButton(hdc, l.button, c->dropped, enabled);
  SelectObject(hdc, oldFont);
}

} // namespace

// Takes the list's events. A LBN_SELCHANGE updates told at once, so a later LBN_SELCANCEL returns
// to the last selection reported, not to the one at opening.
void comboListEvent(HWND h, UINT code) {
  Combo* c = table().get(h);
  if (!c) return;
  switch (code) {
  case LBN_SELCHANGE:
    // Keys move the selection whether open or not; the parent hears at once.
    selectionChanged(h, c);
    break;
  case LBN_DBLCLK: notifyParent(h, CBN_DBLCLK); break;
  case LBN_SELCANCEL: closeUp(h, c, false); break;
  case kComboChosen: closeUp(h, c, true); break;
  default: break;
  }
}

LRESULT CALLBACK comboProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Combo* c = table().get(h);
  // Messages that come before WM_NCCREATE or after WM_NCDESTROY find no state and get the default
  // handling.
  if (!c && msg != WM_NCCREATE) return DefWindowProcA(h, msg, wp, lp);
  switch (msg) {
  case WM_NCCREATE: {
    Combo* n = table().create(h);
    n->itemHeight = fontLineHeight(nullptr);
    // The scroll bar asked for is the list's; the combo itself has none.
    LONG st = GetWindowLongA(h, GWL_STYLE);
    n->listScrolls = (st & WS_VSCROLL) != 0;
    SetWindowLongA(h, GWL_STYLE, st & ~(WS_VSCROLL | WS_HSCROLL));
    return DefWindowProcA(h, msg, wp, lp);
  }
  case WM_CREATE: create(h, c, reinterpret_cast<const CREATESTRUCTA*>(lp)); return 0;
  case WM_DESTROY:
    // The list of a simple combo is a child and goes with its parent; only the popup is destroyed
    // here.
    if (c->list && kind(h) != CBS_SIMPLE && IsWindow(c->list)) {
      listboxSetDropped(c->list, false);
      DestroyWindow(c->list);
    }
    c->list = nullptr;
    return DefWindowProcA(h, msg, wp, lp);
  case WM_NCDESTROY: table().destroy(h); return DefWindowProcA(h, msg, wp, lp);
  case WM_WINDOWPOSCHANGING: {
    // The asked height is the opened one; the window stays closed.
    auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
    // A parent asking for 121 pixels has 121 stored as droppedHeight and gets a 21-pixel window
    // when that is the closed height. Moves without a size and the combo's own resize pass
    // unchanged.
    if (kind(h) != CBS_SIMPLE && !(pos->flags & SWP_NOSIZE) && !c->sizing) {
      c->droppedHeight = pos->cy;
      pos->cy = closedHeight(h, c);
    }
    return 0;
  }
  case WM_SIZE:
    if (!c->sizing) relayout(h, c);
    return DefWindowProcA(h, msg, wp, lp);
  // Claims the background as erased, since paint() fills it; a separate erase would flicker.
  case WM_ERASEBKGND: return 1;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(h, &ps);
    paint(h, c, hdc);
    EndPaint(h, &ps);
    return 0;
  }
  case WM_SETFONT:
    c->font = reinterpret_cast<HFONT>(wp);
    // The new font changes the field's height, so relayout below may also change the window's.
    c->itemHeight = fontLineHeight(c->font);
    if (c->edit) SendMessageA(c->edit, WM_SETFONT, wp, lp);
    if (c->list) SendMessageA(c->list, WM_SETFONT, wp, lp);
    relayout(h, c);
    return 0;
  case WM_GETFONT: return reinterpret_cast<LRESULT>(c->font);
  case WM_ENABLE:
    if (c->edit) EnableWindow(c->edit, static_cast<BOOL>(wp));
    if (c->list) EnableWindow(c->list, static_cast<BOOL>(wp));
    if (!wp) closeUp(h, c, false);
    InvalidateRect(h, nullptr, TRUE);
    return 0;
  case WM_SETTEXT:
    if (c->edit) {
      c->settingText = true;
      LRESULT r = SendMessageA(c->edit, WM_SETTEXT, wp, lp);
      c->settingText = false;
      return r;
    }
    if (kind(h) == CBS_DROPDOWNLIST && lp) {
      // Without an edit, text can only be set by selecting the item equal to it; if none is, the
      // selection stays and CB_ERR is returned. The parent gets no CBN_SELCHANGE.
      LRESULT i = SendMessageA(c->list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lp);
      if (i == LB_ERR) return CB_ERR;
      SendMessageA(c->list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      c->told = static_cast<int>(i);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    return DefWindowProcA(h, msg, wp, lp);
  case WM_GETTEXT:
  case WM_GETTEXTLENGTH: {
    if (c->edit) return SendMessageA(c->edit, msg, wp, lp);
    int i = current(c);
    std::string t = i >= 0 ? itemText(c->list, i) : std::string();
    if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(t.size());
    char* buf = reinterpret_cast<char*>(lp);
    if (!buf || wp == 0) return 0;
    // The size counts the null: a buffer of 5 takes 4 characters of a longer text, and 4 is
    // returned.
    size_t n = std::min(t.size(), static_cast<size_t>(wp) - 1);
    t.copy(buf, n);
    buf[n] = '\0';
    return static_cast<LRESULT>(n);
  }
  case WM_GETDLGCODE: {
    LRESULT r = DLGC_WANTARROWS | DLGC_WANTCHARS;
    const MSG* m = reinterpret_cast<const MSG*>(lp);
    if (c->dropped && m && m->message == WM_KEYDOWN &&
        (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
      r |= DLGC_WANTALLKEYS;
    return r;
  }
  case WM_SETFOCUS:
    if (c->edit) {
      // The edit's own WM_SETFOCUS, seen by editWatch, then calls focusGained, so it isn't called
      // here.
      SetFocus(c->edit);
      SendMessageA(c->edit, EM_SETSEL, 0, -1);
    } else {
      focusGained(h, c);
    }
    return 0;
  case WM_KILLFOCUS:
    if (!c->edit) focusLost(h, c, reinterpret_cast<HWND>(wp));
    return 0;
  case WM_COMMAND:
    // The second test matters in a drop-down list: edit is null there and would equal the zero lp
    // of a menu command.
    if (reinterpret_cast<HWND>(lp) == c->edit && c->edit && !c->settingText) {
      WORD code = HIWORD(wp);
      if (code == EN_UPDATE) notifyParent(h, CBN_EDITUPDATE);
      if (code == EN_CHANGE) {
        // The list follows the text before CBN_EDITCHANGE, so a parent asking for the selection
        // then gets the new one.
        editTyped(c);
        notifyParent(h, CBN_EDITCHANGE);
      }
    }
    return 0;
  // The children ask the combo for their colours; handing the question up lets the parent colour
  // them as it does the combo.
  case WM_CTLCOLOREDIT:
  case WM_CTLCOLORLISTBOX:
  case WM_CTLCOLORSTATIC: {
    HWND parent = GetParent(h);
    return parent ? SendMessageA(parent, msg, wp, lp) : 0;
  }
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK: {
    if (kind(h) == CBS_SIMPLE) return 0;
    ComboLayout l = layout(h, c);
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    bool onButton = PtInRect(&l.button, p);
    // Beside an edit only the button opens the list. A drop-down list opens from a click anywhere
    // in it.
    if (kind(h) == CBS_DROPDOWN && !onButton) return 0;
    if (c->edit) {
      if (GetFocus() != c->edit) SetFocus(c->edit);
    } else if (GetFocus() != h) {
      SetFocus(h);
    }
    // Moving the focus runs other windows' handlers, which may have destroyed the combo, so it is
    // looked up again before toggling.
    if (!IsWindow(h) || !(c = table().get(h))) return 0;
    toggle(h, c);
    return 0;
  }
  case WM_KEYDOWN:
  case WM_SYSKEYDOWN:
    // Unused system keys must reach the default handling, or Alt combinations such as those for
    // menus would stop working.
    if (!comboKey(h, c, wp) && msg == WM_SYSKEYDOWN) return DefWindowProcA(h, msg, wp, lp);
    return 0;
  case WM_CHAR:
    // Without an edit, printable characters go to the list; control characters such as Enter and
    // Esc are dropped.
    if (!c->edit && c->list && wp >= ' ') SendMessageA(c->list, WM_CHAR, wp, lp);
    return 0;
  default:
    if (msg >= CB_GETEDITSEL && msg <= CB_GETCOMBOBOXINFO) return comboMessage(h, c, msg, wp, lp);
    return DefWindowProcA(h, msg, wp, lp);
  }
}

} // namespace bvctl

using namespace bvctl;

BOOL GetComboBoxInfo(HWND combo, PCOMBOBOXINFO info) {
  if (!IsWindow(combo) || !info || info->cbSize != sizeof(COMBOBOXINFO)) return FALSE;
  char cls[16] = {};
  GetClassNameA(combo, cls, sizeof cls);
  // The message number may mean something else to another class, so only a real combo is asked. A
  // longer class name is cut to 15 characters and still can't match these 8.
  if (strcasecmp(cls, "COMBOBOX") != 0) return FALSE;
  return SendMessageA(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(info)) != 0;
}
