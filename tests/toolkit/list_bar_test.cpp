// A list shows a vertical bar only while its items do not all fit: with
// room for them, the items have the list's whole width and none is cut.
#include <cstdint>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "platform/gdi.h"
#include "platform/standard_controls.h"

namespace {

using drv_test::DriverTest;

class ListBar : public DriverTest {
protected:
  VokElement* list = nullptr;
  VokElement* dialog = nullptr;
  void show(const char* items, int count, const char* size) {
    list = VokCreateList(nullptr);
    for (int i = 1; i <= count; ++i) {
      std::string v = std::string(items) + std::to_string(i);
      VokSetAttributeCopy(list, std::to_string(i).c_str(), i == 3 ? "Gamma" : v.c_str());
    }
    if (size) VokSetAttribute(list, "SIZE", size);
    dialog = keep(VokCreateDialog(list));
    ASSERT_EQ(VokShowAt(dialog, 40, 40), 0);
    VokFlushEvents();
  }
  bool bar() const { return GetWindowLongA(win(list), GWL_STYLE) & WS_VSCROLL; }
  // The width "Gamma" takes in the list's font.
  int gammaWidth() const {
    HWND w = win(list);
    HDC dc = GetDC(w);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0)));
    SIZE s{};
    GetTextExtentPoint32A(dc, "Gamma", 5, &s);
    SelectObject(dc, old);
    ReleaseDC(w, dc);
    return s.cx;
  }
  // Pixels in the bar's face colour inside the list's frame, along its
  // right side: the bar, when one is drawn.
  int faceAtRight() const {
    std::vector<std::uint32_t> pix;
    int w = 0, h = 0;
    EXPECT_TRUE(bvTestWindowPixels(win(list), false, &pix, &w, &h));
    RECT wr, cr;
    GetWindowRect(win(list), &wr);
    GetClientRect(win(list), &cr);
    POINT o{0, 0};
    ClientToScreen(win(list), &o);
    const int left = o.x - wr.left, top = o.y - wr.top;
    COLORREF c = GetSysColor(COLOR_BTNFACE);
    const std::uint32_t face = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    int n = 0;
    for (int y = top; y < top + cr.bottom; ++y)
      for (int x = w - left - GetSystemMetrics(SM_CXVSCROLL); x < w - left; ++x)
        n += pix[static_cast<std::size_t>(y) * w + x] == face;
    return n;
  }
};

TEST_F(ListBar, ItemsThatFitShowNoBarAndWholeNames) {
  show("Item ", 3, nullptr);
  EXPECT_FALSE(bar()) << "three items in a list of their own size";
  RECT c;
  GetClientRect(win(list), &c);
  EXPECT_GE(c.right, gammaWidth() + 2) << "\"Gamma\" is cut";
  EXPECT_EQ(faceAtRight(), 0) << "a bar is drawn over the items";
}

TEST_F(ListBar, ItemsThatOverflowShowTheBarUntilTheyFit) {
  show("Item ", 12, "60x32");
  ASSERT_TRUE(bar()) << "twelve items in three rows";
  ASSERT_EQ(SendMessageA(win(list), LB_GETCOUNT, 0, 0), 12);
  EXPECT_GT(faceAtRight(), 0);
  // Taking items away until they fit takes the bar away.
  VokSetAttribute(list, "4", nullptr);
  VokFlushEvents();
  EXPECT_FALSE(bar());
  EXPECT_EQ(faceAtRight(), 0);
}

} // namespace
