// Our binary metafiles as another program sees them: a drawing written
// through the CGM canvas is imported by LibreOffice, printed to PDF and
// rasterised by pdftoppm, and its shapes are found where the same drawing
// on a memory RGB canvas puts them. Each shape has its own colour, so a
// shape is the set of pixels of that colour; a frame around the canvas
// fixes the scale and offset between the two pictures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "cgm/cgm.h"
#include "graphics/drivers/imagergb.h"
#include "graphics/rz.h"

namespace {

// The canvas: 160 x 90 mm at 2.5 pixels per millimetre, the shape of the
// slide LibreOffice puts the picture on, so that none of it is cut off.
constexpr int kW = 400, kH = 225;

struct Rgb {
  int r, g, b;
};
constexpr Rgb kFrame{255, 0, 255}, kLines{0, 0, 0}, kPolygon{255, 0, 0}, kRect{0, 0, 255},
    kCircle{0, 160, 0}, kText{0, 160, 160}, kOutline{255, 140, 0};

constexpr int kTextX = 40, kTextY = 120;

long colour(Rgb c) {
  return rzEncodeColor(c.r, c.g, c.b);
}

// The drawing, the same on both canvases (device pixels, y up).
void draw() {
  rzLineWidth(1);
  rzForeground(colour(kFrame));
  rzRect(0, kW - 1, 0, kH - 1);
  rzForeground(colour(kLines));
  rzLine(20, 190, 180, 190);
  rzLine(20, 210, 180, 150);
  rzInteriorStyle(RZ_INTERIOR_SOLID);
  rzForeground(colour(kPolygon));
  rzBegin(RZ_POLY_FILL);
  rzVertex(220, 130);
  rzVertex(380, 130);
  rzVertex(300, 210);
  rzEnd();
  rzForeground(colour(kRect));
  rzBox(30, 170, 20, 100);
  rzForeground(colour(kCircle));
  rzSector(300, 60, 90, 90, 0, 360);
  // A rectangle outline five pixels wide: the width must reach the reader.
  rzLineWidth(5);
  rzForeground(colour(kOutline));
  rzRect(185, 245, 15, 115);
  rzLineWidth(1);
  rzForeground(colour(kText));
  rzFont(RZ_TYPEFACE_SYSTEM, RZ_FONT_PLAIN, 24);
  rzText(kTextX, kTextY, "Bivista");
}

// A picture as rows of RGB, row 0 at the top.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  Rgb at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// The bounding box of a colour's pixels, in the picture's own pixels.
struct Box {
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  long count = 0;
  void add(int x, int y) {
    x0 = std::min<double>(x0, x);
    y0 = std::min<double>(y0, y);
    x1 = std::max<double>(x1, x);
    y1 = std::max<double>(y1, y);
    ++count;
  }
};

bool near(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 60;
}

Box boxOf(const Picture& p, Rgb c) {
  Box b;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (near(p.at(x, y), c)) b.add(x, y);
  return b;
}

Picture memoryPicture() {
  std::vector<unsigned char> red(static_cast<std::size_t>(kW) * kH, 255), green = red, blue = red;
  char data[200];
  std::snprintf(data, sizeof data, "%dx%d %p %p %p", kW, kH, static_cast<void*>(red.data()),
                static_cast<void*>(green.data()), static_cast<void*>(blue.data()));
  RzCanvas* canvas = rzCreateCanvas(rzContextImageRGB(), data);
  Picture p;
  if (!canvas) return p;
  rzActivate(canvas);
  draw();
  rzKillCanvas(canvas);
  p.width = kW;
  p.height = kH;
  p.rgb.resize(static_cast<std::size_t>(kW) * kH * 3);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const std::size_t from =
          static_cast<std::size_t>(kH - 1 - y) * kW + x; // its row 0 is the bottom
      const std::size_t to = (static_cast<std::size_t>(y) * kW + x) * 3;
      p.rgb[to] = red[from];
      p.rgb[to + 1] = green[from];
      p.rgb[to + 2] = blue[from];
    }
  return p;
}

bool ppmNumber(std::istream& in, int* value) {
  for (;;) {
    const int c = in.peek();
    if (c == '#') {
      std::string comment;
      std::getline(in, comment);
    } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      in.get();
    } else {
      return static_cast<bool>(in >> *value);
    }
  }
}

bool readPpm(const std::string& path, Picture* p) {
  std::ifstream in(path, std::ios::binary);
  char magic[2];
  int maxval = 0;
  if (!in.read(magic, 2) || magic[0] != 'P' || magic[1] != '6') return false;
  if (!ppmNumber(in, &p->width) || !ppmNumber(in, &p->height) || !ppmNumber(in, &maxval) ||
      maxval != 255)
    return false;
  if (p->width <= 0 || p->height <= 0 || p->width > 8000 || p->height > 8000) return false;
  in.get();
  p->rgb.resize(static_cast<std::size_t>(p->width) * p->height * 3);
  return static_cast<bool>(
      in.read(reinterpret_cast<char*>(p->rgb.data()), static_cast<std::streamsize>(p->rgb.size())));
}

int run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str());
}

class WriterLibreOffice : public ::testing::Test {
protected:
  void SetUp() override {
    char t[] = "/tmp/cgm_lo_XXXXXX";
    ASSERT_NE(mkdtemp(t), nullptr);
    dir = t;
  }
  void TearDown() override { run("rm -rf '" + dir + "'"); }

  // Writes the drawing to a binary metafile, has LibreOffice print it to
  // PDF (a private profile, so no other office process is disturbed) and
  // pdftoppm rasterise it without anti-aliasing.
  bool render(Picture* out) {
    const std::string cgm = dir + "/drawing.cgm";
    const std::string data = cgm + " 160x90 2.5";
    RzCanvas* canvas = rzCreateCanvas(rzContextCgm(), const_cast<char*>(data.c_str()));
    EXPECT_NE(canvas, nullptr);
    if (!canvas) return false;
    rzActivate(canvas);
    draw();
    rzKillCanvas(canvas);
    // The metafile as written: no element of it is left out for the reader.
    EXPECT_EQ(run("soffice -env:UserInstallation=file://" + dir +
                  "/profile --headless --convert-to pdf --outdir '" + dir + "' '" + cgm + "'"),
              0)
        << "LibreOffice (soffice, with libreoffice-impress for the CGM import) is needed as the "
           "judge";
    struct stat st;
    EXPECT_EQ(stat((dir + "/drawing.pdf").c_str(), &st), 0)
        << "LibreOffice did not import the metafile";
    EXPECT_EQ(run("pdftoppm -r 100 -aa no -aaVector no -singlefile '" + dir + "/drawing.pdf' '" +
                  dir + "/page'"),
              0)
        << "pdftoppm (poppler-utils) is needed";
    const bool read = readPpm(dir + "/page.ppm", out);
    EXPECT_TRUE(read);
    return read;
  }

  std::string dir;
};

TEST_F(WriterLibreOffice, ShapesLandWhereTheMemoryCanvasDrawsThem) {
  const Picture ours = memoryPicture();
  ASSERT_EQ(ours.width, kW);
  Picture theirs;
  ASSERT_TRUE(render(&theirs));

  // The frame gives the mapping from their pixels to ours.
  const Box frameOurs = boxOf(ours, kFrame), frameTheirs = boxOf(theirs, kFrame);
  ASSERT_GT(frameTheirs.count, 0) << "no frame in LibreOffice's picture";
  const double sx = (frameOurs.x1 - frameOurs.x0) / (frameTheirs.x1 - frameTheirs.x0);
  const double sy = (frameOurs.y1 - frameOurs.y0) / (frameTheirs.y1 - frameTheirs.y0);
  EXPECT_NEAR(sx / sy, 1.0, 0.02) << "the picture is stretched";
  auto mapped = [&](const Box& b) {
    Box m;
    m.x0 = frameOurs.x0 + (b.x0 - frameTheirs.x0) * sx;
    m.x1 = frameOurs.x0 + (b.x1 - frameTheirs.x0) * sx;
    m.y0 = frameOurs.y0 + (b.y0 - frameTheirs.y0) * sy;
    m.y1 = frameOurs.y0 + (b.y1 - frameTheirs.y0) * sy;
    m.count = b.count;
    return m;
  };

  // Every shape's box within a few canvas pixels; a filled shape covers
  // about as much of its box in both pictures.
  struct Shape {
    const char* name;
    Rgb colour;
    double tolerance;
    double areaTolerance; // 0: a shape of lines, whose ink is not compared
  };
  const Shape shapes[] = {
      {"lines", kLines, 3, 0},
      {"polygon", kPolygon, 3, 0.1},
      {"rectangle", kRect, 3, 0.1},
      {"circle", kCircle, 3, 0.1},
      // Its ink is that of a five-pixel outline (one pixel wide would be a
      // fifth of it): LibreOffice draws its corners a little short.
      {"outline", kOutline, 4, 0.25},
  };
  const double area = sx * sy;
  for (const Shape& s : shapes) {
    const Box a = boxOf(ours, s.colour), b = mapped(boxOf(theirs, s.colour));
    ASSERT_GT(a.count, 0) << s.name;
    ASSERT_GT(b.count, 0) << s.name << " missing from LibreOffice's picture";
    EXPECT_NEAR(b.x0, a.x0, s.tolerance) << s.name;
    EXPECT_NEAR(b.x1, a.x1, s.tolerance) << s.name;
    EXPECT_NEAR(b.y0, a.y0, s.tolerance) << s.name;
    EXPECT_NEAR(b.y1, a.y1, s.tolerance) << s.name;
    if (s.areaTolerance > 0) {
      EXPECT_NEAR(b.count * area / a.count, 1.0, s.areaTolerance) << s.name;
    }
  }

  // Text: the face and where it sits around its point are LibreOffice's
  // own, so its ink is looked for around the point, within a character
  // height (20 pixels at this size) of it.
  const Box text = mapped(boxOf(theirs, kText));
  ASSERT_GT(text.count, 0) << "text missing from LibreOffice's picture";
  const double reach = 20;
  EXPECT_LE(text.x0 - reach, kTextX);
  EXPECT_GE(text.x1 + reach, kTextX);
  EXPECT_LE(text.y0 - reach, kH - 1 - kTextY);
  EXPECT_GE(text.y1 + reach, kH - 1 - kTextY);
}

} // namespace
