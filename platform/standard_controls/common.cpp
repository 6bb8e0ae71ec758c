// Registration of the standard classes and the helpers every control uses:
// parent notifications, WM_CTLCOLOR*, fonts, DrawEdge, DrawText, the
// system colour brushes and the clipboard: the display's when it has one
// (another program may own it), else the process's own text.
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/handles.h"
#include "platform/kernel.h"
#include "platform/screen/screen.h"
#include "platform/standard_controls/clipboard.h"
#include "platform/standard_controls/controls_internal.h"

namespace bvctl {

void notifyParent(HWND hwnd, UINT code) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  int id = GetDlgCtrlID(hwnd);
  SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id & 0xFFFF, code), reinterpret_cast<LPARAM>(hwnd));
}

HBRUSH controlColor(HWND hwnd, HDC hdc, UINT message, int fallback) {
  int text = fallback == COLOR_WINDOW ? COLOR_WINDOWTEXT : COLOR_BTNTEXT;
  SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? text : COLOR_GRAYTEXT));
  SetBkColor(hdc, GetSysColor(fallback));
  HWND parent = GetParent(hwnd);
  HBRUSH b = nullptr;
  if (parent)
    b = reinterpret_cast<HBRUSH>(SendMessageA(parent, message, reinterpret_cast<WPARAM>(hdc),
                                              reinterpret_cast<LPARAM>(hwnd)));
  return b ? b : GetSysColorBrush(fallback);
}

HFONT controlFont(HFONT set) {
  return set ? set : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int lineHeight(HDC hdc) {
  TEXTMETRICA tm{};
  GetTextMetricsA(hdc, &tm);
  return tm.tmHeight > 0 ? tm.tmHeight : 13;
}

int fontLineHeight(HFONT set) {
  HDC hdc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(hdc, controlFont(set));
  int h = lineHeight(hdc);
  SelectObject(hdc, old);
  ReleaseDC(nullptr, hdc);
  return h;
}

} // namespace bvctl

using namespace bvctl;

bool bvRegisterStandardClass(LPCSTR name) {
  if (!name || IS_INTRESOURCE(name)) return false;
  struct Std {
    const char* name;
    WNDPROC proc;
    UINT style;
  };
  static const Std table[] = {
      {"BUTTON", buttonProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW},
      {"STATIC", staticProc, CS_DBLCLKS | CS_PARENTDC},
      {"EDIT", editProc, CS_DBLCLKS | CS_PARENTDC},
      {"LISTBOX", listboxProc, CS_DBLCLKS | CS_PARENTDC},
      {"ComboLBox", listboxProc, CS_DBLCLKS | CS_SAVEBITS},
      {"COMBOBOX", comboProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW},
      {"tooltips_class32", tooltipProc, CS_DBLCLKS | CS_SAVEBITS},
  };
  for (const Std& s : table) {
    if (strcasecmp(s.name, name) != 0) continue;
    WNDCLASSA wc{};
    wc.style = s.style | CS_GLOBALCLASS;
    wc.lpfnWndProc = s.proc;
    wc.hCursor = LoadCursorA(nullptr, strcasecmp(s.name, "EDIT") == 0 ? IDC_IBEAM : IDC_ARROW);
    wc.lpszClassName = s.name;
    // Never asks GetClassInfo: that call comes back here for a missing class.
    return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }
  return false;
}

HBRUSH GetSysColorBrush(int index) {
  // One solid brush per colour for the process, made on first use and kept
  // while its handle lives (a GDI reset frees it; it is made again).
  // Lock order: platform/LOCKS.md.
  static std::mutex m;
  static HBRUSH brushes[32] = {};
  if (index < 0 || index >= 32) return nullptr;
  std::lock_guard<std::mutex> g(m);
  HBRUSH& b = brushes[index];
  // A GDI reset kills every handle: the handle must still name a brush.
  // Asked of the handle table, not by selecting it into a DC made for it:
  // frames and scroll bars ask for a brush at every edge they draw.
  bool alive = b && bvHandleGet(b, BvHandleKind::Brush) != nullptr;
  if (!alive) b = CreateSolidBrush(GetSysColor(index));
  return b;
}

BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags) {
  if (!hdc || !rect) return FALSE;
  RECT r = *rect;
  auto line = [&](int x0, int y0, int x1, int y1, int color) {
    RECT f{x0, y0, x1, y1};
    FillRect(hdc, &f, GetSysColorBrush(color));
  };
  // Outer ring, then inner ring: top-left colour and bottom-right colour.
  auto ring = [&](int tl, int br) {
    if (flags & BF_TOP) line(r.left, r.top, r.right, r.top + 1, tl);
    if (flags & BF_LEFT) line(r.left, r.top, r.left + 1, r.bottom, tl);
    if (flags & BF_BOTTOM) line(r.left, r.bottom - 1, r.right, r.bottom, br);
    if (flags & BF_RIGHT) line(r.right - 1, r.top, r.right, r.bottom, br);
    if (flags & BF_TOP) r.top++;
    if (flags & BF_LEFT) r.left++;
    if (flags & BF_BOTTOM) r.bottom--;
    if (flags & BF_RIGHT) r.right--;
  };
  bool mono = flags & BF_MONO, flat = flags & BF_FLAT;
  UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
  if (outer) {
    if (mono)
      ring(COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
    else if (flat)
      ring(COLOR_BTNSHADOW, COLOR_BTNSHADOW);
    else if (outer & BDR_RAISEDOUTER)
      ring((flags & BF_SOFT) ? COLOR_3DHILIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW);
    else
      ring((flags & BF_SOFT) ? COLOR_3DDKSHADOW : COLOR_3DSHADOW, COLOR_3DHILIGHT);
  }
  if (inner) {
    if (mono || flat)
      ring(COLOR_BTNFACE, COLOR_BTNFACE);
    else if (inner & BDR_RAISEDINNER)
      ring((flags & BF_SOFT) ? COLOR_3DLIGHT : COLOR_3DHILIGHT, COLOR_3DSHADOW);
    else
      ring((flags & BF_SOFT) ? COLOR_3DSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT);
  }
  if ((flags & BF_MIDDLE) && r.left < r.right && r.top < r.bottom)
    FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

int DrawTextA(HDC hdc, LPCSTR text, int length, LPRECT rect, UINT format) {
  if (!hdc || !text || !rect) return 0;
  std::string all = length < 0 ? std::string(text)
                               : std::string(text, strnlen(text, static_cast<size_t>(length)));
  std::vector<std::string> lines;
  if (format & DT_SINGLELINE) {
    for (char& c : all)
      if (c == '\r' || c == '\n') c = ' ';
    lines.push_back(all);
  } else {
    std::string cur;
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i] == '\r') continue;
      if (all[i] == '\n') {
        lines.push_back(cur);
        cur.clear();
      } else {
        cur += all[i];
      }
    }
    lines.push_back(cur);
  }
  int h = lineHeight(hdc);
  int total = h * static_cast<int>(lines.size());
  int y = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      y = rect->top + (rect->bottom - rect->top - h) / 2;
    else if (format & DT_BOTTOM)
      y = rect->bottom - h;
  }
  int widest = 0;
  for (const std::string& raw : lines) {
    // Strip the prefix marks, remembering the underlined character.
    std::string shown;
    int mnemonic = -1;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (!(format & DT_NOPREFIX) && raw[i] == '&' && i + 1 < raw.size()) {
        ++i;
        if (raw[i] != '&') mnemonic = static_cast<int>(shown.size());
      }
      shown += raw[i];
    }
    SIZE sz{};
    GetTextExtentPoint32A(hdc, shown.c_str(), static_cast<int>(shown.size()), &sz);
    if (sz.cx > widest) widest = sz.cx;
    int x = rect->left;
    if (format & DT_CENTER)
      x = rect->left + (rect->right - rect->left - sz.cx) / 2;
    else if (format & DT_RIGHT)
      x = rect->right - sz.cx;
    if (!(format & DT_CALCRECT)) {
      UINT oldAlign = SetTextAlign(hdc, TA_LEFT | TA_TOP);
      TextOutA(hdc, x, y, shown.c_str(), static_cast<int>(shown.size()));
      if (mnemonic >= 0 && !(format & DT_HIDEPREFIX)) {
        SIZE before{}, one{};
        GetTextExtentPoint32A(hdc, shown.c_str(), mnemonic, &before);
        GetTextExtentPoint32A(hdc, shown.c_str() + mnemonic, 1, &one);
        TEXTMETRICA tm{};
        GetTextMetricsA(hdc, &tm);
        HPEN pen = CreatePen(PS_SOLID, 1, GetTextColor(hdc));
        HGDIOBJ old = SelectObject(hdc, pen);
        MoveToEx(hdc, x + before.cx, y + tm.tmAscent + 1, nullptr);
        LineTo(hdc, x + before.cx + one.cx, y + tm.tmAscent + 1);
        SelectObject(hdc, old);
        DeleteObject(pen);
      }
      SetTextAlign(hdc, oldAlign);
    }
    y += h;
  }
  if (format & DT_CALCRECT) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + total;
  }
  return total;
}

namespace {
// Lock order: platform/LOCKS.md.
std::mutex clipMutex;
std::string clipText;
} // namespace

void bvClipboardSetText(const std::string& text) {
  {
    std::lock_guard<std::mutex> g(clipMutex);
    clipText = text;
  }
  if (auto own = bvScreen().clipboardOwn) own(text);
}

std::string bvClipboardText() {
  if (auto ask = bvScreen().clipboardText) {
    // The owner's text; ours stands only while the layer still owns it.
    std::string theirs;
    bool ours = false;
    if (!ask(&theirs, &ours)) return std::string();
    if (!ours) return theirs;
  }
  std::lock_guard<std::mutex> g(clipMutex);
  return clipText;
}
