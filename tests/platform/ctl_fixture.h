// A shown parent window for control tests, with helpers to create a
// control, click it by screen position and read its notifications.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/gdi.h"
#include "platform/standard_controls.h"
#include "tests/platform/user_recorder.h"

// Works on the log in rec, which the base class brings. SetUp empties it once the parent is on
// screen, so a test starts without the parent's own creation messages. The helpers that create or
// send input pump before returning, so the results can be read straight after.
class ControlTest : public WindowTest {
protected:
  HWND parent = nullptr;
  void SetUp() override {
    WindowTest::SetUp();
    parent = top(WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
    bvTestPump();
    rec.log.clear();
  }
  HWND make(const char* cls, const char* text, DWORD style, int x, int y, int w, int h,
            int id = 10) {
    // For a child window the menu argument carries the control id, which comes back in the low
    // word of WM_COMMAND's wParam; codes() filters on it.
    HWND c = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    bvTestPump();
    return c;
  }
  // WM_COMMAND notifications the parent got: (id, code).
  std::vector<std::pair<int, int>> commands() const {
    std::vector<std::pair<int, int>> out;
    for (const Recorded& r : rec.log)
      if (r.hwnd == parent && r.msg == WM_COMMAND) out.push_back({LOWORD(r.wp), HIWORD(r.wp)});
    return out;
  }
  std::vector<int> codes(int id) const {
    std::vector<int> out;
    for (auto& c : commands())
      if (c.first == id) out.push_back(c.second);
    return out;
  }
  POINT centre(HWND h) const {
    RECT r;
    GetWindowRect(h, &r);
    // GetWindowRect answers in screen coordinates, which is what click() hands to the mouse.
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void click(HWND h) {
    POINT p = centre(h);
    bvTestMouseClick(p.x, p.y);
    bvTestPump();
  }
  // Modifiers go down before the key and come up after it in reverse order, so none stays held for
  // the next press.
  void press(int vk, bool ctrl = false, bool shift = false) {
    if (ctrl) bvTestKey(VK_CONTROL, true);
    if (shift) bvTestKey(VK_SHIFT, true);
    bvTestKeyPress(vk);
    if (shift) bvTestKey(VK_SHIFT, false);
    if (ctrl) bvTestKey(VK_CONTROL, false);
    bvTestPump();
  }
  // Letter keys have the code of their capital: 'a' is sent as 0x41 alone, 'A' as 0x41 with shift.
  // Keep the text to letters, digits and spaces, whose key codes equal their characters.
  void type(const char* s) {
    for (; *s; ++s) {
      char c = *s;
      bool shift = c >= 'A' && c <= 'Z';
      int vk = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
      press(vk, false, shift);
    }
  }
  static COLORREF rgb(DWORD sys) { return sys; }
  // The pixel in 0x00RRGGBB form for a COLORREF (0x00BBGGRR).
  static std::uint32_t px(COLORREF c) {
    // A COLORREF of 0x00030201 has red 1, green 2 and blue 3, and becomes 0x010203.
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  }
  int countPixels(HWND h, std::uint32_t value) const {
    std::vector<std::uint32_t> pix;
    int w = 0, hh = 0;
    // -1 keeps a failed read apart from a count of zero.
    if (!bvTestWindowPixels(h, true, &pix, &w, &hh)) return -1;
    int n = 0;
    for (std::uint32_t p : pix)
      n += p == value;
    return n;
  }
};
