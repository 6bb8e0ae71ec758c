// The dialog manager's keyboard navigation: Tab and Shift+Tab over shown,
// enabled WS_TABSTOP controls, arrows within a WS_GROUP range (an auto radio
// button reached this way is clicked), Enter to the focused push button or
// the default id, Esc to IDCANCEL, Alt with a letter to the button or label
// that has it as its mnemonic ("&Apply"). Each key down asks the focused
// control once with WM_GETDLGCODE what it wants for itself; everything not
// used for navigation is translated and dispatched.
#include <cctype>
#include <strings.h>

#include "platform/kernel.h"
#include "platform/standard_controls.h"
#include "platform/user/wm_state.h"

using namespace bvwm;

namespace {

// Controls of the dialog in z-order, descending into WS_EX_CONTROLPARENT
// children.
void controlsOf(HWND parent, std::vector<HWND>* out) {
  Window* w = find(parent);
  if (!w) return;
  for (HWND h : w->children) {
    Window* c = find(h);
    if (!c) continue;
    if ((c->exStyle & WS_EX_CONTROLPARENT) && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED))
      controlsOf(h, out);
    else
      out->push_back(h);
  }
}

bool usable(HWND h) {
  Window* w = find(h);
  return w && reallyVisible(w) && !(w->style & WS_DISABLED);
}

DWORD styleOf(HWND h) {
  Window* w = find(h);
  return w ? w->style : 0;
}

} // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  Lock g(state().lock);
  if (!find(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  std::vector<HWND> list;
  controlsOf(dialog, &list);
  int n = static_cast<int>(list.size());
  if (n == 0) return nullptr;
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (list[i] == control) at = i;
  int step = previous ? -1 : 1;
  int start = at < 0 ? (previous ? n : -1) : at;
  for (int k = 1; k <= n; ++k) {
    int i = ((start + step * k) % n + n) % n;
    if (usable(list[i]) && (styleOf(list[i]) & WS_TABSTOP)) return list[i];
  }
  return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  Lock g(state().lock);
  if (!find(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  std::vector<HWND> list;
  controlsOf(dialog, &list);
  int n = static_cast<int>(list.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (list[i] == control) at = i;
  if (at < 0) return n ? list[0] : nullptr;
  // The group runs from the last WS_GROUP control at or before this one to
  // the control before the next WS_GROUP control.
  int first = at;
  while (first > 0 && !(styleOf(list[first]) & WS_GROUP))
    --first;
  int last = at + 1;
  while (last < n && !(styleOf(list[last]) & WS_GROUP))
    ++last;
  int size = last - first;
  for (int k = 1; k < size; ++k) {
    int off = ((at - first + (previous ? -k : k)) % size + size) % size;
    if (usable(list[first + off])) return list[first + off];
  }
  return control;
}

namespace {

void command(HWND dialog, int id, HWND control) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

LRESULT dlgCode(HWND focus, LPMSG msg) {
  return focus ? SendMessageA(focus, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
}

BOOL dispatch(LPMSG msg) {
  TranslateMessage(msg);
  DispatchMessageA(msg);
  return TRUE;
}

// The character a control's text marks with "&", upper-cased; 0 for none
// ("&&" is a plain "&").
int mnemonicOf(const char* text) {
  for (const char* p = text; *p; ++p) {
    if (*p != '&') continue;
    if (p[1] == '&') {
      ++p;
      continue;
    }
    return p[1] ? std::toupper(static_cast<unsigned char>(p[1])) : 0;
  }
  return 0;
}

// Alt with a letter: the first button or label after the focus, in the
// dialog's order and round again, whose mnemonic it is. A button is pressed
// (a check box or radio button takes the focus and turns); a label gives
// the focus to the first control after it that takes input. False when no
// control has that mnemonic.
bool mnemonic(HWND dialog, HWND focus, int key) {
  key = std::toupper(key & 0xFF);
  if (key <= ' ') return false;
  std::vector<HWND> list;
  std::vector<bool> usableAt;
  {
    Lock g(state().lock);
    controlsOf(dialog, &list);
    for (HWND h : list)
      usableAt.push_back(usable(h));
  }
  const int n = static_cast<int>(list.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (list[i] == focus) at = i;
  for (int k = 1; k <= n; ++k) {
    const int i = (at + k) % n;
    HWND h = list[i];
    if (!usableAt[i]) continue;
    const LRESULT code = SendMessageA(h, WM_GETDLGCODE, 0, 0);
    if (!(code & (DLGC_BUTTON | DLGC_STATIC))) continue;
    char cls[16] = "";
    GetClassNameA(h, cls, sizeof cls);
    if ((code & DLGC_STATIC) && !strcasecmp(cls, "STATIC") &&
        (GetWindowLongA(h, GWL_STYLE) & SS_NOPREFIX))
      continue;
    char text[256] = "";
    GetWindowTextA(h, text, sizeof text);
    if (mnemonicOf(text) != key) continue;
    if (code & DLGC_STATIC) {
      for (int j = 1; j < n; ++j) {
        const int next = (i + j) % n;
        if (!usableAt[next]) continue;
        if (SendMessageA(list[next], WM_GETDLGCODE, 0, 0) & DLGC_STATIC) continue;
        SetFocus(list[next]);
        break;
      }
      return true;
    }
    if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && GetFocus() != h) SetFocus(h);
    SendMessageA(h, BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

} // namespace

BOOL IsDialogMessageA(HWND dialog, LPMSG msg) {
  if (!msg || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  HWND focus = GetFocus();
  if (focus && focus != dialog && !IsChild(dialog, focus)) focus = nullptr;
  if (msg->message == WM_CHAR) {
    LRESULT code = dlgCode(msg->hwnd, msg);
    if (msg->wParam == '\t' && !(code & (DLGC_WANTTAB | DLGC_WANTCHARS | DLGC_WANTALLKEYS)))
      return TRUE;
    DispatchMessageA(msg);
    return TRUE;
  }
  if (msg->message == WM_SYSCHAR && mnemonic(dialog, focus, static_cast<int>(msg->wParam)))
    return TRUE;
  if (msg->message != WM_KEYDOWN) return dispatch(msg);
  LRESULT code = dlgCode(msg->hwnd, msg);
  if (code & DLGC_WANTALLKEYS) return dispatch(msg);
  bool shift = GetKeyState(VK_SHIFT) < 0;
  switch (msg->wParam) {
  case VK_TAB: {
    if (code & DLGC_WANTTAB) return dispatch(msg);
    HWND next = GetNextDlgTabItem(dialog, focus, shift);
    if (next) SetFocus(next);
    return TRUE;
  }
  case VK_LEFT:
  case VK_UP:
  case VK_RIGHT:
  case VK_DOWN: {
    if (code & DLGC_WANTARROWS) return dispatch(msg);
    if (!focus) return TRUE;
    bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
    HWND next = GetNextDlgGroupItem(dialog, focus, back);
    if (next && next != focus) {
      SetFocus(next);
      MSG probe = *msg;
      probe.hwnd = next;
      if (dlgCode(next, &probe) & DLGC_RADIOBUTTON) SendMessageA(next, BM_CLICK, 0, 0);
    }
    return TRUE;
  }
  case VK_RETURN: {
    LRESULT fc = focus == msg->hwnd ? code : focus ? dlgCode(focus, msg) : 0;
    if (focus && (fc & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
      command(dialog, GetDlgCtrlID(focus), focus);
      return TRUE;
    }
    LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
    command(dialog, id, GetDlgItem(dialog, id));
    return TRUE;
  }
  case VK_ESCAPE: command(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL)); return TRUE;
  default: return dispatch(msg);
  }
}
