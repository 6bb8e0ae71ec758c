// The modal dialog frame: window class, children, placement and the loop.
// The loop answers the dialog's queue through the dialog manager; when the
// queue is empty it runs the program's idle work (bvModalIdle), then asks
// the test's idle hook, acts out the next scripted answer, or (under test,
// with neither) ends the dialog instead of waiting for input that will
// never come.
#include "platform/comdlg/frame.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel.h"

namespace bvdlg {
namespace {

const char kClass[] = "BvDialogFrame";

Frame* frameOf(HWND hwnd) {
  return reinterpret_cast<Frame*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

LRESULT CALLBACK frameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  Frame* f = frameOf(hwnd);
  if (!f) return DefWindowProcA(hwnd, msg, wp, lp);
  if (f->ops && f->ops->message) {
    bool handled = false;
    LRESULT r = f->ops->message(f, msg, wp, lp, &handled);
    if (handled) return r;
  }
  switch (msg) {
  case WM_COMMAND:
    if (LOWORD(wp) == IDCANCEL && f->cancelId) end(f, f->cancelId);
    return 0;
  case WM_CLOSE: SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); return 0;
  case WM_ACTIVATE: {
    // Deactivation takes the focus away (a window manager moving the
    // keyboard elsewhere and back, say); coming back gives it to the control
    // that had it, so typed keys go on reaching the dialog's controls.
    HWND focus = GetFocus();
    bool inside = focus && (focus == hwnd || IsChild(hwnd, focus));
    if (LOWORD(wp) == WA_INACTIVE) {
      if (inside && focus != hwnd) f->savedFocus = focus;
      return 0;
    }
    if (inside && focus != hwnd) return 0;
    HWND to = f->savedFocus && IsWindow(f->savedFocus) && IsChild(hwnd, f->savedFocus) &&
                      IsWindowEnabled(f->savedFocus)
                  ? f->savedFocus
                  : f->firstFocus;
    if (!to) to = GetNextDlgTabItem(hwnd, nullptr, FALSE);
    if (to) SetFocus(to);
    return 0;
  }
  case DM_GETDEFID: return MAKELRESULT(f->defId, DC_HASDEFID);
  case DM_SETDEFID: f->defId = static_cast<int>(wp); return TRUE;
  case WM_NCDESTROY: SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0); break;
  default: break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

bool registerClass() {
  WNDCLASSA wc{};
  if (GetClassInfoA(nullptr, kClass, &wc)) return true;
  wc.style = CS_DBLCLKS | CS_SAVEBITS;
  wc.lpfnWndProc = frameProc;
  wc.cbWndExtra = static_cast<int>(3 * sizeof(LONG_PTR)); // the dialog-procedure words
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClass;
  return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HFONT dialogFont() {
  return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void place(Frame* f) {
  RECT r;
  GetWindowRect(f->hwnd, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (f->owner && IsWindowVisible(f->owner) && !IsIconic(f->owner))
    GetWindowRect(f->owner, &around);
  int x = around.left + ((around.right - around.left) - w) / 2;
  int y = around.top + ((around.bottom - around.top) - h) / 2;
  // Kept on the screen, whatever the owner's place.
  x = std::max(0, std::min(x, GetSystemMetrics(SM_CXSCREEN) - w));
  y = std::max(0, std::min(y, GetSystemMetrics(SM_CYSCREEN) - h));
  SetWindowPos(f->hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A button answer presses that button when the dialog has it (Cancel also
// through Escape's path); other answers go to the dialog.
bool actOut(Frame* f, const Answer& a) {
  if (a.kind == Answer::Button) {
    HWND b = GetDlgItem(f->hwnd, a.button);
    if (b && IsWindowEnabled(b)) {
      press(f, a.button);
      return true;
    }
    if (a.button == IDCANCEL && f->cancelId) {
      SendMessageA(f->hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return true;
    }
    return false;
  }
  return f->ops && f->ops->script && f->ops->script(f, a);
}

} // namespace

bool create(Frame* f, HWND owner, const char* title, int cw, int ch, DWORD extraStyle) {
  if (!registerClass()) return false;
  f->owner = owner && IsWindow(owner) ? GetAncestor(owner, GA_ROOT) : nullptr;
  f->title = title ? title : "";
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | extraStyle;
  DWORD ex = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  RECT r{0, 0, cw, ch};
  AdjustWindowRectEx(&r, style, FALSE, ex);
  f->hwnd = CreateWindowExA(ex, kClass, f->title.c_str(), style, 0, 0, r.right - r.left,
                            r.bottom - r.top, f->owner, nullptr, nullptr, f);
  return f->hwnd != nullptr;
}

HWND control(Frame* f, const char* cls, const char* text, DWORD style, int x, int y, int w, int h,
             int id, DWORD exStyle) {
  HWND c =
      CreateWindowExA(exStyle, cls, text ? text : "", WS_CHILD | WS_VISIBLE | style, x, y, w, h,
                      f->hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  if (c) SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(dialogFont()), FALSE);
  return c;
}

void end(Frame* f, int result) {
  if (f->done) return;
  f->done = true;
  f->result = result;
}

void press(Frame* f, int id) {
  SendMessageA(f->hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(f->hwnd, id)));
}

int run(Frame* f) {
  place(f);
  if (f->ops && f->ops->init) f->ops->init(f);
  bool disabled = f->owner && IsWindowEnabled(f->owner);
  if (disabled) EnableWindow(f->owner, FALSE);
  ShowWindow(f->hwnd, SW_SHOW);
  SetActiveWindow(f->hwnd);
  HWND focus = f->firstFocus ? f->firstFocus : GetDlgItem(f->hwnd, f->defId);
  if (!focus) focus = GetNextDlgTabItem(f->hwnd, nullptr, FALSE);
  if (focus) SetFocus(focus);
  UpdateWindow(f->hwnd);
  std::size_t record = recordShown(*f, disabled);
  if (f->ops && f->ops->shown && !f->done) f->ops->shown(f);
  bool answered = true;
  int idle = 0;
  bool quit = false;
  int quitCode = 0;
  while (!f->done && IsWindow(f->hwnd)) {
    MSG m;
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        // The dialog ends and the quit goes on to the loop outside.
        quit = true;
        quitCode = static_cast<int>(m.wParam);
        end(f, f->cancelId ? f->cancelId : f->fallbackId);
        break;
      }
      if ((m.message == WM_KEYDOWN || m.message == WM_CHAR) && f->ops && f->ops->key &&
          (m.hwnd == f->hwnd || IsChild(f->hwnd, m.hwnd)) && f->ops->key(f, m))
        continue;
      if (!IsDialogMessageA(f->hwnd, &m)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
      continue;
    }
    // The program's own idle work goes on while the dialog is up; a script
    // or the test's hook then acts as it would have without it.
    const bool worked = bvModalIdle() != FALSE;
    if (f->done || !IsWindow(f->hwnd)) break;
    if (idleHook(f->hwnd, f->kind, idle++)) continue;
    Answer a;
    if (takeAnswer(&a)) {
      if (!actOut(f, a)) {
        answered = false;
        end(f, f->fallbackId);
      }
      continue;
    }
    if (testMode()) {
      answered = false;
      end(f, f->fallbackId);
      continue;
    }
    if (!worked) WaitMessage();
  }
  if (!f->done) end(f, f->fallbackId);
  // The owner is enabled before the dialog goes, so that activation
  // returns to it.
  if (disabled) EnableWindow(f->owner, TRUE);
  if (f->owner && IsWindowVisible(f->owner)) SetActiveWindow(f->owner);
  if (IsWindow(f->hwnd)) DestroyWindow(f->hwnd);
  f->hwnd = nullptr;
  recordEnd(record, f->result, answered);
  if (quit) PostQuitMessage(quitCode);
  return f->result;
}

SIZE textSize(const char* text) {
  SIZE out{0, 0};
  HDC dc = GetDC(nullptr);
  if (!dc) return out;
  HGDIOBJ old = SelectObject(dc, dialogFont());
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  int lh = tm.tmHeight > 0 ? tm.tmHeight : 13;
  const char* s = text ? text : "";
  for (;;) {
    const char* nl = std::strchr(s, '\n');
    int n = static_cast<int>(nl ? nl - s : std::strlen(s));
    if (n > 0 && s[n - 1] == '\r') --n;
    SIZE line{0, 0};
    if (n > 0) GetTextExtentPoint32A(dc, s, n, &line);
    out.cx = std::max(out.cx, line.cx);
    out.cy += lh;
    if (!nl) break;
    s = nl + 1;
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return out;
}

int lineHeight() {
  return textSize("X").cy;
}

namespace {

int widthOf(HDC dc, const std::string& s) {
  SIZE sz{0, 0};
  if (!s.empty()) GetTextExtentPoint32A(dc, s.data(), static_cast<int>(s.size()), &sz);
  return sz.cx;
}

void wrapLine(HDC dc, const std::string& line, int maxWidth, std::string* out) {
  std::string current;
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t j = line.find(' ', i);
    if (j == std::string::npos) j = line.size();
    std::string word = line.substr(i, j - i);
    std::string candidate = current.empty() ? word : current + " " + word;
    if (widthOf(dc, candidate) <= maxWidth) {
      current = candidate;
    } else {
      if (!current.empty()) *out += current + "\n";
      current.clear();
      // A word too wide alone is cut where it stops fitting.
      while (widthOf(dc, word) > maxWidth && word.size() > 1) {
        std::size_t n = 1;
        while (n < word.size() && widthOf(dc, word.substr(0, n + 1)) <= maxWidth)
          ++n;
        *out += word.substr(0, n) + "\n";
        word.erase(0, n);
      }
      current = word;
    }
    i = j + 1;
  }
  *out += current;
}

} // namespace

std::string wrapText(const std::string& text, int maxWidth) {
  HDC dc = GetDC(nullptr);
  if (!dc) return text;
  HGDIOBJ old = SelectObject(dc, dialogFont());
  std::string out;
  std::size_t i = 0;
  for (;;) {
    std::size_t j = text.find('\n', i);
    std::string line = text.substr(i, j == std::string::npos ? std::string::npos : j - i);
    if (widthOf(dc, line) <= maxWidth)
      out += line;
    else
      wrapLine(dc, line, maxWidth, &out);
    if (j == std::string::npos) break;
    out += '\n';
    i = j + 1;
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return out;
}

} // namespace bvdlg
