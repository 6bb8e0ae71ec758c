// Cameras without a 320 x 240 mode: one frame of 1280 x 720 or 1920 x 1080,
// Motion JPEG or NV12, converted to the grabber's 320 x 240 B, G, R (the
// middle 4:3 kept, averaged by area, bottom row first), beside OpenCV doing
// the same: decode or convert, crop, cv::resize with INTER_AREA, flip. Both
// must stay well inside a camera's 33 ms a frame.
#include "bench/bench_agree.h"
#include "platform/cameras_convert.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int OW = 320, OH = 240;
constexpr size_t kOut = size_t(OW) * OH * 3;

// The initializer runs before main, so OpenCV is already limited to one thread when the first
// benchmark starts.
const bool kOneThread = [] {
  cv::setNumThreads(1);
  return true;
}();

// A camera-like picture: smooth gradients with some fine detail.
cv::Mat picture(int w, int h) {
  cv::Mat img(h, w, CV_8UC3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The product s stays within -1 to 1, so blue runs from 28 to 228 and the cast to uchar
      // cannot wrap. The XOR on the red channel changes only its low four bits, in steps of 8
      // pixels, which gives the fine detail.
      const double s = std::sin(x * 0.013) * std::cos(y * 0.017);
      img.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(128 + 100 * s), uchar((x * 255) / w),
                                          uchar(((y * 255) / h) ^ ((x / 8 + y / 8) & 15)));
    }
  return img;
}

struct Input {
  int layout;
  int w, h;
  std::vector<uint8_t> bytes;
};

Input mjpeg(int w, int h) {
  Input in{BV_PIX_MJPEG, w, h, {}};
  cv::imencode(".jpg", picture(w, h), in.bytes, {cv::IMWRITE_JPEG_QUALITY, 85});
  return in;
}

Input nv12(int w, int h) {
  cv::Mat i420;
  cv::cvtColor(picture(w, h), i420, cv::COLOR_BGR2YUV_I420);
  // Chroma is halved both ways, so width and height must be even: 1280 x 720 takes 921600 luma
  // bytes and 460800 chroma bytes.
  Input in{BV_PIX_NV12, w, h, std::vector<uint8_t>(size_t(w) * h * 3 / 2)};
  const uint8_t* p = i420.data;
  std::memcpy(in.bytes.data(), p, size_t(w) * h);
  // I420 holds all U samples and then all V samples, q of each, while NV12 alternates U and V. At
  // 1280 x 720 q is 230400, so U is read from offset 921600 and V from 1152000.
  const size_t q = size_t(w / 2) * (h / 2);
  for (size_t i = 0; i < q; ++i) {
    in.bytes[size_t(w) * h + 2 * i] = p[size_t(w) * h + i];
    in.bytes[size_t(w) * h + 2 * i + 1] = p[size_t(w) * h + q + i];
  }
  return in;
}

struct Case {
  Input (*make)(int, int);
  int w, h;
  // Largest difference allowed in a single output byte.
  int tolerance; // OpenCV's own YUV coefficients and area rounding
};

// OpenCV's side: the same work, into the same layout.
void peer(const Input& in, cv::Mat& full, cv::Mat& small, cv::Mat& out) {
  if (in.layout == BV_PIX_MJPEG)
    full = cv::imdecode(in.bytes, cv::IMREAD_COLOR);
  else
    cv::cvtColor(cv::Mat(in.h * 3 / 2, in.w, CV_8UC1, const_cast<uint8_t*>(in.bytes.data())), full,
                 cv::COLOR_YUV2BGR_NV12);
  int x, y, cw, ch;
  bvScaledCrop(in.w, in.h, OW, OH, &x, &y, &cw, &ch);
  // The crop is a view into full, not a copy. For 1280 x 720 the middle 4:3 is 960 x 720, a 3 to 1
  // reduction; for 1920 x 1080 it is 1440 x 1080, 4.5 to 1, where source pixels are shared between
  // outputs.
  cv::resize(full(cv::Rect(x, y, cw, ch)), small, cv::Size(OW, OH), 0, 0, cv::INTER_AREA);
  cv::flip(small, out, 0);
}

bool sidesAgree(benchmark::State& st, const Case& c, const Input& in) {
  std::vector<uint8_t> ours(kOut);
  if (!bvConvertFrameScaled(in.layout, in.bytes.data(), in.bytes.size(), in.w, in.h, 0, OW, OH,
                            ours.data(), ours.size())) {
    st.SkipWithError("our conversion refused the frame");
    return false;
  }
  // out is allocated by the flip and has no row padding, so its bytes can be compared as one flat
  // block of kOut.
  cv::Mat full, small, out;
  peer(in, full, small, out);
  return bvbench::agree(st, "scaled conversion", ours.data(), ours.size(), out.data,
                        out.total() * out.elemSize(), c.tolerance);
}

void BM_Scaled_Ours(benchmark::State& st, const Case* c) {
  const Input in = c->make(c->w, c->h);
  if (!sidesAgree(st, *c, in)) return;
  std::vector<uint8_t> out(kOut);
  for (auto _ : st) {
    // The result needs no check here, as sidesAgree has already had this same frame accepted.
    bvConvertFrameScaled(in.layout, in.bytes.data(), in.bytes.size(), in.w, in.h, 0, OW, OH,
                         out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_Scaled_OpenCV(benchmark::State& st, const Case* c) {
  const Input in = c->make(c->w, c->h);
  if (!sidesAgree(st, *c, in)) return;
  // Kept outside the loop so that the resize and flip reuse their buffers from the second frame
  // on; imdecode still returns a new picture each time.
  cv::Mat full, small, out;
  for (auto _ : st) {
    peer(in, full, small, out);
    benchmark::DoNotOptimize(out.data);
  }
}

// The registrations below keep pointers to these cases, so they must outlive the run.
const Case kMjpeg720{mjpeg, 1280, 720, 3}, kMjpeg1080{mjpeg, 1920, 1080, 3};
const Case kNv12_720{nv12, 1280, 720, 4}, kNv12_1080{nv12, 1920, 1080, 4};

BENCHMARK_CAPTURE(BM_Scaled_Ours, Mjpeg1280x720, &kMjpeg720)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scaled_OpenCV, Mjpeg1280x720, &kMjpeg720)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scaled_Ours, Mjpeg1920x1080, &kMjpeg1080)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scaled_OpenCV, Mjpeg1920x1080, &kMjpeg1080)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scaled_Ours, Nv12_1280x720, &kNv12_720)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scaled_OpenCV, Nv12_1280x720, &kNv12_720)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scaled_Ours, Nv12_1920x1080, &kNv12_1080)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scaled_OpenCV, Nv12_1920x1080, &kNv12_1080)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
