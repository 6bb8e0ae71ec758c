// Renderers of the colour controls against plain per-pixel references.
#include "controls/colour/colour.h"

#include "graphics/rz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <vector>

namespace {

// The defaulted comparison lets EXPECT_EQ match all three channels at once. The reference code
// computes in int, so the channel arithmetic does not wrap as it would in unsigned char.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Found by gtest through argument-dependent lookup, so it has to stay in the namespace of Rgb.
// Without it a failure would show raw bytes.
void PrintTo(const Rgb& c, std::ostream* os) {
  *os << c.r << " " << c.g << " " << c.b;
}

const Rgb kBg{10, 20, 30}, kLight{240, 230, 220}, kDark{5, 6, 7};

// HSL by the textbook two-value formula, in double precision.
double hueToComponent(double m1, double m2, double h) {
  // fmod keeps the sign of its argument, so a negative hue needs the extra turn. For hue 0 the
  // blue call passes -120, which becomes 240 and yields m1, leaving pure red without blue.
  h = std::fmod(h, 360.0);
  if (h < 0) h += 360;
  if (h < 60) return m1 + (m2 - m1) * h / 60;
  if (h < 180) return m2;
  if (h < 240) return m1 + (m2 - m1) * (240 - h) / 60;
  return m1;
}

// Each channel reads the same curve, shifted by a third of a turn. For hue 90, l 0.5, s 1: m2 = 1
// and m1 = 0; red is taken at 210 and gives 0.5, green at 90 gives 1, blue at -30, that is 330,
// gives 0. The result is 127 255 0.
Rgb referenceHls(double hue, double l, double s) {
  double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
  double m1 = 2 * l - m2;
  // The cast truncates, so 0.5 becomes 127 and not 128.
  auto byte = [](double c) { return std::clamp(static_cast<int>(c * 255), 0, 255); };
  return {byte(hueToComponent(m1, m2, hue + 120)), byte(hueToComponent(m1, m2, hue)),
          byte(hueToComponent(m1, m2, hue - 120))};
}

// One step per channel is allowed because truncation turns a tiny difference in the arithmetic
// into a whole step.
bool near(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
}

struct Planes {
  int w, h;
  std::vector<unsigned char> r, g, b;
  // The fill of 77 marks pixels nobody has written, which is how the triangle test recognises what
  // lies outside the shape.
  Planes(int w_, int h_, unsigned char fill = 77)
      : w(w_), h(h_), r(w_ * h_, fill), g(w_ * h_, fill), b(w_ * h_, fill) {}
  Rgb at(int x, int y) const {
    int i = y * w + x;
    return {r[i], g[i], b[i]};
  }
};

class ColorRender : public testing::Test {
protected:
  // Runs before each test, so the expectations can name kBg, kLight and kDark instead of depending
  // on colours set earlier.
  void SetUp() override {
    vokcolorSetFrameColors(kBg.r, kBg.g, kBg.b, kLight.r, kLight.g, kLight.b, kDark.r, kDark.g,
                           kDark.b);
  }
};

double angleOf(double dx, double dy) {
  double a = std::atan2(dy, dx) * 180 / M_PI;
  return a < 0 ? a + 360 : a;
}

// Shortest way round the circle, 0 to 180. For 350 and 10: 340 + 540 = 880, modulo 360 is 160,
// minus 180 is -20, so the distance is 20. The 540 keeps the fmod argument positive for angles
// within one turn.
double angularDistance(double a, double b) {
  double d = std::fabs(std::fmod(a - b + 540.0, 360.0) - 180.0);
  return d;
}

// The ring as the browser renders it: colours from the hue of each pixel
// inside the band, the background outside, and the ticks and circles drawn
// over it, dark on the upper left and light on the lower right of the outer
// circle, the other way round on the inner one.
TEST_F(ColorRender, RingAgainstReference) {
  // An odd size gives the ring a true centre pixel at 90, 90. The band then lies between the radii
  // 72 and 90.
  const int w = 181, h = 181, ringWidth = 18, R = w / 2;
  Planes p(w, h);
  vokcolorDrawRing(w, h, ringWidth, p.r.data(), p.g.data(), p.b.data());
  EXPECT_EQ(rzActiveCanvas(), nullptr);

  const double tickAngles[6] = {180, 240, 300, 0, 60, 120};
  const Rgb tickColours[6] = {kDark, kLight, kDark, kLight, kDark, kDark};
  int tickPixels[6] = {}, outerPixels[2] = {}, innerPixels[2] = {}, plain = 0;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      const long e = long(R - x) * (R - x) + long(h / 2 - y) * (h / 2 - y);
      // Squared distances in integers keep the band's limits exact; both limits are exclusive.
      const bool inBand = long(R - ringWidth) * (R - ringWidth) < e && e < long(R) * R;
      const Rgb expected = inBand ? referenceHls(angleOf(x - R, y - h / 2), 0.5, 1) : kBg;
      const Rgb got = p.at(x, y);
      // A decoration pixel that happens to match the expected colour is counted as plain too. The
      // counts at the end are therefore lower limits and not exact numbers.
      if (near(got, expected)) {
        plain++;
        continue;
      }
      SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
      // A decoration: where it lies says which colour it must have.
      const double dist = std::hypot(x - R, y - R), a = angleOf(x - R, y - R);
      int tick = -1;
      // A pixel belongs to a tick when it is within 4 degrees of its angle and between 82 and 92
      // pixels from the centre.
      for (int t = 0; t < 6; t++)
        if (angularDistance(a, tickAngles[t]) < 4 && dist > R - 8 && dist < R + 2) tick = t;
      // Only the part of a tick inside radius 88.5 has a certain colour. Further out it meets the
      // outer circle, and the looser check below applies.
      if (tick >= 0 && dist < R - 1.5) {
        EXPECT_EQ(got, tickColours[tick]);
        tickPixels[tick]++;
        continue;
      }
      // Covers the half turn from 45 to 225 degrees. As an array index below, 1 is the upper left
      // half and 0 the lower right.
      const bool upperLeft = angularDistance(a, 135) < 90;
      // At 45 and 225 degrees the dark and light halves meet, so either colour is accepted there.
      if (angularDistance(a, 45) < 3 || angularDistance(a, 225) < 3 || tick >= 0) {
        EXPECT_TRUE(got == kDark || got == kLight);
        continue;
      }
      if (std::fabs(dist - w / 2.0) < 2.5) {
        EXPECT_EQ(got, upperLeft ? kDark : kLight);
        outerPixels[upperLeft]++;
      } else if (std::fabs(dist - (w - 2 * ringWidth) / 2.0) < 2.5) {
        EXPECT_EQ(got, upperLeft ? kLight : kDark);
        innerPixels[upperLeft]++;
      } else {
        ADD_FAILURE() << "unexpected colour " << got.r << " " << got.g << " " << got.b;
      }
    }
  }
  for (int t = 0; t < 6; t++)
    EXPECT_GE(tickPixels[t], 3) << "tick " << t;
  // Without these minimums a ring drawn with no circles at all would pass, since every pixel would
  // count as plain.
  for (int half = 0; half < 2; half++) {
    EXPECT_GE(outerPixels[half], 150) << half;
    EXPECT_GE(innerPixels[half], 100) << half;
  }
  EXPECT_GT(plain, w * h * 9 / 10);
  // Hue grows anticlockwise from red at the right.
  EXPECT_EQ(p.at(R + 80, h / 2), (Rgb{255, 0, 0}));
  // Row h/2 + 80 lies above the centre because plane rows grow upwards; it is inside the band and
  // clear of both circles.
  EXPECT_EQ(p.at(R, h / 2 + 80), referenceHls(90, 0.5, 1));
  EXPECT_EQ(p.at(R, R), kBg);
}

TEST_F(ColorRender, RingLeavesTheActiveCanvasActive) {
  std::vector<unsigned char> r(16), g(16), b(16);
  RzCanvas* c =
      rzCreateCanvasf(rzContextImageRGB(), "%dx%d %p %p %p", 4, 4, static_cast<void*>(r.data()),
                      static_cast<void*>(g.data()), static_cast<void*>(b.data()));
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(rzActivate(c), 0);
  Planes p(31, 31);
  vokcolorDrawRing(31, 31, 5, p.r.data(), p.g.data(), p.b.data());
  EXPECT_EQ(rzActiveCanvas(), c);
  // The canvas was given pointers into r, g and b, so it is killed while those vectors still
  // exist.
  rzKillCanvas(c);
}

// The triangle: lightness by row, saturation by column, framed; pixels
// outside it keep what the planes held.
void checkTriangle(int w, int h, float hue) {
  // Expects a square picture: with w equal to h the saturation divisor below is at least 2 on each
  // row that has inside pixels.
  Planes p(w, h);
  vokcolorDrawTriangle(w, h, hue, p.r.data(), p.g.data(), p.b.data());
  const Rgb untouched{77, 77, 77};
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
      Rgb expected = untouched;
      // Row y holds the columns below the smaller of 2y and 2h - 2y, so the rows widen to the
      // middle and the point faces right.
      if (x < 2 * y && x < 2 * h - 2 * y) {
        const double l = double(y) / (h - 1), s = double(x) / (w - std::abs(2 * y - h));
        expected = referenceHls(hue, l, s);
      }
      // The order of these three overrides matters: the left column comes last and stays dark
      // where it meets the slanted edges. Row h / 2 gets neither slanted edge.
      if (y < h / 2 && (x == 2 * y || x == 2 * y + 1)) expected = kLight;
      if (y > h / 2 && (x == 2 * (h - y) || x == 2 * (h - y) - 1)) expected = kDark;
      if (x == 0) expected = kDark;
      const Rgb got = p.at(x, y);
      if (expected == kLight || expected == kDark || expected == untouched)
        EXPECT_EQ(got, expected);
      else
        EXPECT_TRUE(near(got, expected)) << got.r << " " << got.g << " " << got.b << " against "
                                         << expected.r << " " << expected.g << " " << expected.b;
    }
  }
}

TEST_F(ColorRender, TriangleAgainstReference) {
  for (float hue : {0.0f, 75.0f, 200.0f, 330.0f}) {
    SCOPED_TRACE(hue);
    checkTriangle(108, 108, hue);
  }
  // An odd height, where h / 2 rounds down and the two slanted edges do not mirror each other
  // exactly.
  checkTriangle(9, 9, 120);
}

TEST_F(ColorRender, TriangleCornersAreBlackWhiteAndPure) {
  Planes p(108, 108);
  vokcolorDrawTriangle(108, 108, 240, p.r.data(), p.g.data(), p.b.data());
  // Taken just inside the frame, so the corners are only nearly pure. By the reference formula the
  // point has l = 53/107 and s = 105/106, giving blue 251 and the others 1.
  const Rgb bottom = p.at(1, 1), top = p.at(1, 106), point = p.at(105, 53);
  EXPECT_LE(std::max({bottom.r, bottom.g, bottom.b}), 3);
  EXPECT_GE(std::min({top.r, top.g, top.b}), 250);
  EXPECT_LE(std::max(point.r, point.g), 5);
  EXPECT_GE(point.b, 250);
}

// A picture that is not square keeps its edges inside the planes.
TEST_F(ColorRender, TriangleNotSquareStaysInsideThePlanes) {
  // The reference above does not fit these shapes: at 20 x 40, row 10 would divide by 20 - |20 -
  // 40| = 0. Only the bounds are checked here, not the colours.
  const int sizes[][2] = {{20, 40}, {1, 30}, {3, 3}, {100, 20}, {1, 1}};
  for (const auto& s : sizes) {
    const int w = s[0], h = s[1];
    // Exactly sized, so a write outside is caught by the address sanitizer
    // and, without it, by the guard bytes after each plane.
    std::vector<unsigned char> r(w * h + 8, 1), g(w * h + 8, 1), b(w * h + 8, 1);
    vokcolorDrawTriangle(w, h, 10, r.data(), g.data(), b.data());
    for (int i = w * h; i < w * h + 8; i++) {
      EXPECT_EQ(r[i], 1) << w << "x" << h;
      EXPECT_EQ(g[i], 1);
      EXPECT_EQ(b[i], 1);
    }
  }
}

TEST_F(ColorRender, SaturationAndLightnessBars) {
  Planes s(10, 6);
  vokcolorSaturationBar(10, 6, 0, 0.5f, s.r.data(), s.g.data(), s.b.data());
  EXPECT_EQ(s.at(4, 0), kLight);
  EXPECT_EQ(s.at(4, 5), kDark);
  EXPECT_EQ(s.at(0, 3), kDark);
  EXPECT_EQ(s.at(9, 3), kLight);
  // Columns 0 and 9 belong to the frame, so only the inner ones show the gradient. At x = 5 the
  // saturation is 0.5, which gives 191 63 63.
  for (int x = 1; x < 9; x++)
    EXPECT_TRUE(near(s.at(x, 2), referenceHls(0, 0.5, x / 10.0))) << x;

  Planes l(6, 10);
  vokcolorLightnessBar(6, 10, 120, 1, l.r.data(), l.g.data(), l.b.data());
  EXPECT_EQ(l.at(0, 4), kDark);
  EXPECT_EQ(l.at(5, 4), kLight);
  EXPECT_EQ(l.at(3, 0), kLight);
  EXPECT_EQ(l.at(3, 9), kDark);
  // Lightness is y over the height, not over height - 1 as in the triangle, so the inner rows run
  // from 0.1 to 0.8.
  for (int y = 1; y < 9; y++)
    EXPECT_TRUE(near(l.at(2, y), referenceHls(120, y / 10.0, 1))) << y;
}

} // namespace
