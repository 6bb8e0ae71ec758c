// Sampled traces (generalised primitives -4 and -5) on a recording canvas:
// the wiggle example, display order, lobe pieces, density colours, the
// header scan and the bounds on hostile headers and samples.
#include <cmath>

#include "cgm/player/trace_state.h"
#include "player_fixture.h"

namespace {

using Calls = std::vector<std::string>;

class PlayerTrace : public PlayerOnRecording {
protected:
  // The first point starts the first axis, the second gives the step from sample to sample, the
  // third the offset for amplitude 1 and the fourth the unit of trace spacing. With a spacing of 3
  // in the header numbers the next axis lies 3 * 10 = 30 VDC units, or 60 pixels, to the right.
  const CgmPoint header[4] = {{0, 0}, {0, 10}, {1, 0}, {10, 0}};
  void SetUp() override {
    // The trace state is global, so header fields and the axis count of an earlier test would
    // otherwise carry over.
    cgmTraceReset();
    // Two pixels a VDC unit, VDC (-10, -10) on pixel (0, 0).
    start(200, 200, 0, 200, 0, 200);
    ASSERT_EQ(cgmSetVdcExtent({-10, -10}, {90, 90}), 0);
    rec.clear();
  }
  void head(const char* numbers) { cgmDrawGdp(-4, header, 4, numbers); }
  void samples(const char* text) { cgmDrawGdp(-5, nullptr, 0, text); }
  Calls polys() const { return calls("poly"); }
};

// A samples() call draws one trace and moves on by one axis, so the same text lands 60 pixels
// further right the second time. Type 3 scales 127 to amplitude 1, which gives pixel x (1 + 10) *
// 2 = 22.
TEST_F(PlayerTrace, WiggleExampleAndTheNextTrace) {
  head("1 1 3 0 2 -2 1 3 3 0 0 0 0 0 0");
  const CgmTraceState& t = cgmTrace;
  EXPECT_EQ(t.displayMode, 1);
  EXPECT_EQ(t.sampleType, 3);
  EXPECT_EQ(t.sampleCount, 3);
  EXPECT_EQ(t.traceNumber, 0);
  EXPECT_TRUE(drawing().empty()) << "a header draws nothing";
  samples("127 -127 0");
  // VDC (1, 0), (-1, 10), (0, 20).
  EXPECT_EQ(polys(), Calls{"poly(1,3:22,20 18,40 20,60)"});
  rec.clear();
  samples("127 -127 0");
  EXPECT_EQ(polys(), Calls{"poly(1,3:82,20 78,40 80,60)"}) << "one trace interval along x";
  EXPECT_EQ(t.traceNumber, 2);
  // A new header starts again at the first axis.
  rec.clear();
  head("1 1 3 0 2 -2 1 3 3 0 0 0 0 0 0");
  samples("127 -127 0");
  EXPECT_EQ(polys(), Calls{"poly(1,3:22,20 18,40 20,60)"});
}

// Where a segment crosses a limit, the line gets a vertex at the crossing instead of at the
// sample. Between 0 and 4 the limit 2 is met halfway, at VDC y 5, which is pixel (5 + 10) * 2 =
// 30.
TEST_F(PlayerTrace, WiggleRunsAlongTheLimits) {
  head("1 1 3 0 2 -2 1 6 4 0 0 0 0 0 0"); // type 6: amplitudes as written
  samples("0 4 0 -4");
  // 0 inside, then up through 2 at y 5, down through 2 at y 15, through
  // -2 at y 25; the last sample lies beyond the limit.
  EXPECT_EQ(polys(), Calls{"poly(1,5:20,20 24,30 24,50 20,60 16,70)"});
}

TEST_F(PlayerTrace, LobePiecesRisingAndFallingPastTheLimit) {
  head("1 1 3 0 2 -2 4 6 2 0 0 0 0 0 0");
  // The rise from -1 to 3 meets 0 after a quarter of the step and 2 after three quarters, so VDC y
  // 2.5 and 7.5 become pixels 25 and 35.
  samples("-1 3");
  EXPECT_EQ(polys(), Calls{"poly(0,4:20,25 24,35 24,40 20,40)"});
  rec.clear();
  samples("3 -1"); // the mirror piece, on the next axis
  EXPECT_EQ(polys(), Calls{"poly(0,4:80,20 84,20 84,25 80,35)"});
  rec.clear();
  samples("-1 -3"); // wholly below the positive baseline
  EXPECT_TRUE(polys().empty());
  rec.clear();
  // The trace that drew nothing still used up its axis, so this fourth one starts at pixel 20 + 3
  // * 60 = 200.
  samples("1 1.5"); // in the band: a plain four-vertex piece
  EXPECT_EQ(polys(), Calls{"poly(0,4:200,20 202,20 203,40 200,40)"});
}

TEST_F(PlayerTrace, DisplayOrder) {
  head("1 1 3 0 2 -2 3 6 2 0 0 0 0 0 0");
  samples("1 1");
  const Calls p = polys();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].substr(0, 7), "poly(0,") << "lobes first";
  EXPECT_EQ(p[1].substr(0, 7), "poly(1,") << "the wiggle on top";

  rec.clear();
  head("1 1 3 0 2 -2 96 5 2 0 0 0 0 0 0"); // 8-bit samples with colours
  cgmSetColourTableEntry(8, {0, 0, 255});
  rec.clear();
  // Samples of this type are pairs of amplitude and colour index: -1 in colour 8, then 1 in colour
  // 7. The segment crosses 0 halfway, at pixel y 30, which splits it into two triangles.
  samples("-127 8 127 7");
  EXPECT_EQ(polys(), (Calls{"poly(0,3:20,20 18,20 20,30)", "poly(0,3:20,30 22,40 20,40)"}))
      << "the negative piece, then the positive one";
  const Calls fg = calls("foreground");
  ASSERT_FALSE(fg.empty());
  EXPECT_EQ(fg[0], "foreground(0000ff)") << "each piece in its first sample's colour";
}

TEST_F(PlayerTrace, DensityColoursAndOutOfTableIndices) {
  head("1 1 3 0 2 -2 16 5 2 -1 1 0 0 0 0");
  cgmSetColourTableEntry(5, {255, 0, 0});
  // The rectangles reach across from -1 to 1, the two numbers after the sample count, and take one
  // sample step each; the amplitudes 10 and 20 do not widen them.
  samples("10 5 20 999");
  EXPECT_EQ(polys(),
            (Calls{"poly(0,4:18,20 18,40 22,40 22,20)", "poly(0,4:18,40 18,60 22,60 22,40)"}));
  EXPECT_EQ(rzInteriorStyle(-1), 0);
  const Calls fg = calls("foreground");
  ASSERT_EQ(fg.size(), 2u);
  EXPECT_EQ(fg[0], "foreground(ff0000)");
  EXPECT_EQ(fg[1], "foreground(000000)") << "index past the table: colour 1";
  rec.clear();
  cgmSetColourTableEntry(1, {0, 255, 0});
  samples("10 -3 20 2147483647");
  EXPECT_EQ(polys().size(), 2u);
  EXPECT_EQ(rzForeground(-1), 0x00FF00) << "negative and huge indices: colour 1";
}

TEST_F(PlayerTrace, ShortHeaderKeepsTheLaterFields) {
  head("1 1 3 0 2 -2 1 3 3 0 0 0 0 0 0");
  // Six numbers replace the first six fields only; mode, type and count keep the values of the
  // header before.
  head("2 5 4 0 3 -3");
  const CgmTraceState& t = cgmTrace;
  EXPECT_EQ(t.sampleInterval, 2);
  EXPECT_EQ(t.amplitudeScale, 5);
  EXPECT_EQ(t.clipMin, -3);
  EXPECT_EQ(t.displayMode, 1);
  EXPECT_EQ(t.sampleType, 3);
  EXPECT_EQ(t.sampleCount, 3);
  // Not-a-number and hexadecimal texts end the scan where they stand.
  head("7 nan 9");
  EXPECT_EQ(t.sampleInterval, 7);
  EXPECT_EQ(t.amplitudeScale, 5);
  // The scan takes the 0 and stops at the x, so the interval becomes 0 and the 8 is not reached.
  head("0x10 8");
  EXPECT_EQ(t.sampleInterval, 0);
  EXPECT_EQ(t.amplitudeScale, 5);
  // This number is beyond the range of a double. The interval must not turn infinite and still
  // reads 0, as the header before left it.
  head("1e999 2");
  EXPECT_EQ(t.sampleInterval, 0);
}

TEST_F(PlayerTrace, HostileHeadersAndSamples) {
  struct Case {
    const char* what;
    // The x of the third header point, the offset for amplitude 1; with 0 the amplitudes have no
    // direction to be drawn in.
    double gain;
    const char* header;
    const char* samples;
    size_t polys;
  } cases[] = {
      {"samples before any header", 1, nullptr, "1 2 3", 0},
      {"huge count, three numbers", 1, "1 1 3 0 2 -2 1 6 2147483647 0 0 0 0 0 0", "0 1 0", 1},
      {"negative count", 1, "1 1 3 0 2 -2 1 6 -5 0 0 0 0 0 0", "0 1 0", 0},
      {"zero gain", 0, "1 1 3 0 2 -2 1 6 3 0 0 0 0 0 0", "0 1 0", 0},
      {"huge display mode: each display once", 1, "1 1 3 0 2 -2 2147483647 6 2 -1 1 0 0 0 0",
       "1 1 1 1", 8},
      {"negative display mode", 1, "1 1 3 0 2 -2 -9 6 2 0 0 0 0 0 0", "1 1", 0},
      {"infinite amplitudes", 1, "1 10 3 0 2 -2 1 6 2 0 0 0 0 0 0", "1e308 1e308", 0},
      {"garbage samples", 1, "1 1 3 0 2 -2 1 6 3 0 0 0 0 0 0", "x y z", 0},
      {"no text", 1, "1 1 3 0 2 -2 1 6 3 0 0 0 0 0 0", nullptr, 0},
  };
  for (const Case& c : cases) {
    cgmTraceReset();
    const CgmPoint points[4] = {{0, 0}, {0, 10}, {c.gain, 0}, {10, 0}};
    if (c.header) cgmDrawGdp(-4, points, 4, c.header);
    rec.clear();
    samples(c.samples);
    EXPECT_EQ(polys().size(), c.polys) << c.what;
  }
  // Header points missing or not finite: nothing is set up.
  cgmTraceReset();
  cgmDrawGdp(-4, header, 3, "1 1 3 0 2 -2 1 6 3 0 0 0 0 0 0");
  EXPECT_EQ(cgmTrace.displayMode, 0);
  const CgmPoint bad[4] = {{NAN, 0}, {0, 10}, {1, 0}, {10, 0}};
  cgmDrawGdp(-4, bad, 4, "1 1 3 0 2 -2 1 6 3 0 0 0 0 0 0");
  EXPECT_EQ(cgmTrace.displayMode, 0);
}

TEST_F(PlayerTrace, NumberScanner) {
  struct Case {
    const char* text;
    bool ok;
    double value;
    // Characters the pointer moves on, leading blanks included, and 0 on failure, so the caller's
    // position stays put. In "1e" the exponent has no digits, so only the 1 is taken.
    size_t used;
  } reals[] = {{" 12.5e1x", true, 125, 7}, {"-.5", true, -0.5, 3}, {"3.", true, 3, 2},
               {"1e", true, 1, 1},         {"+", false, 0, 0},     {".", false, 0, 0},
               {"inf", false, 0, 0},       {"", false, 0, 0}};
  for (const Case& c : reals) {
    const char* p = c.text;
    double v = -99;
    EXPECT_EQ(cgmTraceReal(&p, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
    EXPECT_EQ((size_t)(p - c.text), c.used) << c.text;
  }
  const char* p = "  -42 99999999999999999999999";
  int64_t v = 0;
  ASSERT_TRUE(cgmTraceInteger(&p, &v));
  EXPECT_EQ(v, -42);
  ASSERT_TRUE(cgmTraceInteger(&p, &v));
  EXPECT_GT(v, (int64_t)INT32_MAX) << "saturates, never wraps";
  EXPECT_FALSE(cgmTraceInteger(&p, &v));
}

} // namespace
