// Keyboard: key names and codes, the translation of a virtual key under the
// modifier state, the key-callback search up the tree, and the message hook
// that raises key callbacks before the controls see the keys.
#include <cstring>

#include "toolkit/win/driver.h"

namespace {

struct KeyName {
  const char* name;
  int code;
};

// Each row of VOK_KEY_TABLE turns into its own name as text and its code, so the text cannot drift
// from the name used in code.
#define VOK_KEY_ROW(name, code) {#name, code},
const KeyName kNames[VOK_KEY_TABLE_SIZE] = {VOK_KEY_TABLE(VOK_KEY_ROW)};
#undef VOK_KEY_ROW

// One virtual key and its code for each modifier state. A code of 0 means that the combination
// raises no callback, since vokwinKeyEvent stops on it.
struct KeyRow {
  int vk, plain, shift, ctrl, alt;
};

// Alt codes in the order A to Z, indexed by the virtual key minus 65: A gives 286 and Z gives 300.
const int kAltLetters[26] = {286, 304, 302, 288, 274, 289, 290, 291, 279, 292, 293, 294, 306,
                             305, 280, 281, 272, 275, 287, 276, 278, 303, 273, 301, 277, 300};

// The general table, built once from its groups (92 rows).
struct GeneralTable {
  // The constructor fills exactly 92 rows and add does not test for room, so a new row needs a
  // larger array.
  KeyRow rows[92];
  int count = 0;
  void add(int vk, int plain, int shift, int ctrl, int alt) {
    rows[count++] = {vk, plain, shift, ctrl, alt};
  }
  GeneralTable() {
    add(8, 8, 8, 0, 0);
    add(9, 9, 271, 404, 421);
    add(13, 13, 270, 0, 0);
    add(27, 27, 27, 0, 0);
    add(32, 32, 464, 465, 0);
    add(12, 332, 0, 399, 0);
    add(19, 326, 0, 0, 0);
    add(36, K_HOME, K_sHOME, K_cHOME, K_mHOME);
    add(38, K_UP, K_sUP, K_cUP, K_mUP);
    add(33, K_PGUP, K_sPGUP, K_cPGUP, K_mPGUP);
    add(37, K_LEFT, K_sLEFT, K_cLEFT, K_mLEFT);
    add(35, K_END, K_sEND, K_cEND, K_mEND);
    add(39, K_RIGHT, K_sRIGHT, K_cRIGHT, K_mRIGHT);
    add(40, K_DOWN, K_sDOWN, K_cDOWN, K_mDOWN);
    add(34, K_PGDN, K_sPGDN, K_cPGDN, K_mPGDN);
    add(45, 338, 0, 402, 418);
    add(46, 339, 0, 403, 419);
    // Shift codes for the keys 1 to 9. For d = 1 the row is 49, 49, 33, 0, 376; the 0 key is added
    // apart because its Alt code, 385, follows that of 9.
    static const int shifted[9] = {33, 64, 35, 36, 37, 94, 38, 42, 40};
    for (int d = 1; d <= 9; ++d)
      add(48 + d, 48 + d, shifted[d - 1], 0, 375 + d);
    add(48, 48, 41, 0, 385);
    for (int l = 0; l < 26; ++l)
      add(65 + l, 97 + l, 65 + l, 1 + l, kAltLetters[l]);
    // The first ten function keys have codes that run in step: virtual key 112 gives 315, 340, 350
    // and 360. The next two do not continue those runs, so they have rows of their own.
    for (int f = 0; f < 10; ++f)
      add(112 + f, 315 + f, 340 + f, 350 + f, 360 + f);
    add(122, 389, 391, 393, 395);
    add(123, 390, 392, 394, 396);
    static const int oemVk[7] = {186, 187, 188, 189, 190, 191, 192};
    static const int oemPlain[7] = {59, 61, 44, 45, 46, 47, 96};
    static const int oemShift[7] = {58, 43, 60, 95, 62, 63, 126};
    for (int i = 0; i < 7; ++i)
      add(oemVk[i], oemPlain[i], oemShift[i], 0, 0);
    static const int oem2Vk[5] = {219, 220, 221, 222, 226};
    static const int oem2Plain[5] = {91, 92, 93, 39, 92};
    static const int oem2Shift[5] = {123, 124, 125, 34, 124};
    for (int i = 0; i < 5; ++i)
      add(oem2Vk[i], oem2Plain[i], oem2Shift[i], 0, 0);
    // The number pad digits share the codes of the digit row, Alt codes included, but keep the
    // digit under Shift.
    for (int k = 0; k <= 9; ++k)
      add(96 + k, 48 + k, 48 + k, 0, k == 0 ? 385 : 375 + k);
    static const int opVk[5] = {106, 107, 109, 110, 111};
    static const int opCode[5] = {42, 43, 45, 46, 47};
    for (int i = 0; i < 5; ++i)
      add(opVk[i], opCode[i], 0, 0, 0);
  }
};

const GeneralTable& general() {
  static const GeneralTable table;
  return table;
}

// The Brazilian ABNT layout; negative codes are Latin-1 characters taken as
// signed bytes.
const KeyRow kAbnt[16] = {
    {49, 49, 33, -71, 376}, {50, 50, 64, -78, 377}, {51, 51, 35, -77, 378}, {52, 52, 36, -93, 379},
    {53, 53, 37, -94, 380}, {54, 54, 94, -84, 381}, {187, 61, 43, -89, 0},  {186, -25, -57, 0, 0},
    {191, 59, 58, 0, 0},    {192, 39, 34, 0, 0},    {219, 96, -76, 0, 0},   {220, 93, 125, -70, 0},
    {221, 91, 123, -86, 0}, {222, 94, 126, 0, 0},   {226, 92, 124, 0, 0},   {193, 47, 63, -80, 0},
};

constexpr int kAbntLanguage = 1046;

// The high bit of GetKeyState says that the key is held. The low bit, read for Caps Lock in
// keyColumn, says that it is switched on.
bool down(int vk) {
  return (GetKeyState(vk) & 0x8000) != 0;
}

// Caps Lock shifts letters only (A to Z and the cedilla of the ABNT layout);
// every other key keeps its plain or Shift code.
bool capsApplies(const KeyRow& row, bool abnt) {
  return (row.vk >= 65 && row.vk <= 90) || (abnt && row.vk == 186);
}

// Chooses the code by fixed precedence: Ctrl wins over Alt, and both win over Shift. Caps Lock and
// Shift cancel out, so the A key gives 65 with either one and 97 with both or neither.
int keyColumn(const KeyRow& row, bool abnt) {
  bool alt = down(VK_MENU), ctrl = down(VK_CONTROL), shift = down(VK_SHIFT);
  bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0 && capsApplies(row, abnt);
  if (alt && ctrl) return row.ctrl;
  if (alt) return row.alt;
  if (ctrl) return row.ctrl;
  if (caps && shift) return row.plain;
  if (caps || shift) return row.shift;
  return row.plain;
}

// Shared by all calls of vokKeyName for codes without a name, so such a result holds only until
// the next of those calls.
char nameBuffer[2];

HHOOK keyHook = nullptr;
int nativeBox = 0;

// Sees each message as the thread takes it from its queue and may rewrite it in place before it is
// dispatched. While a native message box is open it passes everything on.
LRESULT CALLBACK keyHookProc(int code, WPARAM wp, LPARAM lp) {
  auto* msg = reinterpret_cast<MSG*>(lp);
  if (nativeBox || code < 0 || !msg) return CallNextHookEx(keyHook, code, wp, lp);
  // A message that is only peeked at comes through here again later. Acting just on PM_REMOVE
  // raises the callback once for a key press.
  if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && (wp & PM_REMOVE)) {
    VokElement* e = VokElementOfWindow(msg->hwnd);
    if (e) {
      int vk = static_cast<int>(msg->wParam);
      // Canvas and text elements get Enter and Esc sent straight to their window first. The
      // message itself still goes on to the callbacks below.
      if ((e->type == vokTypeCanvas || e->type == vokTypeText) && (vk == 13 || vk == 27))
        SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
      const char* t = e->type;
      if (t != vokTypeLabel && t != vokTypeFrame && t != vokTypeItem && t != vokTypeRadio) {
        int r = vokwinKeyEvent(e, vk);
        if (r == VOK_CLOSE) {
          // The close request goes to the dialog's own window: the focus
          // may sit in a combo, a canvas or an embedded dialog, whose
          // default handling of the request would destroy them.
          VokElement* dialog = VokDialogOf(e);
          HWND target = vokwinWindowOf(dialog);
          if (target) {
            msg->hwnd = target;
            msg->message = WM_SYSCOMMAND;
            msg->wParam = SC_CLOSE;
            msg->lParam = 0;
          }
        } else if (r == VOK_IGNORE) {
          // As WM_DEADCHAR the message is no longer a key press, so neither the control nor
          // TranslateMessage acts on it as one. Results other than VOK_CLOSE and VOK_IGNORE leave
          // the message alone.
          msg->message = WM_DEADCHAR;
        }
      }
    }
  }
  return CallNextHookEx(keyHook, code, wp, lp);
}

} // namespace

const char* vokKeyName(int code) {
  for (const KeyName& k : kNames)
    if (k.code == code) return k.name;
  nameBuffer[0] = static_cast<char>(code);
  nameBuffer[1] = '\0';
  return nameBuffer;
}

// The reverse of vokKeyName: a table name gives its code, other text gives its first character as
// 0 to 255. Null and empty text give 0.
int vokKeyCode(const char* name) {
  if (!name) return 0;
  for (const KeyName& k : kNames)
    if (strcmp(k.name, name) == 0) return k.code;
  return static_cast<unsigned char>(name[0]);
}

// On the ABNT layout its own rows are searched first and override the general ones; keys it does
// not list fall through to the general table. The modifiers are read at the moment of the call. An
// unknown key gives 0.
int vokwinKeyFromVirtual(int virtualKey) {
  DWORD layout =
      static_cast<DWORD>(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0)) >> 16) & 0xFFFF;
  bool abnt = layout == kAbntLanguage;
  if (abnt)
    for (const KeyRow& row : kAbnt)
      if (row.vk == virtualKey) return keyColumn(row, true);
  const GeneralTable& table = general();
  for (int i = 0; i < table.count; ++i)
    if (table.rows[i].vk == virtualKey) return keyColumn(table.rows[i], abnt);
  return 0;
}

// Climbs from the element to the root and at each level tries the key's own name before K_ANY. The
// callback is given the element that had the key, not the ancestor holding the attribute.
// VOK_PASS_ON continues the climb; a callback name with no function behind it ends it with 0.
int VokCallKeyCallbacks(VokElement* element, int code) {
  const char* name = vokKeyName(code);
  for (VokElement* e = element; e; e = e->parent) {
    const char* callback = VokGetAttribute(e, name);
    if (!callback) callback = VokGetAttribute(e, "K_ANY");
    if (!callback) continue;
    VokFunction f = VokFindFunction(callback);
    if (!f) return 0;
    int r = vokFnAs<VokIntCb>(f)(element, code);
    if (r != VOK_PASS_ON) return r;
  }
  return 0;
}

int vokwinKeyEvent(VokElement* element, int virtualKey) {
  int code = vokwinKeyFromVirtual(virtualKey);
  return code ? VokCallKeyCallbacks(element, code) : 0;
}

// Installs the hook for the calling thread only, and a second call does nothing while it is in
// place.
void vokwinKeyHookInstall(void) {
  if (!keyHook)
    keyHook = SetWindowsHookExA(WH_GETMESSAGE, keyHookProc, nullptr, GetCurrentThreadId());
}

void vokwinKeyHookRemove(void) {
  if (keyHook) UnhookWindowsHookEx(keyHook);
  keyHook = nullptr;
  nativeBox = 0;
}

// A flag and not a count: after two calls of Begin, a single End already lets the hook act again.
void vokwinMessageBoxBegin(void) {
  nativeBox = 1;
}

void vokwinMessageBoxEnd(void) {
  nativeBox = 0;
}

int vokwinNativeBoxOpen(void) {
  return nativeBox;
}
