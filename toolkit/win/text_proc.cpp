// The procedure of text controls (texts, multilines and the edit box of
// lists). Every typed character, navigation or delete key, cut and paste
// is applied by the control first and then offered to the element's change
// callback with the text it produced; the callback keeps it, refuses it
// (the control is put back exactly), types another character instead, or
// ends the loop. Input masks are checked on every change that stays.
//
// The caret is put back and moved to the end with selections set directly,
// never with synthetic key strokes, so the callback sees no key the user
// did not press; a change made inside a change (a cut the control does for
// Shift+Delete, a paste for Ctrl+V) is offered once, as the outer one.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "toolkit/win/driver.h"
#include "toolkit/win/predefined_common.h"
#include "toolkit/win/text_mask.h"

namespace {

// Laid out as the MASK setter's record under __VOKWIN_TXTINFO__.
struct MaskRecordView {
  VokTextMaskNode* chain;
  int state;
};

// 0, 1 after a rejected character until its key is released, 2 while the
// caret goes back.
int rejection = 0;
bool caretHidden = false;
int rememberedCaret = 0;
// Set while the control applies a change that is being offered.
int offering = 0;

bool isText(VokElement* e) {
  return e->type == vokTypeText;
}
bool isMultiline(VokElement* e) {
  return e->type == vokTypeMultiline;
}
bool isList(VokElement* e) {
  return e->type == vokTypeList;
}

WNDPROC savedProc(VokElement* e) {
  return reinterpret_cast<WNDPROC>(
      const_cast<char*>(VokGetAttributeLocal(e, "__VOKWIN_TEXTOLDPROC__")));
}

LRESULT callSaved(VokElement* e, HWND window, UINT message, WPARAM wp, LPARAM lp) {
  WNDPROC proc = savedProc(e);
  return proc ? CallWindowProcA(proc, window, message, wp, lp) : 0;
}

// The control's text with line ends as the toolkit keeps them (bare "\n").
std::string textOf(HWND window) {
  int n = GetWindowTextLengthA(window);
  std::string s(static_cast<std::size_t>(n > 0 ? n : 0) + 1, '\0');
  GetWindowTextA(window, s.data(), n + 1);
  s.resize(strlen(s.c_str()));
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
  return out;
}

void setText(HWND window, const std::string& text) {
  char* crlf = vokwinLfToCrLf(text.c_str());
  SetWindowTextA(window, crlf ? crlf : "");
  free(crlf);
}

void selection(HWND window, int* start, int* end) {
  DWORD a = 0, b = 0;
  SendMessageA(window, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  *start = static_cast<int>(a);
  *end = static_cast<int>(b);
}

// The caret's index: the end of the selection, unless only its start lies
// on the caret's line.
int caretIndex(HWND window) {
  int a, b;
  selection(window, &a, &b);
  if (a == b) return a;
  LRESULT line = SendMessageA(window, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0);
  LRESULT la = SendMessageA(window, EM_LINEFROMCHAR, static_cast<WPARAM>(a), 0);
  LRESULT lb = SendMessageA(window, EM_LINEFROMCHAR, static_cast<WPARAM>(b), 0);
  return line == la && line != lb ? a : b;
}

struct State {
  VokElement* element;
  HWND window;
  std::string value;
  int start, end, caret;
  SCROLLINFO h{}, v{};
};

void saveState(State* s, VokElement* e, HWND window) {
  s->element = e;
  s->window = window;
  s->value = textOf(window);
  selection(window, &s->start, &s->end);
  s->caret = caretIndex(window);
  s->h.cbSize = s->v.cbSize = sizeof(SCROLLINFO);
  s->h.fMask = s->v.fMask = SIF_ALL;
  GetScrollInfo(window, SB_HORZ, &s->h);
  if (isMultiline(e)) GetScrollInfo(window, SB_VERT, &s->v);
}

void restoreState(const State& s, const std::string* compare) {
  if (!compare || textOf(s.window) == *compare) setText(s.window, s.value);
  int anchor = s.caret == s.start ? s.end : s.start;
  SendMessageA(s.window, EM_SETSEL, static_cast<WPARAM>(anchor), static_cast<LPARAM>(s.caret));
  if (isMultiline(s.element)) {
    SendMessageA(s.window, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, s.v.nPos), 0);
    SCROLLINFO v = s.v, h = s.h;
    // The bars are put back as they were, never taken away.
    v.fMask |= SIF_DISABLENOSCROLL;
    h.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(s.window, SB_VERT, &v, TRUE);
    SetScrollInfo(s.window, SB_HORZ, &h, TRUE);
    SendMessageA(s.window, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, s.h.nPos), 0);
  }
}

void keepCopy(VokElement* e, const char* name, const char* value) {
  VokSetAttributeRawCopy(e, name, value);
}

const char* changeCallbackName(VokElement* e) {
  return isList(e) ? "EDIT_CB" : "ACTION";
}

void caretCallback(VokElement* e, HWND window) {
  VokFunction f = vokwinCallback(e, "CARET_CB");
  if (!f) return;
  int start, end;
  selection(window, &start, &end);
  int line = 1, column = start + 1;
  if (isMultiline(e)) {
    line = static_cast<int>(SendMessageA(window, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0)) + 1;
    column = start + 1 -
             static_cast<int>(SendMessageA(window, EM_LINEINDEX, static_cast<WPARAM>(-1), 0));
  }
  const char* row = VokGetAttributeLocal(e, "_WINCARETROW");
  const char* col = VokGetAttributeLocal(e, "_WINCARETCOL");
  if (row && col && atoi(row) == line && atoi(col) == column) return;
  VokSetAttributeFormat(e, "_WINCARETROW", "%d", line);
  VokSetAttributeFormat(e, "_WINCARETCOL", "%d", column);
  vokFnAs<VokSizeCb>(f)(e, line, column);
}

// Offers one change; 1 when a replacement character was typed.
int textAction(VokElement* e, VokFunction callback, HWND window, UINT message, WPARAM wp, LPARAM lp,
               const std::string& old, int key) {
  State saved;
  saveState(&saved, e, window);
  const char* c = VokGetAttribute(e, "CARET");
  const char* s = VokGetAttribute(e, "SELECTION");
  std::string caret = c ? c : "", sel = s ? s : "";
  bool hadCaret = c != nullptr, hadSel = s != nullptr;
  // A single-line text never takes Enter itself.
  if (!(isText(e) && message == WM_CHAR && wp == 13)) {
    ++offering;
    callSaved(e, window, message, wp, lp);
    --offering;
  }
  std::string now = textOf(window);
  keepCopy(e, "VALUE", old.c_str());
  if (hadCaret) keepCopy(e, "CARET", caret.c_str());
  if (hadSel) keepCopy(e, "SELECTION", sel.c_str());
  VokSetAttributeRaw(e, "IGNORE_DRIVER_VOKWIN", "1");
  std::string arg = now;
  int r = vokFnAs<VokTextCb>(callback)(e, key ? key : static_cast<int>(wp), arg.data());
  VokSetAttributeRaw(e, "IGNORE_DRIVER_VOKWIN", nullptr);
  VokSetAttributeRaw(e, "VALUE", nullptr);
  VokSetAttributeRaw(e, "CARET", nullptr);
  VokSetAttributeRaw(e, "SELECTION", nullptr);
  if (r == VOK_IGNORE) {
    restoreState(saved, &now);
    return 0;
  }
  if (r == VOK_CLOSE) {
    restoreState(saved, &now);
    vokwinEndLoop(GetParent(window));
    return 0;
  }
  // Only a character code types a replacement; VOK_DEFAULT, VOK_PASS_ON and
  // any other value keep the change.
  if (r < 1 || r > 255) return 0;
  restoreState(saved, nullptr);
  callSaved(e, window, WM_CHAR, static_cast<WPARAM>(r), message == WM_CHAR ? lp : 0);
  return 1;
}

MaskRecordView* maskOf(VokElement* e) {
  if (isMultiline(e)) return nullptr;
  return reinterpret_cast<MaskRecordView*>(
      const_cast<char*>(VokGetAttributeLocal(e, "__VOKWIN_TXTINFO__")));
}

void maskAfterChar(VokElement* e, HWND window, WPARAM wp, const std::string& old) {
  MaskRecordView* record = maskOf(e);
  if (!record) return;
  std::string value = textOf(window);
  // Room for every character a pattern can force: never more than its nodes.
  char forced[1024];
  forced[0] = 0;
  record->state =
      vokTextMaskCheck(record->chain, value.c_str(), forced, static_cast<int>(sizeof forced));
  if (record->state == VOKTEXTMASK_NO) {
    setText(window, old);
    rejection = 1;
    if (!caretHidden) {
      HideCaret(window);
      caretHidden = true;
    }
  } else if (forced[0] && wp == 8) {
    record->state = VOKTEXTMASK_BEGINNING;
  } else if (forced[0]) {
    std::string filled = value + forced;
    setText(window, filled);
    int end = static_cast<int>(filled.size());
    SendMessageA(window, EM_SETSEL, static_cast<WPARAM>(end), end);
    record->state = vokTextMaskCheck(record->chain, filled.c_str(), nullptr, 0);
  }
}

bool navigationKey(WPARAM vk) {
  switch (vk) {
  case VK_DELETE:
  case VK_UP:
  case VK_DOWN:
  case VK_LEFT:
  case VK_RIGHT:
  case VK_PRIOR:
  case VK_NEXT:
  case VK_HOME:
  case VK_END: return true;
  default: return false;
  }
}

// The code a navigation key is offered with. Shift+Delete has no key code:
// the control cuts the selection, so it is offered as the cut it is.
int navigationCode(WPARAM vk) {
  int code = vokwinKeyFromVirtual(static_cast<int>(vk));
  if (code == 0 && vk == VK_DELETE && (GetKeyState(VK_SHIFT) & 0x8000)) return 24;
  return code;
}

void defaultButton(VokElement* e, HWND window, const char* which) {
  VokElement* button = vokDialogDefaultButton(VokDialogOf(e), which);
  // As the dialog's own default buttons: a button only, and its VOK_CLOSE
  // ends the loop.
  if (button && button->type == vokTypeButton) vokwinCallAction(window, button);
}

LRESULT dialogCode(VokElement* e, HWND window, LPARAM lp) {
  const MSG* m = reinterpret_cast<const MSG*>(lp);
  bool keyDown = m && (m->message == WM_KEYDOWN || m->message == WM_SYSKEYDOWN);
  if (isMultiline(e)) {
    if (!keyDown) return DLGC_WANTALLKEYS;
    if (m->wParam == VK_ESCAPE) {
      defaultButton(e, window, "DEFAULTESC");
      return DLGC_WANTALLKEYS;
    }
    // Ctrl+Tab leaves the multiline: the dialog moves the focus once.
    if (m->wParam == VK_TAB && (GetKeyState(VK_CONTROL) & 0x8000)) return 0;
    return DLGC_WANTALLKEYS;
  }
  if (isList(e)) {
    if (keyDown && m->wParam == VK_ESCAPE) defaultButton(e, window, "DEFAULTESC");
    if (keyDown && m->wParam == VK_RETURN) defaultButton(e, window, "DEFAULTENTER");
    return 0x83;
  }
  return 0x81;
}

} // namespace

int vokwinTextAction(VokElement* element, VokFunction callback, HWND window, UINT message,
                     WPARAM wp, LPARAM lp, const char* old, int key) {
  if (!element || !callback) return 0;
  return textAction(element, callback, window, message, wp, lp, old ? old : "", key);
}

void vokwinCaretCallback(VokElement* element) {
  if (!element) return;
  HWND w = vokwinWindowOf(element);
  if (isList(element))
    w = reinterpret_cast<HWND>(const_cast<char*>(VokGetAttributeLocal(element, "_EDITBOX_VOKWIN")));
  if (w) caretCallback(element, w);
}

void vokwinCallMaskFail(VokElement* element, int state) {
  VokFunction f = vokwinCallback(element, "MASK_CB");
  if (f) vokFnAs<VokIntCb>(f)(element, state);
}

void vokwinTextReset(void) {
  rejection = 0;
  caretHidden = false;
  rememberedCaret = 0;
  offering = 0;
}

LRESULT CALLBACK vokwinTextProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if (vokwinIsCreationMessage(message)) return DefWindowProcA(window, message, wp, lp);
  VokElement* e = VokElementOfWindow(window);
  if (!e || !(isText(e) || isMultiline(e) || isList(e))) return 0;
  VokFunction f = vokwinCallback(e, changeCallbackName(e));
  bool masked = !isMultiline(e);
  switch (message) {
  case WM_CHAR: {
    if (offering) return callSaved(e, window, message, wp, lp);
    // Ctrl+X and Ctrl+V are the cut and the paste: offered as such, once.
    if (wp == 0x18 || wp == 0x16) {
      SendMessageA(window, wp == 0x18 ? WM_CUT : WM_PASTE, 0, 0);
      return 0;
    }
    std::string old = textOf(window);
    if (f) {
      if (!textAction(e, f, window, message, wp, lp, old, 0)) {
        caretCallback(e, window);
        return 0;
      }
    } else {
      callSaved(e, window, message, wp, lp);
    }
    maskAfterChar(e, window, wp, old);
    caretCallback(e, window);
    return 0;
  }
  case WM_KEYDOWN:
    if (masked && rejection == 0) {
      rememberedCaret = caretIndex(window);
      if (wp == VK_RETURN || wp == VK_ESCAPE) PostMessageA(window, WM_CHAR, wp, lp);
    }
    if (isList(e) && wp == VK_TAB) {
      VokFocusNext(e);
      return 0;
    }
    if (f && navigationKey(wp) && !offering) {
      textAction(e, f, window, message, wp, lp, textOf(window), navigationCode(wp));
      return 0;
    }
    caretCallback(e, window);
    return callSaved(e, window, message, wp, lp);
  case WM_KEYUP:
    if (masked && rejection == 1) {
      callSaved(e, window, message, wp, lp);
      rejection = 2;
      SendMessageA(window, EM_SETSEL, static_cast<WPARAM>(rememberedCaret), rememberedCaret);
      rejection = 0;
      if (caretHidden) {
        ShowCaret(window);
        caretHidden = false;
      }
      vokwinCallMaskFail(e, 0);
      return 0;
    }
    caretCallback(e, window);
    return callSaved(e, window, message, wp, lp);
  case WM_CUT:
  case WM_PASTE:
    if (f && !offering) {
      textAction(e, f, window, message, wp, lp, textOf(window), message == WM_CUT ? 24 : 22);
      return 0;
    }
    return callSaved(e, window, message, wp, lp);
  case WM_LBUTTONDOWN:
  case WM_LBUTTONUP:
  case WM_LBUTTONDBLCLK:
  case WM_MBUTTONDOWN:
  case WM_MBUTTONUP:
  case WM_MBUTTONDBLCLK:
  case WM_RBUTTONDOWN:
  case WM_RBUTTONUP:
  case WM_RBUTTONDBLCLK: caretCallback(e, window); return callSaved(e, window, message, wp, lp);
  case WM_GETDLGCODE: return dialogCode(e, window, lp);
  default: return callSaved(e, window, message, wp, lp);
  }
}

char* vokwinLfToCrLf(const char* text) {
  if (!text) return nullptr;
  size_t extra = 0, n = 0;
  for (; text[n]; ++n)
    if (text[n] == '\n' && (n == 0 || text[n - 1] != '\r')) ++extra;
  char* out = static_cast<char*>(malloc(n + extra + 1));
  if (!out) return nullptr;
  size_t j = 0;
  for (size_t i = 0; i < n; ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out[j++] = '\r';
    out[j++] = text[i];
  }
  out[j] = '\0';
  return out;
}
