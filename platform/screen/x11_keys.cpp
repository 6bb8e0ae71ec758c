// X keys to virtual keys and characters. The unshifted symbol of the key
// names it, so the keyboard's own layout decides which key is which letter;
// what a key types is what X's layout and input method say it typed.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <string>

#include "platform/code_page.h"
#include "platform/screen/x11_keys.h"
#include "platform/user.h"

namespace {

struct KeyPair {
  KeySym sym;
  int vk;
};

const KeyPair kKeys[] = {
    {XK_BackSpace, VK_BACK},
    {XK_Tab, VK_TAB},
    {XK_ISO_Left_Tab, VK_TAB},
    {XK_Return, VK_RETURN},
    {XK_KP_Enter, VK_RETURN},
    {XK_Escape, VK_ESCAPE},
    {XK_space, VK_SPACE},
    {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT},
    {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL},
    {XK_Alt_L, VK_MENU},
    {XK_Alt_R, VK_MENU},
    {XK_Caps_Lock, VK_CAPITAL},
    {XK_Prior, VK_PRIOR},
    {XK_Next, VK_NEXT},
    {XK_End, VK_END},
    {XK_Home, VK_HOME},
    {XK_Left, VK_LEFT},
    {XK_Up, VK_UP},
    {XK_Right, VK_RIGHT},
    {XK_Down, VK_DOWN},
    {XK_Insert, VK_INSERT},
    {XK_Delete, VK_DELETE},
    {XK_KP_Multiply, VK_MULTIPLY},
    {XK_KP_Add, VK_ADD},
    {XK_KP_Subtract, VK_SUBTRACT},
    {XK_KP_Decimal, VK_DECIMAL},
    {XK_KP_Divide, VK_DIVIDE},
    {XK_semicolon, VK_OEM_1},
    {XK_equal, VK_OEM_PLUS},
    {XK_comma, VK_OEM_COMMA},
    {XK_minus, VK_OEM_MINUS},
    {XK_period, VK_OEM_PERIOD},
    {XK_slash, VK_OEM_2},
    {XK_grave, VK_OEM_3},
    {XK_bracketleft, VK_OEM_4},
    {XK_backslash, VK_OEM_5},
    {XK_bracketright, VK_OEM_6},
    {XK_apostrophe, VK_OEM_7},
};

// The punctuation keys by their place (X keycodes of the evdev keyboard,
// the one servers use): a layout whose symbol there the table above lacks
// (French "!", u grave, dead keys) still has a virtual key for it.
struct Place {
  unsigned keycode;
  int vk;
};

const Place kPlaces[] = {
    {49, VK_OEM_3},     {20, VK_OEM_MINUS},  {21, VK_OEM_PLUS}, {34, VK_OEM_4},
    {35, VK_OEM_6},     {47, VK_OEM_1},      {48, VK_OEM_7},    {51, VK_OEM_5},
    {59, VK_OEM_COMMA}, {60, VK_OEM_PERIOD}, {61, VK_OEM_2},    {94, VK_OEM_102},
};

} // namespace

int bvX11VirtualKey(unsigned long keysym) {
  KeySym k = static_cast<KeySym>(keysym);
  if (k >= XK_a && k <= XK_z) return 'A' + static_cast<int>(k - XK_a);
  if (k >= XK_A && k <= XK_Z) return 'A' + static_cast<int>(k - XK_A);
  if (k >= XK_0 && k <= XK_9) return '0' + static_cast<int>(k - XK_0);
  if (k >= XK_KP_0 && k <= XK_KP_9) return VK_NUMPAD0 + static_cast<int>(k - XK_KP_0);
  if (k >= XK_F1 && k <= XK_F12) return VK_F1 + static_cast<int>(k - XK_F1);
  for (const KeyPair& p : kKeys)
    if (p.sym == k) return p.vk;
  return 0;
}

int bvX11KeyOf(XKeyEvent* e) {
  if (int vk = bvX11VirtualKey(XLookupKeysym(e, 0))) return vk;
  const KeySym shifted = XLookupKeysym(e, 1);
  if (shifted >= XK_0 && shifted <= XK_9) return bvX11VirtualKey(shifted);
  for (const Place& p : kPlaces)
    if (p.keycode == e->keycode) return p.vk;
  return 0;
}

XIM bvX11OpenInputMethod(Display* d) {
  // Xlib reads the locale when the method opens and keeps what it found:
  // the user's own when it is a UTF-8 one (its compose sequences), else
  // C.UTF-8's. The program's locale is put back at once.
  const char* was = std::setlocale(LC_CTYPE, nullptr);
  const std::string before = was ? was : "C";
  const char* now = std::setlocale(LC_CTYPE, "");
  if (!now || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0 || !XSupportsLocale())
    now = std::setlocale(LC_CTYPE, "C.UTF-8");
  XIM im = nullptr;
  if (now && XSupportsLocale()) {
    if (XSetLocaleModifiers("")) im = XOpenIM(d, nullptr, nullptr, nullptr);
    // A server XMODIFIERS names that does not answer: X's own method.
    if (!im && XSetLocaleModifiers("@im=none")) im = XOpenIM(d, nullptr, nullptr, nullptr);
  }
  std::setlocale(LC_CTYPE, before.c_str());
  return im;
}

XIC bvX11InputContext(XIM im, Window xid) {
  if (!im) return nullptr;
  // The method shows nothing of its own: no preedit or status window.
  return XCreateIC(im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, xid,
                   XNFocusWindow, xid, nullptr);
}

std::u32string bvX11Typed(XIC ic, XKeyEvent* e) {
  KeySym sym = NoSymbol;
  if (ic) {
    std::string text(32, '\0');
    Status status = 0;
    int n = Xutf8LookupString(ic, e, text.data(), static_cast<int>(text.size()), &sym, &status);
    if (status == XBufferOverflow && n > 0) {
      text.assign(static_cast<std::size_t>(n), '\0');
      n = Xutf8LookupString(ic, e, text.data(), n, &sym, &status);
    }
    if ((status != XLookupChars && status != XLookupBoth) || n <= 0) return {};
    text.resize(static_cast<std::size_t>(n));
    return bvCharsOfUtf8(text);
  }
  // Without a method: the symbol's character (Latin-1 symbols are their
  // bytes, Unicode ones carry the character).
  char bytes[16];
  const int n = XLookupString(e, bytes, sizeof bytes, &sym, nullptr);
  if (sym >= 0x01000100 && sym <= 0x0110FFFF) return std::u32string(1, char32_t(sym - 0x01000000));
  std::u32string out;
  for (int i = 0; i < n; ++i)
    out += static_cast<char32_t>(static_cast<unsigned char>(bytes[i]));
  return out;
}
