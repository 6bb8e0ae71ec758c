// Thresholds relative to the light, measured in full or in turns over a
// sequence of frames: what the turns keep, and that they forget an old
// frame once every part was measured anew.
#include "vision/contrast.h"

#include <gtest/gtest.h>

#include <vector>

#include "rendered_frames.h"
#include "vision/edges.h"
#include "vision/model.h"

namespace {

class Contrast : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(1, readModelLines(320, 240, 10, 10, frames::modelPath().c_str()));
    const frames::Frame f = frames::render({420, 35, 10, 3, 520}, 3, 1.5);
    lit.resize(320 * 240);
    rgbToInvertedGray(240, 320, f.rgb.data(), lit.data());
    // The left half in a shadow: the lines keep half their contrast.
    shaded = lit;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 160; ++x) {
        uint8_t& g = shaded[size_t(y * 320 + x)];
        g = uint8_t(g / 2 + 100);
      }
  }
  void TearDown() override { freeTrackerBuffers(); }
  // The threshold at the centre of every cell, and the noise.
  static std::vector<float> thresholds() {
    std::vector<float> t;
    for (int y = 5; y < 240; y += 10)
      for (int x = 5; x < 320; x += 10)
        t.push_back(contrastThresholdAt(x, y));
    t.push_back(contrastNoise());
    return t;
  }
  static std::vector<float> full(const std::vector<uint8_t>& grey, int threshold = 15) {
    laplacianOnly(grey.data());
    contrastPrepareThresholds(threshold);
    return thresholds();
  }
  std::vector<uint8_t> lit, shaded;
};

TEST_F(Contrast, TheShadowLowersTheThresholdsThere) {
  const std::vector<float> a = full(lit), b = full(shaded);
  int lower = 0;
  for (size_t i = 0; i + 1 < a.size(); ++i) {
    ASSERT_LE(b[i], 240.0f) << i; // never above the slider's
    lower += b[i] < a[i];
  }
  EXPECT_GT(lower, 20);
}

TEST_F(Contrast, TurnsKeepThePartsNotMeasuredAndForgetThemAfterAll) {
  const std::vector<float> shadedFull = full(shaded);
  full(lit);
  std::vector<std::vector<float>> afterPart;
  for (int part = 0; part < contrastRefreshParts; ++part) {
    laplacianOnly(shaded.data());
    contrastRefreshThresholds(15, part);
    ASSERT_TRUE(contrastPrepared());
    afterPart.push_back(thresholds());
  }
  // Until the last part the lit frame's cells still count somewhere.
  EXPECT_NE(shadedFull, afterPart[0]);
  EXPECT_NE(shadedFull, afterPart[size_t(contrastRefreshParts) - 2]);
  EXPECT_EQ(shadedFull, afterPart.back());
  // Measuring in turns a frame that does not change gives its own
  // thresholds at once.
  for (int part = 0; part < contrastRefreshParts; ++part) {
    laplacianOnly(shaded.data());
    contrastRefreshThresholds(15, part);
    EXPECT_EQ(shadedFull, thresholds()) << part;
  }
}

TEST_F(Contrast, TurnsMeasureAllWhenTheLastThresholdsAreNotOfTheFrameBefore) {
  struct Case {
    const char* what;
    int gap;       // edge passes between the lit frame's thresholds and this one
    int threshold; // the slider's threshold of this frame (the lit one's is 15)
    int part;
  } cases[] = {
      {"a pass in between", 1, 15, 0},
      {"another slider", 0, 5, 1},
      {"no such part", 0, 15, contrastRefreshParts},
      {"a part below 0", 0, 15, -1},
  };
  for (const Case& c : cases) {
    const std::vector<float> want = full(shaded, c.threshold);
    full(lit);
    for (int k = 0; k < c.gap; ++k)
      laplacianOnly(lit.data());
    laplacianOnly(shaded.data());
    contrastRefreshThresholds(c.threshold, c.part);
    EXPECT_EQ(want, thresholds()) << c.what;
  }
}

} // namespace
