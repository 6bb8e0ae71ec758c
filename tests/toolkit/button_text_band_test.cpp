// A push button drawn by the toolkit (it has its own colour) paints its
// whole face: the text's cell and everything round it inside the edge,
// however stale the pixels under it were.
#include <string>

#include "driver_fixture.h"

namespace {

using drv_test::DriverTest;

class ButtonTextBand : public DriverTest {};

TEST_F(ButtonTextBand, TheFaceRoundTheTitleIsPainted) {
  const char* titles[] = {"OK", "Confirma", "Cancela", "W"};
  for (const char* title : titles) {
    SCOPED_TRACE(title);
    VokElement* b = VokCreateButton(title, nullptr);
    VokSetAttributes(b, "RASTERSIZE=90x30, BGCOLOR=\"0 0 255\"");
    VokElement* d = keep(VokCreateDialog(b));
    ASSERT_EQ(VokShowAt(d, 100, 100), 0);
    VokFlushEvents();
    HWND h = win(b);
    ASSERT_NE(h, nullptr);
    RECT r;
    GetClientRect(h, &r);
    // Stale pixels, as a disabled look leaves them, then drawn again.
    HDC dc = GetDC(h);
    HBRUSH stale = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &r, stale);
    DeleteObject(stale);
    ReleaseDC(h, dc);
    InvalidateRect(h, nullptr, FALSE);
    UpdateWindow(h);
    VokFlushEvents();
    int left = 0, blue = 0;
    std::string where;
    // Inside the 2-pixel edge.
    for (int y = 2; y < r.bottom - 2; ++y)
      for (int x = 2; x < r.right - 2; ++x) {
        const unsigned px = bvTestWindowPixel(h, x, y) & 0xFFFFFF;
        blue += px == 0x0000FFu;
        if (px == 0xFF00FFu) {
          if (left++ < 4) where += " " + std::to_string(x) + "," + std::to_string(y);
        }
      }
    EXPECT_EQ(left, 0) << "stale pixels left inside the edge at" << where;
    EXPECT_GT(blue, (r.right - 4) * (r.bottom - 4) / 2) << "the face is not the button's colour";
    VokHide(d);
    VokFlushEvents();
  }
}

} // namespace
