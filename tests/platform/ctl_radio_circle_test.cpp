// The radio button's circle as drawn: a ring round a plain face, with the
// dot in its middle when checked, and no radius line across it.
#include <cstdint>
#include <string>

#include "tests/platform/ctl_fixture.h"

namespace {

std::uint32_t rgbOf(int sysColour) {
  DWORD c = GetSysColor(sysColour);
  return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

class RadioCircle : public ControlTest {};

TEST_F(RadioCircle, TheFaceInsideTheRingIsPlain) {
  const struct {
    int check;
    const char* name;
  } rows[] = {{BST_UNCHECKED, "unchecked"}, {BST_CHECKED, "checked"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    HWND radio = make("BUTTON", "Op\xE7\xE3o", BS_AUTORADIOBUTTON, 10, 10, 120, 21);
    ASSERT_NE(radio, nullptr);
    SendMessageA(radio, BM_SETCHECK, static_cast<WPARAM>(row.check), 0);
    UpdateWindow(radio);
    bvTestPump();
    // The box is 13 px, at the left, centred in the height; its circle
    // has its centre at (6, 6) of the box.
    const int top = (21 - 13) / 2, cx = 6, cy = top + 6;
    const std::uint32_t face = rgbOf(COLOR_WINDOW), ring = rgbOf(COLOR_BTNSHADOW),
                        dot = rgbOf(COLOR_WINDOWTEXT);
    EXPECT_EQ(bvTestWindowPixel(radio, cx, top), ring) << "no ring at the circle's top";
    EXPECT_EQ(bvTestWindowPixel(radio, cx, top + 11), ring) << "no ring at the circle's bottom";
    int stray = 0;
    std::string where;
    for (int y = cy - 4; y <= cy + 4; ++y)
      for (int x = cx - 4; x <= cx + 4; ++x) {
        const int dx = x - cx, dy = y - cy;
        if (dx * dx + dy * dy > 16) continue; // the inside, clear of the ring
        const std::uint32_t px = bvTestWindowPixel(radio, x, y);
        const bool dotted = row.check == BST_CHECKED && px == dot;
        if (px != face && !dotted) {
          ++stray;
          where += " " + std::to_string(x) + "," + std::to_string(y);
        }
      }
    if (row.check == BST_CHECKED) {
      EXPECT_EQ(bvTestWindowPixel(radio, cx, cy), dot) << "no dot";
    }
    EXPECT_EQ(stray, 0) << "pixels of another colour inside the ring at" << where;
    DestroyWindow(radio);
    bvTestPump();
  }
}

} // namespace
