// MessageBox: an icon, the text and a row of buttons on a dialog frame.
// Escape and the close box end it when it has a Cancel button (or is a
// lone OK, or a Yes/No question, which they answer No: the answer that
// changes nothing); a button's underlined letter presses it.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/comdlg/frame.h"
#include "platform/kernel.h"

namespace {

using namespace bvdlg;

struct ButtonDef {
  int id;
  const char* text;
};

struct ButtonSet {
  int count;
  ButtonDef buttons[3];
};

const ButtonSet kSets[] = {
    {1, {{IDOK, "OK"}}},
    {2, {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}},
    {3, {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}}},
    {3, {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}}},
    {2, {{IDYES, "&Yes"}, {IDNO, "&No"}}},
    {2, {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}}},
};

constexpr int kIconSize = 32;
const char kIconClass[] = "BvMessageIcon";

// The icon kind is kept in the window's user data.
LRESULT CALLBACK iconProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wp, lp);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  UINT icon = static_cast<UINT>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  COLORREF fill = icon == MB_ICONHAND          ? RGB(255, 0, 0)
                  : icon == MB_ICONEXCLAMATION ? RGB(255, 255, 0)
                                               : RGB(0, 0, 255);
  COLORREF ink = icon == MB_ICONEXCLAMATION ? RGB(0, 0, 0) : RGB(255, 255, 255);
  HBRUSH brush = CreateSolidBrush(fill);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ ob = SelectObject(dc, brush), op = SelectObject(dc, pen);
  if (icon == MB_ICONEXCLAMATION) {
    POINT tri[3] = {{kIconSize / 2, 1}, {kIconSize - 2, kIconSize - 3}, {1, kIconSize - 3}};
    Polygon(dc, tri, 3);
  } else {
    POINT round[32];
    for (int i = 0; i < 32; ++i) {
      double a = i * 6.283185307179586 / 32;
      round[i] = POINT{static_cast<LONG>(std::lround(15.5 + 14.5 * std::cos(a))),
                       static_cast<LONG>(std::lround(15.5 + 14.5 * std::sin(a)))};
    }
    Polygon(dc, round, 32);
  }
  SelectObject(dc, ob);
  SelectObject(dc, op);
  DeleteObject(brush);
  DeleteObject(pen);
  const char* mark = icon == MB_ICONHAND          ? "X"
                     : icon == MB_ICONQUESTION    ? "?"
                     : icon == MB_ICONEXCLAMATION ? "!"
                                                  : "i";
  LOGFONTA lf{};
  lf.lfHeight = -18;
  lf.lfWeight = FW_BOLD;
  std::strcpy(lf.lfFaceName, "Arial");
  HFONT font = CreateFontIndirectA(&lf);
  HGDIOBJ of = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ink);
  RECT r{0, icon == MB_ICONEXCLAMATION ? 4 : 0, kIconSize, kIconSize};
  DrawTextA(dc, mark, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, of);
  DeleteObject(font);
  EndPaint(hwnd, &ps);
  return 0;
}

bool registerIcon() {
  WNDCLASSA wc{};
  if (GetClassInfoA(nullptr, kIconClass, &wc)) return true;
  wc.lpfnWndProc = iconProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kIconClass;
  return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

struct Box {
  const ButtonSet* set;
};

LRESULT boxMessage(Frame* f, UINT msg, WPARAM wp, LPARAM, bool* handled) {
  if (msg != WM_COMMAND || HIWORD(wp) != BN_CLICKED) return 0;
  const ButtonSet* set = static_cast<Box*>(f->self)->set;
  int id = LOWORD(wp);
  for (int i = 0; i < set->count; ++i)
    if (set->buttons[i].id == id) {
      *handled = true;
      end(f, id);
    }
  return 0;
}

// A button's mnemonic letter presses it, as in the system's boxes.
bool boxKey(Frame* f, const MSG& m) {
  if (m.message != WM_CHAR) return false;
  int c = std::toupper(static_cast<unsigned char>(m.wParam));
  const ButtonSet* set = static_cast<Box*>(f->self)->set;
  for (int i = 0; i < set->count; ++i) {
    const char* amp = std::strchr(set->buttons[i].text, '&');
    if (amp && std::toupper(static_cast<unsigned char>(amp[1])) == c) {
      press(f, set->buttons[i].id);
      return true;
    }
  }
  return false;
}

const FrameOps kBoxOps = {boxMessage, nullptr, boxKey, nullptr, nullptr};

std::string withoutCarriageReturns(const char* text) {
  std::string out;
  for (const char* s = text; *s; ++s)
    if (!(s[0] == '\r' && s[1] == '\n')) out += *s;
  return out;
}

} // namespace

int bvdlg::messageBoxTitleRoom(const char* title) {
  // A window manager draws the caption in a font of its own, often larger
  // and bold, beside an icon and up to four buttons; a box as narrow as its
  // short text would show "E...!" for "Error!".
  const int buttons = 5 * GetSystemMetrics(SM_CXSIZE);
  const int borders = 2 * GetSystemMetrics(SM_CXFRAME);
  return static_cast<int>(textSize(title ? title : "").cx) * 3 / 2 + buttons + borders + 16;
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  UINT kind = type & MB_TYPEMASK;
  UINT icon = type & MB_ICONMASK;
  if (kind >= sizeof kSets / sizeof kSets[0] || icon > MB_ICONASTERISK ||
      (owner && !IsWindow(owner))) {
    SetLastError(owner && !IsWindow(owner) ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return 0;
  }
  const ButtonSet& set = kSets[kind];
  Box box{&set};
  Frame f;
  f.kind = BvDialogKind::MessageBox;
  f.ops = &kBoxOps;
  f.self = &box;
  f.text = text ? text : "";
  bool hasCancel = false;
  for (int i = 0; i < set.count; ++i)
    hasCancel |= set.buttons[i].id == IDCANCEL;
  f.cancelId = hasCancel ? IDCANCEL : kind == MB_OK ? IDOK : kind == MB_YESNO ? IDNO : 0;
  f.fallbackId = f.cancelId ? f.cancelId : set.buttons[set.count - 1].id;
  int def = static_cast<int>((type & MB_DEFMASK) >> 8);
  f.defId = set.buttons[def < set.count ? def : 0].id;

  // Long lines wrap at five eighths of the screen, as the system's boxes
  // do; a text taller than the screen is cut by it.
  int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  std::string shown = wrapText(withoutCarriageReturns(f.text.c_str()), screenW * 5 / 8);
  SIZE ts = textSize(shown.c_str());
  ts.cy = std::min<LONG>(ts.cy, screenH - 120);
  bool withIcon = icon != 0 && registerIcon();
  int tx = withIcon ? kMargin + kIconSize + 12 : kMargin + 4;
  int ty = kMargin;
  if (withIcon && ts.cy < kIconSize) ty += (kIconSize - ts.cy) / 2;
  int contentBottom = std::max<int>(ty + ts.cy, withIcon ? kMargin + kIconSize : 0);
  int by = contentBottom + 14;
  int rowW = set.count * kButtonW + (set.count - 1) * 6;
  const char* title = caption ? caption : "Error";
  int cw = std::max(
      {static_cast<int>(tx + ts.cx + kMargin + 4), rowW + 2 * kMargin, messageBoxTitleRoom(title)});
  cw = std::min(cw, screenW - 16); // the frame fits too
  int ch = by + kButtonH + kMargin;
  if (!create(&f, owner, title, cw, ch)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  if (withIcon) {
    HWND ic = control(&f, kIconClass, "", 0, kMargin, kMargin, kIconSize, kIconSize, -1);
    if (ic) SetWindowLongPtrA(ic, GWLP_USERDATA, static_cast<LONG_PTR>(icon));
  }
  control(&f, "STATIC", shown.c_str(), SS_LEFT | SS_NOPREFIX, tx, ty, ts.cx + 4, ts.cy, 0xFFFF);
  int bx = (cw - rowW) / 2;
  for (int i = 0; i < set.count; ++i) {
    const ButtonDef& b = set.buttons[i];
    DWORD style =
        WS_TABSTOP | (b.id == f.defId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | (i == 0 ? WS_GROUP : 0);
    control(&f, "BUTTON", b.text, style, bx + i * (kButtonW + 6), by, kButtonW, kButtonH, b.id);
  }
  return run(&f);
}
