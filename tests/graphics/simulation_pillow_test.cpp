// Pillow's ImageDraw as a tolerance judge for simulated lines and polygons:
// the same pixel count for lines with each pixel at most one off on the
// minor axis, and polygon differences only along Pillow's own boundary.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "memrgb_canvas.h"

namespace {

// Pillow gets this size on the command line and the canvas is opened with it, so index y * kW + x
// names the same pixel in both images.
const int kW = 64, kH = 48;

// Arguments are width, height, the shape list and the output file. The y axis is turned over,
// since y 0 is the bottom row on the canvas and the top one in Pillow: y 0 becomes row 47. The
// images follow one another without a header, 3072 bytes each with values 0 and 1, so the reader
// depends on the fixed size.
const char* kScript = R"(import sys
from PIL import Image, ImageDraw
W, H = int(sys.argv[1]), int(sys.argv[2])
out = open(sys.argv[4], 'wb')
for line in open(sys.argv[3]):
    f = line.split()
    kind, v = f[0], [int(t) for t in f[1:]]
    im = Image.new('L', (W, H), 0)
    d = ImageDraw.Draw(im)
    pts = [(v[i], H - 1 - v[i + 1]) for i in range(0, len(v), 2)]
    if kind == 'line':
        d.line(pts, fill=1)
    else:
        d.polygon(pts, fill=1, outline=1)
    out.write(im.tobytes())
)";

// Coordinates lie flat as x, y pairs: four numbers for a line, two per vertex for a polygon.
struct Shape {
  bool line;
  std::vector<int> v;
};

class SimPillow : public MemRgbCanvas {
protected:
  std::string dir;
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char t[] = "/tmp/simpillowXXXXXX";
    ASSERT_NE(mkdtemp(t), nullptr);
    dir = t;
  }
  void TearDown() override {
    MemRgbCanvas::TearDown();
    std::string cmd = "rm -rf '" + dir + "'";
    (void)system(cmd.c_str());
  }
  // Pillow's pictures of the shapes, one W x H byte image each (row 0 top).
  std::vector<std::vector<unsigned char>> judge(const std::vector<Shape>& shapes) {
    // The unnamed stream is destroyed at the end of the statement, which writes the script out
    // before Python starts.
    std::ofstream(dir + "/judge.py") << kScript;
    std::ofstream list(dir + "/shapes.txt");
    for (const Shape& s : shapes) {
      list << (s.line ? "line" : "polygon");
      for (int v : s.v)
        list << ' ' << v;
      list << '\n';
    }
    // Without this close, buffered lines could be missing from the file when Python reads it.
    list.close();
    std::ostringstream cmd;
    cmd << "/usr/bin/python3 " << dir << "/judge.py " << kW << ' ' << kH << ' ' << dir
        << "/shapes.txt " << dir << "/out.bin";
    // ASSERT can't be used in a function that returns a value, so a failure is recorded and the
    // reading below still runs.
    EXPECT_EQ(system(cmd.str().c_str()), 0) << "Pillow (python3-pil) is needed as the judge";
    std::ifstream in(dir + "/out.bin", std::ios::binary);
    std::vector<std::vector<unsigned char>> images;
    for (size_t k = 0; k < shapes.size(); k++) {
      std::vector<unsigned char> im(kW * kH);
      // A short or missing file ends the loop early; the tests compare the sizes before they index
      // the result.
      if (!in.read((char*)im.data(), (std::streamsize)im.size())) break;
      images.push_back(im);
    }
    EXPECT_EQ(images.size(), shapes.size());
    return images;
  }
  // Needs an open canvas with the foreground set. Rows are stored top first, as Pillow's are, so
  // the images compare byte by byte.
  std::vector<unsigned char> ours(const Shape& s) {
    reset();
    if (s.line) {
      rzLine(s.v[0], s.v[1], s.v[2], s.v[3]);
    } else {
      rzBegin(RZ_POLY_FILL);
      for (size_t i = 0; i < s.v.size(); i += 2)
        rzVertex(s.v[i], s.v[i + 1]);
      rzEnd();
    }
    std::vector<unsigned char> im(kW * kH);
    for (int y = 0; y < kH; y++)
      for (int x = 0; x < kW; x++)
        im[(kH - 1 - y) * kW + x] = painted(x, y);
    return im;
  }
};

TEST_F(SimPillow, LinesWithinOnePixelOnTheMinorAxis) {
  open(kW, kH);
  rzForeground(0);
  srand(3);
  std::vector<Shape> shapes;
  for (int k = 0; k < 300; k++)
    shapes.push_back({true, {rand() % kW, rand() % kH, rand() % kW, rand() % kH}});
  const auto pil = judge(shapes);
  ASSERT_EQ(pil.size(), shapes.size());
  int differing = 0;
  for (size_t k = 0; k < shapes.size(); k++) {
    const auto me = ours(shapes[k]);
    const auto& v = shapes[k].v;
    // An exact diagonal counts as y-major, so its tolerance runs along x. A line from 0,0 to 10,4
    // has 10 > 4 and may be one off in y.
    const bool xMajor = abs(v[2] - v[0]) > abs(v[3] - v[1]);
    int a = 0, b = 0;
    for (int i = 0; i < kW * kH; i++) {
      a += me[i];
      b += pil[k][i];
    }
    ASSERT_EQ(a, b) << "line " << k;
    differing += me != pil[k];
    for (int y = 0; y < kH; y++)
      for (int x = 0; x < kW; x++) {
        if (!me[y * kW + x]) continue;
        bool near = false;
        for (int d = -1; d <= 1 && !near; d++) {
          const int px = xMajor ? x : x + d, py = xMajor ? y + d : y;
          near = px >= 0 && px < kW && py >= 0 && py < kH && pil[k][py * kW + px];
        }
        ASSERT_TRUE(near) << "line " << k << " pixel " << x << "," << y;
      }
  }
  EXPECT_GT(differing, 0); // the judge is a tolerance one, not a copy
}

TEST_F(SimPillow, PolygonsDifferOnlyAlongTheBoundary) {
  open(kW, kH);
  rzForeground(0);
  srand(4);
  std::vector<Shape> shapes;
  for (int k = 0; k < 150; k++) {
    Shape s{false, {}};
    const int n = 3 + k % 5;
    for (int i = 0; i < n; i++) {
      s.v.push_back(rand() % kW);
      s.v.push_back(rand() % kH);
    }
    shapes.push_back(s);
  }
  const auto pil = judge(shapes);
  ASSERT_EQ(pil.size(), shapes.size());
  // total sums Pillow's painted pixels over all the polygons, so the final limit holds for the sum
  // and not for each polygon.
  long total = 0, diff = 0;
  for (size_t k = 0; k < shapes.size(); k++) {
    const auto me = ours(shapes[k]);
    for (int y = 0; y < kH; y++)
      for (int x = 0; x < kW; x++) {
        const int i = y * kW + x;
        total += pil[k][i];
        if (me[i] == pil[k][i]) continue;
        diff++;
        // A differing pixel lies on Pillow's boundary: it or a neighbour
        // has the other state in Pillow's picture.
        bool boundary = false;
        for (int dy = -1; dy <= 1; dy++)
          for (int dx = -1; dx <= 1; dx++) {
            const int px = x + dx, py = y + dy;
            // Outside the canvas counts as unpainted, so a differing pixel at the edge is on the
            // boundary if Pillow painted it.
            if (px < 0 || px >= kW || py < 0 || py >= kH) {
              boundary = boundary || pil[k][i];
              continue;
            }
            boundary = boundary || pil[k][py * kW + px] != pil[k][i];
          }
        ASSERT_TRUE(boundary) << "polygon " << k << " pixel " << x << "," << y;
      }
  }
  EXPECT_LT(diff * 10, total); // well under a tenth of the area
}

} // namespace
