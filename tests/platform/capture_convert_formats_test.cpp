// The converters of the formats webcams, IR nodes and capture sticks give
// (NV12, NV21, YU12, YV12, UYVY, GREY), judged by ffmpeg and by their own
// sample positions, and the scaled conversion that brings any camera's
// frames to 320 x 240: crop to 4:3 around the centre, area average, judged
// by exact averages and by ffmpeg's area scaler.
#include "platform/cameras_convert.h"
#include "tests/platform/capture_convert_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace capture_convert_test;

// A frame in every layout from one luma picture and one chroma picture of
// half size each way (for the 4:2:2 layouts each chroma row serves two
// rows, as the 4:2:0 ones do, so every layout shows the same picture).
struct Picture {
  int w, h;
  std::vector<uint8_t> y, u, v; // u, v: (w / 2) x (h / 2)
  uint8_t Y(int x, int r) const { return y[size_t(r) * w + x]; }
  uint8_t U(int x, int r) const { return u[size_t(r / 2) * (w / 2) + x / 2]; }
  uint8_t V(int x, int r) const { return v[size_t(r / 2) * (w / 2) + x / 2]; }
};

Picture makePicture(int w, int h, bool flatChroma) {
  Picture p{w, h, {}, {}, {}};
  p.y.resize(size_t(w) * h);
  p.u.resize(size_t(w / 2) * (h / 2));
  p.v.resize(p.u.size());
  for (int r = 0; r < h; ++r)
    for (int x = 0; x < w; ++x)
      p.y[size_t(r) * w + x] = static_cast<uint8_t>(16 + (x * 7 + r * 13) % 220);
  for (size_t i = 0; i < p.u.size(); ++i) {
    p.u[i] = static_cast<uint8_t>(flatChroma ? 90 : 40 + (i * 37) % 180);
    p.v[i] = static_cast<uint8_t>(flatChroma ? 170 : 30 + (i * 53) % 190);
  }
  return p;
}

std::vector<uint8_t> encode(const Picture& p, int layout) {
  const int w = p.w, h = p.h;
  std::vector<uint8_t> out;
  switch (layout) {
  case BV_PIX_NV12:
  case BV_PIX_NV21:
    out = p.y;
    for (size_t i = 0; i < p.u.size(); ++i) {
      out.push_back(layout == BV_PIX_NV12 ? p.u[i] : p.v[i]);
      out.push_back(layout == BV_PIX_NV12 ? p.v[i] : p.u[i]);
    }
    break;
  case BV_PIX_I420:
    out = p.y;
    out.insert(out.end(), p.u.begin(), p.u.end());
    out.insert(out.end(), p.v.begin(), p.v.end());
    break;
  case BV_PIX_YV12:
    out = p.y;
    out.insert(out.end(), p.v.begin(), p.v.end());
    out.insert(out.end(), p.u.begin(), p.u.end());
    break;
  case BV_PIX_UYVY:
  case BV_PIX_YUYV:
    for (int r = 0; r < h; ++r)
      for (int x = 0; x < w; x += 2) {
        const uint8_t q[4] = {p.U(x, r), p.Y(x, r), p.V(x, r), p.Y(x + 1, r)};
        if (layout == BV_PIX_UYVY)
          out.insert(out.end(), q, q + 4);
        else
          out.insert(out.end(), {q[1], q[0], q[3], q[2]});
      }
    break;
  case BV_PIX_GREY: out = p.y; break;
  }
  return out;
}

const struct {
  int layout;
  const char* name;
  const char* ffmpeg; // ffmpeg's name of the layout, or null
} kLayouts[] = {
    {BV_PIX_NV12, "NV12", "nv12"},    {BV_PIX_NV21, "NV21", "nv21"},
    {BV_PIX_I420, "YU12", "yuv420p"}, {BV_PIX_YV12, "YV12", nullptr},
    {BV_PIX_UYVY, "UYVY", "uyvy422"}, {BV_PIX_GREY, "GREY", "gray"},
};

TEST(CaptureConvertFormats, EachLayoutMatchesFfmpegOnFlatChroma) {
  // Chroma flat over the frame: the judge's chroma interpolation cannot
  // differ from sharing, so only the formula and the planes' order count.
  ASSERT_EQ(0, access("/usr/bin/ffmpeg", X_OK)) << "ffmpeg is the judge of this test";
  constexpr int w = 64, h = 16;
  const Picture p = makePicture(w, h, true);
  TempDir dir;
  for (const auto& l : kLayouts) {
    if (!l.ffmpeg) continue; // YV12 is judged by its positions below
    const std::vector<uint8_t> src = encode(p, l.layout);
    writeFile(dir.file("in.raw"), src);
    ASSERT_EQ(0, run(std::string("/usr/bin/ffmpeg -y -v error -f rawvideo -pix_fmt ") + l.ffmpeg +
                     " -s 64x16 -i " + dir.file("in.raw") +
                     " -sws_flags accurate_rnd+full_chroma_int+bitexact -f rawvideo -pix_fmt "
                     "rgb24 " +
                     dir.file("out.rgb")))
        << l.name;
    std::vector<uint8_t> out(size_t(w) * h * 3);
    ASSERT_EQ(1, bvConvertFrame(l.layout, src.data(), src.size(), w, h, 0, out.data(), out.size()))
        << l.name;
    EXPECT_LE(maxDiff(readFile(dir.file("out.rgb")), toTopDownRgb(out, w, h)), 2) << l.name;
  }
}

TEST(CaptureConvertFormats, EachPixelTakesItsOwnChromaSamples) {
  // Chroma different for every 2 x 2 block: a pixel reading the wrong
  // plane, row or pair shows. Odd sizes too: the last column and row.
  for (const auto& l : kLayouts) {
    for (auto [w, h] : {std::pair<int, int>{16, 8}, std::pair<int, int>{14, 6}}) {
      const Picture p = makePicture(w, h, false);
      const std::vector<uint8_t> src = encode(p, l.layout);
      std::vector<uint8_t> out(size_t(w) * h * 3), rgb(out.size());
      ASSERT_EQ(1,
                bvConvertFrame(l.layout, src.data(), src.size(), w, h, 0, out.data(), out.size()))
          << l.name;
      ASSERT_EQ(
          1, bvConvertFrameRgb(l.layout, src.data(), src.size(), w, h, 0, rgb.data(), rgb.size()))
          << l.name;
      for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x) {
          uint8_t R, G, B;
          if (l.layout == BV_PIX_GREY)
            R = G = B = p.Y(x, r);
          else
            bvYuvToRgb(p.Y(x, r), p.U(x, r), p.V(x, r), &R, &G, &B);
          const uint8_t* o = &out[(size_t(h - 1 - r) * w + x) * 3];
          const uint8_t* q = &rgb[(size_t(h - 1 - r) * w + x) * 3];
          ASSERT_EQ(B, o[0]) << l.name << " " << x << "," << r;
          ASSERT_EQ(G, o[1]) << l.name;
          ASSERT_EQ(R, o[2]) << l.name;
          ASSERT_EQ(R, q[0]) << l.name;
          ASSERT_EQ(B, q[2]) << l.name;
        }
    }
  }
}

TEST(CaptureConvertFormats, PaddedRowsAndShortFrames) {
  // A driver's bytesperline above the minimum pads luma and chroma rows
  // alike (chroma rows of I420 and YV12 at half the stride).
  constexpr int w = 8, h = 4;
  const Picture p = makePicture(w, h, false);
  for (int layout : {BV_PIX_NV12, BV_PIX_I420}) {
    const std::vector<uint8_t> tight = encode(p, layout);
    const size_t stride = 16, cs = layout == BV_PIX_NV12 ? 16 : 8;
    const size_t crow = layout == BV_PIX_NV12 ? w : w / 2;
    std::vector<uint8_t> padded(bvFrameBytes(layout, w, h, stride), 0xEE);
    for (int r = 0; r < h; ++r)
      std::copy_n(&tight[size_t(r) * w], w, &padded[size_t(r) * stride]);
    const size_t planes = layout == BV_PIX_NV12 ? 1 : 2;
    for (size_t plane = 0; plane < planes; ++plane)
      for (int r = 0; r < h / 2; ++r)
        std::copy_n(&tight[size_t(w) * h + plane * crow * (h / 2) + size_t(r) * crow], crow,
                    &padded[stride * h + plane * cs * (h / 2) + size_t(r) * cs]);
    std::vector<uint8_t> a(size_t(w) * h * 3), b(a.size());
    ASSERT_EQ(1, bvConvertFrame(layout, tight.data(), tight.size(), w, h, 0, a.data(), a.size()));
    ASSERT_EQ(
        1, bvConvertFrame(layout, padded.data(), padded.size(), w, h, stride, b.data(), b.size()));
    EXPECT_EQ(a, b) << layout;
    // One byte short of the last chroma plane: nothing written.
    std::vector<uint8_t> c(a.size(), 7);
    EXPECT_EQ(0, bvConvertFrame(layout, padded.data(), padded.size() - 1, w, h, stride, c.data(),
                                c.size()));
    EXPECT_EQ(std::vector<uint8_t>(a.size(), 7), c);
  }
  EXPECT_EQ(size_t(320 * 240 * 3 / 2), bvFrameBytes(BV_PIX_NV12, 320, 240, 0));
  EXPECT_EQ(size_t(320 * 240 * 3 / 2), bvFrameBytes(BV_PIX_YV12, 320, 240, 0));
  EXPECT_EQ(size_t(320 * 240), bvFrameBytes(BV_PIX_GREY, 320, 240, 0));
  EXPECT_EQ(size_t(640 * 240), bvFrameBytes(BV_PIX_UYVY, 320, 240, 0));
  EXPECT_EQ(0u, bvFrameBytes(BV_PIX_NV12, 320, 240, 100)); // stride below a row
}

// A B, G, R frame of w x h (bottom row first) as the YUYV-free layout
// BV_PIX_BGR24_BOTTOMUP delivers it: converted as it is.
std::vector<uint8_t> bgrFrame(int w, int h, uint8_t (*f)(int x, int y, int c)) {
  std::vector<uint8_t> out(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        out[(size_t(y) * w + x) * 3 + c] = f(x, y, c);
  return out;
}

TEST(CaptureConvertScaled, CropsWiderPicturesToTheOutputsAspect) {
  const struct {
    int w, h, x, y, cw, ch;
  } cases[] = {
      {1280, 720, 160, 0, 960, 720},    {1920, 1080, 240, 0, 1440, 1080},
      {640, 360, 80, 0, 480, 360},      {640, 480, 0, 0, 640, 480},
      {320, 240, 0, 0, 320, 240},       {1280, 1024, 0, 32, 1280, 960},
      {1440, 1440, 0, 180, 1440, 1080},
  };
  for (const auto& c : cases) {
    int x, y, cw, ch;
    bvScaledCrop(c.w, c.h, 320, 240, &x, &y, &cw, &ch);
    EXPECT_EQ(c.x, x) << c.w << "x" << c.h;
    EXPECT_EQ(c.y, y) << c.w << "x" << c.h;
    EXPECT_EQ(c.cw, cw) << c.w << "x" << c.h;
    EXPECT_EQ(c.ch, ch) << c.w << "x" << c.h;
  }
}

TEST(CaptureConvertScaled, TheSidesOfA169PictureAreCutAndTheRestAveraged) {
  // 1280 x 720: red outside the middle 960 columns, inside a pattern whose
  // 3 x 3 blocks average to known values.
  constexpr int w = 1280, h = 720;
  const std::vector<uint8_t> src = bgrFrame(w, h, [](int x, int y, int c) -> uint8_t {
    if (x < 160 || x >= 1120) return c == 2 ? 255 : 0;
    return static_cast<uint8_t>(((x - 160) % 3) * 30 + (y % 3) * 60 + c);
  });
  std::vector<uint8_t> out(320 * 240 * 3);
  ASSERT_EQ(1, bvConvertFrameScaled(BV_PIX_BGR24_BOTTOMUP, src.data(), src.size(), w, h, 0, 320,
                                    240, out.data(), out.size()));
  // Every block: x part (0 + 30 + 60) / 3 = 30, y part (0 + 60 + 120) / 3 = 60.
  for (size_t i = 0; i < out.size(); i += 3) {
    ASSERT_EQ(90, out[i]) << i;
    ASSERT_EQ(91, out[i + 1]) << i;
    ASSERT_EQ(92, out[i + 2]) << i;
  }
}

TEST(CaptureConvertScaled, AFlatPictureStaysFlatAtEveryRatio) {
  for (auto [w, h] : {std::pair<int, int>{1920, 1080},
                      {640, 360},
                      {800, 600},
                      {352, 288},
                      {1280, 1024},
                      {321, 241}}) {
    const std::vector<uint8_t> src = bgrFrame(
        w, h, [](int, int, int c) -> uint8_t { return static_cast<uint8_t>(77 + c * 50); });
    std::vector<uint8_t> out(320 * 240 * 3);
    ASSERT_EQ(1, bvConvertFrameScaled(BV_PIX_BGR24_BOTTOMUP, src.data(), src.size(), w, h, 0, 320,
                                      240, out.data(), out.size()))
        << w << "x" << h;
    for (size_t i = 0; i < out.size(); i += 3)
      ASSERT_TRUE(out[i] == 77 && out[i + 1] == 127 && out[i + 2] == 177) << w << "x" << h;
  }
}

TEST(CaptureConvertScaled, MatchesFfmpegsAreaScalerOnANonIntegerRatio) {
  // 1920 x 1080 NV12: the middle 1440 columns go to 320 (4.5 to 1).
  ASSERT_EQ(0, access("/usr/bin/ffmpeg", X_OK)) << "ffmpeg is the judge of this test";
  constexpr int w = 1920, h = 1080;
  // Smooth, as a camera's picture is: the judge's own rounding of a box
  // at a fractional ratio then shows at most a step or two.
  std::vector<uint8_t> bgr = bgrFrame(w, h, [](int x, int y, int c) -> uint8_t {
    return static_cast<uint8_t>(128 + 100 * std::sin(x / 37.0 + c) * std::cos(y / 23.0 - c));
  });
  TempDir dir;
  // The judge reads the same picture top row first as R, G, B.
  writeFile(dir.file("in.rgb"), toTopDownRgb(bgr, w, h));
  ASSERT_EQ(0, run("/usr/bin/ffmpeg -y -v error -f rawvideo -pix_fmt rgb24 -s 1920x1080 -i " +
                   dir.file("in.rgb") +
                   " -vf crop=1440:1080:240:0,scale=320:240:flags=area+accurate_rnd+bitexact "
                   "-f rawvideo -pix_fmt rgb24 " +
                   dir.file("out.rgb")));
  std::vector<uint8_t> out(320 * 240 * 3);
  ASSERT_EQ(1, bvConvertFrameScaled(BV_PIX_BGR24_BOTTOMUP, bgr.data(), bgr.size(), w, h, 0, 320,
                                    240, out.data(), out.size()));
  const std::vector<uint8_t> judge = readFile(dir.file("out.rgb"));
  const std::vector<uint8_t> ours = toTopDownRgb(out, 320, 240);
  ASSERT_EQ(judge.size(), ours.size());
  long total = 0;
  for (size_t i = 0; i < ours.size(); ++i)
    total += std::abs(int(judge[i]) - int(ours[i]));
  EXPECT_LE(maxDiff(judge, ours), 3);
  EXPECT_LT(double(total) / double(ours.size()), 0.6) << total;
}

TEST(CaptureConvertScaled, OnlyTheKeptPartIsConvertedAndGivesTheSameFrame) {
  // Each layout at 16:9 (the sides cut off) and at 5:4 (top and bottom
  // cut): the same bytes as converting the whole frame first, then
  // cropping and averaging it.
  for (auto [w, h] : {std::pair<int, int>{128, 72}, std::pair<int, int>{80, 64}}) {
    const Picture p = makePicture(w, h, false);
    for (int layout : {BV_PIX_NV12, BV_PIX_NV21, BV_PIX_I420, BV_PIX_YV12, BV_PIX_UYVY, BV_PIX_YUYV,
                       BV_PIX_GREY}) {
      const std::vector<uint8_t> src = encode(p, layout);
      std::vector<uint8_t> whole(size_t(w) * h * 3), want(32 * 24 * 3), got(want.size());
      ASSERT_EQ(
          1, bvConvertFrame(layout, src.data(), src.size(), w, h, 0, whole.data(), whole.size()));
      ASSERT_EQ(1, bvConvertFrameScaled(BV_PIX_BGR24_BOTTOMUP, whole.data(), whole.size(), w, h, 0,
                                        32, 24, want.data(), want.size()));
      ASSERT_EQ(1, bvConvertFrameScaled(layout, src.data(), src.size(), w, h, 0, 32, 24, got.data(),
                                        got.size()))
          << layout;
      EXPECT_EQ(want, got) << "layout " << layout << " at " << w << "x" << h;
      // One byte short: refused, and the reason says so.
      EXPECT_EQ(0, bvConvertFrameScaled(layout, src.data(), src.size() - 1, w, h, 0, 32, 24,
                                        got.data(), got.size()));
    }
  }
}

TEST(CaptureConvertScaled, RefusesWhatItCannotDo) {
  std::vector<uint8_t> src(640 * 480 * 3, 1), out(320 * 240 * 3, 9);
  const struct {
    const char* what;
    int w, h, ow, oh;
    size_t n, dst;
  } cases[] = {
      {"up", 160, 120, 320, 240, 160 * 120 * 3, out.size()},
      {"taller crop smaller than output", 400, 200, 320, 240, 400 * 200 * 3, out.size()},
      {"short source", 640, 480, 320, 240, 640 * 480 * 3 - 1, out.size()},
      {"short destination", 640, 480, 320, 240, src.size(), out.size() - 1},
      {"zero output", 640, 480, 0, 240, src.size(), out.size()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(0, bvConvertFrameScaled(BV_PIX_BGR24_BOTTOMUP, src.data(), c.n, c.w, c.h, 0, c.ow,
                                      c.oh, out.data(), c.dst))
        << c.what;
    EXPECT_EQ(std::vector<uint8_t>(out.size(), 9), out) << c.what;
  }
}

} // namespace
