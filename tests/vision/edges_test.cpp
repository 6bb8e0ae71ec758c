// Grey and edge pictures: exact bytes on small cases and agreement with a
// direct 5 x 5 formulation of the smoothed Laplacian.
#include "vision/edges.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "rendered_frames.h"
#include "vision/model.h"

namespace {

// Checks the grey conversion and the smoothed Laplacian edge pass, first on tiny inputs with known
// bytes, then on random pictures against a directly built kernel. The fixture loads the line model
// before each of its tests and frees the tracker buffers afterwards, so the passes and the tests
// share the global tracker pictures. Data runs from a grey picture through 3 x 3 smoothing to the
// Laplacian and, in the full pass only, on to thresholded edge bytes. The last test feeds a
// rendered frame through both stages.
class Edges : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(1, readModelLines(320, 240, 10, 10, frames::modelPath().c_str()));
  }
  void TearDown() override { freeTrackerBuffers(); }
  // Edge bytes here come out as multiples of 16, so the fill value 99 exposes a pixel that the
  // pass left unwritten.
  std::vector<uint8_t> grey = std::vector<uint8_t>(320 * 240, 0),
                       edges = std::vector<uint8_t>(320 * 240, 99);
};

// The inverse is taken after truncation: pure red, green and blue leave 54, 182 and 18, which add
// up to 254, while white still has to reach 255 and give 0.
TEST(Grey, KnownColours) {
  struct Row {
    uint8_t r, g, b, grey;
  } rows[] = {
      {255, 255, 255, 0}, {0, 0, 0, 255}, {255, 0, 0, 201}, {0, 255, 0, 73}, {0, 0, 255, 237}};
  for (const Row& c : rows) {
    const uint8_t rgb[3] = {c.r, c.g, c.b};
    // 7 is none of the expected greys, so an output that was never written fails.
    uint8_t out = 7;
    rgbToInvertedGray(1, 1, rgb, &out);
    EXPECT_EQ(c.grey, out) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

TEST(Grey, GreyRampsInvertToWithinOneLevelBelow) {
  // Equal components k give v = k up to float rounding, which truncation
  // may turn into k - 1 but never into anything else.
  std::vector<uint8_t> rgb(256 * 3), out(256);
  for (int k = 0; k < 256; ++k)
    rgb[3 * k] = rgb[3 * k + 1] = rgb[3 * k + 2] = uint8_t(k);
  rgbToInvertedGray(16, 16, rgb.data(), out.data());
  for (int k = 0; k < 256; ++k) {
    const int v = 255 - out[k];
    EXPECT_TRUE(v == k || v == k - 1) << k;
  }
  EXPECT_EQ(0, out[255]);
  EXPECT_EQ(255, out[0]);
}

TEST_F(Edges, UniformPictureHasNoEdges) {
  std::fill(grey.begin(), grey.end(), 137);
  laplacianEdges(grey.data(), 1, edges.data());
  for (uint8_t e : edges)
    ASSERT_EQ(0, e);
  // The smoothing weights sum to 16 and are not divided out. Equality at the border pixels too
  // means that the weights falling outside are made up from pixels inside.
  for (int i = 0; i < 320 * 240; ++i)
    ASSERT_EQ(16 * 137, tracker.smoothedImage[i]);
}

// The lone pixel has L = 255 * (4 * 4 - 4 * 2) = 2040. Threshold 50 asks for 16 * 50 = 800, so the
// byte is 16 * int(sqrt(127.5)) = 16 * 11 = 176; threshold 230 asks for 3680 and gives 0. The
// smoothed centre is 4 * 255 = 1020.
TEST_F(Edges, SinglePixelAtBothThresholds) {
  grey[120 * 320 + 160] = 255;
  laplacianEdges(grey.data(), 50, edges.data());
  EXPECT_EQ(176, edges[120 * 320 + 160]);
  EXPECT_EQ(1020, tracker.smoothedImage[120 * 320 + 160]);
  laplacianEdges(grey.data(), 230, edges.data());
  EXPECT_EQ(0, edges[120 * 320 + 160]);
}

TEST_F(Edges, CornerSmoothingAndZeroBorder) {
  grey[0] = 10, grey[1] = 20, grey[320] = 30, grey[321] = 40;
  std::mt19937 rng(5);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x)
      if (x > 3 || y > 3) grey[y * 320 + x] = uint8_t(rng());
  laplacianEdges(grey.data(), 1, edges.data());
  // Mirroring about the border pixel turns the weights 1, 2, 1 into 2, 2 on each axis, so each of
  // the four pixels counts 4 times: 400. Repeating the border pixel would give 9, 3, 3, 1 instead.
  EXPECT_EQ(4 * (10 + 20 + 30 + 40), tracker.smoothedImage[0]);
  for (int x = 0; x < 320; ++x) {
    EXPECT_EQ(0, edges[x]) << x;
    EXPECT_EQ(0, edges[239 * 320 + x]) << x;
  }
  for (int y = 0; y < 240; ++y) {
    EXPECT_EQ(0, edges[y * 320]) << y;
    EXPECT_EQ(0, edges[y * 320 + 319]) << y;
  }
}

// L as one 5 x 5 kernel: 4 B - B shifted by one pixel in each direction,
// with B the 3 x 3 binomial. Valid away from the border.
int kernelLaplacian(const std::vector<uint8_t>& grey, int x, int y) {
  static const auto K = [] {
    std::array<std::array<int, 5>, 5> k{};
    const int B[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
    // Each row is an x shift, a y shift and a weight. The centre of K becomes 4 * 4 - 4 * 2 = 8,
    // and the weights sum to 0, so flat areas cancel.
    const int shifts[5][3] = {{0, 0, 4}, {1, 0, -1}, {-1, 0, -1}, {0, 1, -1}, {0, -1, -1}};
    for (const auto& s : shifts)
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
          k[size_t(1 + j + s[1])][size_t(1 + i + s[0])] += s[2] * B[j][i];
    return k;
  }();
  int L = 0;
  // There is no bounds check: x must stay within 2 to 317 and y within 2 to 237, as the callers'
  // loops do.
  for (int j = -2; j <= 2; ++j)
    for (int i = -2; i <= 2; ++i)
      L += K[size_t(j + 2)][size_t(i + 2)] * grey[size_t((y + j) * 320 + x + i)];
  return L;
}

TEST_F(Edges, AgreesWithTheFiveByFiveKernelInside) {
  std::mt19937 rng(11);
  for (auto& g : grey)
    g = uint8_t(rng() % 4 == 0 ? rng() : 128);
  for (int t : {1, 20, 50}) {
    laplacianEdges(grey.data(), t, edges.data());
    for (int y = 2; y < 238; ++y)
      for (int x = 2; x < 318; ++x) {
        const long L = kernelLaplacian(grey, x, y);
        // A response equal to the threshold is kept: L = 800 at t = 50 gives 16 * int(7.07) = 112.
        // Negative L falls under the threshold, so the root never sees it.
        const int want = L < 16 * t ? 0 : 16 * int(std::sqrt(double(L) / 16.0));
        ASSERT_EQ(want, edges[y * 320 + x]) << x << "," << y << " t " << t;
      }
  }
}

TEST_F(Edges, TheLaplacianAloneIsTheFullPassWithoutTheEdgePicture) {
  // The 16-bit pictures of either pass: the smoothed one is the tracker's
  // 32-bit one, the Laplacian is the 5 x 5 kernel's inside; laplacianOnly
  // writes neither the edge picture nor the 32-bit smoothed picture.
  std::mt19937 rng(23);
  for (auto& g : grey)
    g = uint8_t(rng() % 3 == 0 ? rng() : 90);
  laplacianEdges(grey.data(), 20, edges.data());
  const std::vector<uint8_t> edgesOfFirst = edges;
  const std::vector<int32_t> smoothedOfFirst(tracker.smoothedImage,
                                             tracker.smoothedImage + 320 * 240);
  ASSERT_NE(nullptr, smoothedImage16());
  for (int i = 0; i < 320 * 240; ++i)
    ASSERT_EQ(tracker.smoothedImage[i], smoothedImage16()[i]) << i;
  // A different second picture is needed, since with the same one an unwanted write to the edge or
  // 32-bit picture would go unnoticed.
  std::vector<uint8_t> second(320 * 240);
  for (auto& g : second)
    g = uint8_t(rng() % 5 == 0 ? rng() : 200);
  const unsigned before = laplacianGeneration();
  laplacianOnly(second.data());
  EXPECT_EQ(before + 1, laplacianGeneration());
  EXPECT_EQ(edgesOfFirst, edges);
  EXPECT_EQ(smoothedOfFirst,
            std::vector<int32_t>(tracker.smoothedImage, tracker.smoothedImage + 320 * 240));
  // Copies are taken because the full pass below refills these same pictures.
  const std::vector<int16_t> lapOnly(laplacianImage(), laplacianImage() + 320 * 240),
      smoothOnly(smoothedImage16(), smoothedImage16() + 320 * 240);
  laplacianEdges(second.data(), 20, edges.data());
  EXPECT_EQ(lapOnly, std::vector<int16_t>(laplacianImage(), laplacianImage() + 320 * 240));
  EXPECT_EQ(smoothOnly, std::vector<int16_t>(smoothedImage16(), smoothedImage16() + 320 * 240));
  for (int i = 0; i < 320 * 240; ++i)
    ASSERT_EQ(tracker.smoothedImage[i], smoothOnly[size_t(i)]) << i;
  for (int y = 2; y < 238; ++y)
    for (int x = 2; x < 318; ++x)
      ASSERT_EQ(kernelLaplacian(second, x, y), lapOnly[size_t(y * 320 + x)]) << x << "," << y;
  for (int x = 0; x < 320; ++x)
    ASSERT_TRUE(lapOnly[size_t(x)] == 0 && lapOnly[size_t(239 * 320 + x)] == 0) << x;
}

TEST_F(Edges, NoPictureOnceTheTrackerBuffersAreGone) {
  laplacianOnly(grey.data());
  EXPECT_NE(nullptr, laplacianImage());
  EXPECT_NE(nullptr, smoothedImage16());
  // TearDown frees again after this, so freeTrackerBuffers must stand being called twice.
  freeTrackerBuffers();
  EXPECT_EQ(nullptr, laplacianImage());
  EXPECT_EQ(nullptr, smoothedImage16());
}

// The centre smooths to 16 * 255 = 4080 and its four neighbours to 12 * 255 = 3060, so L = 4 *
// (4080 - 3060) = 4080 and the byte is 16 * int(sqrt(255)) = 240.
TEST_F(Edges, StrongestResponseIsTheTopByte) {
  // A 3 x 3 black block on white gives the largest L, 4080, at its centre,
  // also two pixels from the border.
  for (int c : {2 * 320 + 2, 2 * 320 + 160, 120 * 320 + 317}) {
    std::fill(grey.begin(), grey.end(), 0);
    for (int j = -1; j <= 1; ++j)
      for (int i = -1; i <= 1; ++i)
        grey[c + j * 320 + i] = 255;
    laplacianEdges(grey.data(), 1, edges.data());
    EXPECT_EQ(240, edges[c]);
    EXPECT_EQ(4080, tracker.smoothedImage[c]);
  }
}

TEST_F(Edges, RidgesFollowTheRenderedLines) {
  frames::Frame f = frames::render({420, 40, 15, 4, 520});
  // The height goes first here, unlike in the readModelLines call of SetUp.
  rgbToInvertedGray(240, 320, f.rgb.data(), grey.data());
  laplacianEdges(grey.data(), 10, edges.data());
  for (int i = 0; i < 13; ++i) {
    const SynthLine& l = f.truth.image[i];
    // Points along the middle of each line have an edge pixel within 1 px.
    for (double t = 0.2; t <= 0.8; t += 0.1) {
      const double x = l.x1 + t * (l.x2 - l.x1), y = l.y1 + t * (l.y2 - l.y1);
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx)
          found = edges[(int(std::lround(y)) + dy) * 320 + int(std::lround(x)) + dx] != 0;
      EXPECT_TRUE(found) << "line " << i << " at " << t;
    }
  }
}

} // namespace
