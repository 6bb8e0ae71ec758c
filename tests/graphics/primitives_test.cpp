// Drawing primitives: device mapping, the world-mode notice, clip decisions,
// polygons, arcs, text and scrolling, seen through the slot log.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "graphics/simulation/simulation.h"
#include "recording_canvas.h"

using Log = std::vector<std::string>;

namespace {
// One primitive with the log entry expected from each of three canvas set-ups. With origin (5, 7)
// the point (1, 2) becomes (6, 9); with y down over 80 rows the 9 then becomes 79 - 9 = 70.
struct MapCase {
  const char* name;
  std::function<void()> draw;
  const char* upward;       // no origin, y up
  const char* upwardOrigin; // origin (5, 7)
  const char* downward;     // y down, 80 rows, origin (5, 7)
};
} // namespace

// Ranges are reordered as well as mapped: under y down, rows 2..4 become 70 and 68 and reach the
// slot as 68,70. Arc angles and sizes pass unchanged, while a vertical scroll distance changes
// sign, 6 to -6.
TEST_F(RecordingCanvas, EveryPrimitiveReachesItsSlotInDeviceCoordinates) {
  const MapCase cases[] = {
      {"pixel", [] { rzPixel(1, 2, 0x0A0B0C); }, "pixel(1,2,0a0b0c)", "pixel(6,9,0a0b0c)",
       "pixel(6,70,0a0b0c)"},
      {"mark", [] { rzMark(1, 2); }, "mark(1,2)", "mark(6,9)", "mark(6,70)"},
      {"line", [] { rzLine(1, 2, 3, 4); }, "line(1,2,3,4)", "line(6,9,8,11)", "line(6,70,8,68)"},
      {"rect", [] { rzRect(1, 3, 2, 4); }, "rect(1,3,2,4)", "rect(6,8,9,11)", "rect(6,8,68,70)"},
      {"box", [] { rzBox(1, 3, 2, 4); }, "box(1,3,2,4)", "box(6,8,9,11)", "box(6,8,68,70)"},
      {"arc", [] { rzArc(1, 2, 10, 6, 0, 90); }, "arc(1,2,10,6,0,90)", "arc(6,9,10,6,0,90)",
       "arc(6,70,10,6,0,90)"},
      {"sector", [] { rzSector(1, 2, 10, 6, -90, 0); }, "sector(1,2,10,6,-90,0)",
       "sector(6,9,10,6,-90,0)", "sector(6,70,10,6,-90,0)"},
      {"text", [] { rzText(1, 2, "hi"); }, "text(1,2,\"hi\")", "text(6,9,\"hi\")",
       "text(6,70,\"hi\")"},
      {"scrollArea", [] { rzScrollArea(1, 3, 2, 4, 5, 6); }, "scrollArea(1,3,2,4,5,6)",
       "scrollArea(6,8,9,11,5,6)", "scrollArea(6,8,68,70,5,-6)"},
  };
  for (int variant = 0; variant < 3; variant++) {
    // Each variant gets its own recorder and canvas, because the y direction is set in the
    // recorder's config before the canvas is created.
    RzRecorder r;
    r.config.invertY = variant == 2;
    RzCanvas* c = rzCreateCanvas(rzRecordingContext(), &r);
    ASSERT_EQ(rzActivate(c), 0);
    if (variant > 0) rzOrigin(5, 7);
    for (const MapCase& m : cases) {
      r.clear();
      m.draw();
      const char* want = variant == 0 ? m.upward : variant == 1 ? m.upwardOrigin : m.downward;
      // Only entries of the named slot are compared, so other calls a primitive makes on its way
      // do not matter here.
      EXPECT_EQ(r.calls(m.name), Log({want})) << m.name << " variant " << variant;
    }
    rzKillCanvas(c);
  }
}

TEST_F(RecordingCanvas, IntegerDrawingIsAnnouncedOnceToTheDriver) {
  open();
  // Setting the flag by hand stands for earlier world drawing. The first line must then send
  // worldMode(0) ahead of itself, and the second must not repeat it.
  record()->worldModeNoticed = 1; // as after world drawing
  rzLine(0, 0, 5, 5);
  rzLine(0, 0, 6, 6);
  EXPECT_EQ(rec.log, Log({"worldMode(0)", "line(0,0,5,5)", "line(0,0,6,6)"}));
}

TEST_F(RecordingCanvas, DegenerateInputIsDropped) {
  open();
  // A line whose ends coincide is still visible: it goes to the pixel slot instead of the line
  // slot.
  rzLine(5, 5, 5, 5);
  EXPECT_EQ(rec.log, Log({"pixel(5,5,000000)"}));
  rec.clear();
  // From here to the check, nothing may reach the driver: coordinates at the edge of the int
  // range, an arc with equal angles, a zero width or height, empty or null text, and a scroll by
  // nothing.
  rzRect(0x7FFFFFFF, 0, 0, 0);
  rzBox(0, 0, -0x7FFFFFFF, 1);
  rzArc(5, 5, 10, 10, 30, 30);
  rzArc(5, 5, 0, 10, 0, 90);
  rzSector(5, 5, 10, 0, 0, 90);
  rzText(1, 1, "");
  rzText(1, 1, nullptr);
  rzScrollArea(0, 10, 0, 10, 0, 0);
  EXPECT_TRUE(rec.log.empty());
  rzMarkSize(1);
  rzMarkType(5);
  // Cleared again so that whatever the two mark settings logged is not taken for drawing.
  rec.clear();
  rzMark(3, 4); // size 1: a pixel whatever the type
  EXPECT_EQ(rec.log, Log({"pixel(3,4,000000)"}));
}

// Both angles are reduced by whole turns keeping their sign, so -400 becomes -40, and the end is
// then raised by 360 if it does not lie past the start: 90, 45 gives 90, 405. The pair 370, 10
// reduces to 10, 10 and so becomes the full turn 10, 370, unlike angles that are equal as given,
// which draw nothing.
TEST_F(RecordingCanvas, ArcAnglesAreReducedAndOrdered) {
  open();
  struct Case {
    double a1, a2;
    const char* expected;
  };
  const Case cases[] = {
      {350, 10, "arc(0,0,4,4,350,370)"},   {-90, 0, "arc(0,0,4,4,-90,0)"},
      {0, 360, "arc(0,0,4,4,0,360)"},      {720, 45, "arc(0,0,4,4,0,45)"},
      {-400, -30, "arc(0,0,4,4,-40,-30)"}, {90, 45, "arc(0,0,4,4,90,405)"},
      {370, 10, "arc(0,0,4,4,10,370)"},
  };
  for (const Case& c : cases) {
    rec.clear();
    rzArc(0, 0, 4, 4, c.a1, c.a2);
    EXPECT_EQ(rec.log, Log({c.expected})) << c.a1 << " " << c.a2;
  }
}

// A hollow box arrives as a rect, a sector as its arc alone without the radii, and a filled
// polygon as a poly of mode 2. A poly entry reads mode, vertex count, then the points.
TEST_F(RecordingCanvas, HollowInteriorTurnsFillsIntoOutlines) {
  open();
  rzInteriorStyle(RZ_INTERIOR_HOLLOW);
  rec.clear();
  rzBox(1, 3, 2, 4);
  rzSector(1, 2, 10, 6, 0, 90);
  rzBegin(RZ_POLY_FILL);
  rzVertex(0, 0);
  rzVertex(4, 0);
  rzVertex(4, 4);
  rzEnd();
  EXPECT_EQ(rec.log, Log({"rect(1,3,2,4)", "arc(1,2,10,6,0,90)", "poly(2,3:0,0 4,0 4,4)"}));
}

// An open polyline (mode 1) needs two vertices; the filled, closed and clip modes need three. The
// vertex count must return to 0 even when the polygon is refused, or its points would leak into
// the next one.
TEST_F(RecordingCanvas, PolygonsNeedEnoughVertices) {
  open();
  struct Case {
    int mode, vertices;
    bool drawn;
  };
  const Case cases[] = {{1, 1, false}, {1, 2, true}, {0, 2, false}, {0, 3, true},
                        {2, 2, false}, {2, 3, true}, {3, 2, false}};
  for (const Case& c : cases) {
    rec.clear();
    rzBegin(c.mode);
    for (int i = 0; i < c.vertices; i++)
      rzVertex(i, 2 * i);
    rzEnd();
    EXPECT_EQ(rec.calls("poly").size(), c.drawn ? 1u : 0u) << c.mode << "/" << c.vertices;
    EXPECT_EQ(record()->vertexCount, 0);
  }
}

TEST_F(RecordingCanvas, LongPolygonsGrowTheBufferWithASparePoint) {
  open();
  rzBegin(RZ_POLY_OPEN);
  for (int i = 0; i < 250; i++)
    rzVertex(i, i % 7);
  rzEnd(); // the recording driver writes the closing point past the last
  ASSERT_EQ(rec.calls("poly").size(), 1u);
  // The first ten characters hold just the mode and the vertex count, which spares spelling out
  // 250 points.
  EXPECT_EQ(rec.calls("poly")[0].substr(0, 10), "poly(1,250");
  EXPECT_GE(record()->vertexCapacity, 250);
}

// The driver sees device points and the caller gets its own back. With origin (2, 3) and y down
// over 80 rows, (10, 10) is sent as x = 12, y = 79 - 13 = 66, and reading back undoes both steps.
TEST_F(RecordingCanvas, ClipPolygonIsKeptAndReadBackInApiCoordinates) {
  rec.config.invertY = 1;
  open();
  rzOrigin(2, 3);
  EXPECT_EQ(rzClip(RZ_CLIP_POLYGON), 0); // no clip polygon yet: refused
  EXPECT_TRUE(rec.log.empty());
  rzBegin(RZ_POLY_CLIP);
  rzVertex(0, 0);
  rzVertex(10, 0);
  rzVertex(10, 10);
  rzEnd();
  EXPECT_EQ(rec.log, Log({"poly(3,3:2,76 12,76 12,66)"}));
  // An argument of -1 only asks for the current mode. Other requests return the mode that was in
  // force before, which is why the successful request below yields 0 and the query after it yields
  // 2.
  EXPECT_EQ(rzClip(-1), 0); // ending a clip polygon does not clip
  int n = 0;
  int* p = rzGetClipPoly(&n);
  ASSERT_NE(p, nullptr);
  // The points come back as one flat array of x, y pairs, hence six ints for three vertices.
  EXPECT_EQ(std::vector<int>(p, p + 6), std::vector<int>({0, 0, 10, 0, 10, 10}));
  EXPECT_EQ(n, 3);
  EXPECT_EQ(rzClip(RZ_CLIP_POLYGON), 0);
  EXPECT_EQ(rzClip(-1), 2);
}

// Past 100 points the count is still reported but the pointer is null, so a caller must test the
// pointer and not rely on the count.
TEST_F(RecordingCanvas, ClipPolygonCopyHoldsAtMostAHundredPoints) {
  open();
  for (int count : {100, 101}) {
    rzBegin(RZ_POLY_CLIP);
    for (int i = 0; i < count; i++)
      rzVertex(i, i * i % 13);
    rzEnd();
    int n = 0;
    int* p = rzGetClipPoly(&n);
    EXPECT_EQ(n, count);
    if (count == 100) {
      ASSERT_NE(p, nullptr);
      // Index 2 * 99 is the x of the hundredth point, the last one the copy can hold.
      EXPECT_EQ(p[2 * 99], 99);
    } else {
      EXPECT_EQ(p, nullptr);
    }
  }
}

TEST_F(RecordingCanvas, ClipAreaRoundTripsWhateverTheYDirection) {
  for (int invert = 0; invert < 2; invert++) {
    RzRecorder r;
    r.config.invertY = invert;
    RzCanvas* c = rzCreateCanvas(rzRecordingContext(), &r);
    ASSERT_EQ(rzActivate(c), 0);
    rzOrigin(1, 2);
    r.clear();
    rzClipArea(10, 20, 30, 40);
    // Arguments run xmin, xmax, ymin, ymax. Origin (1, 2) moves rows 30..40 to 32..42; with y down
    // these become 79 - 42 = 37 and 79 - 32 = 47, again lowest first.
    EXPECT_EQ(r.calls("clipArea"),
              Log({invert ? "clipArea(11,21,37,47)" : "clipArea(11,21,32,42)"}));
    rzClipArea(10, 20, 30, 40); // unchanged: the driver hears nothing
    EXPECT_EQ(r.calls("clipArea").size(), 1u);
    rzClip(RZ_CLIP_AREA);
    int x0, x1, y0, y1;
    // The return value is the clip mode, 1 for the area clip just switched on.
    EXPECT_EQ(rzGetClipArea(&x0, &x1, &y0, &y1), 1);
    EXPECT_EQ(std::vector<int>({x0, x1, y0, y1}), std::vector<int>({10, 20, 30, 40}));
    // A rectangle with a limit at the end of the int range is ignored: the driver gets no second
    // call.
    rzClipArea(0x7FFFFFFF, 0, 0, 0);
    EXPECT_EQ(r.calls("clipArea").size(), 1u);
    rzKillCanvas(c);
  }
}

// The mode kept is the driver's answer, not the caller's wish. As the clip therefore stays off,
// switching it off afterwards has nothing to change and makes no call.
TEST_F(RecordingCanvas, ClipModeRequests) {
  rec.config.reply["clip"] = 0; // a driver that cannot clip
  open();
  EXPECT_EQ(rzClip(RZ_CLIP_AREA), 0);
  EXPECT_EQ(rec.log, Log({"clip(1)"}));
  EXPECT_EQ(rzClip(-1), 0); // stored what the driver answered
  rec.clear();
  EXPECT_EQ(rzClip(RZ_CLIP_OFF), 0);
  EXPECT_TRUE(rec.log.empty());
}

// Which route each primitive takes for each simulation flag and clip mode:
// the driver's slot with the given arguments, a library clip first, or the
// library drawing in the driver's place.
TEST_F(RecordingCanvas, ClipDecisions) {
  open();
  // Both clips are defined once, the square 0..20 as polygon and 0..9 as rectangle, so a case only
  // has to select the mode.
  rzBegin(RZ_POLY_CLIP);
  rzVertex(0, 0);
  rzVertex(20, 0);
  rzVertex(20, 20);
  rzVertex(0, 20);
  rzEnd();
  rzClipArea(0, 9, 0, 9);
  struct Case {
    int flags, mode;
    std::function<void()> draw;
    // Usually the whole filtered log. The single entry "pixel" is a marker for the simulated line,
    // and for the simulated box only the first span is listed.
    Log expected;
  };
  // A simulation flag counts only in its own clip mode: with the polygon flag and mode 1 the line
  // goes out whole. Under the rectangle 0..9, the rect 5..15 by 5..15 keeps just its left and
  // bottom edges, since the others lie at 15.
  const Case cases[] = {
      // Clipping left to the driver.
      {0, 1, [] { rzLine(-5, 5, 20, 5); }, {"line(-5,5,20,5)"}},
      {0, 1, [] { rzPixel(50, 50, 1); }, {"pixel(50,50,000001)"}},
      // Rectangle clip done by the library.
      {RZ_SIM_CLIPAREA, 1, [] { rzLine(-5, 5, 20, 5); }, {"line(0,5,9,5)"}},
      {RZ_SIM_CLIPAREA, 1, [] { rzLine(20, 20, 30, 30); }, {}},
      {RZ_SIM_CLIPAREA, 1, [] { rzPixel(50, 50, 1); }, {}},
      {RZ_SIM_CLIPAREA, 1, [] { rzPixel(9, 0, 1); }, {"pixel(9,0,000001)"}},
      {RZ_SIM_CLIPAREA, 1, [] { rzMark(50, 5); }, {}},
      {RZ_SIM_CLIPAREA, 1, [] { rzBox(5, 15, -3, 4); }, {"box(5,9,0,4)"}},
      {RZ_SIM_CLIPAREA, 1, [] { rzBox(10, 15, 0, 4); }, {}},
      {RZ_SIM_CLIPAREA, 1, [] { rzRect(5, 15, 5, 15); }, {"line(5,5,5,9)", "line(9,5,5,5)"}},
      {RZ_SIM_CLIPAREA, 1, [] { rzText(1, 5, "ab"); }, {}}, // sticks out at the top
      // To the simulated arc: the quarter's points off the axes, one by one.
      {RZ_SIM_CLIPAREA,
       1,
       [] { rzArc(5, 5, 4, 4, 0, 90); },
       {"pixel(7,6,000000)", "pixel(6,7,000000)"}},
      {RZ_SIM_CLIPAREA, 0, [] { rzArc(5, 5, 4, 4, 0, 90); }, {"arc(5,5,4,4,0,90)"}},
      {RZ_SIM_CLIPAREA, 0, [] { rzLine(-5, 5, 20, 5); }, {"line(-5,5,20,5)"}},
      // A simulated line clips itself; the core passes it on whole.
      {RZ_SIM_CLIPAREA | RZ_SIM_LINE, 1, [] { rzLine(-5, 5, 20, 5); }, {"pixel"}},
      {RZ_SIM_CLIPAREA | RZ_SIM_BOX, 1, [] { rzBox(5, 15, -3, 4); }, {"line(5,0,9,0)"}},
      // Polygon clip done by the library.
      {RZ_SIM_CLIPPOLY, 2, [] { rzPixel(30, 5, 1); }, {}},
      {RZ_SIM_CLIPPOLY, 2, [] { rzPixel(5, 5, 1); }, {"pixel(5,5,000001)"}},
      {RZ_SIM_CLIPPOLY, 2, [] { rzLine(-5, 5, 30, 5); }, {"line(0,5,20,5)"}},
      {RZ_SIM_CLIPPOLY, 1, [] { rzLine(-5, 5, 30, 5); }, {"line(-5,5,30,5)"}},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    const Case& c = cases[i];
    rzSimulate(c.flags);
    rzClip(c.mode);
    rec.clear();
    c.draw();
    Log drawn;
    // rfind with position 0 acts as a prefix test. Clip mode changes and font queries are dropped
    // because they are not drawing; the bracket in "clip(" keeps clipArea entries in the
    // comparison.
    for (const std::string& e : rec.log)
      if (e.rfind("clip(", 0) != 0 && e.rfind("textSize", 0) != 0 && e.rfind("fontDim", 0) != 0)
        drawn.push_back(e);
    if (c.expected == Log({"pixel"})) {
      // The simulated thin line plots 10 clipped points through the pixel slot.
      EXPECT_EQ(drawn.size(), 10u) << "case " << i;
      EXPECT_EQ(drawn.front(), "pixel(0,5,000000)") << "case " << i;
    } else if (c.flags & RZ_SIM_BOX) {
      // The assertion has to stop the test here, as front() on an empty vector is undefined.
      ASSERT_FALSE(drawn.empty()) << "case " << i;
      EXPECT_EQ(drawn.front(), c.expected[0]) << "case " << i;
      EXPECT_EQ(drawn.size(), 5u) << "case " << i; // one span per row 0..4
    } else {
      EXPECT_EQ(drawn, c.expected) << "case " << i;
    }
    // All cases share one canvas, so clip and flags are put back before the next one.
    rzClip(RZ_CLIP_OFF);
    rzSimulate(0);
  }
}

TEST_F(RecordingCanvas, SimulatedPolygonsGoToTheLibrary) {
  open();
  rzSimulate(RZ_SIM_POLYLINE);
  rec.clear();
  rzBegin(RZ_POLY_OPEN);
  rzVertex(0, 0);
  rzVertex(4, 0);
  rzVertex(4, 4);
  rzEnd();
  // Three vertices of an open polyline give two lines, with none back to the start.
  EXPECT_EQ(rec.log, Log({"line(0,0,4,0)", "line(4,0,4,4)"}));
  rec.clear();
  rzBegin(RZ_POLY_FILL); // filled polygons are not simulated under this flag
  rzVertex(0, 0);
  rzVertex(4, 0);
  rzVertex(4, 4);
  rzEnd();
  EXPECT_EQ(rec.log, Log({"poly(0,3:0,0 4,0 4,4)"}));
}

TEST_F(RecordingCanvas, SimulatedFillOfATriangle) {
  open();
  rzSimulate(RZ_SIM_POLYGON);
  rec.clear();
  rzBegin(RZ_POLY_FILL);
  rzVertex(0, 0);
  rzVertex(10, 0);
  rzVertex(5, 10);
  rzEnd();
  // The filled triangle arrives as horizontal lines, with the bottom row last. Their exact ends
  // are left open here except for that row.
  const Log spans = rec.calls("line");
  ASSERT_FALSE(spans.empty());
  EXPECT_EQ(spans.back(), "line(0,0,10,0)"); // the bottom row is filled
  for (const std::string& s : spans) {
    int x1, y1, x2, y2;
    ASSERT_EQ(sscanf(s.c_str(), "line(%d,%d,%d,%d)", &x1, &y1, &x2, &y2), 4);
    EXPECT_EQ(y1, y2);
    // Rows of the triangle run from 0 to 10, but the apex at y = 10 gets no span.
    EXPECT_LT(y1, 10) << s; // the apex row stays empty
  }
}
