// RGB and HLS conversions of the colour controls.
#include "controls/colour/colour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// One row for both directions: the hue is in degrees, the other values run from 0 to 1. One half
// is the input and the other the expected result.
struct HlsCase {
  float hue, lightness, saturation;
  float r, g, b;
};

TEST(ColorHls, KnownHlsToRgb) {
  // Hues outside 0 to 360 wrap round, so 780 acts as 60. Lightness above 0.5 mixes the pure hue
  // with white: at 0.75 red is halfway there, 1 0.5 0.5. Below 0.5 it mixes with black: 0.25 gives
  // 0.5 0 0.
  const HlsCase cases[] = {
      {0, 0.5f, 1, 1, 0, 0},
      {120, 0.5f, 1, 0, 1, 0},
      {240, 0.5f, 1, 0, 0, 1},
      {360, 0.5f, 1, 1, 0, 0},
      {-90, 0.5f, 1, 0.5f, 0, 1}, // hue 270
      {720 + 60, 0.5f, 1, 1, 1, 0},
      {0, 0.75f, 1, 1, 0.5f, 0.5f},
      {0, 0.25f, 1, 0.5f, 0, 0},
      {0, 0.5f, 0, 0.5f, 0.5f, 0.5f},
      {200, 0, 0.7f, 0, 0, 0}, // lightness 0 is black for any hue and saturation
      {33, 1, 0.3f, 1, 1, 1},  // lightness 1 is white
      {300, 0.2f, 0, 0.2f, 0.2f, 0.2f},
      {30, 0.5f, 1, 1, 0.5f, 0},
      // A tiny negative hue is red, not black.
      {-1e-7f, 0.5f, 1, 1, 0, 0},
      {-1e-30f, 0.5f, 1, 1, 0, 0},
  };
  for (const HlsCase& c : cases) {
    float r, g, b;
    vokcolorHlsToRgb(c.hue, c.lightness, c.saturation, &r, &g, &b);
    SCOPED_TRACE(testing::Message()
                 << "hls " << c.hue << " " << c.lightness << " " << c.saturation);
    EXPECT_NEAR(r, c.r, 1e-6f);
    EXPECT_NEAR(g, c.g, 1e-6f);
    EXPECT_NEAR(b, c.b, 1e-6f);
  }
}

TEST(ColorHls, KnownRgbToHls) {
  // Greys, black and white have no hue of their own and must give hue 0 and saturation 0 rather
  // than a division by zero.
  const HlsCase cases[] = {
      {0, 1, 0, 1, 1, 1},
      {0, 0, 0, 0, 0, 0},
      {240, 0.5f, 1, 0, 0, 1},
      {300, 0.5f, 1, 1, 0, 1},
      {0, 0.5f, 1, 1, 0, 0},
      {120, 0.25f, 1, 0, 0.5f, 0},
      {0, 0.75f, 1, 1, 0.5f, 0.5f},
      {60, 0.5f, 1, 1, 1, 0},  // red and green tie: red decides
      {180, 0.5f, 1, 0, 1, 1}, // green and blue tie: green decides
      {0, 0.5f, 0, 0.5f, 0.5f, 0.5f},
  };
  for (const HlsCase& c : cases) {
    float h, l, s;
    vokcolorRgbToHls(c.r, c.g, c.b, &h, &l, &s);
    SCOPED_TRACE(testing::Message() << "rgb " << c.r << " " << c.g << " " << c.b);
    // The tolerance is wider than for the other two because the hue is in degrees, where single
    // precision has coarser steps.
    EXPECT_NEAR(h, c.hue, 1e-4f);
    EXPECT_NEAR(l, c.lightness, 1e-6f);
    EXPECT_NEAR(s, c.saturation, 1e-6f);
  }
  // A hue just below 0 stays below 360.
  float h, l, s;
  // Blue exceeds green by one float step, so the hue is about -0.000007 degrees. Adding 360 in
  // single precision rounds to exactly 360, which the range checked here excludes.
  vokcolorRgbToHls(1, 0.5f, 0.50000006f, &h, &l, &s);
  EXPECT_GE(h, 0.0f);
  EXPECT_LT(h, 360.0f);
}

TEST(ColorHls, PureHueAndTriangleColorComposeToHlsToRgb) {
  // Starts below -360 and ends above 720, so wrapping is covered in both directions.
  for (float hue = -400; hue < 800; hue += 7.3f) {
    float pr, pg, pb;
    vokcolorPureHue(hue, &pr, &pg, &pb);
    float r0, g0, b0;
    vokcolorHlsToRgb(hue, 0.5f, 1, &r0, &g0, &b0);
    EXPECT_EQ(pr, r0);
    EXPECT_EQ(pg, g0);
    EXPECT_EQ(pb, b0);
    // Steps of 0.125 and 0.25 are exact in binary, so both loops really reach 1.
    for (float l = 0; l <= 1; l += 0.125f) {
      for (float s = 0; s <= 1; s += 0.25f) {
        float r1, g1, b1, r2, g2, b2;
        vokcolorTriangleColor(l, s, pr, pg, pb, &r1, &g1, &b1);
        vokcolorHlsToRgb(hue, l, s, &r2, &g2, &b2);
        // Compared for exact equality, without a tolerance: the two-step route and the direct
        // conversion must agree to the last bit.
        EXPECT_EQ(r1, r2);
        EXPECT_EQ(g1, g2);
        EXPECT_EQ(b1, b2);
      }
    }
  }
}

TEST(ColorHls, NotANumberHueGivesBlackPureColour) {
  float r, g, b;
  vokcolorPureHue(std::nanf(""), &r, &g, &b);
  // A NaN in any component would make the sum NaN, which equals nothing, so this also shows that
  // none gets through.
  EXPECT_EQ(r + g + b, 0.0f);
  vokcolorPureHue(INFINITY, &r, &g, &b);
  EXPECT_EQ(r + g + b, 0.0f);
}

// Every 8-bit colour goes to HLS inside its ranges and back to the same
// bytes when rounded to the nearest.
TEST(ColorHls, RoundTripOverEveryByteColour) {
  long checked = 0, failures = 0, truncatedOff = 0;
  float worst = 0;
  for (int ri = 0; ri < 256; ri++) {
    for (int gi = 0; gi < 256; gi++) {
      for (int bi = 0; bi < 256; bi++) {
        const float r = ri / 255.0f, g = gi / 255.0f, b = bi / 255.0f;
        float h, l, s;
        vokcolorRgbToHls(r, g, b, &h, &l, &s);
        float r2, g2, b2;
        vokcolorHlsToRgb(h, l, s, &r2, &g2, &b2);
        const float err =
            std::fmax(std::fabs(r2 - r), std::fmax(std::fabs(g2 - g), std::fabs(b2 - b)));
        worst = std::fmax(worst, err);
        // The hue's upper end is open: 360 has to come back as 0.
        const bool inRange = h >= 0 && h < 360 && l >= 0 && l <= 1 && s >= 0 && s <= 1;
        const bool same = std::lround(r2 * 255) == ri && std::lround(g2 * 255) == gi &&
                          std::lround(b2 * 255) == bi;
        if (!inRange || !same) {
          // Every failure is counted but only the first five are printed, as a broken conversion
          // could otherwise report millions of lines.
          if (failures++ < 5)
            ADD_FAILURE() << "colour " << ri << " " << gi << " " << bi << " -> hls " << h << " "
                          << l << " " << s;
        }
        // A component that comes back a hair low, such as 253.99998, truncates to 253. These cases
        // are counted for information and do not fail the test.
        if (static_cast<int>(r2 * 255) != ri || static_cast<int>(g2 * 255) != gi ||
            static_cast<int>(b2 * 255) != bi)
          truncatedOff++;
        checked++;
      }
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_LT(worst, 1e-5f);
  // 256 x 256 x 256 = 2^24 colours.
  EXPECT_EQ(checked, 1L << 24);
  // Truncating instead of rounding loses a level in many colours.
  RecordProperty("truncated_off", std::to_string(truncatedOff));
  std::printf("checked %ld colours, worst error %g, %ld differ when truncated\n", checked,
              static_cast<double>(worst), truncatedOff);
}

} // namespace
