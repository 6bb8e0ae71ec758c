// Window scroll bars: the thumb placed and sized by position and page (read
// from the pixels), arrows and page parts sending their requests, the thumb
// dragged with SB_THUMBTRACK then SB_THUMBPOSITION, SB_ENDSCROLL at every
// release, repeats on the fake clock, disabled arrows and hidden bars; a
// bar whose range fits its page goes away unless it is asked to stay.
#include <gtest/gtest.h>

#include <string>

#include "platform/menus.h"
#include "tests/platform/user_recorder.h"

namespace {

class ScrollBars : public WindowTest {
protected:
  HWND w = nullptr;
  void SetUp() override {
    WindowTest::SetUp();
    w = top(WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 20, 20, 300, 216);
    set(SB_VERT, 0, 99, 10, 0);
    set(SB_HORZ, 0, 99, 10, 0);
    bvTestPump();
    rec.log.clear();
  }
  void set(int bar, int mn, int mx, UINT page, int pos, BOOL redraw = TRUE, UINT more = 0) {
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | more, mn, mx, page, pos, 0};
    SetScrollInfo(w, bar, &si, redraw);
  }
  // The vertical bar in screen coordinates: x of its middle, and the ends.
  RECT vbar() const {
    RECT c;
    GetClientRect(w, &c);
    POINT o{0, 0};
    ClientToScreen(w, &o);
    return RECT{o.x + c.right, o.y, o.x + c.right + GetSystemMetrics(SM_CXVSCROLL), o.y + c.bottom};
  }
  RECT hbar() const {
    RECT c;
    GetClientRect(w, &c);
    POINT o{0, 0};
    ClientToScreen(w, &o);
    return RECT{o.x, o.y + c.bottom, o.x + c.right,
                o.y + c.bottom + GetSystemMetrics(SM_CYHSCROLL)};
  }
  static std::uint32_t px(int colour) {
    COLORREF c = GetSysColor(colour);
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  }
  // The composed screen, read once per look.
  struct Screen {
    std::vector<std::uint32_t> pix;
    int w = 0, h = 0;
    Screen() { bvTestScreenPixels(&pix, &w, &h); }
    std::uint32_t at(int x, int y) const { return pix[static_cast<std::size_t>(y) * w + x]; }
  };
  // The thumb along the vertical track, from the pixels of the bar's
  // middle column: first and last row that is not track colour.
  std::pair<int, int> thumb() const {
    RECT b = vbar();
    int x = (b.left + b.right) / 2, arrow = GetSystemMetrics(SM_CYVSCROLL);
    int first = -1, last = -1;
    Screen sc;
    for (int y = b.top + arrow; y < b.bottom - arrow; ++y)
      if (sc.at(x, y) != px(COLOR_SCROLLBAR)) {
        if (first < 0) first = y;
        last = y;
      }
    if (first < 0) return {-1, -1};
    // The raised edge's first row is light like the track itself.
    return {first - 1 - (b.top + arrow), last + 1 - (b.top + arrow)};
  }
  int trackLen() const {
    RECT b = vbar();
    return b.bottom - b.top - 2 * GetSystemMetrics(SM_CYVSCROLL);
  }
  // (request, position) of the scroll messages the window got.
  std::vector<std::pair<int, int>> requests(UINT msg = WM_VSCROLL) const {
    std::vector<std::pair<int, int>> out;
    for (const Recorded& r : rec.log)
      if (r.hwnd == w && r.msg == msg)
        out.push_back({LOWORD(r.wp), static_cast<short>(HIWORD(r.wp))});
    return out;
  }
};

TEST_F(ScrollBars, ThumbFollowsPositionAndPage) {
  int len = trackLen();
  struct Row {
    UINT page;
    int pos;
  } rows[] = {{10, 0}, {10, 90}, {10, 45}, {50, 0}, {50, 50}, {25, 30}};
  for (const Row& r : rows) {
    set(SB_VERT, 0, 99, r.page, r.pos);
    auto [a, z] = thumb();
    ASSERT_GE(a, 0) << r.page << " " << r.pos;
    int size = z - a;
    // Length in proportion to the page, start in proportion to the
    // position over what the page leaves free.
    EXPECT_NEAR(size, len * static_cast<int>(r.page) / 100, 1) << r.page;
    EXPECT_NEAR(a, (len - size) * r.pos / (100 - static_cast<int>(r.page)), 1) << r.pos;
  }
  set(SB_VERT, 0, 99, 10, 90);
  EXPECT_EQ(thumb().second, len); // the last position reaches the end
  // Values beyond the range are held to it.
  set(SB_VERT, 0, 99, 10, 500);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 90);
  EXPECT_EQ(thumb().second, len);
}

TEST_F(ScrollBars, RedrawFlagDecidesWhenTheThumbMoves) {
  auto before = thumb();
  set(SB_VERT, 0, 99, 10, 90, FALSE);
  EXPECT_EQ(thumb(), before);
  RedrawWindow(w, nullptr, nullptr, RDW_FRAME);
  EXPECT_NE(thumb(), before);
  EXPECT_EQ(thumb().second, trackLen());
}

TEST_F(ScrollBars, NothingToScrollShowsNoThumbAndGreyArrows) {
  set(SB_VERT, 0, 9, 10, 0, TRUE, SIF_DISABLENOSCROLL); // the page covers the range
  ASSERT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL) << "the bar was asked to stay";
  EXPECT_EQ(thumb().first, -1);
  RECT b = vbar();
  // The glyph inside the button's edges.
  RECT up{b.left + 3, b.top + 3, b.right - 3, b.top + GetSystemMetrics(SM_CYVSCROLL) - 3};
  int grey = 0, ink = 0;
  Screen sc;
  for (int y = up.top; y < up.bottom; ++y)
    for (int x = up.left; x < up.right; ++x) {
      grey += sc.at(x, y) == px(COLOR_GRAYTEXT);
      ink += sc.at(x, y) == px(COLOR_BTNTEXT);
    }
  EXPECT_GT(grey, 4);
  EXPECT_EQ(ink, 0);
  bvTestMouseClick((b.left + b.right) / 2, b.bottom - 3);
  bvTestPump();
  EXPECT_TRUE(requests().empty());
}

TEST_F(ScrollBars, PressesSendTheirRequestThenEnd) {
  RECT v = vbar(), h = hbar();
  int vx = (v.left + v.right) / 2, hy = (h.top + h.bottom) / 2;
  struct Row {
    const char* name;
    POINT at;
    UINT msg;
    int code;
  } rows[] = {
      {"down arrow", {vx, v.bottom - 4}, WM_VSCROLL, SB_LINEDOWN},
      {"up arrow", {vx, v.top + 4}, WM_VSCROLL, SB_LINEUP},
      {"below the thumb", {vx, v.bottom - 30}, WM_VSCROLL, SB_PAGEDOWN},
      {"right arrow", {h.right - 4, hy}, WM_HSCROLL, SB_LINERIGHT},
      {"right of the thumb", {h.right - 40, hy}, WM_HSCROLL, SB_PAGERIGHT},
  };
  for (const Row& r : rows) {
    rec.log.clear();
    bvTestMouseClick(r.at.x, r.at.y);
    bvTestPump();
    EXPECT_EQ(requests(r.msg), (std::vector<std::pair<int, int>>{{r.code, 0}, {SB_ENDSCROLL, 0}}))
        << r.name;
    EXPECT_EQ(GetCapture(), nullptr) << r.name;
  }
  // Above the thumb once it has moved down.
  set(SB_VERT, 0, 99, 10, 90);
  rec.log.clear();
  bvTestMouseClick(vx, v.top + 30);
  bvTestPump();
  EXPECT_EQ(requests().front().first, SB_PAGEUP);
}

TEST_F(ScrollBars, DraggingTheThumbTracksThenSetsThePosition) {
  std::vector<int> trackPos;
  rec.answer[WM_VSCROLL] = [&](HWND h, WPARAM wp, LPARAM) -> LRESULT {
    SCROLLINFO si{sizeof si, SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(h, SB_VERT, &si);
    if (LOWORD(wp) == SB_THUMBTRACK) trackPos.push_back(si.nTrackPos);
    return 0;
  };
  RECT v = vbar();
  int x = (v.left + v.right) / 2;
  int y = v.top + GetSystemMetrics(SM_CYVSCROLL) + 3; // on the thumb at position 0
  bvTestMouseMove(x, y);
  bvTestMouseButton(0, true);
  bvTestMouseMove(x, y + 40);
  bvTestMouseMove(x, y + 40);  // no new position, no message
  bvTestMouseMove(x, y + 190); // past the end: the last position
  bvTestMouseButton(0, false);
  bvTestPump();
  auto got = requests();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].first, SB_THUMBTRACK);
  EXPECT_GT(got[0].second, 0);
  EXPECT_LT(got[0].second, 90);
  EXPECT_EQ(got[1], std::make_pair(static_cast<int>(SB_THUMBTRACK), 90));
  EXPECT_EQ(got[2], std::make_pair(static_cast<int>(SB_THUMBPOSITION), 90));
  EXPECT_EQ(got[3].first, SB_ENDSCROLL);
  EXPECT_EQ(trackPos, (std::vector<int>{got[0].second, 90}));
  // The window did not take the position: the bar keeps its own.
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);
  EXPECT_EQ(thumb().first, 0);
}

TEST_F(ScrollBars, HeldArrowRepeatsOnTheClock) {
  std::vector<DWORD> times;
  rec.answer[WM_VSCROLL] = [&](HWND, WPARAM wp, LPARAM) -> LRESULT {
    if (LOWORD(wp) != SB_LINEDOWN) return 0;
    times.push_back(GetTickCount());
    if (times.size() == 4)
      bvTestMouseButton(0, false);
    else
      bvTestAdvanceClock(times.size() == 1 ? 350 : 50);
    return 0;
  };
  RECT v = vbar();
  bvTestMouseMove((v.left + v.right) / 2, v.bottom - 4);
  bvTestMouseButton(0, true);
  bvTestPump();
  ASSERT_EQ(times.size(), 4u);
  EXPECT_EQ(times[1] - times[0], 350u);
  EXPECT_EQ(times[2] - times[1], 50u);
  EXPECT_EQ(times[3] - times[2], 50u);
  EXPECT_EQ(requests().back().first, SB_ENDSCROLL);
  // Without the clock moving, a press gives exactly one request.
  rec.answer.erase(WM_VSCROLL);
  rec.log.clear();
  bvTestMouseClick((v.left + v.right) / 2, v.bottom - 4);
  bvTestPump();
  EXPECT_EQ(requests().size(), 2u);
}

TEST_F(ScrollBars, DisabledArrowsAnswerNothing) {
  RECT v = vbar();
  int x = (v.left + v.right) / 2;
  EXPECT_TRUE(EnableScrollBar(w, SB_VERT, ESB_DISABLE_DOWN));
  EXPECT_FALSE(EnableScrollBar(w, SB_VERT, ESB_DISABLE_DOWN)); // already so
  bvTestMouseClick(x, v.bottom - 4);
  bvTestPump();
  EXPECT_TRUE(requests().empty());
  bvTestMouseClick(x, v.top + 4);
  bvTestPump();
  EXPECT_EQ(requests().front().first, SB_LINEUP);
  EXPECT_TRUE(EnableScrollBar(w, SB_VERT, ESB_DISABLE_BOTH));
  EXPECT_EQ(thumb().first, -1);
  EXPECT_TRUE(EnableScrollBar(w, SB_BOTH, ESB_ENABLE_BOTH));
  EXPECT_EQ(thumb().first, 0);
  EXPECT_FALSE(EnableScrollBar(w, SB_CTL, ESB_ENABLE_BOTH));
}

TEST_F(ScrollBars, ShowScrollBarGivesTheRoomBack) {
  RECT with, without;
  GetClientRect(w, &with);
  ASSERT_TRUE(ShowScrollBar(w, SB_VERT, FALSE));
  GetClientRect(w, &without);
  EXPECT_EQ(without.right - with.right, GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_FALSE(GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL);
  ASSERT_TRUE(ShowScrollBar(w, SB_BOTH, FALSE));
  GetClientRect(w, &without);
  EXPECT_EQ(without.bottom - with.bottom, GetSystemMetrics(SM_CYHSCROLL));
  ASSERT_TRUE(ShowScrollBar(w, SB_BOTH, TRUE));
  GetClientRect(w, &without);
  EXPECT_TRUE(EqualRect(&with, &without));
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);
  EXPECT_FALSE(ShowScrollBar(w, SB_CTL, TRUE));
  EXPECT_FALSE(ShowScrollBar(nullptr, SB_VERT, TRUE));
}

TEST_F(ScrollBars, ABarWhoseRangeFitsGoesAndComesBackWhenItOverflows) {
  RECT full;
  GetClientRect(w, &full);
  const struct {
    const char* what;
    int bar, mn, mx;
    UINT page, more;
    bool shown;
  } rows[] = {
      {"the page holds the range", SB_VERT, 0, 9, 10, 0, false},
      {"the page is larger", SB_VERT, 0, 9, 50, 0, false},
      {"one line more than the page", SB_VERT, 0, 9, 9, 0, true},
      {"no page, one position", SB_VERT, 5, 5, 0, 0, false},
      {"no page, two positions", SB_VERT, 0, 1, 0, 0, true},
      {"kept while it fits", SB_VERT, 0, 3, 10, SIF_DISABLENOSCROLL, true},
      {"taken again", SB_VERT, 0, 3, 10, 0, false},
      {"kept brings it back", SB_VERT, 0, 3, 10, SIF_DISABLENOSCROLL, true},
      {"horizontal fits", SB_HORZ, 0, 99, 100, 0, false},
      {"horizontal overflows", SB_HORZ, 0, 99, 50, 0, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    set(r.bar, r.mn, r.mx, r.page, 0, TRUE, r.more);
    const DWORD bit = r.bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    EXPECT_EQ((GetWindowLongA(w, GWL_STYLE) & bit) != 0, r.shown);
    // The client area takes the room of a bar that went.
    RECT c;
    GetClientRect(w, &c);
    if (r.bar == SB_VERT)
      EXPECT_EQ(c.right, full.right + (r.shown ? 0 : GetSystemMetrics(SM_CXVSCROLL)));
    else
      EXPECT_EQ(c.bottom, full.bottom + (r.shown ? 0 : GetSystemMetrics(SM_CYHSCROLL)));
    // The values stay readable either way.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    EXPECT_TRUE(GetScrollInfo(w, r.bar, &si));
    EXPECT_EQ(si.nMax, r.mx);
    set(r.bar, 0, 99, 10, 0); // back to a bar with something to scroll
    ASSERT_TRUE(GetWindowLongA(w, GWL_STYLE) & bit);
  }
  // A window that never had a bar gets none from its values.
  HWND plain = top(WS_POPUP | WS_VISIBLE, 400, 20, 100, 100);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 99, 10, 0, 0};
  SetScrollInfo(plain, SB_VERT, &si, TRUE);
  EXPECT_FALSE(GetWindowLongA(plain, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(ScrollBars, AnEditScrollsByItsOwnBar) {
  std::string text;
  for (int i = 0; i < 40; ++i)
    text += "line " + std::to_string(i) + "\r\n";
  HWND e =
      CreateWindowExA(0, "EDIT", text.c_str(), WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE,
                      10, 10, 150, 120, w, reinterpret_cast<HMENU>(7), nullptr, nullptr);
  ASSERT_NE(e, nullptr);
  bvTestPump();
  RECT c;
  GetClientRect(e, &c);
  POINT o{c.right, c.bottom};
  ClientToScreen(e, &o);
  int x = o.x + GetSystemMetrics(SM_CXVSCROLL) / 2;
  bvTestMouseClick(x, o.y - 4); // the down arrow
  bvTestPump();
  EXPECT_EQ(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
  EXPECT_EQ(GetScrollPos(e, SB_VERT), 1);
  bvTestMouseClick(x, o.y - 30); // below the thumb: a page
  bvTestPump();
  EXPECT_GT(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
}

} // namespace
