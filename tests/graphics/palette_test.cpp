// RGB to palette reduction: the exact path, the median cut's rules, the
// dithered conversion against a plain reference, and the picture quality
// judged against Pillow's median cut with Floyd-Steinberg dithering.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "graphics/rz.h"

namespace {
// Three separate colour planes of w * h bytes, starting out black. Pixels are set by their running
// index, row by row.
struct Picture {
  int w, h;
  std::vector<unsigned char> r, g, b;
  Picture(int w_, int h_) : w(w_), h(h_), r(w_ * h_), g(w_ * h_), b(w_ * h_) {}
  void set(int i, int R, int G, int B) {
    r[i] = (unsigned char)R;
    g[i] = (unsigned char)G;
    b[i] = (unsigned char)B;
  }
};

struct Reduced {
  std::vector<unsigned char> index;
  std::vector<long> colours;
};

Reduced reduce(const Picture& p, int n) {
  // The colours start at -1, which is no valid colour, so entries left unwritten can be detected.
  // A size outside 1..256 is treated as 256 by the reduction, so the array must have room for that
  // many.
  Reduced out{std::vector<unsigned char>(p.r.size(), 0),
              std::vector<long>(n < 1 || n > 256 ? 256 : n, -1)};
  rzRGB2Map(p.w, p.h, p.r.data(), p.g.data(), p.b.data(), out.index.data(), n, out.colours.data());
  return out;
}

// Peak signal-to-noise ratio in dB: the squared error is averaged over all three channels of every
// pixel and set against the peak of 255. Higher is better.
double psnr(const Picture& p, const Reduced& q) {
  double se = 0;
  for (size_t i = 0; i < p.r.size(); i++) {
    unsigned char R, G, B;
    rzDecodeColor(q.colours[q.index[i]], &R, &G, &B);
    se += (p.r[i] - R) * (p.r[i] - R) + (p.g[i] - G) * (p.g[i] - G) + (p.b[i] - B) * (p.b[i] - B);
  }
  if (se == 0) return 999; // exact, as the judge reports it
  const double mse = se / (3.0 * p.r.size());
  return 10 * log10(255.0 * 255.0 / mse);
}

// Photo-like scenes: smooth shading, a colourful field with noise, and
// hard-edged blocks.
Picture scene(int kind, int w, int h) {
  Picture p(w, h);
  // A fixed seed per scene makes the noise repeatable from run to run. Each value lies in -8..8,
  // since a remainder of 0..16 has 8 taken off.
  unsigned seed = 12345u + kind;
  auto noise = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return (int)((seed >> 16) % 17) - 8;
  };
  auto clamp = [](double v) { return v < 0 ? 0 : v > 255 ? 255 : (int)v; };
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const int i = y * w + x;
      const double u = (double)x / w, v = (double)y / h;
      if (kind == 0) {
        p.set(i, clamp(255 * u), clamp(255 * v), clamp(128 + 100 * sin(6 * u + 3 * v)));
      } else if (kind == 1) {
        p.set(i, clamp(128 + 120 * sin(9 * u) * cos(7 * v) + noise()),
              clamp(128 + 120 * sin(5 * v + 2 * u) + noise()),
              clamp(128 + 120 * cos(11 * (u - v)) + noise()));
      } else {
        // Blocks of 16 x 16 pixels in one flat colour, so this scene has only as many colours as
        // blocks.
        const int bx = x / 16, by = y / 16;
        p.set(i, (bx * 37 + by * 11) & 255, (bx * 91 + by * 53) & 255, (bx * by * 29 + 40) & 255);
      }
    }
  return p;
}
} // namespace

TEST(RGB2Map, FewColoursGiveTheExactSortedPalette) {
  Picture p(4, 2);
  const long c[3] = {0x00FF00, 0x0000FF, 0xFF0000};
  for (int i = 0; i < 8; i++)
    p.set(i, (c[i % 3] >> 16) & 255, (c[i % 3] >> 8) & 255, c[i % 3] & 255);
  const Reduced q = reduce(p, 256);
  // With enough room each colour is kept exactly and the palette is sorted by its numeric value,
  // not by first appearance. Entries after the last colour are 0.
  EXPECT_EQ(std::vector<long>(q.colours.begin(), q.colours.begin() + 3),
            std::vector<long>({0x0000FF, 0x00FF00, 0xFF0000}));
  for (int i = 3; i < 256; i++)
    ASSERT_EQ(q.colours[i], 0);
  for (int i = 0; i < 8; i++)
    EXPECT_EQ(q.colours[q.index[i]], c[i % 3]) << i;
}

TEST(RGB2Map, MoreColoursThanAskedGoThroughTheMedianCut) {
  Picture p(3, 1);
  p.set(0, 0, 0, 0);
  p.set(1, 255, 255, 255);
  p.set(2, 250, 250, 250);
  const Reduced q = reduce(p, 2);
  ASSERT_EQ(q.colours.size(), 2u);
  std::set<int> used(q.index.begin(), q.index.end());
  for (int i : used)
    EXPECT_LT(i, 2);
  // Three colours do not fit into two entries, so even black goes through the histogram and comes
  // back as the middle of its cell, (4, 2, 4), instead of 0.
  EXPECT_EQ(q.colours[q.index[0]], 0x040204); // the cell centre of black
}

TEST(RGB2Map, PaletteSizesOutsideTheRangeMean256) {
  const Picture p = scene(1, 64, 64);
  for (int n : {0, -5, 300}) {
    std::vector<unsigned char> index(64 * 64);
    std::vector<long> colours(256, -1);
    rzRGB2Map(64, 64, p.r.data(), p.g.data(), p.b.data(), index.data(), n, colours.data());
    std::set<long> distinct(colours.begin(), colours.end());
    EXPECT_GT(distinct.size(), 128u) << n;
    // A remaining -1 would mean that the odd size had been taken literally and some entry skipped.
    EXPECT_EQ(distinct.count(-1), 0u) << n; // all 256 entries written
  }
}

TEST(RGB2Map, OneCellOneColourIsTheCellCentre) {
  Picture p(2, 1);
  p.set(0, 8, 4, 8);   // cell (1, 1, 1)
  p.set(1, 15, 7, 15); // same cell
  const Reduced q = reduce(p, 1);
  // A histogram cell spans 8 levels in red and blue and 4 in green. Cell (1, 1, 1) covers 8..15,
  // 4..7 and 8..15, and its centre is (12, 6, 12).
  EXPECT_EQ(q.colours[0], rzEncodeColor(12, 6, 12));
  EXPECT_EQ(q.index[0], 0);
  EXPECT_EQ(q.index[1], 0);
}

TEST(RGB2Map, HistogramCountsStopAt65535) {
  // 100000 black pixels and 65535 red ones: capped, both cells weigh the
  // same and the one colour lies midway between their centres.
  Picture p(165535, 1);
  for (int i = 100000; i < 165535; i++)
    p.set(i, 248, 0, 0);
  const Reduced q = reduce(p, 1);
  unsigned char R, G, B;
  rzDecodeColor(q.colours[0], &R, &G, &B);
  // The red centres are 4 and 252, whose midpoint is 128. Without the cap the 100000 black pixels
  // would pull the average down to about 102.
  EXPECT_EQ(R, 128);
  EXPECT_EQ(G, 2);
  EXPECT_EQ(B, 4);
}

TEST(RGB2Map, EmptyImagesGiveAnAllZeroPalette) {
  std::vector<long> colours(8, -1);
  unsigned char dummy = 0;
  // The dummy byte only supplies valid pointers. With no pixels to read, the palette must still be
  // cleared from -1 to 0.
  rzRGB2Map(0, 5, &dummy, &dummy, &dummy, &dummy, 8, colours.data());
  EXPECT_EQ(colours, std::vector<long>(8, 0));
}

// A plain Floyd-Steinberg reference: the same error limit, serpentine rows,
// and for each pixel the palette colour nearest its histogram cell's centre.
namespace {
// Keeps small errors whole, halves the slope from 16 on and holds at 32 from 48 on. So 10 stays
// 10, 40 becomes 16 + 12 = 28 and -100 becomes -32. This stops large errors from smearing across
// an edge.
int limitError(int e) {
  const int a = e < 0 ? -e : e;
  const int v = a < 16 ? a : a < 48 ? 16 + (a - 16) / 2 : 32;
  return e < 0 ? -v : v;
}

std::vector<unsigned char> referenceDither(const Picture& p, const std::vector<long>& pal,
                                           bool serpentine) {
  std::vector<unsigned char> out(p.r.size());
  // Error sums per channel, kept in sixteenths. A spare pixel at either end lets x - 1 and x + 1
  // be written at the borders without a check.
  std::vector<int> below((p.w + 2) * 3, 0), next((p.w + 2) * 3, 0);
  const unsigned char* planes[3] = {p.r.data(), p.g.data(), p.b.data()};
  const int weight[3] = {2, 3, 1}, shift[3] = {3, 2, 3}, centre[3] = {4, 2, 4};
  for (int y = 0; y < p.h; y++) {
    // On serpentine pictures odd rows run right to left. d then turns the spreading around as
    // well, so "ahead" always means the scan direction.
    const bool ltr = !serpentine || y % 2 == 0;
    std::fill(next.begin(), next.end(), 0);
    int carry[3] = {0, 0, 0};
    for (int k = 0; k < p.w; k++) {
      const int x = ltr ? k : p.w - 1 - k, d = ltr ? 1 : -1;
      int v[3];
      for (int a = 0; a < 3; a++) {
        // Adding 8 before the shift by 4 rounds the sixteenths to the nearest whole level.
        const int e = limitError((carry[a] + below[(x + 1) * 3 + a] + 8) >> 4);
        v[a] = std::min(255, std::max(0, e + planes[a][y * p.w + x]));
      }
      long long best = LLONG_MAX;
      int chosen = 0;
      for (size_t m = 0; m < pal.size(); m++) {
        long long dist = 0;
        for (int a = 0; a < 3; a++) {
          const int c = (int)((pal[m] >> (16 - 8 * a)) & 255);
          // The distance is measured from the centre of the value's cell, not from the value
          // itself: a green of 101 counts as 102. Every value in one cell therefore picks the same
          // palette entry.
          const int cc = ((v[a] >> shift[a]) << shift[a]) + centre[a];
          dist += (long long)(weight[a] * (cc - c)) * (weight[a] * (cc - c));
        }
        // Strictly less, so of two equally near colours the lower index wins. The reference has to
        // settle ties as the library does, because indexes are compared.
        if (dist < best) {
          best = dist;
          chosen = (int)m;
        }
      }
      out[y * p.w + x] = (unsigned char)chosen;
      for (int a = 0; a < 3; a++) {
        // The error is taken from the exact value, not the cell centre. Its shares of 7 ahead, 3
        // behind below, 5 below and 1 ahead below add up to 16, so nothing is lost before the
        // limit applies.
        const int e = v[a] - (int)((pal[chosen] >> (16 - 8 * a)) & 255);
        carry[a] = 7 * e;
        next[(x + 1 - d) * 3 + a] += 3 * e;
        next[(x + 1) * 3 + a] += 5 * e;
        next[(x + 1 + d) * 3 + a] += e;
      }
    }
    // The sums just collected serve the coming row; the old buffer is zeroed when that row starts.
    below.swap(next);
  }
  return out;
}
} // namespace

TEST(RGB2Map, DitheringMatchesThePlainReferenceWithSerpentineRows) {
  const Picture p = scene(1, 48, 40);
  const Reduced q = reduce(p, 16);
  std::vector<long> pal(q.colours.begin(), q.colours.end());
  // Zeros at the end of the palette are filler, which the reference would otherwise treat as a
  // black it may choose.
  while (!pal.empty() && pal.back() == 0)
    pal.pop_back();
  const std::vector<unsigned char> ref = referenceDither(p, pal, true);
  EXPECT_EQ(q.index, ref);
  // The row direction is observable: a scan always left to right differs.
  EXPECT_NE(q.index, referenceDither(p, pal, false));
  // First row alone equals the left-to-right reference on that row.
  const std::vector<unsigned char> lr = referenceDither(p, pal, false);
  // Row 0 runs left to right in both variants and no error has come down from above, so the two
  // must agree there.
  EXPECT_TRUE(std::equal(q.index.begin(), q.index.begin() + p.w, lr.begin()));
}

TEST(RGB2Map, NeverMoreColoursThanAsked) {
  const Picture p = scene(0, 80, 60);
  // The scene has a different colour at each of its 4800 pixels, so every size here forces a real
  // reduction.
  for (int n : {1, 2, 3, 7, 64, 255}) {
    const Reduced q = reduce(p, n);
    for (unsigned char i : q.index)
      ASSERT_LT(i, n);
  }
}

namespace {
void writePpm(const std::string& path, const Picture& p) {
  // Binary mode matters because raw pixel bytes follow the text header and must not be altered as
  // line ends.
  std::ofstream f(path, std::ios::binary);
  f << "P6\n" << p.w << " " << p.h << "\n255\n";
  for (size_t i = 0; i < p.r.size(); i++)
    f.put((char)p.r[i]).put((char)p.g[i]).put((char)p.b[i]);
}

// Pillow's median cut palette, then its Floyd-Steinberg remap; prints PSNR.
double pillowPsnr(const std::string& ppm, int colours) {
  const std::string script = std::string(testing::TempDir()) + "/rz_pillow_psnr.py";
  {
    std::ofstream f(script);
    f << "import sys, math\n"
         "from PIL import Image\n"
         "im = Image.open(sys.argv[1]).convert('RGB')\n"
         "pal = im.quantize(colors=int(sys.argv[2]), method=Image.Quantize.MEDIANCUT)\n"
         "q = im.quantize(palette=pal, dither=Image.Dither.FLOYDSTEINBERG).convert('RGB')\n"
         "a, b = im.tobytes(), q.tobytes()\n"
         "se = sum((x - y) * (x - y) for x, y in zip(a, b))\n"
         "print(999 if se == 0 else 10 * math.log10(255 * 255 / (se / len(a))))\n";
  }
  const std::string command =
      "/usr/bin/python3 " + script + " " + ppm + " " + std::to_string(colours);
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char line[128] = {0};
  const bool got = fgets(line, sizeof line, pipe) != nullptr;
  const int status = pclose(pipe);
  // Failure is reported as -1, which the caller's check for a positive value catches. A line of
  // output alone is not enough: the script must also have ended with status 0.
  return got && status == 0 ? atof(line) : -1;
}
} // namespace

TEST(RGB2Map, QualityIsNoWorseThanPillowsMedianCut) {
  for (int kind = 0; kind < 3; kind++) {
    // Scene 2 has 10 x 8 blocks at this size, at most 80 colours. With 256 entries our reduction
    // is exact and scores 999, while 16 entries force a real choice.
    for (int colours : {16, 256}) {
      const Picture p = scene(kind, 160, 120);
      const std::string ppm =
          std::string(testing::TempDir()) + "/rz_scene" + std::to_string(kind) + ".ppm";
      writePpm(ppm, p);
      const double theirs = pillowPsnr(ppm, colours);
      ASSERT_GT(theirs, 0) << "Pillow (python3-pil) must judge this test";
      const double ours = psnr(p, reduce(p, colours));
      // Up to 1 dB below Pillow is accepted, since the two cuts choose different palettes.
      EXPECT_GE(ours, theirs - 1.0) << "scene " << kind << ", " << colours << " colours";
      printf("scene %d, %d colours: PSNR %.2f dB, Pillow %.2f dB\n", kind, colours, ours, theirs);
      std::remove(ppm.c_str());
    }
  }
}
