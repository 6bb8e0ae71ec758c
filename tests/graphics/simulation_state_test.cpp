// The simulation switch and saving and restoring the attribute state.
#include <string>
#include <vector>

#include "graphics/simulation/simulation.h"
#include "graphics/wd.h"
#include "recording_canvas.h"

using Log = std::vector<std::string>;

TEST_F(RecordingCanvas, SimulateReadsAndRecordsFlags) {
  open();
  // -1 reads the flags without changing them; any other call here returns the flags that were set
  // before it.
  EXPECT_EQ(rzSimulate(-1), 0);
  EXPECT_EQ(rzSimulate(RZ_SIM_LINE), 0);
  EXPECT_EQ(record()->table.line, &rzsimLine);
  EXPECT_EQ(record()->table.worldLine, nullptr);
  EXPECT_EQ(rzSimulate(-1), RZ_SIM_LINE);
  // Flags 0 are recorded while the table keeps the simulated line.
  EXPECT_EQ(rzSimulate(0), RZ_SIM_LINE);
  EXPECT_EQ(rzSimulate(-1), 0);
  EXPECT_EQ(record()->table.line, &rzsimLine);
}

TEST_F(RecordingCanvas, SimulateReplacesTheSlotsOfEachFlag) {
  open();
  // Taken before any simulation, so that the cases can tell when a slot has gone back to the
  // driver's own function.
  const RzDriverTable own = record()->table;
  struct Case {
    int flag;
    std::vector<std::pair<void (**)(), void (*)()>> slots;
  };
  RzDriverTable& t = record()->table;
  // The slots have different function types, so their addresses and the expected functions are
  // cast to one common type. They are only compared and never called through it.
  auto at = [](auto& slot) { return (void (**)())(void*)&slot; };
  auto fn = [](auto f) { return (void (*)())f; };
  // The order matters. Each call replaces the earlier flags, and some entries check that an
  // earlier case was undone: the RZ_SIM_WD case expects the driver's line again, and the
  // RZ_SIM_VECTORTEXT case expects the driver's worldWindow, which the case before it had emptied.
  const Case cases[] = {
      {RZ_SIM_LINE, {{at(t.line), fn(rzsimLine)}, {at(t.worldLine), nullptr}}},
      {RZ_SIM_MARK, {{at(t.mark), fn(rzsimMark)}, {at(t.worldMark), nullptr}}},
      {RZ_SIM_RECT, {{at(t.rect), fn(rzsimRect)}, {at(t.worldRect), nullptr}}},
      {RZ_SIM_BOX, {{at(t.box), fn(rzsimBox)}, {at(t.worldBox), nullptr}}},
      {RZ_SIM_ARC, {{at(t.arc), fn(rzsimArc)}, {at(t.worldArc), nullptr}}},
      {RZ_SIM_SECTOR, {{at(t.sector), fn(rzsimSector)}, {at(t.worldSector), nullptr}}},
      {RZ_SIM_TEXT,
       {{at(t.text), fn(rzsimText)},
        {at(t.font), fn(rzsimFont)},
        {at(t.fontDim), fn(rzsimTtFontDim)},
        {at(t.textSize), fn(rzsimTtTextSize)},
        {at(t.nativeFont), fn(rzsimNativeFont)},
        {at(t.worldText), nullptr}}},
      {RZ_SIM_POLYGON, {{at(t.worldPoly), nullptr}, {at(t.poly), fn(own.poly)}}},
      {RZ_SIM_CLIPAREA,
       {{at(t.worldClipArea), nullptr},
        {at(t.clipArea), fn((void (*)(int*, int*, int*, int*))rzDefaultNoop)},
        {at(t.clip), fn((int (*)(int))rzDefaultIdentity)}}},
      {RZ_SIM_WD,
       {{at(t.worldWindow), nullptr},
        {at(t.worldViewport), nullptr},
        {at(t.worldText), nullptr},
        {at(t.line), fn(own.line)}}},
      {RZ_SIM_VECTORTEXT,
       {{at(t.vectorText), nullptr},
        {at(t.vectorFont), nullptr},
        {at(t.worldVectorCharSize), nullptr},
        {at(t.worldWindow), fn(own.worldWindow)}}},
  };
  for (const Case& c : cases) {
    rzSimulate(c.flag);
    for (const auto& [slot, want] : c.slots)
      EXPECT_EQ(*slot, want) << "flag " << c.flag;
    // The hook must follow the line slot at every switch, whether that holds the simulated line or
    // the driver's.
    EXPECT_EQ(record()->sim->solidHook, record()->table.line) << "flag " << c.flag;
  }
}

TEST_F(RecordingCanvas, SimulatedClippingHandsTheClipToTheLibrary) {
  open();
  rzBegin(RZ_POLY_CLIP);
  rzVertex(0, 0);
  rzVertex(9, 0);
  rzVertex(9, 9);
  rzEnd();
  rzClip(RZ_CLIP_POLYGON);
  // Clearing the log here leaves only the driver calls that the switch itself makes.
  rec.clear();
  rzSimulate(RZ_SIM_CLIPPOLY);
  EXPECT_EQ(rec.calls("clip"), Log({"clip(0)"})); // the device stops clipping
  EXPECT_EQ(record()->sim->clipCount, 4);         // closed copy for the library
  // The user's clip mode still reads as polygon, though the device was told 0.
  EXPECT_EQ(rzClip(-1), 2);
  rec.clear();
  rzSimulate(RZ_SIM_LINE); // without a clip flag the device clips again
  // The driver gets the three points the user gave, without the closing fourth that the library's
  // copy holds.
  EXPECT_EQ(rec.calls("poly"), Log({"poly(3,3:0,0 9,0 9,9)"}));
  EXPECT_EQ(rec.calls("clip"), Log({"clip(2)"}));
}

TEST_F(RecordingCanvas, SimulatedTextAttachesGlyphsAndSelectsTheFont) {
  open();
  // The glyphs are attached only when text simulation is first switched on.
  EXPECT_EQ(record()->sim->glyphs, nullptr);
  rzSimulate(RZ_SIM_TEXT);
  EXPECT_NE(record()->sim->glyphs, nullptr);
  rec.clear();
  rzSimulate(RZ_SIM_LINE); // leaving text simulation sets the driver's font again
  EXPECT_EQ(rec.calls("font"), Log({"font(0,0,12)"}));
}

TEST_F(RecordingCanvas, SaveAndRestoreRoundTripsTheState) {
  open();
  rzForeground(0x112233);
  rzLineWidth(3);
  const long colours[4] = {1, 2, 3, 4};
  rzPattern(2, 2, colours);
  const unsigned char bytes[2] = {1, 0};
  rzStipple(2, 1, bytes);
  rzInteriorStyle(RZ_INTERIOR_PATTERN);
  rzBegin(RZ_POLY_CLIP);
  rzVertex(1, 1);
  rzVertex(8, 1);
  rzVertex(8, 8);
  rzEnd();
  rzClipArea(2, 50, 3, 60);
  rzClip(RZ_CLIP_AREA);
  rzNativeFont("Times:BOLD:10");
  // The origin is set after the clip polygon and clip area, so those were given as device
  // coordinates. Moving this line up would change the numbers expected below.
  rzOrigin(4, 5);
  wdWindow(0, 10, 0, 20);
  RzState* state = rzSaveState();
  ASSERT_NE(state, nullptr);

  // Everything checked later is changed first, or a restore that did nothing would pass. The other
  // polygon has four points, so a wrong one also shows in the count.
  rzForeground(0xFFFFFF);
  rzLineWidth(1);
  rzInteriorStyle(RZ_INTERIOR_SOLID);
  rzBegin(RZ_POLY_CLIP);
  rzVertex(0, 0);
  rzVertex(3, 0);
  rzVertex(3, 3);
  rzVertex(0, 3);
  rzEnd();
  rzClip(RZ_CLIP_OFF);
  rzClipArea(0, 10, 0, 10);
  rzOrigin(0, 0);
  rzNativeFont("Courier:12");
  wdWindow(0, 1, 0, 1);
  // From here the log holds only what the restore sends to the driver.
  rec.clear();

  rzRestoreState(state);
  EXPECT_EQ(rzForeground(-1), 0x112233);
  EXPECT_EQ(rzLineWidth(-1), 3);
  EXPECT_EQ(rzInteriorStyle(-1), 3);
  EXPECT_EQ(rzClip(-1), 1);
  int x0, x1, y0, y1;
  // The device area 2 to 50 by 3 to 60 less the origin 4,5 gives -2 to 46 and -2 to 55.
  rzGetClipArea(&x0, &x1, &y0, &y1);
  // Set before the origin, so read back through it.
  EXPECT_EQ(std::vector<int>({x0, x1, y0, y1}), std::vector<int>({-2, 46, -2, 55}));
  int n = 0;
  int* p = rzGetClipPoly(&n);
  ASSERT_NE(p, nullptr);
  // Three is the user's count; a closing point must not be added to it.
  EXPECT_EQ(n, 3);
  EXPECT_EQ(p[2], 8 - 4); // device (8 + origin 0) back through the restored origin
  EXPECT_STREQ(record()->nativeFont, "Times:BOLD:10");
  EXPECT_EQ(record()->originX, 4);
  double wx1 = 0, wy1 = 0;
  wdGetWindow(nullptr, &wx1, nullptr, &wy1);
  EXPECT_DOUBLE_EQ(wx1, 10);
  EXPECT_DOUBLE_EQ(wy1, 20);
  // The saved clip polygon went to the driver, which wrote its spare point.
  const Log polys = rec.calls("poly");
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_EQ(polys[0], "poly(3,3:1,1 8,1 8,8)");
  EXPECT_EQ(rec.calls("clip"), Log({"clip(1)"})); // clipping was already off
  // The driver gets the device numbers as first given, so the restored origin must not be added to
  // them a second time.
  EXPECT_EQ(rec.calls("clipArea"), Log({"clipArea(2,50,3,60)"}));
}

TEST(SaveState, NeedsAnActiveCanvas) {
  // With no canvas active there is no state to copy, so saving gives null, and restoring that null
  // must simply return.
  rzActivate(nullptr);
  EXPECT_EQ(rzSaveState(), nullptr);
  rzRestoreState(nullptr);
}
