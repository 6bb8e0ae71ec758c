// The printable pattern shipped in pattern/: made by the tree's own tool
// from input/modelo13.mdl (a fresh run gives the same bytes), its SVG lines
// are the model's lines at the scale the page states, and its PDF, judged
// by poppler (pdfinfo, pdftotext, pdftoppm), is A4 or Letter, says that
// scale, and prints ink where each model line lies and paper beside it.
#include "tests/imaging/core_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using imaging_test::TempDir;

// The tests hold the shipped SVG and PDF pages against the model file in three ways: bytes against
// a fresh tool run, SVG coordinates against model coordinates, and rendered PDF pixels against
// model lines. Model units become page millimetres through kMmPerUnit and an origin read back from
// the first drawn line, with y flipped. The PDF test takes that origin from the SVG of the same
// page, so the two formats must agree on placement. The tests share only constants and read-only
// inputs, so they can run in any order.
const std::string kRoot = BIVISTA_SOURCE_DIR;

struct Line {
  double x1, y1, x2, y2;
};

// The file starts with the line count, followed by four numbers per line. A short or malformed
// file fails the expectation, but the vector is still returned, so callers check its size where it
// matters.
std::vector<Line> model() {
  std::ifstream in(kRoot + "/input/modelo13.mdl");
  int n = 0;
  in >> n;
  std::vector<Line> lines(static_cast<size_t>(n));
  for (Line& l : lines)
    in >> l.x1 >> l.y1 >> l.x2 >> l.y2;
  EXPECT_TRUE(in) << "the model file";
  return lines;
}

// A file that cannot be opened comes back as an empty string, not as an error.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Only standard output is collected and the exit status is dropped, so a command that fails shows
// up as missing text in the caller's expectations.
std::string output(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0)
    out.append(buf, n);
  pclose(p);
  return out;
}

// Landscape pages. The pdfinfo text is the same size in points, mm / 25.4 x 72: 279.4 mm is 11 in,
// hence 792 pts. The key is also part of the file names.
const struct Page {
  const char* key;
  double w, h; // mm
  const char* pdfinfo;
} kPages[] = {{"a4", 297.0, 210.0, "841.89 x 595.276 pts (A4)"},
              {"letter", 279.4, 215.9, "792 x 612 pts (letter)"}};

constexpr double kMmPerUnit = 0.75, kLineUnits = 2.5;

TEST(PatternPrint, TheShippedPagesAreWhatTheToolMakesOfTheModel) {
  ASSERT_EQ(0, access("/usr/bin/python3", X_OK)) << "python3 runs the pattern tool";
  TempDir dir;
  ASSERT_EQ(0, std::system(("/usr/bin/python3 '" + kRoot + "/pattern/make_pattern.py' --model '" +
                            kRoot + "/input/modelo13.mdl' --out '" + dir.path() + "'")
                               .c_str()));
  for (const Page& p : kPages)
    for (const char* ext : {".svg", ".pdf"}) {
      const std::string name = std::string("modelo13_") + p.key + ext;
      const std::string shipped = slurp(kRoot + "/pattern/" + name);
      // Needed before the comparison: two unreadable files would both be empty and compare equal.
      ASSERT_FALSE(shipped.empty()) << name;
      EXPECT_EQ(shipped, slurp(dir.file(name))) << name << " differs from the tool's";
    }
}

TEST(PatternPrint, TheSvgLinesAreTheModelsAtTheStatedScale) {
  const std::vector<Line> m = model();
  ASSERT_EQ(13u, m.size());
  for (const Page& p : kPages) {
    const std::string svg = slurp(kRoot + "/pattern/modelo13_" + p.key + ".svg");
    std::smatch g;
    ASSERT_TRUE(
        std::regex_search(svg, g, std::regex(R"re(width="([0-9.]+)mm" height="([0-9.]+)mm")re")));
    EXPECT_DOUBLE_EQ(p.w, std::stod(g[1]));
    EXPECT_DOUBLE_EQ(p.h, std::stod(g[2]));
    ASSERT_TRUE(std::regex_search(svg, g, std::regex(R"re(data-mm-per-unit="([0-9.]+)")re")));
    EXPECT_DOUBLE_EQ(kMmPerUnit, std::stod(g[1]));
    // Cutting out the pattern group keeps line elements elsewhere on the page out of the count and
    // the stroke width check.
    const size_t at = svg.find("<g id=\"pattern\"");
    ASSERT_NE(std::string::npos, at);
    const std::string group = svg.substr(at, svg.find("</g>", at) - at);
    ASSERT_TRUE(std::regex_search(group, g, std::regex(R"re(stroke-width="([0-9.]+)")re")));
    // 2.5 units x 0.75 mm gives a stroke of 1.875 mm.
    EXPECT_NEAR(kLineUnits * kMmPerUnit, std::stod(g[1]), 1e-9);
    const std::regex line(
        R"re(<line x1="([-0-9.]+)" y1="([-0-9.]+)" x2="([-0-9.]+)" y2="([-0-9.]+)")re");
    std::vector<Line> drawn;
    for (auto it = std::sregex_iterator(group.begin(), group.end(), line);
         it != std::sregex_iterator(); ++it)
      drawn.push_back(
          {std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    // Lines are paired by index below, so the drawing must keep the model's order as well as its
    // count.
    ASSERT_EQ(m.size(), drawn.size()) << p.key;
    // One placement for all: page = origin + scale x model, y up the page
    // (SVG's y runs down).
    const double ox = drawn[0].x1 - m[0].x1 * kMmPerUnit, oy = drawn[0].y1 + m[0].y1 * kMmPerUnit;
    for (size_t i = 0; i < m.size(); ++i) {
      EXPECT_NEAR(ox + m[i].x1 * kMmPerUnit, drawn[i].x1, 1e-3) << p.key << " line " << i;
      EXPECT_NEAR(oy - m[i].y1 * kMmPerUnit, drawn[i].y1, 1e-3) << p.key << " line " << i;
      EXPECT_NEAR(ox + m[i].x2 * kMmPerUnit, drawn[i].x2, 1e-3) << p.key << " line " << i;
      EXPECT_NEAR(oy - m[i].y2 * kMmPerUnit, drawn[i].y2, 1e-3) << p.key << " line " << i;
      // Inside the page with a printer's margin.
      for (double x : {drawn[i].x1, drawn[i].x2})
        EXPECT_TRUE(x > 10 && x < p.w - 10) << p.key;
      for (double y : {drawn[i].y1, drawn[i].y2})
        EXPECT_TRUE(y > 10 && y < p.h - 10) << p.key;
    }
  }
}

// The grey pixels of a binary PGM (P5, 8 bits).
struct Pgm {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  // Rounds to the nearest pixel; a point off the image gives -1, which no grey value can be.
  int at(double x, double y) const {
    const int ix = static_cast<int>(std::lround(x)), iy = static_cast<int>(std::lround(y));
    if (ix < 0 || iy < 0 || ix >= w || iy >= h) return -1;
    return px[static_cast<size_t>(iy) * w + ix];
  }
};

Pgm readPgm(const std::string& path) {
  Pgm p;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int max = 0;
  in >> magic >> p.w >> p.h >> max;
  // Exactly one whitespace byte separates the header from the pixels. Skipping more would swallow
  // pixels whose value happens to be a whitespace code.
  in.get();
  // The empty image has width 0, so the caller's size assertions stop the test before any pixel is
  // sampled.
  if (magic != "P5" || max != 255) return Pgm{};
  p.px.resize(static_cast<size_t>(p.w) * p.h);
  in.read(reinterpret_cast<char*>(p.px.data()), static_cast<std::streamsize>(p.px.size()));
  return p;
}

// Projects the point on the line and clamps to the ends, so past an end the distance is to that
// end point: from (13, 4) to the segment (0, 0)-(10, 0), t is 1.3, clamped to 1, and the result is
// 5. The segment must have a length above zero.
double distanceToSegment(double px, double py, const Line& l) {
  const double dx = l.x2 - l.x1, dy = l.y2 - l.y1;
  const double t =
      std::clamp(((px - l.x1) * dx + (py - l.y1) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(px - (l.x1 + t * dx), py - (l.y1 + t * dy));
}

TEST(PatternPrint, ThePdfPrintsTheModelAtTheScaleItStates) {
  for (const char* tool : {"/usr/bin/pdfinfo", "/usr/bin/pdftotext", "/usr/bin/pdftoppm"})
    ASSERT_EQ(0, access(tool, X_OK)) << tool << " (poppler-utils) is the judge of this test";
  const std::vector<Line> m = model();
  TempDir dir;
  for (const Page& p : kPages) {
    const std::string pdf = kRoot + "/pattern/modelo13_" + p.key + ".pdf";
    const std::string info = output("/usr/bin/pdfinfo '" + pdf + "'");
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +1\n"))) << info;
    EXPECT_NE(std::string::npos, info.find(p.pdfinfo)) << info;
    const std::string text = output("/usr/bin/pdftotext '" + pdf + "' -");
    EXPECT_NE(std::string::npos, text.find("1 model unit = 0.75 mm")) << text;
    EXPECT_NE(std::string::npos, text.find("print at 100 %")) << text;
    EXPECT_NE(std::string::npos, text.find("225.0 mm x 157.5 mm")) << text;
    // 10 pixels a millimetre.
    const std::string base = dir.file(p.key);
    ASSERT_EQ(0,
              std::system(("/usr/bin/pdftoppm -r 254 -gray '" + pdf + "' '" + base + "'").c_str()));
    // pdftoppm appends the page number to the base name; the plain "-1" relies on the single page
    // expected above.
    const Pgm img = readPgm(base + "-1.pgm");
    ASSERT_NEAR(p.w * 10, img.w, 1.0) << p.key; // the rasteriser rounds up
    ASSERT_NEAR(p.h * 10, img.h, 1.0) << p.key;
    // The pattern's placement: centred across, as the SVG of the same page.
    const std::string svg = slurp(kRoot + "/pattern/modelo13_" + p.key + ".svg");
    std::smatch g;
    ASSERT_TRUE(
        std::regex_search(svg, g, std::regex(R"re(<line x1="([-0-9.]+)" y1="([-0-9.]+)")re")));
    const double ox = std::stod(g[1]) - m[0].x1 * kMmPerUnit,
                 oy = std::stod(g[2]) + m[0].y1 * kMmPerUnit;
    // One model unit is 0.75 mm, or 7.5 pixels.
    auto pixel = [&](double mx, double my) { // model point to image pixel (y down)
      return std::pair<double, double>{(ox + mx * kMmPerUnit) * 10, (oy - my * kMmPerUnit) * 10};
    };
    for (size_t i = 0; i < m.size(); ++i) {
      const Line& l = m[i];
      const double len = std::hypot(l.x2 - l.x1, l.y2 - l.y1);
      // Unit normal of the line, so offsets along it are in model units.
      const double nx = -(l.y2 - l.y1) / len, ny = (l.x2 - l.x1) / len;
      for (double t : {0.1, 0.5, 0.9}) {
        const double mx = l.x1 + t * (l.x2 - l.x1), my = l.y1 + t * (l.y2 - l.y1);
        auto [x, y] = pixel(mx, my);
        EXPECT_LT(img.at(x, y), 64) << p.key << " line " << i << " at " << t;
        // Ink across the line's width, paper just beyond it on both sides
        // (where no other line lies).
        const double half = kLineUnits / 2;
        // With half at 1.25 units, the ink sample sits 0.75 units off the axis, well within the
        // stroke, and the paper sample 2.75 units off, 1.5 beyond its edge.
        for (double side : {-1.0, 1.0}) {
          auto [ix, iy] = pixel(mx + side * nx * half * 0.6, my + side * ny * half * 0.6);
          EXPECT_LT(img.at(ix, iy), 96) << p.key << " line " << i;
          const double bx = mx + side * nx * (half + 1.5), by = my + side * ny * (half + 1.5);
          bool clear = true;
          for (const Line& o : m)
            clear = clear && distanceToSegment(bx, by, o) > half + 0.8;
          // A paper sample within 2.05 units of another line's axis may touch that line's ink, so
          // it is skipped. The line itself needs no exception, being 2.75 units away.
          if (!clear) continue;
          auto [px, py] = pixel(bx, by);
          EXPECT_GT(img.at(px, py), 200) << p.key << " beside line " << i;
        }
      }
    }
    // Nothing of the pattern lies outside the frame the model spans.
    auto [left, top] = pixel(20 - kLineUnits, 230 + kLineUnits);
    auto [right, bottom] = pixel(320 + kLineUnits, 20 - kLineUnits);
    // Samples one column on each side, 20 pixels further out than the corners above. The step of 7
    // pixels is smaller than the 18.75 pixel stroke, so a full stroke crossing a column cannot
    // fall between two samples.
    for (int y = static_cast<int>(top); y <= bottom; y += 7) {
      EXPECT_GT(img.at(left - 20, y), 200) << p.key;
      EXPECT_GT(img.at(right + 20, y), 200) << p.key;
    }
  }
}

} // namespace
