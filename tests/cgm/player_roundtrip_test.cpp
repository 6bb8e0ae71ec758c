// Round trips through the CGM canvas driver: a scene drawn on a CGM canvas
// in the binary and the clear-text encoding, each played back onto a memory
// RGB canvas of the same size, gives the same pixels; and those pixels match
// the scene drawn directly on a memory RGB canvas.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cgm/cgm.h"
#include "graphics/rz.h"

namespace {

constexpr int W = 200, H = 160; // 50 x 40 mm at 4 pixels a millimetre

struct Planes {
  std::vector<unsigned char> r, g, b;
  Planes() : r((size_t)W * H, 255), g(r), b(r) {}
  long at(int x, int y) const {
    const size_t i = (size_t)y * W + x;
    return ((long)r[i] << 16) | ((long)g[i] << 8) | b[i];
  }
};

RzCanvas* memoryCanvas(Planes* p) {
  char data[200];
  std::snprintf(data, sizeof data, "%dx%d %p %p %p", W, H, (void*)p->r.data(), (void*)p->g.data(),
                (void*)p->b.data());
  return rzCreateCanvas(rzContextImageRGB(), data);
}

// The scene: straight primitives whose pixels both roads must agree on.
void straightScene() {
  rzClear();
  rzForeground(0xFF0000);
  rzLine(10, 10, 190, 150);
  rzLineWidth(3);
  rzForeground(0x0000FF);
  rzLine(10, 150, 190, 10);
  rzLineWidth(1);
  rzForeground(0x008000);
  rzBox(20, 60, 20, 50);
  rzInteriorStyle(RZ_INTERIOR_HOLLOW);
  rzForeground(0x000000);
  rzBox(120, 180, 100, 140); // hollow: an outline
  rzInteriorStyle(RZ_INTERIOR_SOLID);
  rzRect(70, 110, 60, 90);
  rzForeground(0x808000);
  rzBegin(RZ_POLY_FILL);
  rzVertex(140, 20);
  rzVertex(190, 30);
  rzVertex(160, 70);
  rzEnd();
  rzForeground(0x000000);
  rzBegin(RZ_POLY_OPEN);
  rzVertex(20, 100);
  rzVertex(40, 130);
  rzVertex(60, 100);
  rzEnd();
  rzMarkSize(9);
  for (int t : {0, 1, 2, 3}) {
    rzMarkType(t);
    rzMark(80 + 20 * t, 130);
  }
  rzPixel(5, 5, 0xFF00FF);
  rzPixel(194, 154, 0x00FFFF);
}

// Curves: the player cuts them into pieces of its own.
void curvedScene() {
  rzClear();
  rzForeground(0x000000);
  rzArc(60, 80, 80, 60, 0, 270);
  rzForeground(0xC00000);
  rzSector(150, 80, 60, 90, 30, 300);
}

// Outlines of every width, opaque dashed lines in two backgrounds (the
// second set inside the picture), a text too long for one binary string.
void outlineScene() {
  rzClear();
  for (int w = 1; w <= 6; ++w) {
    rzLineWidth(w);
    rzForeground(0x000080);
    rzRect(10 + 30 * (w - 1), 30 + 30 * (w - 1), 10, 60);
  }
  rzLineWidth(1);
  rzBackOpacity(RZ_OPAQUE);
  rzBackground(0xFFFF00);
  rzLineStyle(RZ_LINE_DASHED);
  rzForeground(0xFF0000);
  rzLine(10, 80, 190, 80);
  rzBackground(0x00FFFF);
  rzLine(10, 90, 190, 90);
  rzLineStyle(RZ_LINE_CONTINUOUS);
  rzBackOpacity(RZ_TRANSPARENT);
}

class PlayerRoundTrip : public ::testing::Test {
protected:
  std::vector<std::string> files;
  void TearDown() override {
    for (const std::string& f : files)
      unlink(f.c_str());
    rzActivate(nullptr);
  }
  std::string tempName(const char* suffix) {
    char name[] = "/tmp/bivista-roundtrip-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    files.push_back(std::string(name) + suffix);
    files.push_back(name);
    return files[files.size() - 2];
  }
  // Draws the scene on a CGM canvas and returns the file written.
  std::string write(void (*scene)(), bool text) {
    const std::string file = tempName(text ? ".txt.cgm" : ".cgm");
    const std::string data = file + " 50x40 4" + (text ? " -t" : "");
    RzCanvas* c = rzCreateCanvas(rzContextCgm(), (void*)data.c_str());
    EXPECT_NE(c, nullptr);
    if (!c) return file;
    rzActivate(c);
    scene();
    rzKillCanvas(c);
    return file;
  }
  Planes played(const std::string& file) {
    Planes p;
    RzCanvas* c = memoryCanvas(&p);
    EXPECT_NE(c, nullptr);
    rzActivate(c);
    EXPECT_EQ(rzPlay(rzContextCgm(), 0, W, 0, H, (void*)file.c_str()), 0);
    rzKillCanvas(c);
    return p;
  }
  Planes direct(void (*scene)()) {
    Planes p;
    RzCanvas* c = memoryCanvas(&p);
    EXPECT_NE(c, nullptr);
    rzActivate(c);
    scene();
    rzKillCanvas(c);
    return p;
  }
};

int differing(const Planes& a, const Planes& b) {
  int n = 0;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      n += a.at(x, y) != b.at(x, y);
  return n;
}

int painted(const Planes& a) {
  int n = 0;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      n += a.at(x, y) != 0xFFFFFF;
  return n;
}

TEST_F(PlayerRoundTrip, BothEncodingsGiveTheSamePixels) {
  for (void (*scene)() : {straightScene, curvedScene}) {
    const Planes binary = played(write(scene, false));
    const Planes text = played(write(scene, true));
    EXPECT_GT(painted(binary), 500);
    EXPECT_EQ(differing(binary, text), 0);
  }
}

// Wide outlines come back as wide as drawn: a closed polyline of the
// width, which the canvas draws within a pixel of its own wide rectangle
// (the memory canvas draws no dash gaps, so the backgrounds are judged by
// the element tests).
TEST_F(PlayerRoundTrip, WideOutlinesComeBackAsWide) {
  const Planes want = direct(outlineScene);
  for (bool text : {false, true}) {
    const Planes got = played(write(outlineScene, text));
    int inkWant = 0, inkGot = 0, near = 0;
    for (int y = 1; y < 70; y++) {
      for (int x = 1; x < W - 1; x++) {
        inkWant += want.at(x, y) == 0x000080;
        if (got.at(x, y) != 0x000080) continue;
        inkGot++;
        bool hit = false;
        for (int dy = -1; dy <= 1 && !hit; dy++)
          for (int dx = -1; dx <= 1 && !hit; dx++)
            hit = want.at(x + dx, y + dy) == 0x000080;
        near += hit;
      }
    }
    // 2 x (20 + 50) pixels of outline for each width 1 to 6: about 2900.
    EXPECT_GT(inkWant, 2500);
    EXPECT_NEAR(static_cast<double>(inkGot) / inkWant, 1.0, 0.05) << text;
    EXPECT_EQ(near, inkGot) << text;
  }
}

TEST_F(PlayerRoundTrip, StraightPrimitivesComeBackPixelForPixel) {
  const Planes want = direct(straightScene);
  const Planes got = played(write(straightScene, false));
  EXPECT_GT(painted(want), 2000);
  EXPECT_EQ(differing(want, got), 0);
  // Spot checks of what the scene drew where.
  EXPECT_EQ(got.at(40, 35), 0x008000) << "inside the filled box";
  EXPECT_EQ(got.at(150, 120), 0xFFFFFF) << "inside the hollow box";
  EXPECT_EQ(got.at(120, 120), 0x000000) << "its outline";
  EXPECT_EQ(got.at(5, 5), 0xFF00FF) << "a single pixel";
}

// Playing a metafile onto a CGM canvas writes it again: a binary file
// played onto a clear-text canvas, and that file played back, gives the
// pixels of the first.
TEST_F(PlayerRoundTrip, TranscodedMetafilePlaysAlike) {
  for (void (*scene)() : {straightScene, curvedScene}) {
    const std::string binary = write(scene, false);
    const std::string text = tempName(".again.cgm");
    const std::string data = text + " 50x40 4 -t";
    RzCanvas* c = rzCreateCanvas(rzContextCgm(), (void*)data.c_str());
    ASSERT_NE(c, nullptr);
    rzActivate(c);
    ASSERT_EQ(rzPlay(rzContextCgm(), 0, W, 0, H, (void*)binary.c_str()), 0);
    rzKillCanvas(c);
    const Planes first = played(binary);
    const Planes again = played(text);
    EXPECT_GT(painted(again), 500);
    EXPECT_EQ(differing(first, again), 0);
  }
}

TEST_F(PlayerRoundTrip, CurvesComeBackWithinAPixel) {
  const Planes want = direct(curvedScene);
  const Planes got = played(write(curvedScene, false));
  int ink = 0, near = 0;
  for (int y = 1; y < H - 1; y++) {
    for (int x = 1; x < W - 1; x++) {
      if (got.at(x, y) == 0xFFFFFF) continue;
      ink++;
      bool hit = false;
      for (int dy = -1; dy <= 1 && !hit; dy++)
        for (int dx = -1; dx <= 1 && !hit; dx++)
          hit = want.at(x + dx, y + dy) == got.at(x, y);
      near += hit;
    }
  }
  EXPECT_GT(ink, 1000);
  EXPECT_GE(near, ink * 98 / 100);
  EXPECT_LE(differing(want, got), painted(want) / 20);
}

} // namespace
