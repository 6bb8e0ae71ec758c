// Window icons in the window manager's frame: _NET_WM_ICON as xprop reads
// it carries the pictures of the window's WM_SETICON icons, else of its
// class icon, and follows their changes; WM_SETICON and WM_GETICON answer
// as DefWindowProc does on Windows.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/x11_xvfb.h"

namespace {

using x11test::run;

// The numbers of _NET_WM_ICON as xprop prints them in decimal; empty when
// the property is not set.
std::vector<unsigned long> netIcon(unsigned long xid) {
  bvX11Sync();
  // The format 32c makes xprop print the property as 32-bit unsigned numbers, which the parsing
  // below needs.
  std::string out =
      run("xprop -id " + std::to_string(xid) + " -notype -f _NET_WM_ICON 32c _NET_WM_ICON");
  std::vector<unsigned long> v;
  std::size_t eq = out.find(" = ");
  // xprop names the property even when it is not set, so the name alone proves nothing; only " = "
  // shows that values follow.
  if (out.find("_NET_WM_ICON") == std::string::npos || eq == std::string::npos) return v;
  std::string rest = out.substr(eq + 3);
  // A comma would stop the extraction below after the first number.
  for (char& c : rest)
    if (c == ',') c = ' ';
  std::istringstream in(rest);
  unsigned long n;
  while (in >> n)
    v.push_back(n);
  return v;
}

class X11Icon : public x11test::Session {
protected:
  void SetUp() override { open(); }

  // Registers cls anew on each call, so a test needs a different name for each window. A null
  // classIcon gives a class without an icon. The window goes into windows, and the queue is pumped
  // before its handle is returned.
  HWND show(const char* cls, HICON classIcon) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hIcon = classIcon;
    wc.lpszClassName = cls;
    EXPECT_TRUE(RegisterClassA(&wc));
    HWND h = CreateWindowExA(0, cls, "Icone", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 200, 150,
                             nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(h, nullptr);
    windows.push_back(h);
    bvTestPump();
    return h;
  }

  // A w x h icon: opaque `colour` but for a transparent left column.
  HICON makeIcon(int w, int h, std::uint32_t colour) {
    // The colour has a zero top byte; which pixels are opaque is decided by the mask alone.
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h, colour);
    // Rows of a one-bit bitmap are padded to 16 bits: a width of 24 gives (39 / 16) * 2 = 4 bytes,
    // a width of 16 gives 2.
    const int stride = ((w + 15) / 16) * 2;
    std::vector<unsigned char> mask(static_cast<std::size_t>(stride) * h, 0);
    // The top bit of a row's first byte is its leftmost pixel, and a set mask bit means
    // transparent.
    for (int y = 0; y < h; ++y)
      mask[static_cast<std::size_t>(y) * stride] = 0x80;
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = CreateBitmap(w, h, 1, 32, px.data());
    info.hbmMask = CreateBitmap(w, h, 1, 1, mask.data());
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so they can go while the icon lives on.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_NE(icon, nullptr);
    made.push_back(icon);
    return icon;
  }

  // The session ends first, so the icons outlast its use of the windows they were set on.
  void TearDown() override {
    x11test::Session::TearDown();
    for (HICON i : made)
      EXPECT_TRUE(DestroyIcon(i));
  }

  std::vector<HICON> made;
};

TEST_F(X11Icon, ClassIconIsTheApplicationPicture) {
  HWND h = show("IconClass", LoadIconA(nullptr, IDI_APPLICATION));
  std::vector<unsigned long> v = netIcon(bvX11WindowOf(h));
  // A picture is its width, its height, then one ARGB number per pixel, row by row. Pixel (x, y)
  // is at 2 + y * 32 + x, so (2, 3) is number 100.
  ASSERT_EQ(v.size(), 2u + 32 * 32);
  EXPECT_EQ(v[0], 32u);
  EXPECT_EQ(v[1], 32u);
  EXPECT_EQ(v[2 + 0], 0u);                     // outside the drawn window: transparent
  EXPECT_EQ(v[2 + 3 * 32 + 2], 0xFF000000u);   // its black edge
  EXPECT_EQ(v[2 + 5 * 32 + 10], 0xFF000080u);  // the caption
  EXPECT_EQ(v[2 + 20 * 32 + 10], 0xFFFFFFFFu); // the body
}

TEST_F(X11Icon, SetIconOverridesTheClassAndFollowsChanges) {
  HWND h = show("IconSet", LoadIconA(nullptr, IDI_APPLICATION));
  const unsigned long xid = bvX11WindowOf(h);
  HICON big = makeIcon(24, 24, 0xFF0000), small = makeIcon(16, 16, 0x00FF00);
  // WM_SETICON answers with the icon it replaces; the class icon does not count as one, hence 0.
  EXPECT_EQ(SendMessageA(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big)), 0);
  std::vector<unsigned long> v = netIcon(xid);
  ASSERT_EQ(v.size(), 2u + 24 * 24);
  EXPECT_EQ(v[0], 24u);
  EXPECT_EQ(v[2 + 5 * 24 + 0], 0u);          // the masked column
  EXPECT_EQ(v[2 + 5 * 24 + 1], 0xFFFF0000u); // red
  EXPECT_EQ(SendMessageA(h, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small)), 0);
  v = netIcon(xid);
  // 578 numbers for the big picture and 258 for the small one, whose width is therefore at index
  // 578.
  ASSERT_EQ(v.size(), 2u + 24 * 24 + 2 + 16 * 16); // both sizes, big first
  EXPECT_EQ(v[2 + 24 * 24], 16u);
  EXPECT_EQ(v[2 + 24 * 24 + 2 + 3], 0xFF00FF00u);
  EXPECT_EQ(SendMessageA(h, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(big));
  EXPECT_EQ(SendMessageA(h, WM_GETICON, ICON_SMALL, 0), reinterpret_cast<LRESULT>(small));
  // 2 is ICON_SMALL2, answered here with the small icon.
  EXPECT_EQ(SendMessageA(h, WM_GETICON, 2, 0), reinterpret_cast<LRESULT>(small));
  // 7 is no icon kind: the answer is 0 and the big icon stays, as the next WM_SETICON shows by
  // returning it.
  EXPECT_EQ(SendMessageA(h, WM_SETICON, 7, reinterpret_cast<LPARAM>(big)), 0);
  // Taking both away brings back the class icon.
  EXPECT_EQ(SendMessageA(h, WM_SETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(big));
  EXPECT_EQ(SendMessageA(h, WM_GETICON, 2, 0), reinterpret_cast<LRESULT>(small));
  EXPECT_EQ(SendMessageA(h, WM_SETICON, ICON_SMALL, 0), reinterpret_cast<LRESULT>(small));
  v = netIcon(xid);
  ASSERT_EQ(v.size(), 2u + 32 * 32);
  EXPECT_EQ(v[0], 32u);
}

TEST_F(X11Icon, NoIconNoProperty) {
  HWND h = show("IconNone", nullptr);
  EXPECT_TRUE(netIcon(bvX11WindowOf(h)).empty());
  // An icon the layer has no picture for (not an icon at all) sets nothing.
  SendMessageA(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(h));
  EXPECT_TRUE(netIcon(bvX11WindowOf(h)).empty());
}

TEST(IconPictures, RefusedBitmaps) {
  bvTestReset();
  std::vector<std::uint32_t> px(16 * 16, 0xFF);
  std::vector<unsigned char> mask(2 * 32, 0);
  HBITMAP colour = CreateBitmap(16, 16, 1, 32, px.data());
  HBITMAP other = CreateBitmap(8, 16, 1, 32, px.data());
  HBITMAP m = CreateBitmap(16, 16, 1, 1, mask.data());
  // 32 rows of 2 bytes use the whole mask buffer. Without a colour bitmap, the upper half is the
  // mask and the lower half the picture, giving a 16 x 16 icon.
  HBITMAP twice = CreateBitmap(16, 32, 1, 1, mask.data());
  struct Row {
    const char* name;
    HBITMAP mask, colour;
    bool made;
  } rows[] = {
      {"mask and colour", m, colour, true},
      {"mask alone, twice as high", twice, nullptr, true},
      {"no mask", nullptr, colour, false},
      {"sizes differ", m, other, false},
      {"colour is not a bitmap", m, reinterpret_cast<HBITMAP>(GetStockObject(WHITE_BRUSH)), false},
      {"mask is not a bitmap", reinterpret_cast<HBITMAP>(GetStockObject(WHITE_BRUSH)), colour,
       false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ICONINFO info{TRUE, 0, 0, r.mask, r.colour};
    HICON icon = CreateIconIndirect(&info);
    EXPECT_EQ(icon != nullptr, r.made);
    if (icon) {
      EXPECT_TRUE(DestroyIcon(icon));
    }
  }
  EXPECT_EQ(CreateIconIndirect(nullptr), nullptr);
  EXPECT_FALSE(DestroyIcon(LoadIconA(nullptr, IDI_APPLICATION))); // shared: stays
  // Every icon made in the loop was destroyed there, and the shared one is not counted.
  EXPECT_EQ(bvTestCountHandles(BvHandleKind::Icon), 0u);
  // FALSE asks for a cursor with its hot spot at (3, 4). It is counted as a cursor, yet
  // DestroyIcon frees it, once only.
  ICONINFO cursor{FALSE, 3, 4, m, colour};
  HICON c = CreateIconIndirect(&cursor);
  EXPECT_EQ(bvTestCountHandles(BvHandleKind::Cursor), 1u);
  EXPECT_TRUE(DestroyIcon(c));
  EXPECT_FALSE(DestroyIcon(c));
  EXPECT_EQ(bvTestCountHandles(BvHandleKind::Cursor), 0u);
  for (HBITMAP b : {colour, other, m, twice})
    DeleteObject(b);
}

} // namespace
