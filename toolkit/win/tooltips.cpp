// Tooltips of controls: one process-wide tooltip window, made on first
// use; each control is registered with it once and its text updated.
#include <cstdlib>

#include "toolkit/win/driver.h"

namespace {

HWND tipWindow = nullptr;

void createTipWindow() {
  if (tipWindow && IsWindow(tipWindow)) return;
  tipWindow = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
}

// The control's own window doubles as the tool's id (TTF_IDISHWND), and TTF_SUBCLASS lets the
// tooltip window watch that control's mouse messages itself, so nobody has to relay them.
void registerTool(VokElement* element, const char* text) {
  HWND window = vokwinWindowOf(element);
  char* converted = vokwinLfToCrLf(text);
  TOOLINFOA info{};
  info.cbSize = sizeof(info);
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = window;
  info.uId = reinterpret_cast<UINT_PTR>(window);
  info.lpszText = converted;
  // A control is registered once; later texts update it.
  if (!VokGetAttributeLocal(element, "_VOKWIN_TIPTOOL")) {
    SendMessageA(tipWindow, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info));
    VokSetAttributeRaw(element, "_VOKWIN_TIPTOOL", "YES");
  }
  // Sent after a first registration too, where it repeats the text just added; on later calls it
  // alone changes the text.
  SendMessageA(tipWindow, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&info));
  // Setting a maximum width is what makes a tooltip honour line breaks; without it the text stays
  // on one line.
  SendMessageA(tipWindow, TTM_SETMAXTIPWIDTH, 0, 3000);
  // SendMessage returns once the tooltip window has handled the message, and info points at this
  // buffer until then, so it is freed last.
  free(converted);
}

} // namespace

void vokwinTipSetText(VokElement* element, const char* text) {
  if (!element || !element->native) return;
  const char* t = element->type;
  if (t == vokTypeFill || t == vokTypeHbox || t == vokTypeVbox || t == vokTypeFrame ||
      t == vokTypeZbox || t == vokTypeRadio || t == vokTypeMenu || t == vokTypeItem ||
      t == vokTypeSubmenu || t == vokTypeSeparator || t == vokTypeImage)
    return;
  createTipWindow();
  if (!tipWindow) return;
  if (text) {
    registerTool(element, text);
  } else {
    SendMessageA(tipWindow, TTM_POP, 0, 0);
    ShowWindow(tipWindow, SW_HIDE);
  }
}

void vokwinApplyTip(VokElement* element) {
  const char* tip = VokGetAttribute(element, "TIP");
  if (tip) vokwinTipSetText(element, tip);
}

void vokwinTipFree(void) {
  if (tipWindow && IsWindow(tipWindow)) DestroyWindow(tipWindow);
  // With the handle null, the next text creates a new window.
  tipWindow = nullptr;
}
