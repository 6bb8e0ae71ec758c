// Outside judges of the player: metafiles made by GNU plotutils (binary and
// clear text) and gnuplot, played onto a memory RGB canvas and compared with
// the same plot rendered to PNG by the same program (decoded by ImageMagick).
// Ink must lie where the judge put ink, within a rasterisation tolerance.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cgm/cgm.h"
#include "graphics/rz.h"

namespace {

std::string tempDir() {
  char dir[] = "/tmp/bivista-judges-XXXXXX";
  return mkdtemp(dir) ? dir : "";
}

bool run(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

bool executable(const char* path) {
  return access(path, X_OK) == 0;
}

// A grey image, row 0 at the top (as PNG stores it).
struct Grey {
  int w = 0, h = 0;
  std::vector<unsigned char> v;
  bool ink(int x, int y) const { return v[(size_t)y * w + x] < 160; }
};

// Decodes a PNG through ImageMagick into a binary PGM and reads it.
bool readPng(const std::string& png, Grey* out) {
  const std::string pgm = png + ".pgm";
  if (!run("/usr/bin/convert '" + png + "' -flatten -colorspace Gray -depth 8 pgm:'" + pgm + "'"))
    return false;
  FILE* f = std::fopen(pgm.c_str(), "rb");
  if (!f) return false;
  int max = 0;
  const bool header = std::fscanf(f, "P5 %d %d %d", &out->w, &out->h, &max) == 3 && max == 255;
  std::fgetc(f);
  out->v.resize(header ? (size_t)out->w * out->h : 0);
  const bool ok = header && std::fread(out->v.data(), 1, out->v.size(), f) == out->v.size();
  std::fclose(f);
  return ok;
}

// Plays the metafile on a w x h memory RGB canvas over the whole canvas and
// returns its grey image, top row first.
Grey play(const std::string& cgm, int w, int h) {
  std::vector<unsigned char> r((size_t)w * h, 255), g(r), b(r);
  char data[200];
  std::snprintf(data, sizeof data, "%dx%d %p %p %p", w, h, (void*)r.data(), (void*)g.data(),
                (void*)b.data());
  RzCanvas* canvas = rzCreateCanvas(rzContextImageRGB(), data);
  Grey out;
  if (!canvas) return out;
  rzActivate(canvas);
  EXPECT_EQ(rzPlay(rzContextCgm(), 0, w - 1, 0, h - 1, (void*)cgm.c_str()), 0);
  rzKillCanvas(canvas);
  rzActivate(nullptr);
  out.w = w, out.h = h;
  out.v.resize((size_t)w * h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const size_t i = (size_t)(h - 1 - y) * w + x;
      out.v[(size_t)y * w + x] = (unsigned char)((r[i] * 30 + g[i] * 59 + b[i] * 11) / 100);
    }
  return out;
}

// Fraction of a's ink pixels that have ink of b within radius pixels.
double covered(const Grey& a, const Grey& b, int radius, int* inkCount) {
  int ink = 0, hit = 0;
  for (int y = 0; y < a.h; y++) {
    for (int x = 0; x < a.w; x++) {
      if (!a.ink(x, y)) continue;
      ink++;
      bool near = false;
      for (int dy = -radius; dy <= radius && !near; dy++)
        for (int dx = -radius; dx <= radius && !near; dx++) {
          const int u = x + dx, v = y + dy;
          near = u >= 0 && v >= 0 && u < b.w && v < b.h && b.ink(u, v);
        }
      hit += near;
    }
  }
  *inkCount = ink;
  return ink ? (double)hit / ink : 0.0;
}

// Both ways: our ink where the judge has ink, and the judge's ink drawn.
void expectSamePlot(const std::string& cgm, const std::string& png, int radius) {
  Grey judge;
  ASSERT_TRUE(readPng(png, &judge)) << png;
  const Grey ours = play(cgm, judge.w, judge.h);
  ASSERT_EQ(ours.w, judge.w);
  int oursInk = 0, judgeInk = 0;
  const double precision = covered(ours, judge, radius, &oursInk);
  const double recall = covered(judge, ours, radius, &judgeInk);
  // Kept beside the metafile for a look when the comparison fails.
  if (FILE* f = std::fopen((cgm + ".ours.pgm").c_str(), "wb")) {
    std::fprintf(f, "P5 %d %d 255\n", ours.w, ours.h);
    std::fwrite(ours.v.data(), 1, ours.v.size(), f);
    std::fclose(f);
  }
  EXPECT_GT(judgeInk, 300) << "the judge's plot has ink";
  EXPECT_GT(oursInk, judgeInk / 4) << cgm;
  EXPECT_GE(precision, 0.95) << cgm << ": our ink away from the judge's";
  EXPECT_GE(recall, 0.95) << cgm << ": the judge's ink missing from ours";
}

class PlayerJudges : public ::testing::Test {
protected:
  std::string dir;
  void SetUp() override {
    ASSERT_TRUE(executable("/usr/bin/convert")) << "ImageMagick is needed";
    dir = tempDir();
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override {
    if (!dir.empty() && !HasFailure()) run("rm -rf '" + dir + "'");
  }
  std::string path(const char* name) const { return dir + "/" + name; }
};

TEST_F(PlayerJudges, PlotutilsGraphBinaryAndClearText) {
  ASSERT_TRUE(executable("/usr/bin/graph")) << "GNU plotutils is needed";
  FILE* d = std::fopen(path("data").c_str(), "w");
  ASSERT_NE(d, nullptr);
  std::fputs("0 0\n3 7\n6 2\n10 10\n\n0 10\n5 5\n10 0\n", d);
  std::fclose(d);
  // Frame, two polylines (the second dashed) and markers; no tick labels,
  // so no glyph of either font enters the comparison.
  // Options act on the files after them, so the data file comes last.
  const std::string common = " -N x -N y -x -1 11 -y -1 11 -m 1 -S 4 0.05 '" + path("data") + "'";
  ASSERT_TRUE(run("/usr/bin/graph -T png" + common + " > '" + path("g.png") + "'"));
  ASSERT_TRUE(
      run("CGM_MAX_VERSION=1 /usr/bin/graph -T cgm" + common + " > '" + path("g.cgm") + "'"));
  ASSERT_TRUE(run("CGM_MAX_VERSION=1 CGM_ENCODING=clear_text /usr/bin/graph -T cgm" + common +
                  " > '" + path("t.cgm") + "'"));
  expectSamePlot(path("g.cgm"), path("g.png"), 3);
  expectSamePlot(path("t.cgm"), path("g.png"), 3);
}

TEST_F(PlayerJudges, PlotutilsPlotOfFilledShapes) {
  ASSERT_TRUE(executable("/usr/bin/plot")) << "GNU plotutils is needed";
  ASSERT_TRUE(executable("/usr/bin/pic2plot")) << "GNU plotutils is needed";
  FILE* d = std::fopen(path("shapes.pic").c_str(), "w");
  ASSERT_NE(d, nullptr);
  std::fputs(".PS\n"
             "box wid 1.2 ht 0.8 fill 1\n"
             "move right 0.3\n"
             "circle rad 0.5 fill 1\n"
             "move right 0.3\n"
             "ellipse wid 1.4 ht 0.6\n"
             "line from (0,-1) to (4,-1.5)\n"
             "arc from (1,-2) to (2,-2) rad 0.8\n"
             ".PE\n",
             d);
  std::fclose(d);
  const std::string meta = path("shapes.meta");
  ASSERT_TRUE(run("/usr/bin/pic2plot -T meta '" + path("shapes.pic") + "' > '" + meta + "'"));
  ASSERT_TRUE(run("/usr/bin/plot -T png '" + meta + "' > '" + path("s.png") + "'"));
  ASSERT_TRUE(
      run("CGM_MAX_VERSION=1 /usr/bin/plot -T cgm '" + meta + "' > '" + path("s.cgm") + "'"));
  ASSERT_TRUE(run("CGM_MAX_VERSION=1 CGM_ENCODING=clear_text /usr/bin/plot -T cgm '" + meta +
                  "' > '" + path("st.cgm") + "'"));
  expectSamePlot(path("s.cgm"), path("s.png"), 3);
  expectSamePlot(path("st.cgm"), path("s.png"), 3);
}

TEST_F(PlayerJudges, GnuplotCurveAndBorder) {
  ASSERT_TRUE(executable("/usr/bin/gnuplot")) << "gnuplot is needed";
  FILE* d = std::fopen(path("plot.gp").c_str(), "w");
  ASSERT_NE(d, nullptr);
  std::fputs("unset key\nunset xtics\nunset ytics\nset samples 60\n"
             // Margins fixed on the page, so both terminals put the plot at the
             // same place whatever their fonts.
             "set lmargin at screen 0.05\nset rmargin at screen 0.95\n"
             "set bmargin at screen 0.05\nset tmargin at screen 0.95\n"
             "set xrange [0:10]\nset yrange [-1.2:1.2]\n"
             "set object 1 rect from 6,0.2 to 9,0.9 fc rgb 'black' fs solid\n"
             "plot sin(x) with lines lw 2, cos(x) with points pt 7\n",
             d);
  std::fclose(d);
  const std::string script = "'" + path("plot.gp") + "'";
  ASSERT_TRUE(run("/usr/bin/gnuplot -e \"set terminal cgm; set output '" + path("p.cgm") + "'\" " +
                  script));
  // The metafile's page is 32767 x 23660 VDC: the PNG gets its aspect.
  ASSERT_TRUE(run("/usr/bin/gnuplot -e \"set terminal png size 640,462; set output '" +
                  path("p.png") + "'\" " + script));
  expectSamePlot(path("p.cgm"), path("p.png"), 4);
}

} // namespace
