// Hostile numbers reaching the core: one row per check, each expecting the
// call to be refused or kept in range, with no sanitizer report.
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graphics/simulation/simulation.h"
#include "recording_canvas.h"

using Log = std::vector<std::string>;

TEST_F(RecordingCanvas, HostileCallsAreRefusedOrKeptInRange) {
  rec.config.width = 64;
  rec.config.height = 48;
  rec.config.keepDefault.set(47); // blend by hand, reading back
  open();
  // Static storage lets the lambdas below name the array without capturing it. Its 16 bytes are
  // one 4 x 4 plane, and the same bytes serve as red, green, blue, alpha or index data.
  static unsigned char plane[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  struct Row {
    const char* check;
    std::function<void()> call;
    // An empty log means that the call recorded nothing on the canvas.
    Log expected;
  };
  // In the clamped row, -9..99 becomes 0..3 on both axes and the zero target size becomes 4 x 4.
  // The blend target of 70000 x 70000 would be 4900000000 pixels, more than an int holds.
  const Row rows[] = {
      {"reversed x sub-rectangle",
       [] { rzPutImageRectRGB(4, 4, plane, plane, plane, 0, 0, 0, 0, 3, 1, 0, 0); },
       {}},
      {"reversed y sub-rectangle",
       [] { rzPutImageRectMap(4, 4, plane, nullptr, 0, 0, 0, 0, 0, 0, 3, 2); },
       {}},
      {"reversed rectangle in the blend",
       [] { rzPutImageRectRGBA(4, 4, plane, plane, plane, plane, 0, 0, 2, 2, 2, 1, 0, 0); },
       {}},
      {"zero-width image", [] { rzPutImageRGB(0, 4, plane, plane, plane, 0, 0, 0, 0); }, {}},
      {"negative-height image", [] { rzPutImageMap(4, -4, plane, nullptr, 0, 0, 0, 0); }, {}},
      {"null planes", [] { rzPutImageRGB(4, 4, plane, nullptr, plane, 0, 0, 0, 0); }, {}},
      {"extent beyond 31 bits",
       [] { rzPutImageRectRGB(4, 4, plane, plane, plane, 0, 0, 0, 0, INT_MIN, 1, 0, 0); },
       {}},
      {"blend target too large",
       [] { rzPutImageRectRGBA(4, 4, plane, plane, plane, plane, 0, 0, 70000, 70000, 0, 0, 0, 0); },
       {}},
      {"negative blend target",
       [] { rzPutImageRectRGBA(4, 4, plane, plane, plane, plane, 0, 0, -3, 2, 0, 0, 0, 0); },
       {}},
      {"rectangle clamped into the image",
       [] { rzPutImageRectRGB(4, 4, plane, plane, plane, 0, 0, 0, 0, -9, 99, -9, 99); },
       {"putImageRectRGB(4,4,0,0,4,4,0,3,0,3)"}},
      {"position saturates at the int limit",
       [] {
         // The origin pushes the sum 5 past INT_MAX, so the logged x shows saturation instead of a
         // wrap to a negative number.
         rzOrigin(10, 0);
         rzPixel(INT_MAX - 5, 0, 1);
         // All rows share one canvas, so the origin must go back to zero for the rows that follow.
         rzOrigin(0, 0);
       },
       {"pixel(2147483647,0,000001)"}},
      {"server image of no size", [] { rzCreateImage(-1, 5); }, {}},
      {"zoom with no sources",
       [] {
         int t[2] = {9, 9};
         rzZoomIndexTable(2, 0, t);
       },
       {}},
      {"stipple whose size leaves int", [] { rzStipple(65536, 65536, plane); }, {}},
      {"pattern of negative size",
       [] {
         static const long c[1] = {0};
         rzPattern(-2, 2, c);
       },
       {}},
      {"palette without colours", [] { rzPalette(3, nullptr, 1); }, {}},
      {"scroll by nothing", [] { rzScrollArea(0, 10, 0, 10, 0, 0); }, {}},
      {"box beyond 31 bits", [] { rzBox(-0x40000000, 0x40000000, 0, 1); }, {}},
      {"clip polygon before any", [] { rzClip(RZ_CLIP_POLYGON); }, {}},
      {"vertex without a polygon begun", [] { rzVertex(1, 1); }, {}},
  };
  for (const Row& row : rows) {
    rec.clear();
    row.call();
    EXPECT_EQ(rec.log, row.expected) << row.check;
  }
}

TEST_F(RecordingCanvas, HostileTextAndFonts) {
  rec.config.keepDefault.set(11);
  rec.config.keepDefault.set(12);
  open();
  // INT_MIN has no positive counterpart in int, so simply negating this size would overflow.
  rzFont(RZ_TYPEFACE_SYSTEM, RZ_FONT_PLAIN, INT_MIN); // a pixel size beyond any canvas
  // Starting at -1 makes the checks fail if the call leaves the outputs untouched.
  int w = -1, h = -1;
  rzTextSize("abc", &w, &h);
  EXPECT_GE(w, 0);
  EXPECT_GE(h, 0);
  rzFont(RZ_TYPEFACE_SERIF, 7, INT_MAX); // style outside 0..3 and a huge size
  rzTextSize("\xff\x01\n\n", &w, &h);
  EXPECT_GE(h, 0);
  int box[4];
  rzTextAlignment(77); // outside 0..11: the box of the baseline alignment
  // The anchor is already at INT_MAX, so adding a text width that wrapped would put the right edge
  // below the left one.
  rzTextBox(INT_MAX, INT_MIN, "abc", box, box + 1, box + 2, box + 3);
  EXPECT_LE(box[0], box[1]);
  std::string huge(100000, 'n');
  EXPECT_STREQ(rzNativeFont(huge.c_str()), "");
  // The 100000 characters are cut to 511, which with the terminator fill 512 bytes.
  EXPECT_EQ(strlen(record()->nativeFont), 511u);
}

TEST_F(RecordingCanvas, HostileSimulatedDrawingTakesBoundedWork) {
  rec.config.width = 32;
  rec.config.height = 24;
  open();
  rzSimulate(RZ_SIM_LINE | RZ_SIM_BOX | RZ_SIM_POLYGON | RZ_SIM_MARK);
  rzLineWidth(1 << 20);
  rzHatch(RZ_HATCH_DIAGONAL_DOWN);
  // Only the drawing below may count towards the log size checked at the end.
  rec.clear();
  rzLine(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  // The x range runs from -1073741824 to 1073741822, which is 2147483647 columns: the widest box
  // whose width still fits an int.
  rzBox(INT_MIN / 2, INT_MAX / 2 - 1, -1000000000, 1000000000);
  rzBegin(RZ_POLY_FILL);
  rzVertex(INT_MIN, 0);
  rzVertex(INT_MAX, 5);
  rzVertex(0, INT_MAX);
  rzEnd();
  rzHatch(99); // a hatch the tables do not hold draws nothing
  rzBox(0, 10, 0, 10);
  // Every drawn pixel is one the canvas can show.
  for (const std::string& e : rec.calls("pixel")) {
    int x, y;
    ASSERT_EQ(sscanf(e.c_str(), "pixel(%d,%d", &x, &y), 2);
    // The check on y leaves one row of slack beyond each edge, -1 and 24; x has none.
    EXPECT_TRUE(x >= 0 && x < 32 && y >= -1 && y <= 24) << e;
  }
  // The canvas has 768 pixels, so the limit leaves room for overdraw but not for a walk along the
  // billions of requested coordinates.
  EXPECT_LT(rec.log.size(), 100000u);
}
