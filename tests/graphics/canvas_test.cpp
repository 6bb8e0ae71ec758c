// Canvas lifecycle: creation defaults and the attribute push, refusals,
// activation, destruction, contexts and the canvas geometry.
#include <cstring>
#include <string>
#include <vector>

#include "graphics/simulation/simulation.h"
#include "graphics/text/vectortext.h"
#include "graphics/wd.h"
#include "recording_canvas.h"

using Log = std::vector<std::string>;

TEST(Canvas, VersionTexts) {
  EXPECT_STREQ(rzVersion(), "4.3.3");
  EXPECT_STREQ(rzVersionDate(), "2004/08/25");
  // The number packs the same version as the text: 4 * 100000 + 3 * 1000 + 3.
  EXPECT_EQ(rzVersionNumber(), 403003);
}

// The whole log is compared, so a change in the order of the push fails here. Activation must come
// before the first attribute, and the interior style follows the hatch because rzHatch also
// selects hatching; style 0 has to be the one that remains.
TEST(Canvas, CreationPushesEveryAttributeInOrderAndLeavesNoCanvasActive) {
  RzRecorder rec;
  RzCanvas* c = rzCreateCanvas(rzRecordingContext(), &rec);
  ASSERT_NE(c, nullptr);
  const Log expected = {
      "createCanvas()",     "activate()",       "background(ffffff)", "foreground(000000)",
      "backOpacity(1)",     "writeMode(0)",     "lineStyle(0)",       "lineWidth(1)",
      "hatch(0)",           "interiorStyle(0)", "font(0,0,12)",       "textAlignment(9)",
      "textOrientation(0)", "markType(1)",      "markSize(10)",       "deactivate()"};
  EXPECT_EQ(rec.log, expected);
  EXPECT_EQ(rzActiveCanvas(), nullptr);
  RzCanvasRecord* r = c->record;
  EXPECT_EQ(r->canvas, c);
  EXPECT_EQ(r->context, rzRecordingContext());
  EXPECT_EQ(r->width, 100);
  EXPECT_EQ(r->height, 80);
  EXPECT_EQ(r->markSize, 10);
  EXPECT_EQ(r->textAlignment, 9);
  EXPECT_EQ(r->background, 0xFFFFFF);
  EXPECT_EQ(r->backOpacity, 1);
  EXPECT_NE(r->sim, nullptr);
  EXPECT_NE(r->vectorFont, nullptr);
  EXPECT_STREQ(r->vectorFont->name, "Simplex II");
  ASSERT_EQ(rzActivate(c), 0);
  int x0, x1, y0, y1;
  EXPECT_EQ(rzGetClipArea(&x0, &x1, &y0, &y1), 0);
  // Clip area and viewport are inclusive, so a canvas of 100 x 80 pixels ends at 99 and 79.
  EXPECT_EQ(std::vector<int>({x0, x1, y0, y1}), std::vector<int>({0, 99, 0, 79}));
  EXPECT_DOUBLE_EQ(r->windowXmax, 25.0);
  EXPECT_EQ(r->viewportYmax, 79);
  rzKillCanvas(c);
}

// The attribute push needs the new canvas active, so creation switches away from the first canvas
// and back again. That is why the first sees two deactivations: one closing its own creation and
// one when the second is made.
TEST(Canvas, CreationKeepsThePreviouslyActiveCanvasActive) {
  RzRecorder a, b;
  RzCanvas* first = rzCreateCanvas(rzRecordingContext(), &a);
  ASSERT_EQ(rzActivate(first), 0);
  RzCanvas* second = rzCreateCanvas(rzRecordingContext(), &b);
  EXPECT_EQ(rzActiveCanvas(), first);
  EXPECT_EQ(rzRecordingCurrent(), &a);
  // At its own creation, by the test, and again after the second's push.
  EXPECT_EQ(a.calls("activate").size(), 3u);
  EXPECT_EQ(a.calls("deactivate").size(), 2u);
  rzKillCanvas(second);
  rzKillCanvas(first);
}

// After a refusal the driver gets no further call, neither attributes nor a kill. A context is
// passed as a pointer to a pointer, so null is tried at both levels, and then as the creation data
// of the image driver.
TEST(Canvas, RefusedCreationAndNullContextYieldNothing) {
  RzRecorder rec;
  rec.config.refuseCreate = true;
  EXPECT_EQ(rzCreateCanvas(rzRecordingContext(), &rec), nullptr);
  EXPECT_EQ(rec.log, Log({"createCanvas()"}));
  EXPECT_EQ(rzCreateCanvas(nullptr, &rec), nullptr);
  RzContext* none = nullptr;
  EXPECT_EQ(rzCreateCanvas(&none, &rec), nullptr);
  EXPECT_EQ(rzCreateCanvas(rzContextImageRGB(), nullptr), nullptr);
}

TEST(Canvas, FormattedCreationIsBounded) {
  // A creation text far longer than the buffer reaches the driver cut short.
  std::string huge(5000, 'x');
  EXPECT_EQ(rzCreateCanvasf(rzContextImageRGB(), "%s %d", huge.c_str(), 7), nullptr);
}

TEST_F(RecordingCanvas, ActivatingTheActiveCanvasOnlyUpdates) {
  open();
  EXPECT_EQ(rzActivate(canvas), 0);
  EXPECT_EQ(rec.log, Log({"update()"}));
}

// The two refusals take different paths. The canvas is active at first, so rzActivate only asks
// for an update; once that fails nothing is active, and the next attempt goes through activate
// instead. Either failure must also clear the current simulation and vector font, which otherwise
// would still belong to a canvas that is not active.
TEST_F(RecordingCanvas, RefusedUpdateOrActivationLeavesNoCanvasActive) {
  open();
  rec.config.refuseUpdate = true;
  EXPECT_EQ(rzActivate(canvas), -1);
  EXPECT_EQ(rzActiveCanvas(), nullptr);
  EXPECT_EQ(rzsimCurrent(), nullptr);
  EXPECT_EQ(vtCurrent(), nullptr);
  rec.config.refuseUpdate = false;
  rec.config.refuseActivate = true;
  rec.clear();
  EXPECT_EQ(rzActivate(canvas), -1);
  EXPECT_EQ(rec.log, Log({"activate()"}));
  EXPECT_EQ(rzActiveCanvas(), nullptr);
  EXPECT_EQ(rzActivate(nullptr), -1);
}

TEST_F(RecordingCanvas, SwitchingCanvasesDeactivatesTheOldOne) {
  open();
  RzRecorder other;
  RzCanvas* second = rzCreateCanvas(rzRecordingContext(), &other);
  rec.clear();
  other.clear();
  ASSERT_EQ(rzActivate(second), 0);
  EXPECT_EQ(rec.log, Log({"deactivate()"}));
  EXPECT_EQ(other.log, Log({"activate()"}));
  EXPECT_EQ(rzActiveCanvas(), second);
  // Simulation state and vector font belong to each canvas, so the current ones must change
  // together with the active canvas.
  EXPECT_EQ(rzsimCurrent(), second->record->sim);
  EXPECT_EQ(vtCurrent(), second->record->vectorFont);
  // Kill the canvas before its recorder goes out of scope: the driver's killCanvas still writes to
  // it.
  rzKillCanvas(second);
}

TEST_F(RecordingCanvas, KillingTheActiveCanvasLeavesNothingCurrent) {
  open();
  RzCanvas* c = canvas;
  // The fixture's pointer is emptied before the kill, so nothing can reach the freed canvas
  // through it afterwards.
  canvas = nullptr;
  rzKillCanvas(c);
  EXPECT_EQ(rec.log, Log({"killCanvas()"})); // no deactivate
  EXPECT_TRUE(rec.killed);
  EXPECT_EQ(rzActiveCanvas(), nullptr);
  EXPECT_EQ(rzsimCurrent(), nullptr);
  EXPECT_EQ(vtCurrent(), nullptr);
  EXPECT_EQ(rzRecordingCurrent(), nullptr);
  // Drawing with no canvas does nothing rather than touching freed memory.
  rzLine(0, 0, 10, 10);
  wdNotifyMode(1);
  // With no canvas active, an attribute setter answers -1, which differs from the colour 0 that a
  // fresh canvas reports.
  EXPECT_EQ(rzForeground(5), -1);
}

// Creating the second canvas made the first active again, so this kills an inactive one; the
// driver's own notion of the current recorder must survive as well.
TEST_F(RecordingCanvas, KillingAnotherCanvasLeavesTheActiveOne) {
  open();
  RzRecorder other;
  RzCanvas* second = rzCreateCanvas(rzRecordingContext(), &other);
  rzKillCanvas(second);
  EXPECT_TRUE(other.killed);
  EXPECT_EQ(rzActiveCanvas(), canvas);
  EXPECT_EQ(rzRecordingCurrent(), &rec);
}

TEST(Canvas, CheckBoxTable) {
  struct Case {
    int xmin, xmax, ymin, ymax, expected;
  };
  // Corners may come in either order; what counts is that the extent, difference plus one, fits an
  // int. From 0 to 0x7FFFFFFE is 2^31 - 1 pixels and passes, one more is 2^31 and fails. In the
  // last case both ends fit easily, but 0x40000000 + 0x3FFFFFFF + 1 is again 2^31.
  const Case cases[] = {
      {10, 0, 5, 5, 1},          {0, 10, 0, 10, 1},
      {0x7FFFFFFF, 0, 0, 0, 0},  {0x7FFFFFFE, 0, 0, 0, 1},
      {0, 0, -0x7FFFFFFF, 0, 0}, {INT32_MIN, INT32_MAX, 0, 0, 0},
      {-5, 5, 5, -5, 1},         {0, 0, 0x40000000, -0x3FFFFFFF, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rzCheckBox(c.xmin, c.xmax, c.ymin, c.ymax), c.expected)
        << c.xmin << " " << c.xmax << " " << c.ymin << " " << c.ymax;
}

TEST_F(RecordingCanvas, UpdateYAxisTable) {
  rec.config.invertY = 1;
  rec.config.height = 100;
  open();
  rzOrigin(5, 5);
  int y = 10;
  rzUpdateYAxis(&y);
  // On a canvas whose y runs downward the result is height - 1 - y, less twice the origin: 99 - 10
  // - 10 = 79. Applying it again gives 99 - 79 - 10 = 10, so the same call converts both ways.
  EXPECT_EQ(y, 79);
  rzUpdateYAxis(&y);
  EXPECT_EQ(y, 10);
  rzOrigin(0, 0);
  EXPECT_EQ(record()->originInUse, 0);
  y = 0;
  // A null canvas stands for the active one. With the origin back at zero only the flip is left:
  // 99 - 0.
  rzCanvasUpdateYAxis(nullptr, &y);
  EXPECT_EQ(y, 99);
}

TEST_F(RecordingCanvas, UpdateYAxisLeavesUpwardCanvasesAlone) {
  open();
  // An origin is set on purpose: without inversion it must not shift y either.
  rzOrigin(3, 4);
  int y = 10;
  rzUpdateYAxis(&y);
  EXPECT_EQ(y, 10);
}

TEST_F(RecordingCanvas, SizeAndMillimetres) {
  // The two resolutions differ so that a mix-up of the axes would show. Millimetres to pixels
  // truncates toward zero, while the way back keeps fractions: 3 / 2.0 = 1.5.
  rec.config.xRes = 3.78;
  rec.config.yRes = 2.0;
  open();
  int w = 0, h = 0;
  double wmm = 0, hmm = 0;
  rzGetCanvasSize(&w, &h, &wmm, &hmm);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 80);
  EXPECT_DOUBLE_EQ(wmm, 100 / 3.78);
  rzGetCanvasSize(nullptr, nullptr, nullptr, nullptr);
  int px = 0, py = 0;
  rzMM2Pixel(10.0, -2.9, &px, &py);
  EXPECT_EQ(px, 37); // 37.8 truncated
  EXPECT_EQ(py, -5); // -5.8 toward zero
  double mx = 0, my = 0;
  rzPixel2MM(378, 3, &mx, &my);
  EXPECT_DOUBLE_EQ(mx, 100.0);
  EXPECT_DOUBLE_EQ(my, 1.5);
}

TEST_F(RecordingCanvas, FlushAndClearReachTheirSlots) {
  open();
  rzFlush();
  rzClear();
  EXPECT_EQ(rec.log, Log({"flush()", "clear()"}));
}

namespace {
int played[5];
void* playedData;
// Keeps the arguments for the test to compare and returns 42, a value that cannot be mistaken for
// the -1 of a refused rzPlay.
int playRecorder(int a, int b, int c, int d, void* data) {
  played[0] = a;
  played[1] = b;
  played[2] = c;
  played[3] = d;
  playedData = data;
  return 42;
}
int registered = -1;
int registerRecorder(int kind, void (*)()) {
  registered = kind;
  return 0;
}
void someCallback() {}
RzContext playing = {0xF0F6CADDu, nullptr, nullptr, playRecorder, registerRecorder};
// The calls take the address of a context pointer, so the stub needs a variable that holds its
// address.
RzContext* playingWord = &playing;
} // namespace

TEST(Canvas, ContextsPlayAndRegisterCallbacks) {
  EXPECT_EQ(rzContextCaps(&playingWord), 0xF0F6CADDu);
  EXPECT_EQ(rzContextCaps(nullptr), 0u);
  EXPECT_EQ(rzContextCaps(rzContextImageRGB()), 0xF3FFFFFAu);
  EXPECT_EQ(rzContextCaps(rzContextImage()), 0xFFF7FEB2u);
  EXPECT_EQ(rzContextCaps(rzContextDBuffer()), 0xFFF7FEB3u);
  EXPECT_EQ(rzContextCaps(rzContextVokCanvas()), 0xFFF7FEB2u);
  int data = 0;
  // The x range is given backwards, and the stub must receive it as 10, 0: the box is checked but
  // not sorted on the way.
  EXPECT_EQ(rzPlay(&playingWord, 10, 0, -5, 5, &data), 42);
  EXPECT_EQ(std::vector<int>(played, played + 4), std::vector<int>({10, 0, -5, 5}));
  EXPECT_EQ(playedData, &data);
  // This box is 2^31 pixels wide and is refused by the same limit as in CheckBoxTable. The box in
  // the next call is valid, so the -1 there comes from the recording context itself.
  EXPECT_EQ(rzPlay(&playingWord, 0x7FFFFFFF, 0, 0, 0, &data), -1);
  EXPECT_EQ(rzPlay(rzRecordingContext(), 0, 1, 0, 1, &data), -1);
  EXPECT_EQ(rzRegisterCallback(&playingWord, 3, someCallback), 0);
  EXPECT_EQ(registered, 3);
  EXPECT_EQ(rzRegisterCallback(rzRecordingContext(), 3, someCallback), -1);
  EXPECT_EQ(rzGetContext(nullptr), nullptr);
}
