// The BUTTON class: push, default push, check boxes, radio buttons (auto
// ones uncheck the rest of their WS_GROUP range), three-state boxes, group
// boxes and owner-drawn buttons, drawn flat in the classic colours.
#include <strings.h>

#include "platform/standard_controls/controls_internal.h"

namespace bvctl {
namespace {

// Runs a button window from its messages, with a Button record per window that lives from
// WM_NCCREATE to WM_NCDESTROY. Mouse and Space input set or clear the pushed state through
// BM_SETSTATE, and a release while pushed goes to click, which changes the check of auto styles
// through BM_SETCHECK and then notifies the parent. Changes of state repaint at once through
// refresh, while changes of text, font, style or image invalidate the window and wait for
// WM_PAINT. The button's type is read from the window style each time it is needed, not kept in
// the record.
struct Button {
  UINT check = BST_UNCHECKED;
  // Held down by mouse or Space, apart from check; a release counts as a click just when this is
  // set.
  bool pushed = false;
  bool focused = false;
  // Null until WM_SETFONT. The font and the image belong to whoever set them; the button does not
  // delete them.
  HFONT font = nullptr;
  HANDLE image = nullptr;
};

StateTable<Button>& table() {
  static StateTable<Button> t;
  return t;
}

UINT kind(HWND h) {
  return static_cast<UINT>(GetWindowLongA(h, GWL_STYLE) & BS_TYPEMASK);
}
DWORD style(HWND h) {
  return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
}
bool isCheckLike(UINT k) {
  return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE ||
         k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON;
}
bool isRadio(UINT k) {
  return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON;
}

std::string text(HWND h) {
  // The extra character is room for the terminator, which the resize cuts off again.
  int n = GetWindowTextLengthA(h);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  GetWindowTextA(h, s.data(), n + 1);
  s.resize(static_cast<size_t>(n));
  return s;
}

void drawOwner(HWND h, HDC hdc, Button* b, UINT action) {
  DRAWITEMSTRUCT d{};
  d.CtlType = ODT_BUTTON;
  d.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
  d.itemAction = action;
  d.itemState = (b->pushed ? ODS_SELECTED : 0) | (b->focused ? ODS_FOCUS : 0) |
                (IsWindowEnabled(h) ? 0 : ODS_DISABLED);
  d.hwndItem = h;
  d.hDC = hdc;
  GetClientRect(h, &d.rcItem);
  HWND parent = GetParent(h);
  // The parent does the drawing while this call runs, since d lives on this stack and hdc is
  // released by the caller afterwards. Without a parent nothing is drawn.
  if (parent) SendMessageA(parent, WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
}

void drawCheckMark(HDC hdc, const RECT& box, COLORREF color) {
  // A 7-pixel tick three rows thick, as the classic check box shows it.
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(hdc, pen);
  int x = box.left + 3, y = box.top + 5;
  for (int t = 0; t < 3; ++t) {
    // Relative to the box, the first row goes from (3,5) down to (5,7) and up towards (10,2).
    // LineTo leaves out its end point, so columns 3 to 9 are drawn.
    MoveToEx(hdc, x, y + t, nullptr);
    LineTo(hdc, x + 2, y + 2 + t);
    LineTo(hdc, x + 7, y - 3 + t);
  }
  SelectObject(hdc, old);
  DeleteObject(pen);
}

void paint(HWND h, HDC hdc, Button* b) {
  UINT k = kind(h);
  DWORD st = style(h);
  RECT rc;
  GetClientRect(h, &rc);
  // Selected before anything is measured, because lineHeight and DT_CALCRECT go by the font in the
  // DC.
  HGDIOBJ oldFont = SelectObject(hdc, controlFont(b->font));
  std::string label = text(h);
  bool enabled = IsWindowEnabled(h);
  // True for a group box as well, so the branch for that type has to be tested first.
  bool pushLike = !isCheckLike(k) || (st & BS_PUSHLIKE);
  if (k == BS_GROUPBOX) {
    HBRUSH bg = controlColor(h, hdc, WM_CTLCOLORSTATIC, COLOR_BTNFACE);
    int lh = lineHeight(hdc);
    // The frame starts half a text line down so that its top edge runs through the middle of the
    // caption: with a line height of 13 it starts 6 pixels below the window's top.
    RECT frame{rc.left, rc.top + lh / 2, rc.right, rc.bottom};
    DrawEdge(hdc, &frame, EDGE_ETCHED, BF_RECT);
    if (!label.empty()) {
      RECT tr{rc.left + 8, rc.top, rc.right - 8, rc.top + lh};
      RECT calc = tr;
      DrawTextA(hdc, label.c_str(), -1, &calc, DT_SINGLELINE | DT_CALCRECT);
      // Clears the frame line behind the caption, with 2 pixels to spare on either side; the text
      // must be drawn after this fill.
      RECT back{tr.left - 2, tr.top, calc.right + 2, tr.bottom};
      FillRect(hdc, &back, bg);
      SetBkMode(hdc, TRANSPARENT);
      DrawTextA(hdc, label.c_str(), -1, &tr, DT_SINGLELINE | DT_LEFT | DT_TOP);
    }
  } else if (pushLike) {
    HBRUSH bg = controlColor(h, hdc, WM_CTLCOLORBTN, COLOR_BTNFACE);
    FillRect(hdc, &rc, bg);
    RECT r = rc;
    // A push-like check box or radio button stays down while checked; the indeterminate state does
    // not hold it down.
    bool pressed = b->pushed || (isCheckLike(k) && b->check == BST_CHECKED);
    if (k == BS_DEFPUSHBUTTON) {
      // The default button has an extra black frame.
      DrawEdge(hdc, &r, BDR_OUTER, BF_RECT | BF_MONO | BF_ADJUST);
    }
    if (pressed && k != BS_DEFPUSHBUTTON && !isCheckLike(k))
      DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    else if (pressed)
      DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT | BF_FLAT | BF_ADJUST);
    else
      DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_SOFT | BF_ADJUST);
    RECT tr = r;
    // The label or bitmap moves one pixel right and down with the pressed face.
    if (pressed) OffsetRect(&tr, 1, 1);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    if ((st & BS_BITMAP) && b->image) {
      BITMAP bm{};
      if (GetObjectA(b->image, sizeof bm, &bm)) {
        HDC mem = CreateCompatibleDC(hdc);
        HGDIOBJ old = SelectObject(mem, b->image);
        int x = tr.left + (tr.right - tr.left - bm.bmWidth) / 2,
            y = tr.top + (tr.bottom - tr.top - bm.bmHeight) / 2;
        BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
      }
    } else {
      DrawTextA(hdc, label.c_str(), -1, &tr, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
    if (b->focused) {
      RECT f = rc;
      InflateRect(&f, -4, -4);
      DrawFocusRect(hdc, &f);
    }
  } else {
    HBRUSH bg = controlColor(h, hdc, WM_CTLCOLORSTATIC, COLOR_BTNFACE);
    FillRect(hdc, &rc, bg);
    const int size = 13;
    bool left = st & BS_LEFTTEXT;
    // Centres the 13-pixel box vertically: in a window 21 high it spans rows 4 to 17, the last one
    // excluded.
    int top = rc.top + (rc.bottom - rc.top - size) / 2;
    RECT box{left ? rc.right - size : rc.left, top, left ? rc.right : rc.left + size, top + size};
    COLORREF mark = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    if (isRadio(k)) {
      const int faceColour = b->pushed || !enabled ? COLOR_BTNFACE : COLOR_WINDOW;
      HBRUSH face = GetSysColorBrush(faceColour);
      HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
      // The face is a pie outlined in its own colour, so the radius a pie
      // draws to its start point does not show; the ring is an arc.
      HPEN facePen = CreatePen(PS_SOLID, 1, GetSysColor(faceColour));
      HGDIOBJ op = SelectObject(hdc, facePen), ob = SelectObject(hdc, face);
      // Equal start and end points make Pie, and Arc below, go all the way round.
      Pie(hdc, box.left, box.top, box.right - 1, box.bottom - 1, box.left, box.top, box.left,
          box.top);
      // The ring's pen replaces facePen in the DC before facePen is deleted, as GDI does not
      // delete a pen that is still selected.
      SelectObject(hdc, pen);
      DeleteObject(facePen);
      Arc(hdc, box.left, box.top, box.right - 1, box.bottom - 1, box.left, box.top, box.left,
          box.top);
      SelectObject(hdc, op);
      DeleteObject(pen);
      if (b->check == BST_CHECKED) {
        HBRUSH dot = CreateSolidBrush(mark);
        HGDIOBJ np = SelectObject(hdc, GetStockObject(NULL_PEN));
        SelectObject(hdc, dot);
        Pie(hdc, box.left + 4, box.top + 4, box.left + 9, box.top + 9, box.left, box.top, box.left,
            box.top);
        SelectObject(hdc, np);
        // The old brush goes back before dot is deleted. The other branch restores it too, since
        // the face brush is still selected there; that one is a system brush and is not deleted.
        SelectObject(hdc, ob);
        DeleteObject(dot);
      } else {
        SelectObject(hdc, ob);
      }
    } else {
      RECT r = box;
      DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
      bool grey = b->pushed || !enabled || b->check == BST_INDETERMINATE;
      FillRect(hdc, &r, GetSysColorBrush(grey ? COLOR_BTNFACE : COLOR_WINDOW));
      if (b->check == BST_CHECKED) drawCheckMark(hdc, box, mark);
      if (b->check == BST_INDETERMINATE) drawCheckMark(hdc, box, GetSysColor(COLOR_BTNSHADOW));
    }
    RECT tr{left ? rc.left : box.right + 4, rc.top, left ? box.left - 4 : rc.right, rc.bottom};
    SetBkMode(hdc, TRANSPARENT);
    DrawTextA(hdc, label.c_str(), -1, &tr,
              DT_SINGLELINE | DT_VCENTER | (left ? DT_RIGHT : DT_LEFT));
    if (b->focused && !label.empty()) {
      RECT calc = tr;
      DrawTextA(hdc, label.c_str(), -1, &calc, DT_SINGLELINE | DT_CALCRECT);
      int lh = lineHeight(hdc);
      // The focus rectangle hugs the label, not the window. With a 20-pixel-high window and a line
      // height of 13, it starts at row 3 - 1 = 2 and ends at 2 + 13 + 2 = 17.
      RECT f{tr.left - 1, tr.top + (tr.bottom - tr.top - lh) / 2 - 1, 0, 0};
      // Text left of the box is right-aligned, so the rectangle is measured back from the right
      // edge.
      if (left) f.left = tr.right - (calc.right - calc.left) - 1;
      f.right = f.left + (calc.right - calc.left) + 2;
      f.bottom = f.top + lh + 2;
      DrawFocusRect(hdc, &f);
    }
  }
  SelectObject(hdc, oldFont);
}

// Repaints now: owner-drawn buttons get WM_DRAWITEM with what changed.
void refresh(HWND h, Button* b, UINT action) {
  // Nothing is lost for a hidden window: the state is already stored, and WM_PAINT draws it when
  // the window is shown.
  if (!IsWindowVisible(h)) return;
  HDC hdc = GetDC(h);
  if (kind(h) == BS_OWNERDRAW)
    drawOwner(h, hdc, b, action);
  else
    paint(h, hdc, b);
  ReleaseDC(h, hdc);
}

// Called once h itself is checked. Clearing the others through BM_SETCHECK also takes away their
// WS_TABSTOP, which leaves the tab stop on h.
void uncheckGroup(HWND h) {
  HWND parent = GetParent(h);
  if (!parent) return;
  // The walk skips hidden and disabled controls: when h is one of them it
  // never comes back to h, so it also stops where it began.
  HWND first = GetNextDlgGroupItem(parent, h, FALSE);
  for (HWND o = first; o && o != h; o = GetNextDlgGroupItem(parent, o, FALSE)) {
    char cls[16] = {};
    GetClassNameA(o, cls, sizeof cls);
    // The class is tested first because the type bits that kind reads mean something else in other
    // classes. Class names are compared without regard to case.
    if (strcasecmp(cls, "BUTTON") == 0 && kind(o) == BS_AUTORADIOBUTTON)
      SendMessageA(o, BM_SETCHECK, BST_UNCHECKED, 0);
    if (GetNextDlgGroupItem(parent, o, FALSE) == first) break;
  }
}

// What a completed click does: auto styles change their check first, then
// the parent hears BN_CLICKED.
void click(HWND h) {
  switch (kind(h)) {
  case BS_AUTOCHECKBOX: {
    Button* b = table().get(h);
    SendMessageA(h, BM_SETCHECK, b && b->check ? BST_UNCHECKED : BST_CHECKED, 0);
    break;
  }
  case BS_AUTO3STATE: {
    Button* b = table().get(h);
    // Cycles 0, 1, 2, 0: unchecked, checked, indeterminate, unchecked.
    UINT next = b ? (b->check + 1) % 3 : BST_CHECKED;
    SendMessageA(h, BM_SETCHECK, next, 0);
    break;
  }
  case BS_AUTORADIOBUTTON:
    SendMessageA(h, BM_SETCHECK, BST_CHECKED, 0);
    uncheckGroup(h);
    break;
  default: break;
  }
  // Kept last: the parent can read the new check while handling this, and may even destroy the
  // window, as neither click nor its callers touch the Button afterwards.
  notifyParent(h, BN_CLICKED);
}

} // namespace

LRESULT CALLBACK buttonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Button* b = table().get(h);
  // Messages that arrive before WM_NCCREATE or after WM_NCDESTROY find no record and get default
  // handling, so the cases below can use b unchecked.
  if (!b && msg != WM_NCCREATE) return DefWindowProcA(h, msg, wp, lp);
  switch (msg) {
  case WM_NCCREATE: table().create(h); return DefWindowProcA(h, msg, wp, lp);
  case WM_NCDESTROY: table().destroy(h); return DefWindowProcA(h, msg, wp, lp);
  // Claims the background is erased, since push and check buttons fill their whole face when
  // painting. A group box paints just its frame and caption and leaves its inside alone.
  case WM_ERASEBKGND: return 1;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(h, &ps);
    if (kind(h) == BS_OWNERDRAW)
      drawOwner(h, hdc, b, ODA_DRAWENTIRE);
    else
      paint(h, hdc, b);
    EndPaint(h, &ps);
    return 0;
  }
  case WM_NCHITTEST:
    // Lets the mouse through to windows underneath, such as controls standing inside the frame.
    if (kind(h) == BS_GROUPBOX) return HTTRANSPARENT;
    return DefWindowProcA(h, msg, wp, lp);
  case WM_GETDLGCODE: {
    UINT k = kind(h);
    if (k == BS_GROUPBOX) return DLGC_STATIC;
    if (k == BS_OWNERDRAW) return DLGC_BUTTON;
    if (k == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (k == BS_PUSHBUTTON || k == BS_USERBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    if (isRadio(k)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
    return DLGC_BUTTON;
  }
  case WM_SETTEXT: {
    LRESULT r = DefWindowProcA(h, msg, wp, lp);
    InvalidateRect(h, nullptr, TRUE);
    return r;
  }
  case WM_SETFONT:
    b->font = reinterpret_cast<HFONT>(wp);
    if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
    return 0;
  case WM_GETFONT: return reinterpret_cast<LRESULT>(b->font);
  case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
  case WM_SETFOCUS:
    b->focused = true;
    refresh(h, b, ODA_FOCUS);
    if (style(h) & BS_NOTIFY) notifyParent(h, BN_SETFOCUS);
    return 0;
  case WM_KILLFOCUS:
    b->focused = false;
    // Losing the focus cancels a press without a click.
    if (b->pushed) SendMessageA(h, BM_SETSTATE, FALSE, 0);
    if (GetCapture() == h) ReleaseCapture();
    refresh(h, b, ODA_FOCUS);
    if (style(h) & BS_NOTIFY) notifyParent(h, BN_KILLFOCUS);
    return 0;
  case WM_LBUTTONDBLCLK: {
    UINT k = kind(h);
    if ((style(h) & BS_NOTIFY) || isRadio(k) || k == BS_OWNERDRAW) {
      notifyParent(h, BN_DOUBLECLICKED);
      return 0;
    }
    // For the remaining types the second press of a double click is an ordinary press, so two
    // quick clicks on an auto check box toggle it twice.
    [[fallthrough]];
  }
  case WM_LBUTTONDOWN:
    if (kind(h) == BS_GROUPBOX) return 0;
    if (GetFocus() != h) SetFocus(h);
    // Capture keeps moves and the release coming when the pointer leaves the button, and tells
    // WM_LBUTTONUP that the press began here.
    SetCapture(h);
    SendMessageA(h, BM_SETSTATE, TRUE, 0);
    return 0;
  case WM_MOUSEMOVE:
    if (GetCapture() == h) {
      RECT rc;
      GetClientRect(h, &rc);
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      bool inside = PtInRect(&rc, p);
      // Dragging off the button lets it up and dragging back presses it again, so a release
      // outside finds pushed false and does not click.
      if (inside != b->pushed) SendMessageA(h, BM_SETSTATE, inside, 0);
    }
    return 0;
  case WM_LBUTTONUP: {
    if (GetCapture() != h) return 0;
    // Read before ReleaseCapture, because the WM_CAPTURECHANGED that follows from it clears pushed
    // and the click would be lost.
    bool wasPushed = b->pushed;
    ReleaseCapture();
    if (wasPushed) {
      SendMessageA(h, BM_SETSTATE, FALSE, 0);
      click(h);
    }
    return 0;
  }
  case WM_CAPTURECHANGED:
    if (b->pushed && reinterpret_cast<HWND>(lp) != h) SendMessageA(h, BM_SETSTATE, FALSE, 0);
    return 0;
  case WM_KEYDOWN:
    if (wp == VK_SPACE && !b->pushed) SendMessageA(h, BM_SETSTATE, TRUE, 0);
    return 0;
  case WM_KEYUP:
    // A Space pressed elsewhere and released here finds pushed false and is no click.
    if (wp == VK_SPACE && b->pushed) {
      SendMessageA(h, BM_SETSTATE, FALSE, 0);
      click(h);
    }
    return 0;
  case WM_CHAR: return 0;
  case BM_CLICK:
    if (!IsWindowEnabled(h)) return 0;
    // Takes the same path as the mouse, focus and capture included. The zero lParam is the client
    // point (0,0), and the release clicks because the press has just set capture and pushed.
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SendMessageA(h, WM_LBUTTONUP, 0, 0);
    return 0;
  case BM_GETCHECK: return isCheckLike(kind(h)) ? b->check : 0;
  case BM_SETCHECK: {
    UINT k = kind(h);
    if (!isCheckLike(k)) return 0;
    UINT v = static_cast<UINT>(wp);
    if (v == BST_INDETERMINATE && k != BS_3STATE && k != BS_AUTO3STATE) v = BST_CHECKED;
    // Out-of-range values count as checked: 5 becomes 1.
    if (v > BST_INDETERMINATE) v = BST_CHECKED;
    if (v != b->check) {
      b->check = v;
      refresh(h, b, ODA_SELECT);
    }
    // A checked radio button is the one Tab reaches in its group.
    if (isRadio(k)) {
      LONG st = GetWindowLongA(h, GWL_STYLE);
      SetWindowLongA(h, GWL_STYLE, v ? (st | WS_TABSTOP) : (st & ~WS_TABSTOP));
    }
    return 0;
  }
  case BM_GETSTATE:
    // The check takes the low two bits and the flags lie above them: checked with focus is 1 | 8 =
    // 9.
    return (isCheckLike(kind(h)) ? b->check : 0) | (b->pushed ? BST_PUSHED : 0) |
           (b->focused ? BST_FOCUS : 0);
  case BM_SETSTATE: {
    bool v = wp != 0;
    if (v != b->pushed) {
      b->pushed = v;
      refresh(h, b, ODA_SELECT);
    }
    return 0;
  }
  case BM_SETSTYLE: {
    LONG st = GetWindowLongA(h, GWL_STYLE);
    // Replaces just the low word, which holds the button styles; window styles such as WS_VISIBLE
    // and WS_TABSTOP in the high word stay as they are.
    SetWindowLongA(h, GWL_STYLE, static_cast<LONG>((st & ~0xFFFF) | (wp & 0xFFFF)));
    if (lp) InvalidateRect(h, nullptr, TRUE);
    return 0;
  }
  case BM_GETIMAGE: return wp == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(b->image) : 0;
  case BM_SETIMAGE: {
    if (wp != IMAGE_BITMAP) return 0;
    HANDLE old = b->image;
    b->image = reinterpret_cast<HANDLE>(lp);
    InvalidateRect(h, nullptr, TRUE);
    // The previous bitmap goes back to the caller, who can then delete it.
    return reinterpret_cast<LRESULT>(old);
  }
  default: return DefWindowProcA(h, msg, wp, lp);
  }
}

} // namespace bvctl
