// Mnemonics in a dialog: Alt with the letter marked by "&" presses the
// button, turns the toggle, or moves to the control after the label; the
// toolkit's own buttons draw that letter underlined, never the "&".
#include <cstdint>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "platform/gdi.h"

namespace {

using drv_test::DriverTest;

// Titles are judged by their pixels: a button's dark columns are measured and compared with the
// same text drawn off screen in the same font. Only the extents are compared, so where the title
// stands in the button does not matter.
class Mnemonics : public DriverTest {
protected:
  // Ink of a window's client area: 1 where a pixel is dark.
  static std::vector<int> ink(HWND h, int* w, int* hgt) {
    std::vector<std::uint32_t> pix;
    EXPECT_TRUE(bvTestWindowPixels(h, true, &pix, w, hgt));
    std::vector<int> out(pix.size());
    for (std::size_t i = 0; i < pix.size(); ++i) {
      const std::uint32_t p = pix[i];
      // Dark means that the three channels add up to less than 288, an average below 96 each:
      // black text counts, while a mid grey of 0x80 (384) does not.
      out[i] = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 0x60;
    }
    return out;
  }
  // The dark columns' span, first and last, of a window's client area,
  // inside its 2-pixel edge.
  static std::pair<int, int> inkSpan(HWND h) {
    int w = 0, hgt = 0;
    std::vector<int> on = ink(h, &w, &hgt);
    // Both stay -1 when nothing dark is found, so callers check "first" before using the span.
    int first = -1, last = -1;
    for (int x = 3; x < w - 3; ++x)
      for (int y = 3; y < hgt - 3; ++y)
        if (on[static_cast<std::size_t>(y) * w + x]) {
          if (first < 0) first = x;
          last = x;
        }
    return {first, last};
  }
  // The span the text takes when drawn plainly in the button's font.
  static int plainWidth(HWND button, const char* text) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen's context, because a new memory context holds a monochrome bitmap and
    // one compatible with it would have no colours.
    HBITMAP bm = CreateCompatibleBitmap(screen, 200, 40);
    HGDIOBJ oldBm = SelectObject(dc, bm);
    HGDIOBJ oldFont =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(button, WM_GETFONT, 0, 0)));
    RECT all{0, 0, 200, 40};
    // A new bitmap's contents are undefined; without the white fill, stray dark pixels could count
    // as text.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 10, 10, text, static_cast<int>(strlen(text)));
    // GetDIBits requires that the bitmap is not selected into a context, so it is taken out here
    // and put back after the read.
    SelectObject(dc, oldBm);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 200;
    // A negative height asks for rows from the top down, so row y begins at y * 200 in the buffer.
    bi.bmiHeader.biHeight = -40;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> pix(200 * 40);
    EXPECT_EQ(GetDIBits(dc, bm, 0, 40, pix.data(), &bi, DIB_RGB_COLORS), 40);
    oldBm = SelectObject(dc, bm);
    int first = -1, last = -1;
    for (int x = 0; x < 200; ++x)
      for (int y = 0; y < 40; ++y) {
        const std::uint32_t p = pix[static_cast<std::size_t>(y) * 200 + x];
        if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 0x60) {
          if (first < 0) first = x;
          last = x;
        }
      }
    // The old objects go back first, since a bitmap still selected cannot be deleted. The font is
    // the button's own and is not deleted here.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBm);
    DeleteObject(bm);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    // The distance between the outer columns, one less than their number; the test takes last -
    // first from inkSpan() in the same way.
    return first < 0 ? -1 : last - first;
  }
  void alt(int vk) {
    // Alt stays down for the whole press of the letter.
    bvTestKey(VK_MENU, true);
    bvTestKeyPress(vk);
    bvTestKey(VK_MENU, false);
    VokFlushEvents();
  }
};

TEST_F(Mnemonics, TheTitleShowsTheLetterUnderlinedAndNoAmpersand) {
  const char* titles[] = {"&Apply", "Apply", "Fish && Chips", "&Fish && Chips"};
  std::vector<VokElement*> buttons;
  for (const char* t : titles) {
    VokElement* b = VokCreateButton(t, nullptr);
    VokSetAttribute(b, "RASTERSIZE", "120x30");
    buttons.push_back(b);
  }
  // The text takes the focus: no button shows a focus rectangle.
  VokElement* text = VokCreateText(nullptr);
  VokElement* d = keep(VokCreateDialog(
      VokCreateVbox(text, buttons[0], buttons[1], buttons[2], buttons[3], nullptr)));
  ASSERT_EQ(VokShowAt(d, 100, 100), 0);
  VokSetFocus(text);
  VokFlushEvents();
  ASSERT_TRUE(GetWindowLongA(win(buttons[0]), GWL_STYLE) & BS_OWNERDRAW)
      << "the toolkit draws its text buttons";
  // Same order as the titles. A single "&" takes no room and "&&" shows as one, so the marked and
  // unmarked titles share a width.
  const int shown[] = {plainWidth(win(buttons[0]), "Apply"), plainWidth(win(buttons[0]), "Apply"),
                       plainWidth(win(buttons[0]), "Fish & Chips"),
                       plainWidth(win(buttons[0]), "Fish & Chips")};
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(titles[i]);
    auto [first, last] = inkSpan(win(buttons[i]));
    ASSERT_GE(first, 0) << "no title drawn";
    EXPECT_NEAR(last - first, shown[i], 1) << "the title's ink is not the text as shown";
  }
  // "&Apply" and "Apply" differ only in one row under the "A".
  int w = 0, h = 0, w2 = 0, h2 = 0;
  // Equal sizes let one index name the same pixel in both pictures.
  std::vector<int> marked = ink(win(buttons[0]), &w, &h), plain = ink(win(buttons[1]), &w2, &h2);
  ASSERT_EQ(w, w2);
  ASSERT_EQ(h, h2);
  auto [first, last] = inkSpan(win(buttons[1]));
  const int aWidth = plainWidth(win(buttons[0]), "A");
  int rowOf = -1, differing = 0, added = 0, minX = w, maxX = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      if (marked[i] == plain[i]) continue;
      ++differing;
      // Counts pixels dark only in the marked button; the total equals "differing" only if no
      // pixel of the plain title was lost.
      added += marked[i];
      if (rowOf < 0) rowOf = y;
      EXPECT_EQ(y, rowOf) << "the underline is one row";
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
    }
  EXPECT_EQ(added, differing) << "the mnemonic only adds ink";
  EXPECT_GE(differing, 3);
  EXPECT_LE(minX, first + 1) << "the underline begins under the A";
  // With the A starting at column 40 and 8 wide, the line may reach column 50 at most.
  EXPECT_LE(maxX, first + aWidth + 2) << "the underline stays under the A";
}

TEST_F(Mnemonics, AltWithTheLetterPressesTurnsAndMoves) {
  VokElement* first = VokCreateText(nullptr);
  VokElement* label = VokCreateLabel("&Second:");
  VokElement* second = VokCreateText(nullptr);
  VokElement* apply = VokCreateButton("&Apply", "action");
  VokElement* bold = VokCreateToggle("&Bold", "toggled");
  VokElement* d = keep(VokCreateDialog(VokCreateVbox(first, label, second, apply, bold, nullptr)));
  VokSetName("apply", apply);
  VokSetName("bold", bold);
  ASSERT_EQ(VokShowAt(d, 100, 100), 0);
  VokFlushEvents();
  VokSetFocus(first);
  VokFlushEvents();
  // The rows share one dialog and build on each other: the second 'B' undoes the first, and 'X',
  // which no title marks, must leave the focus where 'S' put it.
  const struct {
    int vk;
    const char* calls; // the callbacks raised, in order
    VokElement* focus;
  } rows[] = {
      {'A', "action apply", apply},
      {'B', "action bold 1", bold},
      {'B', "action bold 0", bold},
      {'S', "", second},
      {'X', "", second},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string("Alt+") + static_cast<char>(r.vk));
    calls().clear();
    alt(r.vk);
    std::string got;
    // Other callbacks are ignored, but two actions from one key would be joined by a comma and
    // fail the comparison.
    for (const std::string& c : calls())
      if (c.rfind("action", 0) == 0) got += (got.empty() ? "" : ", ") + c;
    EXPECT_EQ(got, r.calls);
    EXPECT_EQ(VokGetFocus(), r.focus);
  }
  EXPECT_STREQ(VokGetAttribute(bold, "VALUE"), "OFF");
}

} // namespace
