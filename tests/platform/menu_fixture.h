// A shown owner window for menu tests and a script of steps run each time
// a menu loop waits (WM_ENTERIDLE), so a loop can be driven by injected
// input once its popups exist. An empty script presses Escape, so every
// loop ends.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

#include "platform/menus.h"
#include "tests/platform/user_recorder.h"

class MenuTest : public WindowTest {
protected:
  HWND owner = nullptr;
  std::deque<std::function<void(HWND popup)>> steps;
  int idles = 0;

  void SetUp() override {
    WindowTest::SetUp();
    rec.answer[WM_ENTERIDLE] = [this](HWND, WPARAM wp, LPARAM lp) -> LRESULT {
      EXPECT_EQ(wp, static_cast<WPARAM>(MSGF_MENU));
      ++idles;
      if (steps.empty()) {
        bvTestKeyPress(VK_ESCAPE);
      } else {
        auto step = steps.front();
        steps.pop_front();
        step(reinterpret_cast<HWND>(lp));
      }
      return 0;
    };
  }
  void makeOwner(DWORD style = WS_POPUP | WS_VISIBLE, int x = 0, int y = 0, int w = 640,
                 int h = 480) {
    owner = top(style, x, y, w, h);
    bvTestPump();
    rec.log.clear();
  }
  static POINT centreOf(const RECT& r) {
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Screen centre of an item of a shown popup (or of a window's bar).
  static POINT itemCentre(HMENU menu, UINT pos, HWND hwnd = nullptr) {
    RECT r{};
    EXPECT_TRUE(GetMenuItemRect(hwnd, menu, pos, &r)) << pos;
    return centreOf(r);
  }
  static void clickAt(POINT p, int button = 0) {
    bvTestMouseMove(p.x, p.y);
    bvTestMouseButton(button, true);
    bvTestMouseButton(button, false);
  }
  // The messages among `only` the owner got, with their parameters.
  std::vector<Recorded> got(const std::vector<UINT>& only) const {
    std::vector<Recorded> out;
    for (const Recorded& r : rec.log)
      if (r.hwnd == owner && std::find(only.begin(), only.end(), r.msg) != only.end())
        out.push_back(r);
    return out;
  }
  std::vector<UINT> ids(const std::vector<Recorded>& list) const {
    std::vector<UINT> out;
    for (const Recorded& r : list)
      out.push_back(r.msg);
    return out;
  }
  // WM_COMMAND ids the owner got from menus.
  std::vector<int> commands() const {
    std::vector<int> out;
    for (const Recorded& r : rec.log)
      if (r.hwnd == owner && r.msg == WM_COMMAND && r.lp == 0) out.push_back(LOWORD(r.wp));
    return out;
  }
  static std::uint32_t px(int colour) {
    COLORREF c = GetSysColor(colour);
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  }
  // Screen pixels of one colour inside a screen rectangle.
  static int count(const RECT& r, std::uint32_t value) {
    std::vector<std::uint32_t> pix;
    int w = 0, h = 0;
    bvTestScreenPixels(&pix, &w, &h);
    int n = 0;
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, h); ++y)
      for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, w); ++x)
        n += pix[static_cast<std::size_t>(y) * w + x] == value;
    return n;
  }
};
