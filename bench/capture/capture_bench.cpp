// Capture costs per 320 x 240 frame: conversions from what cameras deliver
// to the grabber's bottom-up B, G, R, and the hand-over from the streaming
// thread to a reader, each beside OpenCV doing the same job; then the frame
// rate two virtual cameras keep on one core.
#include "bench/bench_agree.h"
#include "imaging/capture/zq_capture.h"
#include "imaging/capture/zq_grabber.h"
#include "platform/cameras/capture_internal.h"
#include "platform/cameras_convert.h"
#include "platform/cameras_testing.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <sched.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int W = 320, H = 240;
constexpr size_t kOut = size_t(W) * H * 3;

// A camera-like frame: luma and chroma inside the studio range, varying
// across the frame.
std::vector<uint8_t> testYuyv() {
  std::vector<uint8_t> f(size_t(W) * H * 2);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      uint8_t* p = &f[(size_t(y) * W + x) * 2];
      p[0] = static_cast<uint8_t>(16 + (x * 7 + y * 3 + ((x * y) >> 5)) % 220);
      p[1] = static_cast<uint8_t>(16 + (x % 2 ? (y * 5 + x) % 225 : (x * 3 + y) % 225));
    }
  return f;
}

std::vector<uint8_t> testRgb() {
  std::vector<uint8_t> f(kOut);
  for (size_t i = 0; i < f.size(); ++i)
    f[i] = static_cast<uint8_t>((i * 13) ^ (i >> 9));
  return f;
}

// OpenCV on one thread, as ours runs.
const bool kOneThread = [] {
  cv::setNumThreads(1);
  return true;
}();

std::vector<uint8_t> testJpeg() {
  cv::Mat img(H, W, CV_8UC3);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      img.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x), uchar(y), uchar((x ^ y) & 255));
  std::vector<uint8_t> jpg;
  cv::imencode(".jpg", img, jpg, {cv::IMWRITE_JPEG_QUALITY, 85});
  return jpg;
}

// Each conversion pair: ours into the grabber's layout, OpenCV's into the
// same layout, and the tolerance within which they agree (OpenCV rounds its
// own BT.601 coefficients, so YUYV may differ by a few levels; MJPEG decodes
// through libjpeg-turbo on both sides).
struct Conversion {
  int layout;
  std::vector<uint8_t> (*input)();
  void (*peer)(std::vector<uint8_t>& src, cv::Mat& tmp, cv::Mat& out);
  int tolerance;
};

void peerYuyv(std::vector<uint8_t>& src, cv::Mat& tmp, cv::Mat& out) {
  cv::cvtColor(cv::Mat(H, W, CV_8UC2, src.data()), tmp, cv::COLOR_YUV2BGR_YUYV);
  cv::flip(tmp, out, 0);
}

void peerRgb24(std::vector<uint8_t>& src, cv::Mat& tmp, cv::Mat& out) {
  cv::cvtColor(cv::Mat(H, W, CV_8UC3, src.data()), tmp, cv::COLOR_RGB2BGR);
  cv::flip(tmp, out, 0);
}

void peerBgr24(std::vector<uint8_t>& src, cv::Mat&, cv::Mat& out) {
  cv::flip(cv::Mat(H, W, CV_8UC3, src.data()), out, 0);
}

void peerMjpeg(std::vector<uint8_t>& src, cv::Mat& tmp, cv::Mat& out) {
  tmp = cv::imdecode(src, cv::IMREAD_COLOR);
  cv::flip(tmp, out, 0);
}

const Conversion kYuyv{BV_PIX_YUYV, testYuyv, peerYuyv, 2};
const Conversion kRgb24{BV_PIX_RGB24_TOPDOWN, testRgb, peerRgb24, 0};
const Conversion kBgr24{BV_PIX_BGR24_TOPDOWN, testRgb, peerBgr24, 0};
const Conversion kMjpeg{BV_PIX_MJPEG, testJpeg, peerMjpeg, 1};

// Both sides' output of one frame, compared before either is timed.
bool sidesAgree(benchmark::State& st, const Conversion& c) {
  auto src = c.input();
  std::vector<uint8_t> ours(kOut);
  cv::Mat tmp, peer;
  if (!bvConvertFrame(c.layout, src.data(), src.size(), W, H, 0, ours.data(), ours.size())) {
    st.SkipWithError("our conversion refused the frame");
    return false;
  }
  c.peer(src, tmp, peer);
  return bvbench::agree(st, "conversion", ours.data(), ours.size(), peer.data,
                        peer.total() * peer.elemSize(), c.tolerance);
}

void BM_Convert_Ours(benchmark::State& st, const Conversion* c) {
  if (!sidesAgree(st, *c)) return;
  const auto src = c->input();
  std::vector<uint8_t> out(kOut);
  for (auto _ : st) {
    bvConvertFrame(c->layout, src.data(), src.size(), W, H, 0, out.data(), out.size());
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_Convert_OpenCV(benchmark::State& st, const Conversion* c) {
  if (!sidesAgree(st, *c)) return;
  auto src = c->input();
  cv::Mat tmp, out;
  for (auto _ : st) {
    c->peer(src, tmp, out);
    benchmark::DoNotOptimize(out.data);
  }
}

BENCHMARK_CAPTURE(BM_Convert_Ours, Yuyv, &kYuyv)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Convert_OpenCV, Yuyv, &kYuyv)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Convert_Ours, Rgb24, &kRgb24)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Convert_OpenCV, Rgb24, &kRgb24)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Convert_Ours, Bgr24Flip, &kBgr24)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Convert_OpenCV, Bgr24Flip, &kBgr24)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Convert_Ours, Mjpeg, &kMjpeg)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Convert_OpenCV, Mjpeg, &kMjpeg)->Unit(benchmark::kMicrosecond);

class BenchSample final : public IMediaSample {
public:
  explicit BenchSample(std::vector<uint8_t>& b) : b_(b) {}
  HRESULT GetPointer(BYTE** out) override {
    *out = b_.data();
    return S_OK;
  }
  long GetActualDataLength() override { return static_cast<long>(b_.size()); }

private:
  std::vector<uint8_t>& b_;
};

// One frame stored by the streaming side and taken as packed RGB by the reader.
void BM_HandOver_Ours(benchmark::State& st) {
  auto frame = testRgb();
  BenchSample sample(frame);
  ZqSampleGrabberCB cb;
  cb.SetImageSize(W, H);
  std::vector<uint8_t> out(kOut);
  cb.SampleCB(0.0, &sample);
  cb.GetFrame(out.data(), out.size(), 0x200, 0);
  cv::Mat peer;
  cv::cvtColor(cv::Mat(H, W, CV_8UC3, frame.data()), peer, cv::COLOR_BGR2RGB);
  if (!bvbench::agree(st, "hand-over", out.data(), out.size(), peer.data, kOut, 0)) return;
  for (auto _ : st) {
    cb.SampleCB(0.0, &sample);
    cb.GetFrame(out.data(), out.size(), 0x200, 0);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_HandOver_Ours)->Unit(benchmark::kMicrosecond);

// The same hand-over built from a mutex, a copy and OpenCV's channel swap.
void BM_HandOver_OpenCV(benchmark::State& st) {
  auto frame = testRgb();
  std::mutex m;
  std::vector<uint8_t> stored(kOut);
  cv::Mat storedMat(H, W, CV_8UC3, stored.data()), out;
  for (auto _ : st) {
    {
      std::lock_guard<std::mutex> lk(m);
      std::memcpy(stored.data(), frame.data(), kOut);
    }
    {
      std::lock_guard<std::mutex> lk(m);
      cv::cvtColor(storedMat, out, cv::COLOR_BGR2RGB);
    }
    benchmark::DoNotOptimize(out.data);
  }
}
BENCHMARK(BM_HandOver_OpenCV)->Unit(benchmark::kMicrosecond);

// A device frame all the way to the reader: the graph's delivery of a frame
// in the device's layout to the grabber, and the reader taking it as packed
// R, G, B (the grabber's row order, bottom row first).
struct OurPath {
  BvCaptureGraph g;
  ZqSampleGrabberCB cb;
  explicit OurPath(int layout) {
    g.native = BvNativeFormat{layout, W, H, 0};
    g.converted.assign(kOut, 0);
    g.connected = 1;
    cb.SetImageSize(W, H);
    bvCaptureGraphSetCallback(&g, &cb);
  }
  ~OurPath() { bvCaptureGraphSetCallback(&g, nullptr); }
  int frame(const std::vector<uint8_t>& src, std::vector<uint8_t>& out) {
    bvCaptureGraphDeliver(&g, src.data(), src.size(), 0.0);
    return cb.GetFrame(out.data(), out.size(), 0x200, 0);
  }
};

// The same with OpenCV: the device's frame copied under a lock on the
// streaming side, then converted to R, G, B and turned bottom row first
// into the reader's buffer.
struct PeerPath {
  std::mutex m;
  std::vector<uint8_t> stored;
  cv::Mat rgb;
  void frame(int layout, const std::vector<uint8_t>& src, std::vector<uint8_t>& out) {
    {
      std::lock_guard<std::mutex> lk(m);
      stored.assign(src.begin(), src.end());
    }
    std::lock_guard<std::mutex> lk(m);
    cv::Mat reader(H, W, CV_8UC3, out.data());
    if (layout == BV_PIX_YUYV)
      cv::cvtColor(cv::Mat(H, W, CV_8UC2, stored.data()), rgb, cv::COLOR_YUV2RGB_YUYV);
    else if (layout == BV_PIX_RGB24_TOPDOWN)
      rgb = cv::Mat(H, W, CV_8UC3, stored.data());
    else if (layout == BV_PIX_BGR24_TOPDOWN)
      cv::cvtColor(cv::Mat(H, W, CV_8UC3, stored.data()), rgb, cv::COLOR_BGR2RGB);
    else
      cv::cvtColor(cv::imdecode(stored, cv::IMREAD_COLOR), rgb, cv::COLOR_BGR2RGB);
    cv::flip(rgb, reader, 0);
  }
};

bool pathsAgree(benchmark::State& st, const Conversion& c) {
  const auto src = c.input();
  std::vector<uint8_t> ours(kOut), peer(kOut);
  OurPath o(c.layout);
  if (!o.frame(src, ours)) {
    st.SkipWithError("no frame reached the reader");
    return false;
  }
  PeerPath p;
  p.frame(c.layout, src, peer);
  return bvbench::agree(st, "device frame", ours.data(), kOut, peer.data(), kOut, c.tolerance);
}

void BM_DeviceFrame_Ours(benchmark::State& st, const Conversion* c) {
  if (!pathsAgree(st, *c)) return;
  const auto src = c->input();
  std::vector<uint8_t> out(kOut);
  OurPath o(c->layout);
  for (auto _ : st) {
    o.frame(src, out);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_DeviceFrame_OpenCV(benchmark::State& st, const Conversion* c) {
  if (!pathsAgree(st, *c)) return;
  const auto src = c->input();
  std::vector<uint8_t> out(kOut);
  PeerPath p;
  p.stored.reserve(src.size());
  for (auto _ : st) {
    p.frame(c->layout, src, out);
    benchmark::DoNotOptimize(out.data());
  }
}

BENCHMARK_CAPTURE(BM_DeviceFrame_Ours, Yuyv, &kYuyv)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DeviceFrame_OpenCV, Yuyv, &kYuyv)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DeviceFrame_Ours, Rgb24, &kRgb24)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DeviceFrame_OpenCV, Rgb24, &kRgb24)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DeviceFrame_Ours, Bgr24, &kBgr24)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DeviceFrame_OpenCV, Bgr24, &kBgr24)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DeviceFrame_Ours, Mjpeg, &kMjpeg)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DeviceFrame_OpenCV, Mjpeg, &kMjpeg)->Unit(benchmark::kMicrosecond);

// Two virtual cameras streaming 320 x 240 at once, the whole process pinned
// to one core, a reader taking both cameras' frames; counters give the frames
// a second each camera delivered (the target is 30).
void BM_VirtualCameras_TwoOnOneCore(benchmark::State& st) {
  cpu_set_t old, one;
  sched_getaffinity(0, sizeof old, &old);
  CPU_ZERO(&one);
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &old)) {
      CPU_SET(c, &one);
      break;
    }
  sched_setaffinity(0, sizeof one, &one);
  bvCaptureTestReset();
  zqCaptureCloseAll();
  bvVirtualCameraSetCount(2);
  bvCaptureSetSettleMs(0);
  ZqCapture* cams[2] = {zqCaptureCreate(), zqCaptureCreate()};
  std::vector<uint8_t> buf(kOut);
  double seconds = 0;
  long before[2] = {0, 0}, after[2] = {0, 0};
  long taken = 0;
  for (int i = 0; i < 2; ++i) {
    zqCaptureConnect(cams[i], i);
    zqCaptureSetFormat(cams[i], 4); // the last 320 x 240 RGB format
    zqCaptureLive(cams[i], 1);
  }
  for (auto _ : st) {
    for (int i = 0; i < 2; ++i)
      before[i] = bvVirtualCameraDelivered(i);
    const auto t0 = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(3))
      for (ZqCapture* c : cams)
        taken += zqCaptureFrame(c, buf.data(), buf.size(), 0x200, 5);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    for (int i = 0; i < 2; ++i)
      after[i] += bvVirtualCameraDelivered(i) - before[i];
  }
  for (ZqCapture* c : cams)
    zqCaptureDestroy(c);
  zqCaptureCloseAll();
  bvCaptureTestReset();
  sched_setaffinity(0, sizeof old, &old);
  st.counters["fps_cam1"] = after[0] / seconds;
  st.counters["fps_cam2"] = after[1] / seconds;
  st.counters["taken_per_s"] = taken / seconds;
}
BENCHMARK(BM_VirtualCameras_TwoOnOneCore)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
