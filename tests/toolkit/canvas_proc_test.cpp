// The canvas procedure: paint, mouse, wheel, keys and the scroll model of
// canvases (positions 1 to 30000, operations 1 to 12), driven by injected
// input and by scroll requests.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "driver_fixture.h"

namespace {

using drv_test::DriverTest;
using Calls = std::vector<std::string>;

// Writes both numbers through one format into a 96-byte buffer; snprintf cuts a longer result
// instead of overrunning it. A format may use just the first number, as wheelCb does, since printf
// ignores surplus arguments.
std::string fmt(const char* f, double a, double b) {
  char t[96];
  snprintf(t, sizeof t, f, a, b);
  return t;
}

// Six decimals fix the text that tests compare: bar unit 301 of 30000 is noted as 0.010033. The
// floats widen to double on the way into fmt.
int scrollCb(VokElement*, int op, float x, float y) {
  drv_test::note("scroll " + std::to_string(op) + fmt(" %.6f %.6f", x, y));
  return VOK_DEFAULT;
}
// The button arrives as a character code, so the left button is noted as 49, the code of '1'. The
// status goes between brackets to keep its blanks visible, since their places carry meaning.
int buttonCb(VokElement*, int b, int pressed, int x, int y, char* status) {
  drv_test::note("button " + std::to_string(b) + " " + std::to_string(pressed) + " " +
                 std::to_string(x) + "," + std::to_string(y) + " [" + status + "]");
  return VOK_DEFAULT;
}
int motionCb(VokElement*, int x, int y, char* status) {
  drv_test::note("motion " + std::to_string(x) + "," + std::to_string(y) + " [" + status + "]");
  return VOK_DEFAULT;
}
// The pointer position is dropped, so tests of the wheel depend on the step count and the status
// alone.
int wheelCb(VokElement*, float delta, int, int, char* status) {
  drv_test::note(fmt("wheel %.1f", delta, 0) + " [" + status + "]");
  return VOK_DEFAULT;
}
int keyCb(VokElement*, int code, int pressed) {
  drv_test::note("keypress " + std::to_string(code) + " " + std::to_string(pressed));
  return VOK_DEFAULT;
}
// HDC_WMPAINT holds a pointer to an HDC, not text, hence the casts before it is dereferenced. The
// note is taken before drawing and tells whether the attribute was there at all. The 10x10 blue
// square gives the tests a pixel to read back.
int paintCb(VokElement* c, double, double) {
  drv_test::note(std::string("paint ") + (VokGetAttribute(c, "HDC_WMPAINT") ? "hdc" : "none"));
  auto* dc = reinterpret_cast<HDC*>(const_cast<char*>(VokGetAttribute(c, "HDC_WMPAINT")));
  if (dc) {
    RECT r{0, 0, 10, 10};
    HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(*dc, &r, b);
    DeleteObject(b);
  }
  return VOK_DEFAULT;
}
int womCb(VokElement*, int what) {
  drv_test::note("wom " + std::to_string(what));
  return VOK_DEFAULT;
}

class CanvasTest : public DriverTest {
protected:
  // The base set-up runs first, then each callback gets the name by which the attribute strings
  // below refer to it, such as SCROLL_CB=scroll. A canvas with a name missing here would leave its
  // notes out.
  void SetUp() override {
    DriverTest::SetUp();
    VokRegisterFunction("scroll", vokFn(&scrollCb));
    VokRegisterFunction("button", vokFn(&buttonCb));
    VokRegisterFunction("motion", vokFn(&motionCb));
    VokRegisterFunction("wheel", vokFn(&wheelCb));
    VokRegisterFunction("keypress", vokFn(&keyCb));
    VokRegisterFunction("paint", vokFn(&paintCb));
    VokRegisterFunction("wom", vokFn(&womCb));
  }
  // Returns a canvas already shown in its own dialog at 100,100. Attributes are set before the
  // dialog is shown; an empty string adds none to the fixed size and missing border. Events are
  // flushed and the notes cleared last, so a test starts without what showing the dialog caused.
  VokElement* canvas(const char* attributes) {
    VokElement* c = VokCreateCanvas(nullptr);
    VokSetAttributes(c, "RASTERSIZE=120x100, BORDER=NO");
    if (*attributes) VokSetAttributes(c, attributes);
    VokElement* d = keep(VokCreateDialog(c));
    EXPECT_EQ(VokShowAt(d, 100, 100), 0);
    VokFlushEvents();
    calls().clear();
    return c;
  }
  static int bar(VokElement* c, int which) { return GetScrollPos(win(c), which); }
  // GetScrollInfo needs cbSize and fMask filled in beforehand; SIF_ALL asks for range, page and
  // position together.
  static SCROLLINFO info(VokElement* c, int which) {
    SCROLLINFO i{};
    i.cbSize = sizeof i;
    i.fMask = SIF_ALL;
    GetScrollInfo(win(c), which, &i);
    return i;
  }
};

// With DX=0.1 the page is 0.1 * 30000 = 3000 units and a line is a tenth of that, 300. Positions
// stay between 1 and 30000 - 3000 = 27000, so a page down from 26000 stops at 27000, and a line up
// from 100 stops at 1. The callback gets unit / 30000: 27000 gives 0.9. Operations 1 to 4 belong
// to the vertical bar and 6 to 9 to the horizontal one.
TEST_F(CanvasTest, ScrollRequestsTable) {
  struct Row {
    int bar;
    int request;
    int from;
    int to;
    const char* call; // "" for none
  } rows[] = {
      {SB_HORZ, SB_LINEDOWN, 1, 301, "scroll 9 0.010033 0.000000"},
      {SB_HORZ, SB_LINEUP, 1000, 700, "scroll 8 0.023333 0.000000"},
      {SB_HORZ, SB_LINEUP, 100, 1, "scroll 8 0.000033 0.000000"},
      {SB_HORZ, SB_PAGEDOWN, 26000, 27000, "scroll 7 0.900000 0.000000"},
      {SB_HORZ, SB_PAGEUP, 5000, 2000, "scroll 6 0.066667 0.000000"},
      {SB_VERT, SB_LINEDOWN, 1, 301, "scroll 2 0.000000 0.010033"},
      {SB_VERT, SB_PAGEDOWN, 1, 3001, "scroll 4 0.000000 0.100033"},
      {SB_VERT, SB_PAGEUP, 10, 1, "scroll 3 0.000000 0.000033"},
      {SB_VERT, SB_LINEUP, 301, 1, "scroll 1 0.000000 0.000033"},
      {SB_HORZ, SB_THUMBPOSITION, 500, 500, ""},
      {SB_HORZ, SB_TOP, 500, 500, ""},
  };
  VokElement* c = canvas("SCROLLBAR=YES, SCROLL_CB=scroll, XMIN=0, XMAX=1, DX=0.1, YMIN=0, "
                         "YMAX=1, DY=0.1, POSX=0.0, POSY=0.0");
  SCROLLINFO h = info(c, SB_HORZ);
  EXPECT_EQ(h.nMin, 1);
  EXPECT_EQ(h.nMax, 30000);
  EXPECT_EQ(h.nPage, 3000u);
  for (const Row& r : rows) {
    // The bar is placed directly, so each row starts from its own position whatever the row before
    // left behind. SetScrollPos sends no scroll request.
    SetScrollPos(win(c), r.bar, r.from, FALSE);
    calls().clear();
    SendMessageA(win(c), r.bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(r.request, 0), 0);
    EXPECT_EQ(bar(c, r.bar), r.to) << r.request << " from " << r.from;
    // An empty call text stands for a request that must stay silent, so the expected list is then
    // empty too, not a list holding an empty string.
    EXPECT_EQ(calls(), *r.call ? Calls{r.call} : Calls{}) << r.request << " from " << r.from;
    EXPECT_STREQ(VokGetAttribute(c, "POSX"), "0.0") << "line and page leave POSX";
  }
}

// DY=0.25 makes a page of 7500 units, so the last position is 30000 - 7500 = 22500. A drag to
// 29999 is held there and reported as 22500 / 30000 = 0.75. Unlike line and page requests, the
// drag writes POSY at once, and the end of the scroll reports that same position as operation 5.
TEST_F(CanvasTest, ThumbDragClampsAndSetsThePosition) {
  VokElement* c = canvas("SCROLLBAR=YES, SCROLL_CB=scroll, YMIN=0, YMAX=1, DY=0.25, POSY=0.0");
  SendMessageA(win(c), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 29999), 0);
  EXPECT_EQ(calls(), Calls{"scroll 12 0.000000 0.750000"});
  EXPECT_STREQ(VokGetAttribute(c, "POSY"), "0.750000");
  calls().clear();
  SendMessageA(win(c), WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
  EXPECT_EQ(calls(), Calls{"scroll 5 0.000000 0.750000"});
}

TEST_F(CanvasTest, EndOfScrollKeepsTheBarWhereItWas) {
  // The position written back as "%f" must set the bar to the same unit.
  VokElement* c = canvas("SCROLLBAR=YES, SCROLL_CB=scroll, XMIN=0, XMAX=1, DX=0.1, POSX=0.0");
  // The line request moves the bar from 1 to 301 and the end of the scroll writes POSX. Reading it
  // back gives 0.010033 * 30000 = 300.99, so the conversion to units has to round: cutting the
  // fraction would put the bar at 300, one unit lower after each scroll.
  SendMessageA(win(c), WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
  SendMessageA(win(c), WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
  EXPECT_STREQ(VokGetAttribute(c, "POSX"), "0.010033");
  vokwinCanvasHScrollInfo(c);
  EXPECT_EQ(bar(c, SB_HORZ), 301);
}

TEST_F(CanvasTest, ModelValuesThatWouldWrapAreClamped) {
  struct Row {
    const char* model;
    int page;
    int pos;
  } rows[] = {
      {"XMIN=0, XMAX=1, DX=3, POSX=0", 30000, 1},      // page beyond the whole range
      {"XMIN=0, XMAX=1, DX=0, POSX=0.5", 30000, 1},    // DX 0 is 1
      {"XMIN=0, XMAX=1, DX=0.1, POSX=-2", 3000, 1},    // before the start
      {"XMIN=0, XMAX=1, DX=0.1, POSX=7", 3000, 27000}, // past the end
      {"XMIN=1, XMAX=1, DX=0.1, POSX=0", 30000, 1},    // empty range
      {"XMIN=0, XMAX=1, DX=0.1, POSX=0.5", 3000, 15000},
  };
  for (const Row& r : rows) {
    // A new canvas for each row keeps the model values of one row out of the next. The model is
    // set after showing, so the bar is recomputed by an explicit call before it is read.
    VokElement* c = canvas("SCROLLBAR=HORIZONTAL");
    VokSetAttributes(c, r.model);
    vokwinCanvasHScrollInfo(c);
    SCROLLINFO h = info(c, SB_HORZ);
    EXPECT_EQ(static_cast<int>(h.nPage), r.page) << r.model;
    EXPECT_EQ(h.nPos, r.pos) << r.model;
    // A request never moves a bar past 30000 - page.
    SendMessageA(win(c), WM_HSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    // With a page of 30000 the difference is 0, below the first valid unit, so the upper bound
    // becomes 1.
    EXPECT_LE(bar(c, SB_HORZ), 30000 - r.page < 1 ? 1 : 30000 - r.page) << r.model;
    EXPECT_GE(bar(c, SB_HORZ), 1) << r.model;
  }
}

// One notch of 120 forward moves the bar one line up: 1000 - 300 = 700, reported as 700 / 30000 =
// 0.023333. The operation is 12, the same as a vertical thumb drag, not the 1 of a line up.
TEST_F(CanvasTest, WheelScrollsWithoutWheelCallback) {
  VokElement* c = canvas("SCROLLBAR=YES, SCROLL_CB=scroll, YMIN=0, YMAX=1, DY=0.1");
  SetScrollPos(win(c), SB_VERT, 1000, FALSE);
  SetFocus(win(c));
  POINT p = at(c, 20, 20);
  bvTestMouseMove(p.x, p.y);
  VokFlushEvents();
  // Cleared after the pointer has been placed over the canvas, so that only the wheel's own calls
  // are compared.
  calls().clear();
  bvTestMouseWheel(120);
  VokFlushEvents();
  EXPECT_EQ(bar(c, SB_VERT), 700);
  EXPECT_EQ(calls(), Calls{"scroll 12 0.000000 0.023333"});
}

// The delta counts notches of 120, so -240 arrives as -2.0. Five blanks in the status mean that no
// key or button is held.
TEST_F(CanvasTest, WheelCallback) {
  VokElement* c = canvas("WHEEL_CB=wheel");
  SetFocus(win(c));
  bvTestMouseWheel(-240);
  VokFlushEvents();
  EXPECT_EQ(calls(), Calls{"wheel -2.0 [     ]"});
}

// The status has fixed places: shift first, then the three buttons at the third to fifth, and a
// sixth character "D" just for the press of a double click. The second release therefore reads
// like the first one.
TEST_F(CanvasTest, ButtonsAndDoubleClick) {
  VokElement* c = canvas("BUTTON_CB=button");
  POINT p = at(c, 30, 40);
  bvTestMouseClick(p.x, p.y);
  bvTestMouseClick(p.x, p.y);
  VokFlushEvents();
  EXPECT_EQ(calls(), (Calls{"button 49 1 30,40 [  1  ]", "button 49 0 30,40 [  1  ]",
                            "button 49 1 30,40 [  1  D]", "button 49 0 30,40 [  1  ]"}));
  EXPECT_EQ(GetFocus(), win(c)) << "a press gives the canvas the focus";
  // The clock is moved on so the next press cannot count as part of a double click. The pointer
  // stays at 30,40, which is why bvTestMouseButton needs no position.
  bvTestAdvanceClock(2000);
  calls().clear();
  bvTestKey(VK_SHIFT, true);
  bvTestMouseButton(1, true);
  bvTestMouseButton(1, false);
  bvTestKey(VK_SHIFT, false);
  VokFlushEvents();
  EXPECT_EQ(calls(), (Calls{"button 51 1 30,40 [S   3]", "button 51 0 30,40 [S   3]"}));
}

// Canvases and buttons report the mouse alike: each button's code, its
// digit while held, the forced digit of its release and the "D" of a
// double click's press.
TEST_F(CanvasTest, EveryButtonOnCanvasesAndButtons) {
  struct Row {
    int button; // 0 left, 1 right, 2 middle
    const char* press;
    const char* release;
    const char* doublePress;
  } rows[] = {
      {0, "button 49 1 7,8 [  1  ]", "button 49 0 7,8 [  1  ]", "button 49 1 7,8 [  1  D]"},
      {2, "button 50 1 7,8 [   2 ]", "button 50 0 7,8 [   2 ]", "button 50 1 7,8 [   2 D]"},
      {1, "button 51 1 7,8 [    3]", "button 51 0 7,8 [    3]", "button 51 1 7,8 [    3D]"},
  };
  VokElement* c = canvas("BUTTON_CB=button");
  VokElement* b = VokCreateButton("b", nullptr);
  // The button sits in a second dialog further right, at 300,100, because both elements stay on
  // screen while the same rows run on each.
  VokSetAttributes(b, "RASTERSIZE=60x30, BUTTON_CB=button");
  EXPECT_EQ(VokShowAt(keep(VokCreateDialog(b)), 300, 100), 0);
  VokFlushEvents();
  for (VokElement* e : {c, b}) {
    for (const Row& row : rows) {
      const char* where = e == c ? "canvas" : "button";
      bvTestAdvanceClock(2000); // no double click with what came before
      calls().clear();
      POINT p = at(e, 7, 8);
      bvTestMouseClick(p.x, p.y, row.button);
      bvTestMouseClick(p.x, p.y, row.button);
      VokFlushEvents();
      // Two clicks give four calls: a plain press and release, then the press marked "D" and an
      // unmarked release.
      EXPECT_EQ(calls(), (Calls{row.press, row.release, row.doublePress, row.release}))
          << where << " button " << row.button;
    }
  }
}

// The press takes the mouse capture, so a move 300 pixels to the right, well outside the 120-pixel
// canvas, still arrives with x = 310 and the button's digit. The release must give the capture
// back, or later mouse input would keep going to this canvas.
TEST_F(CanvasTest, ReleaseOutsideStillReachesTheCanvas) {
  VokElement* c = canvas("BUTTON_CB=button, MOTION_CB=motion");
  POINT p = at(c, 10, 10);
  bvTestMouseMove(p.x, p.y);
  bvTestMouseButton(0, true);
  VokFlushEvents();
  bvTestMouseMove(p.x + 300, p.y);
  VokFlushEvents();
  bvTestMouseButton(0, false);
  VokFlushEvents();
  EXPECT_EQ(calls(), (Calls{"motion 10,10 [     ]", "button 49 1 10,10 [  1  ]",
                            "motion 310,10 [  1  ]", "button 49 0 310,10 [  1  ]"}));
  EXPECT_EQ(calls().back(), "button 49 0 310,10 [  1  ]");
  EXPECT_EQ(GetCapture(), nullptr);
}

// One key press gives two calls with the same code, the second with pressed 0. Notes are cleared
// after the focus change so that it leaves no trace in the comparison.
TEST_F(CanvasTest, KeysReachKeypress) {
  VokElement* c = canvas("KEYPRESS_CB=keypress");
  SetFocus(win(c));
  VokFlushEvents();
  calls().clear();
  bvTestKeyPress(VK_HOME);
  VokFlushEvents();
  EXPECT_EQ(calls(), (Calls{"keypress 327 1", "keypress 327 0"}));
}

TEST_F(CanvasTest, PaintCallsActionWithTheDeviceContext) {
  VokElement* c = canvas("ACTION=paint, BGCOLOR=\"255 0 0\"");
  InvalidateRect(win(c), nullptr, TRUE);
  // UpdateWindow has the paint handled before it returns, so the calls can be compared without
  // flushing events.
  UpdateWindow(win(c));
  EXPECT_EQ(calls(), Calls{"paint hdc"});
  EXPECT_EQ(VokGetAttribute(c, "HDC_WMPAINT"), nullptr) << "removed after the paint";
  // The pixel value has red in its high byte, the reverse of a COLORREF: the action's RGB(0, 0,
  // 255) reads as 0x0000FF. The mask drops the top byte. Point 5,5 lies in the blue square and
  // 50,50 outside it.
  EXPECT_EQ(bvTestWindowPixel(win(c), 5, 5) & 0xFFFFFF, 0x0000FFu);
  // The action paints everything: the background is not erased to red.
  EXPECT_NE(bvTestWindowPixel(win(c), 50, 50) & 0xFFFFFF, 0xFF0000u);
}

// The last position handed to positionCb. The test resets both to -1, a value no row uses, so a
// missing repaint cannot pass with the result of the row before.
double paintedX = -1, paintedY = -1;
int positionCb(VokElement*, double x, double y) {
  paintedX = x, paintedY = y;
  return VOK_DEFAULT;
}

// The repaint gets the scroll position as doubles, in full precision.
TEST_F(CanvasTest, PaintPassesThePositionAsDoubles) {
  VokRegisterFunction("position", vokFn(&positionCb));
  // The values are compared exactly. 0.1 and 0.7 would change if they passed through a float, and
  // 0.123456789 would also lose digits if it were rounded to six decimals on the way.
  struct Row {
    const char *posx, *posy;
    double x, y;
  } rows[] = {{"0.25", "0.1", 0.25, 0.1},
              {"0.0", "0.7", 0.0, 0.7},
              {"0.123456789", "0.9", 0.123456789, 0.9}};
  for (const Row& row : rows) {
    VokElement* c = canvas("ACTION=position, DX=0.1, DY=0.1");
    VokSetAttribute(c, "POSX", row.posx);
    VokSetAttribute(c, "POSY", row.posy);
    paintedX = paintedY = -1;
    InvalidateRect(win(c), nullptr, TRUE);
    UpdateWindow(win(c));
    EXPECT_EQ(paintedX, row.x) << row.posx;
    EXPECT_EQ(paintedY, row.y) << row.posy;
  }
}

TEST_F(CanvasTest, CanvasWithoutActionIsErasedWithItsColour) {
  VokElement* c = canvas("BGCOLOR=\"0 255 0\"");
  // TRUE asks for the background to be erased. With no ACTION to cover the area, BGCOLOR must show
  // at a point away from the edges.
  InvalidateRect(win(c), nullptr, TRUE);
  UpdateWindow(win(c));
  EXPECT_EQ(bvTestWindowPixel(win(c), 50, 50) & 0xFFFFFF, 0x00FF00u);
}

// The messages are sent straight to the window, so no sound device is needed. Open, done and close
// become 1, 0 and -1.
TEST_F(CanvasTest, WaveOutNotices) {
  VokElement* c = canvas("WOM_CB=wom");
  SendMessageA(win(c), MM_WOM_OPEN, 0, 0);
  SendMessageA(win(c), MM_WOM_DONE, 0, 0);
  SendMessageA(win(c), MM_WOM_CLOSE, 0, 0);
  EXPECT_EQ(calls(), (Calls{"wom 1", "wom 0", "wom -1"}));
}

} // namespace
