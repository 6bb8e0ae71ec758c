// The US keyboard layout: which character a virtual key gives under Shift,
// Caps Lock and Control, as TranslateMessage needs it; and scan codes.
#include "platform/user.h"
#include "platform/user/input.h"

namespace bvwm {

namespace {

struct OemKey {
  int vk;
  char plain;
  char shifted;
  int control; // character with Control, or -1
};

// The control codes are the low five bits of the plain character: '[' is 0x5B and gives 0x1B, the
// same code as Escape.
constexpr OemKey kOem[] = {
    {VK_OEM_1, ';', ':', -1},     {VK_OEM_PLUS, '=', '+', -1},   {VK_OEM_COMMA, ',', '<', -1},
    {VK_OEM_MINUS, '-', '_', -1}, {VK_OEM_PERIOD, '.', '>', -1}, {VK_OEM_2, '/', '?', -1},
    {VK_OEM_3, '`', '~', -1},     {VK_OEM_4, '[', '{', 0x1B},    {VK_OEM_5, '\\', '|', 0x1C},
    {VK_OEM_6, ']', '}', 0x1D},   {VK_OEM_7, '\'', '"', -1},     {VK_OEM_102, '\\', '|', 0x1C},
};

// Indexed by the digit's value, so it starts with the character over 0: '2' picks entry 2, '@'.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

} // namespace

// `keys` is indexed by virtual key: bit 0x80 means held down, bit 0x01 toggled on, which is what
// counts for Caps Lock.
int usCharOf(int vk, const BYTE* keys) {
  bool shift = keys[VK_SHIFT] & 0x80;
  bool ctrl = keys[VK_CONTROL] & 0x80;
  bool alt = keys[VK_MENU] & 0x80;
  bool caps = keys[VK_CAPITAL] & 0x01;
  // Control with Alt is AltGr, which gives nothing on this layout.
  if (ctrl && alt) return -1;
  if (vk >= 'A' && vk <= 'Z') {
    // Tested before Shift and Caps Lock, so neither alters it: Control with C gives 67 - 65 + 1 =
    // 3.
    if (ctrl) return vk - 'A' + 1;
    // Shift and Caps Lock cancel out: with both on, the letter is small.
    bool upper = shift != caps;
    return upper ? vk : vk - 'A' + 'a';
  }
  if (vk >= '0' && vk <= '9') {
    if (ctrl) return -1;
    return shift ? kShiftedDigits[vk - '0'] : vk;
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return ctrl ? -1 : '0' + (vk - VK_NUMPAD0);
  switch (vk) {
  case VK_SPACE: return ' ';
  case VK_RETURN: return ctrl ? '\n' : '\r';
  case VK_BACK: return ctrl ? 0x7F : 0x08;
  case VK_TAB: return ctrl ? -1 : '\t';
  case VK_ESCAPE: return 0x1B;
  case VK_MULTIPLY: return ctrl ? -1 : '*';
  case VK_ADD: return ctrl ? -1 : '+';
  case VK_SUBTRACT: return ctrl ? -1 : '-';
  case VK_DECIMAL: return ctrl ? -1 : '.';
  case VK_DIVIDE: return ctrl ? -1 : '/';
  default: break;
  }
  for (const OemKey& k : kOem)
    if (k.vk == vk) return ctrl ? k.control : (shift ? k.shifted : k.plain);
  return -1;
}

// Scan codes run on by one along a row of keys, so the position in the row's string is the offset:
// 'E' is at 2 in the top row and gives 0x12.
int scanCode(int vk) {
  static const char kRow1[] = "QWERTYUIOP";
  static const char kRow2[] = "ASDFGHJKL";
  static const char kRow3[] = "ZXCVBNM";
  for (int i = 0; kRow1[i]; ++i)
    if (vk == kRow1[i]) return 0x10 + i;
  for (int i = 0; kRow2[i]; ++i)
    if (vk == kRow2[i]) return 0x1E + i;
  for (int i = 0; kRow3[i]; ++i)
    if (vk == kRow3[i]) return 0x2C + i;
  // 0 comes after 9 on the keyboard, so its code 0x0B follows 0x0A and has its own case below.
  if (vk >= '1' && vk <= '9') return 0x02 + (vk - '1');
  // F1 to F10 run from 0x3B to 0x44; later function keys end at 0.
  if (vk >= VK_F1 && vk <= VK_F1 + 9) return 0x3B + (vk - VK_F1);
  switch (vk) {
  case '0': return 0x0B;
  case VK_ESCAPE: return 0x01;
  case VK_BACK: return 0x0E;
  case VK_TAB: return 0x0F;
  case VK_RETURN: return 0x1C;
  case VK_CONTROL: return 0x1D;
  case VK_SHIFT: return 0x2A;
  case VK_MENU: return 0x38;
  case VK_SPACE: return 0x39;
  case VK_CAPITAL: return 0x3A;
  case VK_HOME: return 0x47;
  case VK_UP: return 0x48;
  case VK_PRIOR: return 0x49;
  case VK_LEFT: return 0x4B;
  case VK_RIGHT: return 0x4D;
  case VK_END: return 0x4F;
  case VK_DOWN: return 0x50;
  case VK_NEXT: return 0x51;
  case VK_INSERT: return 0x52;
  case VK_DELETE: return 0x53;
  default: return 0;
  }
}

} // namespace bvwm
