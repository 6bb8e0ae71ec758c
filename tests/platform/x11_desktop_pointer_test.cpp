// Pointer positions on a desktop: with no window manager, under twm and
// under openbox, a press at a screen position reaches the window under it
// at that point of its client area, and the cursor position the layer
// reports is where the pointer is, whatever frame the manager draws.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/x11_desktop.h"

namespace {

using x11desk::clickAt;
using x11desk::pointerTo;
using x11desk::screenPoint;
using x11desk::waitUntil;

struct Press {
  HWND hwnd;
  POINT client; // as the message says
  POINT cursor; // GetCursorPos when it came
};
std::vector<Press> presses;
std::vector<Press> moves;

LRESULT CALLBACK targetProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_LBUTTONDOWN || msg == WM_MOUSEMOVE) {
    Press p{h, POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))}, POINT{}};
    GetCursorPos(&p.cursor);
    (msg == WM_LBUTTONDOWN ? presses : moves).push_back(p);
  }
  return DefWindowProcA(h, msg, wp, lp);
}

class X11DesktopPointer : public x11desk::Desktop {
protected:
  void SetUp() override {
    Desktop::SetUp();
    if (HasFatalFailure()) return;
    presses.clear();
    moves.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = targetProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "X11PointerTarget";
    ASSERT_TRUE(RegisterClassA(&wc));
    top = CreateWindowExA(0, "X11PointerTarget", "Alvos", WS_OVERLAPPEDWINDOW, 120, 90, 360, 240,
                          nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    // Two small targets one above the other: a position off by a caption's
    // height lands on the wrong one.
    upper = CreateWindowExA(0, "X11PointerTarget", "", WS_CHILD | WS_VISIBLE, 16, 8, 90, 18, top,
                            nullptr, nullptr, nullptr);
    lower = CreateWindowExA(0, "X11PointerTarget", "", WS_CHILD | WS_VISIBLE, 16, 26, 90, 18, top,
                            nullptr, nullptr, nullptr);
    ASSERT_NE(upper, nullptr);
    ASSERT_NE(lower, nullptr);
    showAndSettle(top);
  }

  HWND top = nullptr, upper = nullptr, lower = nullptr;
};

TEST_P(X11DesktopPointer, APressLandsWhereThePointerIs) {
  struct Row {
    HWND* target;
    int x, y;
  };
  const Row rows[] = {{&lower, 40, 9}, {&upper, 70, 3}, {&top, 200, 150}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y));
    const POINT at = screenPoint(*row.target, row.x, row.y);
    presses.clear();
    clickAt(at);
    ASSERT_TRUE(waitUntil([] { return !presses.empty(); }))
        << "no press reached the layer from xdotool";
    EXPECT_EQ(presses[0].hwnd, *row.target);
    EXPECT_EQ(presses[0].client.x, row.x);
    EXPECT_EQ(presses[0].client.y, row.y);
    EXPECT_EQ(presses[0].cursor.x, at.x);
    EXPECT_EQ(presses[0].cursor.y, at.y);
    EXPECT_EQ(WindowFromPoint(at), *row.target);
  }
}

TEST_P(X11DesktopPointer, AMoveIsReportedWhereThePointerIs) {
  const POINT at = screenPoint(lower, 12, 5);
  pointerTo(at);
  auto arrived = [&] {
    for (const Press& m : moves)
      if (m.cursor.x == at.x && m.cursor.y == at.y) return true;
    return false;
  };
  ASSERT_TRUE(waitUntil(arrived)) << "no move to " << at.x << "," << at.y
                                  << " reached the layer from xdotool ("
                                  << (moves.empty() ? 0 : moves.back().cursor.y) << ")";
  const Press& last = moves.back();
  EXPECT_EQ(last.hwnd, lower);
  EXPECT_EQ(last.client.x, 12);
  EXPECT_EQ(last.client.y, 5);
  POINT now{};
  ASSERT_TRUE(GetCursorPos(&now));
  EXPECT_EQ(now.x, at.x);
  EXPECT_EQ(now.y, at.y);
}

INSTANTIATE_TEST_SUITE_P(Managers, X11DesktopPointer, ::testing::ValuesIn(x11desk::kManagerNames));

} // namespace
