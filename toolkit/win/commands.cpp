// Commands of controls and menus turned into callbacks, and the procedures
// the driver subclasses controls with: buttons (mouse callbacks and erase),
// frames (an erase that spares their contents), the drop-down part of lists
// and image toggles (which swallow their press while inactive).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <string>

#include "toolkit/win/attr_internal.h"
#include "toolkit/win/driver.h"
#include "toolkit/win/predefined_common.h"
#include "toolkit/win/text_mask.h"

namespace {

// Picks the element a WM_COMMAND is about. A menu choice has code 0, no control handle and an id
// above 10, so it is looked up by id. A control's notice carries its handle in lp. What remains
// falls to the window's own element: Esc arrives as IDCANCEL, which is 2, so it reaches the dialog
// and then dialogCommand.
VokElement* commandElement(HWND window, WPARAM wp, LPARAM lp) {
  UINT code = HIWORD(wp), id = LOWORD(wp);
  if (code == 0 && lp == 0 && id > 10) return vokwinElementOfId(static_cast<int>(id));
  if (lp) return VokElementOfWindow(reinterpret_cast<HWND>(lp));
  return VokElementOfWindow(window);
}

// The attribute holds a procedure's address, not text. The casts only undo the way it was stored,
// so the value must not be read as a string.
WNDPROC savedProc(VokElement* element, const char* attribute) {
  return reinterpret_cast<WNDPROC>(const_cast<char*>(VokGetAttributeLocal(element, attribute)));
}

LRESULT callSaved(VokElement* element, const char* attribute, HWND window, UINT message, WPARAM wp,
                  LPARAM lp) {
  WNDPROC proc = savedProc(element, attribute);
  // CallWindowProcA is required, since the value Windows gives for a subclassed procedure may be a
  // handle rather than a plain address. With nothing saved the message counts as handled and
  // yields 0.
  return proc ? CallWindowProcA(proc, window, message, wp, lp) : 0;
}

// Outside a radio a click just redraws the image and reports the new state. Inside one this
// routine does the exclusive choice itself: it unchecks the toggle remembered in WIN_LASTTOGGLE,
// raises that one's ACTION with 0, and only then raises ACTION with 1 for the new toggle.
void toggleCommand(HWND window, VokElement* toggle) {
  int state = SendMessageA(vokwinWindowOf(toggle), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
  VokElement* radio = vokRadioOf(toggle);
  VokFunction f = vokwinCallback(toggle, "ACTION");
  if (!radio) {
    vokwinReapply(toggle, "IMAGE");
    if (f && vokFnAs<VokIntCb>(f)(toggle, state) == VOK_CLOSE) vokwinEndLoop(window);
    return;
  }
  // A toggle of a radio that ends up unchecked only gets its image refreshed. No ACTION is raised
  // and the remembered toggle stays as it is.
  if (!state) {
    vokwinReapply(toggle, "IMAGE");
    return;
  }
  auto* last = reinterpret_cast<VokElement*>(
      const_cast<char*>(VokGetAttributeLocal(radio, "WIN_LASTTOGGLE")));
  // Only a toggle still in this radio counts: the one recorded may be gone.
  if (last && !vokwinInTree(radio, last)) last = nullptr;
  // Clicking the toggle that is already remembered skips the unchecking, yet its ACTION is still
  // raised with 1 below.
  if (last && last != toggle) {
    SendMessageA(vokwinWindowOf(last), BM_SETCHECK, BST_UNCHECKED, 0);
    vokwinReapply(last, "IMAGE");
    VokFunction g = vokwinCallback(last, "ACTION");
    if (g && vokFnAs<VokIntCb>(g)(last, 0) == VOK_CLOSE) vokwinEndLoop(window);
  }
  // The element's address itself is stored, so it can outlive the toggle. That is why the tree
  // check above must come before any use of the value.
  VokSetAttributeRaw(radio, "WIN_LASTTOGGLE", toggle);
  vokwinReapply(toggle, "IMAGE");
  if (f && vokFnAs<VokIntCb>(f)(toggle, 1) == VOK_CLOSE) vokwinEndLoop(window);
}

void itemCommand(HWND window, VokElement* item) {
  VokFunction f = vokwinCallback(item, "ACTION");
  if (!f) return;
  UINT state =
      GetMenuState(static_cast<HMENU>(item->native), static_cast<UINT>(item->id), MF_BYCOMMAND);
  if (vokFnAs<VokIntCb>(f)(item, state == MF_CHECKED ? 1 : 0) == VOK_CLOSE) vokwinEndLoop(window);
}

// Enter presses the focused button if there is one, and otherwise the button named by
// DEFAULTENTER. Esc ignores the focus and goes straight to DEFAULTESC. Other ids do nothing.
void dialogCommand(HWND window, VokElement* dialog, UINT id) {
  if (id == IDOK) {
    VokElement* focus = VokGetFocus();
    if (focus && focus->type == vokTypeButton) {
      vokwinCallAction(window, focus);
      return;
    }
  }
  const char* which = id == IDOK ? "DEFAULTENTER" : id == IDCANCEL ? "DEFAULTESC" : nullptr;
  VokElement* button = which ? vokDialogDefaultButton(dialog, which) : nullptr;
  if (button && button->type == vokTypeButton) vokwinCallAction(window, button);
}

// The list's selection as the VALUE getter gives it: one "+" or "-" per
// item for MULTIPLE, else the selected item's number ("" for none); for a
// list with an edit box the selected item's number.
std::string listSelection(VokElement* list) {
  HWND w = vokwinWindowOf(list);
  bool combo = vokwinYesOn(list, "EDITBOX") || vokwinYesOn(list, "DROPDOWN");
  if (combo) {
    LRESULT i = SendMessageA(w, CB_GETCURSEL, 0, 0);
    // Windows counts items from 0 and answers -1 for no selection, while the toolkit counts from
    // 1. Index 2 becomes "3", and -1 becomes an empty text.
    return i >= 0 ? std::to_string(i + 1) : std::string();
  }
  if (vokwinYesOn(list, "MULTIPLE")) {
    LRESULT n = SendMessageA(w, LB_GETCOUNT, 0, 0);
    std::string out;
    for (LRESULT i = 0; i < n; ++i)
      out += SendMessageA(w, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0 ? '+' : '-';
    return out;
  }
  LRESULT i = SendMessageA(w, LB_GETCURSEL, 0, 0);
  return i >= 0 ? std::to_string(i + 1) : std::string();
}

// Windows tells only that the selection changed, so the items concerned are found by comparing the
// present selection with the text kept in LISTSEL_VOKWIN from last time. With MULTIPLE, going from
// "+--" to "-+-" raises item 1 with state 0 and then item 2 with state 1.
void listCommand(HWND window, VokElement* list) {
  VokFunction f = vokwinCallback(list, "ACTION");
  const char* was = VokGetAttributeLocal(list, "LISTSEL_VOKWIN");
  bool hadOld = was != nullptr;
  // Copied before any callback runs, because a callback may change the list's attributes and the
  // pointer from the getter need not survive that.
  std::string old = was ? was : "";
  std::string now = listSelection(list);
  if (f && vokwinYesOn(list, "MULTIPLE")) {
    // Only the positions both texts have are compared.
    for (std::size_t i = 0; i < now.size(); ++i) {
      // With no earlier selection on record there is nothing to have been deselected, so only the
      // selected items are raised.
      if (!hadOld) {
        if (now[i] == '+') vokwinCallListItem(list, window, f, static_cast<int>(i) + 1, 1);
      } else if (i < old.size()) {
        if (now[i] == '+' && old[i] == '-')
          vokwinCallListItem(list, window, f, static_cast<int>(i) + 1, 1);
        else if (now[i] == '-' && old[i] == '+')
          vokwinCallListItem(list, window, f, static_cast<int>(i) + 1, 0);
      }
    }
  } else if (f) {
    // The old item is released before the new one is reported. An empty text turns into 0 here,
    // and vokwinCallListItem drops numbers below 1, so "nothing selected" raises no callback.
    if (hadOld) vokwinCallListItem(list, window, f, atoi(old.c_str()), 0);
    vokwinCallListItem(list, window, f, atoi(now.c_str()), 1);
  }
  // Stored even when the list has no ACTION, so that a callback set later is compared with the
  // true last selection.
  VokSetAttributeCopy(list, "LISTSEL_VOKWIN", now.c_str());
}

// Checks the finished text against its mask as the field is left. The value is matched again
// unless the record already stands at VOKTEXTMASK_BEGINNING, and MASK_CB is raised with 1 only if
// that is the state in the end. The callback's result is not used.
void maskOnFocusLoss(VokElement* text) {
  VokwinMaskRecord* record = vokwinMaskRecordOf(text);
  if (!record) return;
  if (record->state != VOKTEXTMASK_BEGINNING) {
    const char* value = VokGetAttribute(text, "VALUE");
    record->state = vokTextMaskCheck(record->chain, value ? value : "", nullptr, 0);
  }
  if (record->state == VOKTEXTMASK_BEGINNING) {
    VokFunction f = vokwinCallback(text, "MASK_CB");
    if (f) vokFnAs<VokIntCb>(f)(text, 1);
  }
}

} // namespace

// Raises a list callback for item n, counted from 1. Numbers below 1 are ignored, which callers
// rely on when they convert an empty selection.
void vokwinCallListItem(VokElement* list, HWND window, VokFunction callback, int n, int state) {
  if (n <= 0 || !callback) return;
  char number[16];
  snprintf(number, sizeof number, "%d", n);
  // An item's text is kept under its number as attribute name, so item 3 is read from "3".
  const char* text = VokGetAttribute(list, number);
  if (vokFnAs<VokListActionCb>(callback)(list, const_cast<char*>(text), n, state) == VOK_CLOSE)
    vokwinEndLoop(window);
}

// Routes a WM_COMMAND by the type of the element it concerns. The notice code has to be read
// together with that type, as the same number means different things for different controls.
void vokwinCommand(HWND window, WPARAM wp, LPARAM lp) {
  VokElement* e = commandElement(window, wp, lp);
  if (!e) return;
  UINT code = HIWORD(wp);
  // Types are compared by address, not by spelling, so an element must carry the shared vokType
  // pointer itself to be recognised.
  const char* t = e->type;
  if (t == vokTypeText || t == vokTypeMultiline) {
    if (code == EN_SETFOCUS) vokwinGotFocus(e);
    if (code == EN_KILLFOCUS) {
      // The mask is checked first, so MASK_CB comes before KILLFOCUS_CB.
      if (t == vokTypeText) maskOnFocusLoss(e);
      vokwinLostFocus(e);
    }
  } else if (t == vokTypeDialog) {
    if (code == 0) dialogCommand(window, e, LOWORD(wp));
  } else if (t == vokTypeButton) {
    if (code == BN_CLICKED || code == BN_DOUBLECLICKED) vokwinCallAction(window, e);
    if (code == BN_SETFOCUS) vokwinGotFocus(e);
    if (code == BN_KILLFOCUS) vokwinLostFocus(e);
  } else if (t == vokTypeToggle) {
    if (code == BN_CLICKED || code == BN_DOUBLECLICKED) toggleCommand(window, e);
    if (code == BN_SETFOCUS) vokwinGotFocus(e);
    if (code == BN_KILLFOCUS) vokwinLostFocus(e);
  } else if (t == vokTypeList) {
    bool combo = VokGetAttributeBool(e, "EDITBOX") == 1 || VokGetAttributeBool(e, "DROPDOWN") == 1;
    // The two kinds of list number their focus notices differently. Code 4 means focus lost for a
    // combo box but focus gained for a plain list box, so the kind must be settled first.
    if (code == (combo ? 3u : 4u)) vokwinGotFocus(e);
    if (code == (combo ? 4u : 5u)) vokwinLostFocus(e);
    if (code == 1 || code == 2) listCommand(window, e);
  } else if (t == vokTypeItem) {
    itemCommand(window, e);
  }
}

// Turns mouse messages on a button into BUTTON_CB calls with the button code, 1 for a press or 0
// for a release, the position and the status text. A double click is reported as a press.
void vokwinButtonMouse(HWND window, UINT message, WPARAM wp, LPARAM lp, VokElement* button) {
  VokFunction f = vokwinCallback(button, "BUTTON_CB");
  if (!f) return;
  // The halves are signed. With the mouse captured the pointer can be left of or above the button,
  // and 0xFFFB must then read as -5, not 65531.
  int x = static_cast<short>(LOWORD(lp)), y = static_cast<short>(HIWORD(lp));
  switch (message) {
  case WM_MOUSEMOVE: vokwinEnterLeave(button, 1); return;
  case WM_MOUSELEAVE: vokwinEnterLeave(button, 0); return;
  case WM_LBUTTONDOWN:
  case WM_MBUTTONDOWN:
  case WM_RBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
  case WM_MBUTTONDBLCLK:
  case WM_RBUTTONDBLCLK: {
    vokwinFocusCanvas(button);
    char* status = vokwinButtonStatus(message, wp);
    if (vokFnAs<VokButtonCb>(f)(button, vokwinButtonCode(message), 1, x, y, status) == VOK_CLOSE) {
      vokwinEndLoop(window);
      ReleaseCapture();
    }
    return;
  }
  case WM_LBUTTONUP:
  case WM_MBUTTONUP:
  case WM_RBUTTONUP: {
    int code = vokwinButtonCode(message);
    char* status = vokwinButtonStatus(message, wp);
    if (vokFnAs<VokButtonCb>(f)(button, code, 0, x, y, status) == VOK_CLOSE) vokwinEndLoop(window);
    return;
  }
  default: return;
  }
}

// Subclass procedure of buttons. The mouse callbacks run first and the message still goes on to
// the saved procedure, so the control keeps its normal pressing and clicking.
LRESULT CALLBACK vokwinButtonProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  vokwinLastWindow = window;
  if (vokwinIsCreationMessage(message)) return DefWindowProcA(window, message, wp, lp);
  VokElement* e = VokElementOfWindow(window);
  if (!e) return DefWindowProcA(window, message, wp, lp);
  if (message == WM_ERASEBKGND && (GetWindowLongA(window, GWL_STYLE) & 0xB)) return 1;
  // WM_MOUSELEAVE lies outside the contiguous range of mouse messages and needs its own test.
  if ((message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) || message == WM_MOUSELEAVE)
    vokwinButtonMouse(window, message, wp, lp, e);
  return callSaved(e, "__VOKWIN_BUTTONOLDPROC__", window, message, wp, lp);
}

namespace {

// Hands the message to the procedure the control had before.
LRESULT passOn(const char* attribute, HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if (vokwinIsCreationMessage(message)) return DefWindowProcA(window, message, wp, lp);
  VokElement* e = VokElementOfWindow(window);
  if (!e) return DefWindowProcA(window, message, wp, lp);
  return callSaved(e, attribute, window, message, wp, lp);
}

} // namespace

// Cuts the rectangles of the visible contents out of the region, so that a following fill leaves
// them alone. Boxes, radios and fills draw nothing themselves, so they are not cut out but
// searched for what they hold. x and y are the frame's origin and stay the same through the
// recursion.
void vokwinFrameClip(VokElement* element, HRGN region, int x, int y) {
  for (VokElement* c = element ? element->firstChild : nullptr; c; c = c->brother) {
    const char* t = c->type;
    bool box = t == vokTypeHbox || t == vokTypeVbox || t == vokTypeZbox || t == vokTypeRadio ||
               t == vokTypeFill;
    if (VokGetAttributeBool(c, "VISIBLE") != 0 && !box) {
      int w = c->currentWidth, h = c->currentHeight;
      RECT r;
      if (t == vokTypeList && vokwinWindowOf(c) && GetWindowRect(vokwinWindowOf(c), &r)) {
        // The native size includes an open drop-down part.
        w = r.right - r.left;
        h = r.bottom - r.top;
      }
      // Element positions share one origin, so the frame's own is subtracted. With the frame at
      // 10,20, a child at 15,40 of size 100 by 30 gives the hole 5,20 to 105,50.
      HRGN hole = CreateRectRgn(c->x - x, c->y - y, c->x - x + w, c->y - y + h);
      if (hole) {
        CombineRgn(region, region, hole, RGN_DIFF);
        DeleteObject(hole);
      }
    }
    if (t == vokTypeZbox) {
      const char* shown = VokGetAttribute(c, "VALUE");
      VokElement* child = shown ? VokFindByName(shown) : nullptr;
      if (child && child->parent == c) vokwinFrameClip(child, region, x, y);
      continue;
    }
    // The rectangle of a nested frame or canvas already covers its contents, so the search stops
    // there.
    if (t == vokTypeFrame || t == vokTypeCanvas) continue;
    vokwinFrameClip(c, region, x, y);
  }
}

// Erases a frame's background only where no child shows, which avoids flicker over its contents.
// Other messages go to the procedure the frame had before.
LRESULT CALLBACK vokwinFrameProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if (message != WM_ERASEBKGND || vokwinIsCreationMessage(message))
    return passOn("__VOKWIN_FRAMEOLDPROC__", window, message, wp, lp);
  VokElement* e = VokElementOfWindow(window);
  if (!e) return DefWindowProcA(window, message, wp, lp);
  HDC dc = reinterpret_cast<HDC>(wp);
  RECT r;
  GetClientRect(window, &r);
  // Untitled frames keep their etched border.
  if (!VokGetAttribute(e, "TITLE")) InflateRect(&r, -2, -2);
  HRGN region = CreateRectRgnIndirect(&r);
  if (!region) return 1;
  vokwinFrameClip(e, region, e->x, e->y);
  COLORREF colour;
  HBRUSH brush = vokwinGetColorRef(e, "BGCOLOR", &colour) ? vokwinBrushFor(colour)
                                                          : GetSysColorBrush(COLOR_BTNFACE);
  // Windows keeps its own copy of a clip region, so ours still has to be deleted. The clip is
  // lifted after the fill because the device context belongs to the sender of the message.
  SelectClipRgn(dc, region);
  FillRect(dc, &r, brush);
  SelectClipRgn(dc, nullptr);
  DeleteObject(region);
  return 1;
}

LRESULT CALLBACK vokwinDropListProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  VokElement* e = VokElementOfWindow(window);
  if (!e) return DefWindowProcA(window, message, wp, lp);
  if (message == WM_ERASEBKGND) {
    RECT r;
    GetClientRect(window, &r);
    COLORREF colour;
    HBRUSH brush = vokwinGetColorRef(e, "BGCOLOR", &colour) ? vokwinBrushFor(colour)
                                                            : GetSysColorBrush(COLOR_WINDOW);
    FillRect(reinterpret_cast<HDC>(wp), &r, brush);
    return 1;
  }
  return callSaved(e, "__VOKWIN_COMBOLISTOLDPROC__", window, message, wp, lp);
}

int vokwinToggleIsInactive(VokElement* element) {
  if (!element || element->type != vokTypeToggle) return 0;
  // Any "no" word counts, as the ACTIVE setter reads it, so a toggle drawn
  // greyed never takes a click.
  return VokGetAttributeBool(element, "ACTIVE") == 0 ? 1 : 0;
}

// Keeps an inactive toggle from reacting by swallowing the messages that would focus or press it.
// Other messages, painting among them, still reach the saved procedure.
LRESULT CALLBACK vokwinToggleProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if (vokwinIsCreationMessage(message)) return DefWindowProcA(window, message, wp, lp);
  VokElement* e = VokElementOfWindow(window);
  if (!e) return DefWindowProcA(window, message, wp, lp);
  if (vokwinToggleIsInactive(e)) {
    switch (message) {
    case WM_NULL:
    case WM_SIZE:
    case WM_ACTIVATE:
    case WM_SETFOCUS:
    case BM_SETSTATE:
    case BM_CLICK:
    case WM_KEYUP: return 0;
    // This answer also discards the mouse press itself, so no button-down message follows.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATEANDEAT;
    default: break;
    }
  }
  return callSaved(e, "__VOKWIN_TOGGLEOLDPROC__", window, message, wp, lp);
}
