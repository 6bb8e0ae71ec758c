// The world-coordinate entry points the core uses: the default window and
// viewport, the transform, and the notices to the driver.
#include <string>
#include <vector>

#include "graphics/wd.h"
#include "recording_canvas.h"

using Log = std::vector<std::string>;

TEST_F(RecordingCanvas, NewCanvasMapsMillimetresOntoItsPixels) {
  open();
  int cx = -1, cy = -1;
  wdWorld2Canvas(0, 0, &cx, &cy);
  EXPECT_EQ(cx, 0);
  EXPECT_EQ(cy, 0);
  double x = -1, y = -1;
  wdCanvas2World(0, 0, &x, &y);
  EXPECT_DOUBLE_EQ(x, 0);
  EXPECT_DOUBLE_EQ(y, 0);
  wdWorld2Canvas(25.0, 20.0, &cx, &cy); // the far corner in millimetres
  EXPECT_EQ(cx, 99);
  EXPECT_EQ(cy, 79);
  int v[4];
  wdGetViewport(v, v + 1, v + 2, v + 3);
  EXPECT_EQ(std::vector<int>(v, v + 4), std::vector<int>({0, 99, 0, 79}));
}

TEST_F(RecordingCanvas, WindowAndViewportGoToTheDriversSlots) {
  open();
  wdWindow(0, 10, 0, 5);
  wdViewport(0, 50, 0, 25);
  EXPECT_EQ(rec.log, Log({"worldWindow(0,10,0,5)", "worldViewport(0,50,0,25)"}));
  int cx, cy;
  wdWorld2Canvas(2, 2, &cx, &cy);
  EXPECT_EQ(cx, 10);
  EXPECT_EQ(cy, 10);
}

TEST_F(RecordingCanvas, DriversWithoutWorldSlotsHearOfTheChangeInWorldMode) {
  rec.config.keepDefault.set(53);
  rec.config.keepDefault.set(54);
  open();
  wdWindow(0, 1, 0, 1);
  EXPECT_TRUE(rec.log.empty()); // integer mode: nothing to tell
  wdNotifyMode(1);
  wdNotifyMode(1);
  wdViewport(0, 9, 0, 9);
  EXPECT_EQ(rec.log, Log({"worldMode(1)", "worldMode(-1)"}));
  rec.clear();
  rzPixel(1, 1, 0);
  EXPECT_EQ(rec.log, Log({"worldMode(0)", "pixel(1,1,000000)"}));
}
