// Hostile message sequences for the list box, the combo box and its open
// drop-down: each command byte picks a message, key, click or clock step,
// with small signed arguments and an optional text, applied to one list box
// and one combo box of each kind on the headless screen.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/standard_controls.h"
#include "platform/testing.h"

namespace {

// Indexed by (op >> 1) modulo the table's length, with the text bit of op still in place. An op of
// 0x80 selects a message step, and 64 % 22 gives entry 20, LB_FINDSTRINGEXACT. Inserting or
// reordering entries changes what saved inputs do.
const UINT listMessages[] = {
    LB_ADDSTRING,       LB_INSERTSTRING, LB_DELETESTRING,   LB_RESETCONTENT,  LB_SETSEL,
    LB_SETCURSEL,       LB_GETSEL,       LB_GETCURSEL,      LB_GETTEXTLEN,    LB_GETCOUNT,
    LB_SELECTSTRING,    LB_GETTOPINDEX,  LB_FINDSTRING,     LB_GETSELCOUNT,   LB_SETTOPINDEX,
    LB_GETITEMDATA,     LB_SETITEMDATA,  LB_SETANCHORINDEX, LB_SETCARETINDEX, LB_SETITEMHEIGHT,
    LB_FINDSTRINGEXACT, LB_ITEMFROMPOINT};
// Picked in the same way for the three combo boxes; a message added here or above that reads a
// string through lParam must also be listed in takesText.
const UINT comboMessages[] = {
    CB_ADDSTRING,    CB_DELETESTRING,    CB_GETCOUNT,       CB_GETCURSEL,     CB_GETLBTEXTLEN,
    CB_INSERTSTRING, CB_RESETCONTENT,    CB_FINDSTRING,     CB_SELECTSTRING,  CB_SETCURSEL,
    CB_SHOWDROPDOWN, CB_GETITEMDATA,     CB_SETITEMDATA,    CB_SETITEMHEIGHT, CB_LIMITTEXT,
    CB_SETEDITSEL,   CB_GETDROPPEDSTATE, CB_FINDSTRINGEXACT};
// Messages whose lParam is a text: they always get one (maybe empty).
bool takesText(UINT msg) {
  // One switch can serve both kinds of control because the LB_ and CB_ message numbers do not
  // overlap. A text message missing here would get the small number b as its lParam and the
  // control would use it as a pointer.
  switch (msg) {
  case LB_ADDSTRING:
  case LB_INSERTSTRING:
  case LB_SELECTSTRING:
  case LB_FINDSTRING:
  case LB_FINDSTRINGEXACT:
  case CB_ADDSTRING:
  case CB_INSERTSTRING:
  case CB_FINDSTRING:
  case CB_SELECTSTRING:
  case CB_FINDSTRINGEXACT: return true;
  default: return false;
  }
}

// Letters have their upper-case character code as virtual key code, so 'A' and 'B' stand beside
// the VK_ names.
const int keys[] = {VK_UP,    VK_DOWN, VK_PRIOR,  VK_NEXT,   VK_HOME, VK_END,
                    VK_SPACE, VK_F4,   VK_RETURN, VK_ESCAPE, 'A',     'B'};

// Reads back what the messages can hand out, with buffers of the size the
// control announces.
void readBack(HWND w, bool combo, int index) {
  LRESULT n =
      SendMessageA(w, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // A bad index is answered with LB_ERR or CB_ERR, both negative, and is then not read. The
  // announced length leaves out the terminating zero, hence the extra byte in the buffer.
  if (n >= 0 && n < (1 << 20)) {
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    SendMessageA(w, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(buf.data()));
  }
  if (!combo) {
    // The wParam of 8 in the next call is the capacity of this array, so the two must change
    // together.
    int items[8];
    SendMessageA(w, LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(items));
    RECT r;
    SendMessageA(w, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  } else {
    RECT r;
    SendMessageA(w, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r));
    COMBOBOXINFO ci{};
    // GetComboBoxInfo checks this size, so it must be set before the call.
    ci.cbSize = sizeof ci;
    GetComboBoxInfo(w, &ci);
  }
  // Kept short on purpose of the length limit: longer window texts are cut to 15 characters and a
  // zero.
  char text[16];
  GetWindowTextA(w, text, sizeof text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bvTestReset();
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "fuzzparent";
  RegisterClassA(&wc);
  // The parent sits at the screen's origin and is 400 by 300, the same numbers the mouse steps
  // scale to. Changing its size means changing those steps too.
  HWND parent = CreateWindowExA(0, "fuzzparent", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                nullptr, nullptr, nullptr);
  // Entry 0 must stay the list box and the others combo boxes, because the code below tells them
  // apart by position alone. The lowest bit of the first byte picks extended selection or sorting
  // for the list, and that same byte is also the first step's op.
  HWND targets[4] = {
      CreateWindowExA(0, "LISTBOX", "",
                      WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY |
                          ((size && (data[0] & 1)) ? LBS_EXTENDEDSEL : LBS_SORT),
                      5, 5, 100, 90, parent, reinterpret_cast<HMENU>(1), nullptr, nullptr),
      CreateWindowExA(WS_EX_CLIENTEDGE, "COMBOBOX", "",
                      WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_SIMPLE, 120, 5, 100, 90, parent,
                      reinterpret_cast<HMENU>(2), nullptr, nullptr),
      CreateWindowExA(WS_EX_CLIENTEDGE, "COMBOBOX", "",
                      WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN, 240, 5, 100, 150, parent,
                      reinterpret_cast<HMENU>(3), nullptr, nullptr),
      CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, 5,
                      150, 100, 120, parent, reinterpret_cast<HMENU>(4), nullptr, nullptr),
  };
  std::size_t i = 0;
  int steps = 0;
  // A step needs four bytes, so a shorter tail is ignored; the limit of 200 steps keeps long
  // inputs from running on.
  while (i + 4 <= size && steps++ < 200) {
    std::uint8_t op = data[i], which = data[i + 1] % 4;
    // Both arguments span -128 to 127, which covers negative indexes such as the -1 that many of
    // these messages treat specially.
    int a = static_cast<std::int8_t>(data[i + 2]), b = static_cast<std::int8_t>(data[i + 3]);
    i += 4;
    // An optional text follows when the top bit of `op` is set.
    std::string text;
    if ((op & 0x80) && i < size) {
      // The length byte gives 0 to 23 characters, cut to what is left after it. A length byte of
      // 30 asks for 6, and with 4 bytes remaining n is 4. When the length byte is the last one, n
      // is 0 and i lands exactly on size.
      std::size_t n = std::min<std::size_t>(data[i] % 24, size - i - 1);
      text.assign(reinterpret_cast<const char*>(data + i + 1), n);
      i += 1 + n;
    }
    HWND w = targets[which];
    bool combo = which != 0;
    switch ((op & 0x7F) % 6) {
    case 0:
    case 1: {
      UINT msg = combo ? comboMessages[(op >> 1) % (sizeof comboMessages / sizeof comboMessages[0])]
                       : listMessages[(op >> 1) % (sizeof listMessages / sizeof listMessages[0])];
      LPARAM lp = takesText(msg) ? reinterpret_cast<LPARAM>(text.c_str()) : static_cast<LPARAM>(b);
      // Widening through INT_PTR keeps the sign, so -1 arrives as an all-ones WPARAM on 64-bit
      // builds too. The text lives until the end of this step, past the return of the synchronous
      // send.
      SendMessageA(w, msg, static_cast<WPARAM>(static_cast<INT_PTR>(a)), lp);
      break;
    }
    case 2:
      // The key press names no window, so the focus is moved to the chosen control first.
      SetFocus(w);
      // Adding 128 makes the index non-negative before the modulo: a = 0 gives 128 % 12 = 8, which
      // is VK_RETURN.
      bvTestKeyPress(keys[static_cast<unsigned>(a + 128) % (sizeof keys / sizeof keys[0])]);
      break;
    case 3:
      // Maps each byte onto the parent's area: 0 to 255 becomes x 0 to 398 and y 0 to 298, and a =
      // 0 gives x = 200.
      bvTestMouseClick(static_cast<unsigned>(a + 128) * 400 / 256,
                       static_cast<unsigned>(b + 128) * 300 / 256);
      break;
    case 4:
      bvTestMouseMove(static_cast<unsigned>(a + 128) * 400 / 256,
                      static_cast<unsigned>(b + 128) * 300 / 256);
      // Moves the clock by 0 to 1020 in steps of 4, so that timed behaviour can fall between other
      // steps.
      bvTestAdvanceClock(static_cast<DWORD>(a + 128) * 4);
      break;
    default: readBack(w, combo, a); break;
    }
    bvTestPump();
  }
  for (HWND t : targets)
    readBack(t, t != targets[0], 0);
  // Destroying the parent also destroys its four child controls, so they need no calls of their
  // own.
  DestroyWindow(parent);
  bvTestReset();
  return 0;
}
