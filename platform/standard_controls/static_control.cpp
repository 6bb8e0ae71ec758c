// The STATIC class: text with its alignments, filled and framed rectangles,
// etched frames and lines. Clicks pass through to the parent unless
// SS_NOTIFY asks for STN_CLICKED.
#include "platform/standard_controls/controls_internal.h"

namespace bvctl {
namespace {

// Per-window state holds only the font; style, text and enabled state are read from the window at
// each paint, so changes to them need a repaint but no update here.
struct Static {
  HFONT font = nullptr;
};

// The function-local static is built on first use, so it doesn't depend on the initialization
// order of other files.
StateTable<Static>& table() {
  static StateTable<Static> t;
  return t;
}

// The type bits of the style pick exactly one case, while flags such as SS_SUNKEN and
// SS_CENTERIMAGE lie outside that mask and combine with it.
void paint(HWND h, HDC hdc, Static* s) {
  DWORD st = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
  UINT k = st & SS_TYPEMASK;
  RECT rc;
  GetClientRect(h, &rc);
  HGDIOBJ oldFont = SelectObject(hdc, controlFont(s->font));
  switch (k) {
  case SS_ETCHEDHORZ: {
    RECT r{rc.left, rc.top, rc.right, rc.top + 2};
    DrawEdge(hdc, &r, EDGE_ETCHED, BF_TOP | BF_BOTTOM);
    break;
  }
  case SS_ETCHEDVERT: {
    RECT r{rc.left, rc.top, rc.left + 2, rc.bottom};
    DrawEdge(hdc, &r, EDGE_ETCHED, BF_LEFT | BF_RIGHT);
    break;
  }
  case SS_ETCHEDFRAME: DrawEdge(hdc, &rc, EDGE_ETCHED, BF_RECT); break;
  case SS_BLACKRECT:
  case SS_GRAYRECT:
  case SS_WHITERECT: {
    int c = k == SS_BLACKRECT  ? COLOR_WINDOWFRAME
            : k == SS_GRAYRECT ? COLOR_BTNSHADOW
                               : COLOR_WINDOW;
    FillRect(hdc, &rc, GetSysColorBrush(c));
    break;
  }
  case SS_BLACKFRAME:
  case SS_GRAYFRAME:
  case SS_WHITEFRAME: {
    int c = k == SS_BLACKFRAME  ? COLOR_WINDOWFRAME
            : k == SS_GRAYFRAME ? COLOR_BTNSHADOW
                                : COLOR_WINDOW;
    HBRUSH br = GetSysColorBrush(c);
    // RECT's right and bottom are exclusive, hence the - 1: in a client area 20 pixels high the
    // bottom strip runs from 19 to 20 and fills the last row.
    RECT edges[4] = {{rc.left, rc.top, rc.right, rc.top + 1},
                     {rc.left, rc.bottom - 1, rc.right, rc.bottom},
                     {rc.left, rc.top, rc.left + 1, rc.bottom},
                     {rc.right - 1, rc.top, rc.right, rc.bottom}};
    for (RECT& e : edges)
      FillRect(hdc, &e, br);
    break;
  }
  default: {
    HBRUSH bg = controlColor(h, hdc, WM_CTLCOLORSTATIC, COLOR_BTNFACE);
    FillRect(hdc, &rc, bg);
    int n = GetWindowTextLengthA(h);
    // One byte more than the text, for the terminator GetWindowTextA writes; the resize below
    // drops it again. Empty text still gets a one-byte buffer.
    std::string t(static_cast<size_t>(n) + 1, '\0');
    GetWindowTextA(h, t.data(), n + 1);
    t.resize(static_cast<size_t>(n));
    UINT fmt = (st & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    if (k == SS_CENTER)
      fmt |= DT_CENTER;
    else if (k == SS_RIGHT)
      fmt |= DT_RIGHT;
    if (k == SS_SIMPLE || k == SS_LEFTNOWORDWRAP) fmt |= DT_SINGLELINE;
    // DT_VCENTER only works together with DT_SINGLELINE, so both are set.
    if (st & SS_CENTERIMAGE) fmt |= DT_SINGLELINE | DT_VCENTER;
    SetBkMode(hdc, TRANSPARENT);
    // Comes after controlColor, so that grey replaces any text colour set on the DC there.
    if (!IsWindowEnabled(h)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    RECT tr = rc;
    DrawTextA(hdc, t.c_str(), -1, &tr, fmt);
    break;
  }
  }
  if (st & SS_SUNKEN) DrawEdge(hdc, &rc, BDR_SUNKENOUTER, BF_RECT);
  SelectObject(hdc, oldFont);
}

} // namespace

LRESULT CALLBACK staticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Static* s = table().get(h);
  // Past this check only WM_NCCREATE can arrive with a null s, so the other cases may use it
  // freely.
  if (!s && msg != WM_NCCREATE) return DefWindowProcA(h, msg, wp, lp);
  switch (msg) {
  case WM_NCCREATE: table().create(h); return DefWindowProcA(h, msg, wp, lp);
  case WM_NCDESTROY: table().destroy(h); return DefWindowProcA(h, msg, wp, lp);
  case WM_ERASEBKGND: return 1;
  case WM_PAINT: {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(h, &ps);
    paint(h, hdc, s);
    EndPaint(h, &ps);
    return 0;
  }
  case WM_NCHITTEST: return (GetWindowLongA(h, GWL_STYLE) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
  case WM_GETDLGCODE: return DLGC_STATIC;
  case WM_LBUTTONDOWN:
    if (GetWindowLongA(h, GWL_STYLE) & SS_NOTIFY) notifyParent(h, STN_CLICKED);
    return 0;
  case WM_LBUTTONDBLCLK:
    if (GetWindowLongA(h, GWL_STYLE) & SS_NOTIFY) notifyParent(h, STN_DBLCLK);
    return 0;
  case WM_SETTEXT: {
    // The default procedure stores the new text first, so the repaint reads it.
    LRESULT r = DefWindowProcA(h, msg, wp, lp);
    InvalidateRect(h, nullptr, TRUE);
    return r;
  }
  case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
  case WM_SETFONT:
    // Only the handle is kept and it is not deleted here, so the font must outlive its use by the
    // control.
    s->font = reinterpret_cast<HFONT>(wp);
    if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
    return 0;
  case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
  default: return DefWindowProcA(h, msg, wp, lp);
  }
}

} // namespace bvctl
