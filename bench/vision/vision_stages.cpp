// Per-stage times of the vision pipeline beside OpenCV's counterparts, on
// the same rendered frames, one thread. Each benchmark also reports its
// accuracy against the renderer's ground truth, so speed is never read
// without it.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>
#include <vector>

#include "synth/pattern.h"
#include "synth/scene.h"
#include "vision/acquire.h"
#include "vision/console.h"
#include "vision/contrast.h"
#include "vision/edges.h"
#include "vision/homography.h"
#include "vision/search.h"
#include "vision/segments.h"
#include "vision/state.h"
#include "vision/track_model.h"
#include "vision/tsai.h"

namespace {

struct Frame {
  std::vector<uint8_t> rgb;
  SynthTruth truth;
  SynthCamera cam;
};

SynthCamera poseCamera(double f, double tilt, double turn, double roll, double dist) {
  const double t = tilt * M_PI / 180, a = turn * M_PI / 180, h = dist * std::sin(t);
  double eye[3] = {170 + h * std::sin(a), 125 - h * std::cos(a), -dist * std::cos(t)};
  SynthCamera c{};
  synthLookAt(f, eye, 170, 125, roll, 160, 120, &c);
  return c;
}

// Oblique views (30 to 50 degrees) with noise; `clutter` extra strokes.
std::vector<Frame> makeFrames(int count, int clutter) {
  SynthModel m;
  synthBuiltinModel(&m);
  std::vector<Frame> out;
  for (int i = 0; i < count; ++i) {
    Frame f;
    f.cam = poseCamera(420 + 10 * (i % 5), 30 + (i * 7) % 21, -30 + (i * 13) % 61, -5 + i % 11,
                       500 + 10 * (i % 6));
    SynthRenderOptions o;
    synthDefaultOptions(&o);
    o.noiseSigma = 2.0;
    o.clutterCount = clutter;
    o.seed = uint32_t(100 + i);
    f.rgb.assign(320 * 240 * 3, 0);
    synthRender(&m, &f.cam, &o, 320, 240, f.rgb.data(), f.rgb.size());
    synthTruth(&m, &f.cam, 320, 240, 10, &f.truth);
    out.push_back(std::move(f));
  }
  return out;
}

const std::vector<Frame>& frames() {
  static const std::vector<Frame> f = makeFrames(16, 0);
  return f;
}

std::string modelPath() {
  return std::string(BIVISTA_SOURCE_DIR) + "/input/modelo13.mdl";
}

struct Pipeline {
  Pipeline() {
    static FILE* sink = std::fopen("/dev/null", "w");
    visionSetConsole(sink);
    visionInit(320, 240, modelPath().c_str());
    cv::setNumThreads(1);
  }
  ~Pipeline() { visionFree(); }
};

double lineDistance(const SynthLine& l, double x, double y) {
  const double dx = l.x2 - l.x1, dy = l.y2 - l.y1;
  return std::fabs(dy * (x - l.x1) - dx * (y - l.y1)) / std::hypot(dx, dy);
}

// Fraction of visible lines with a segment along them (both ends within
// 2.5 px of the line's centre: LSD finds the two sides of a 3 px line, we
// find its centre), and the mean end distance of those segments.
void segmentAccuracy(const Frame& f, const std::vector<std::array<float, 4>>& segs, double* recall,
                     double* err) {
  int visible = 0, found = 0, used = 0;
  double sum = 0;
  for (int i = 0; i < f.truth.lineCount; ++i) {
    if (!f.truth.visible[i]) continue;
    ++visible;
    bool hit = false;
    for (const auto& s : segs) {
      const double a = lineDistance(f.truth.image[i], s[0], s[1]),
                   b = lineDistance(f.truth.image[i], s[2], s[3]);
      if (a < 2.5 && b < 2.5 && std::hypot(s[2] - s[0], s[3] - s[1]) > 15) {
        hit = true;
        sum += a + b;
        used += 2;
      }
    }
    found += hit;
  }
  *recall = visible ? double(found) / visible : 0;
  *err = used ? sum / used : 0;
}

void BM_Grey_Ours(benchmark::State& st) {
  Pipeline p;
  std::vector<uint8_t> grey(320 * 240);
  size_t i = 0;
  for (auto _ : st) {
    rgbToInvertedGray(240, 320, frames()[i++ % frames().size()].rgb.data(), grey.data());
    benchmark::DoNotOptimize(grey.data());
  }
}
BENCHMARK(BM_Grey_Ours);

void BM_Grey_OpenCV(benchmark::State& st) {
  Pipeline p;
  const cv::Matx13f w(0.2126f, 0.7152f, 0.0722f);
  cv::Mat grey, inv;
  size_t i = 0;
  for (auto _ : st) {
    const Frame& f = frames()[i++ % frames().size()];
    cv::Mat rgb(240, 320, CV_8UC3, const_cast<uint8_t*>(f.rgb.data()));
    cv::transform(rgb, grey, w);
    cv::bitwise_not(grey, inv);
    benchmark::DoNotOptimize(inv.data);
  }
}
BENCHMARK(BM_Grey_OpenCV);

// Edge pictures of every frame for the later stages.
struct Edges {
  std::vector<std::vector<uint8_t>> grey, edges;
  Edges() {
    for (const Frame& f : frames()) {
      std::vector<uint8_t> g(320 * 240), e(320 * 240);
      rgbToInvertedGray(240, 320, f.rgb.data(), g.data());
      laplacianEdges(g.data(), 15, e.data());
      grey.push_back(g);
      edges.push_back(e);
    }
  }
};

// Median and minimum of per-call times, in microseconds.
void reportTimes(benchmark::State& st, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  st.counters["median_us"] = us[us.size() / 2];
  st.counters["min_us"] = us.front();
}

// Processor time of this thread in microseconds: unlike the wall clock it
// leaves out the time the thread waits on a loaded machine.
double threadMicros() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return 1e6 * double(ts.tv_sec) + 1e-3 * double(ts.tv_nsec);
}

template <class F> double timed(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Edges_Ours(benchmark::State& st) {
  Pipeline p;
  Edges in;
  std::vector<uint8_t> e(320 * 240);
  std::vector<double> us;
  size_t i = 0;
  for (auto _ : st) {
    const uint8_t* g = in.grey[i++ % in.grey.size()].data();
    us.push_back(timed([&] { laplacianEdges(g, 15, e.data()); }));
    benchmark::DoNotOptimize(e.data());
  }
  reportTimes(st, us);
}
BENCHMARK(BM_Edges_Ours);

// OpenCV's fastest route for 8-bit input: the Laplacian of the binomial
// as one 5 x 5 kernel into 16-bit (borders mirrored as ours), floor(L / 16)
// saturated to 8 bits, and the threshold and square root as one table.
// The outer ring is cleared as ours is. Every frame is compared byte for
// byte with ours.
void BM_Edges_OpenCV(benchmark::State& st) {
  Pipeline p;
  Edges in;
  cv::setNumThreads(1);
  const int t = 15;
  cv::Mat kernel(5, 5, CV_32F, cv::Scalar(0));
  const float b[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
  const int dx[5] = {0, 0, -1, 1, 0}, dy[5] = {0, -1, 0, 0, 1};
  const float wt[5] = {4, -1, -1, -1, -1};
  for (int k = 0; k < 5; ++k)
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        kernel.at<float>(2 + dy[k] + r - 1, 2 + dx[k] + c - 1) += wt[k] * b[r][c];
  cv::Mat lut(1, 256, CV_8U);
  for (int k = 0; k < 256; ++k)
    lut.at<uint8_t>(k) = uint8_t(k >= t ? 16 * int(std::sqrt(float(k))) : 0);
  cv::Mat lap, k8, out;
  size_t i = 0, mismatches = 0, frames = 0;
  std::vector<double> us;
  for (auto _ : st) {
    const size_t n = i++ % in.grey.size();
    cv::Mat g(240, 320, CV_8U, in.grey[n].data());
    us.push_back(timed([&] {
      cv::filter2D(g, lap, CV_16S, kernel, cv::Point(-1, -1), 0, cv::BORDER_REFLECT_101);
      lap.convertTo(k8, CV_8U, 1.0 / 16, -7.5 / 16); // floor(L / 16), negatives to 0
      cv::LUT(k8, lut, out);
      out.row(0).setTo(0), out.row(239).setTo(0), out.col(0).setTo(0), out.col(319).setTo(0);
    }));
    benchmark::DoNotOptimize(out.data);
    if (frames < in.grey.size()) {
      ++frames;
      mismatches += size_t(std::memcmp(out.data, in.edges[n].data(), 320 * 240) != 0);
    }
  }
  reportTimes(st, us);
  st.counters["frames_differing_from_ours"] = double(mismatches);
  if (mismatches) st.SkipWithError("OpenCV's edge pictures differ from ours");
}
BENCHMARK(BM_Edges_OpenCV);

void BM_Segments_Ours(benchmark::State& st) {
  Pipeline p;
  Edges in;
  Segment out[256];
  size_t i = 0;
  double recall = 0, err = 0;
  int measured = 0;
  for (auto _ : st) {
    const size_t n = i++ % in.edges.size();
    const int count = extractSegments(in.edges[n].data(), 5.0f, out, 1.0f);
    benchmark::DoNotOptimize(out);
    if (measured < int(in.edges.size())) {
      std::vector<std::array<float, 4>> s;
      for (int k = 0; k < count; ++k)
        s.push_back({out[k].x1, out[k].y1, out[k].x2, out[k].y2});
      double r, e;
      segmentAccuracy(frames()[n], s, &r, &e);
      recall += r, err += e, ++measured;
    }
  }
  st.counters["line_recall"] = recall / measured;
  st.counters["end_error_px"] = err / measured;
}
BENCHMARK(BM_Segments_Ours);

// Named OpenCVLsd: scripts/bench_ratios takes the last '_' token as the side.
void BM_Segments_OpenCVLsd(benchmark::State& st) {
  Pipeline p;
  Edges in;
  cv::Ptr<cv::LineSegmentDetector> lsd = cv::createLineSegmentDetector(cv::LSD_REFINE_STD);
  std::vector<cv::Vec4f> lines;
  size_t i = 0;
  double recall = 0, err = 0;
  int measured = 0;
  for (auto _ : st) {
    const size_t n = i++ % in.grey.size();
    // LSD works on intensity; the frame's own grey (the inverted one flipped back).
    cv::Mat g(240, 320, CV_8U, in.grey[n].data()), plain;
    cv::bitwise_not(g, plain);
    lsd->detect(plain, lines);
    benchmark::DoNotOptimize(lines.data());
    if (measured < int(in.grey.size())) {
      std::vector<std::array<float, 4>> s;
      for (const cv::Vec4f& v : lines)
        s.push_back({v[0], v[1], v[2], v[3]});
      double r, e;
      segmentAccuracy(frames()[n], s, &r, &e);
      recall += r, err += e, ++measured;
    }
  }
  st.counters["line_recall"] = recall / measured;
  st.counters["end_error_px"] = err / measured;
}
BENCHMARK(BM_Segments_OpenCVLsd);

// Truth pairs of every frame, measured with 0.3 px noise.
struct Pairs {
  std::vector<std::vector<Point>> model, image;
  Pairs() {
    std::mt19937 rng(4);
    std::normal_distribution<double> noise(0, 0.3);
    for (const Frame& f : frames()) {
      std::vector<Point> m, im;
      for (int i = 0; i < f.truth.lineCount; ++i)
        for (int j = i + 1; j < f.truth.lineCount; ++j) {
          if (!f.truth.meets[i][j]) continue;
          m.push_back({float(f.truth.modelX[i][j]), float(f.truth.modelY[i][j]), 0});
          im.push_back({float(f.truth.crossX[i][j] + noise(rng)),
                        float(f.truth.crossY[i][j] + noise(rng)), 0});
        }
      model.push_back(m);
      image.push_back(im);
    }
  }
};

// RMS distance of the model points through H from their true image points.
double reprojection(const Frame& f, const double H[9]) {
  double sum = 0;
  int n = 0;
  for (int i = 0; i < f.truth.lineCount; ++i)
    for (int j = i + 1; j < f.truth.lineCount; ++j) {
      if (!f.truth.meets[i][j]) continue;
      const double x = f.truth.modelX[i][j], y = f.truth.modelY[i][j],
                   w = H[6] * x + H[7] * y + H[8];
      const double u = (H[0] * x + H[1] * y + H[2]) / w, v = (H[3] * x + H[4] * y + H[5]) / w;
      sum += (u - f.truth.crossX[i][j]) * (u - f.truth.crossX[i][j]) +
             (v - f.truth.crossY[i][j]) * (v - f.truth.crossY[i][j]);
      ++n;
    }
  return std::sqrt(sum / n);
}

void BM_Homography_Ours(benchmark::State& st) {
  Pairs in;
  Homography H;
  size_t i = 0;
  double err = 0;
  int measured = 0;
  for (auto _ : st) {
    const size_t n = i++ % in.model.size();
    fitHomography(&H, int(in.model[n].size()), in.model[n].data(), in.image[n].data());
    benchmark::DoNotOptimize(H.h);
    if (measured < int(in.model.size())) {
      double h[9];
      for (int k = 0; k < 9; ++k)
        h[k] = H.h[k];
      err += reprojection(frames()[n], h), ++measured;
    }
  }
  st.counters["reprojection_rms_px"] = err / measured;
}
BENCHMARK(BM_Homography_Ours);

void BM_Homography_OpenCV(benchmark::State& st) {
  Pairs in;
  std::vector<std::vector<cv::Point2f>> src, dst;
  for (size_t n = 0; n < in.model.size(); ++n) {
    std::vector<cv::Point2f> a, b;
    for (size_t k = 0; k < in.model[n].size(); ++k) {
      a.emplace_back(in.model[n][k].x, in.model[n][k].y);
      b.emplace_back(in.image[n][k].x, in.image[n][k].y);
    }
    src.push_back(a);
    dst.push_back(b);
  }
  cv::setNumThreads(1);
  size_t i = 0;
  double err = 0;
  int measured = 0;
  for (auto _ : st) {
    const size_t n = i++ % src.size();
    cv::Mat H = cv::findHomography(src[n], dst[n], 0);
    benchmark::DoNotOptimize(H.data);
    if (measured < int(src.size())) {
      double h[9];
      for (int k = 0; k < 9; ++k)
        h[k] = H.at<double>(k / 3, k % 3);
      err += reprojection(frames()[n], h), ++measured;
    }
  }
  st.counters["reprojection_rms_px"] = err / measured;
}
BENCHMARK(BM_Homography_OpenCV);

// The 63 grid correspondences of every frame, as the pipeline makes them
// from its fitted homography.
struct Grids {
  std::vector<std::vector<Point>> world, image;
  Grids() {
    Pairs in;
    for (size_t n = 0; n < in.model.size(); ++n) {
      Homography H;
      fitHomography(&H, int(in.model[n].size()), in.model[n].data(), in.image[n].data());
      std::vector<Point> w(63), im(63);
      calibrationGrid(20, 20, 320, 230, &H, 7, 9, w.data(), im.data());
      world.push_back(w);
      image.push_back(im);
    }
  }
};

void BM_Calibration_OursTsai(benchmark::State& st) {
  Grids g;
  size_t i = 0;
  double errF = 0;
  int measured = 0;
  for (auto _ : st) {
    const size_t n = i++ % g.world.size();
    float xw[63], yw[63], Xd[63], Yd[63], f = 0, T[3], R[9];
    makeTsaiInput(63, g.world[n].data(), g.image[n].data(), xw, yw, Xd, Yd, 320, 240);
    tsaiCalibrate(63, xw, yw, Xd, Yd, &f, T, R);
    benchmark::DoNotOptimize(f);
    if (measured < int(g.world.size()))
      errF += std::fabs(f - frames()[n].cam.f) / frames()[n].cam.f, ++measured;
  }
  st.counters["focal_error_pct"] = 100 * errF / measured;
}
BENCHMARK(BM_Calibration_OursTsai);

// OpenCV's closed form for the same planar grid: initCameraMatrix2D (the
// intrinsics from the grid's homography, square pixels, the principal point
// at the centre as Tsai's input has it) and, with `pose`, the camera's pose
// from solvePnP's planar IPPE, so that the outputs are Tsai's: focal
// length, rotation and translation. calibrateCamera would iterate a
// nonlinear refinement: other work.
void calibrationOpenCV(benchmark::State& st, bool pose) {
  Grids g;
  cv::setNumThreads(1);
  std::vector<std::vector<cv::Point3f>> obj;
  std::vector<std::vector<cv::Point2f>> img;
  for (size_t n = 0; n < g.world.size(); ++n) {
    std::vector<cv::Point3f> o;
    std::vector<cv::Point2f> i;
    for (int k = 0; k < 63; ++k) {
      o.emplace_back(g.world[n][k].x, g.world[n][k].y, 0.0f);
      i.emplace_back(g.image[n][k].x, g.image[n][k].y);
    }
    obj.push_back(o);
    img.push_back(i);
  }
  size_t i = 0;
  double errF = 0;
  int measured = 0;
  cv::Mat rvec, tvec;
  const cv::Mat dist = cv::Mat::zeros(5, 1, CV_64F);
  for (auto _ : st) {
    const size_t n = i++ % obj.size();
    cv::Mat K = cv::initCameraMatrix2D(std::vector<std::vector<cv::Point3f>>{obj[n]},
                                       std::vector<std::vector<cv::Point2f>>{img[n]},
                                       cv::Size(320, 240), 1.0);
    if (pose) cv::solvePnP(obj[n], img[n], K, dist, rvec, tvec, false, cv::SOLVEPNP_IPPE);
    benchmark::DoNotOptimize(K.data);
    if (measured < int(obj.size())) {
      errF += std::fabs(K.at<double>(0, 0) - frames()[n].cam.f) / frames()[n].cam.f;
      ++measured;
    }
  }
  st.counters["focal_error_pct"] = 100 * errF / measured;
}

void BM_Calibration_OpenCVInit(benchmark::State& st) {
  calibrationOpenCV(st, false);
}
BENCHMARK(BM_Calibration_OpenCVInit);

void BM_Calibration_OpenCVInitPnP(benchmark::State& st) {
  calibrationOpenCV(st, true);
}
BENCHMARK(BM_Calibration_OpenCVInitPnP);

// The search on extracted segments of cluttered frames (13 to 20 segments).
void BM_Search_Ours(benchmark::State& st) {
  Pipeline p;
  static const std::vector<Frame> cluttered = makeFrames(24, 3);
  std::vector<std::vector<Segment>> inputs;
  for (const Frame& f : cluttered) {
    std::vector<uint8_t> g(320 * 240), e(320 * 240);
    rgbToInvertedGray(240, 320, f.rgb.data(), g.data());
    laplacianEdges(g.data(), 15, e.data());
    Segment out[256];
    const int n = extractSegments(e.data(), 5.0f, out, 1.0f);
    if (n >= 13 && n <= 20) inputs.emplace_back(out, out + n);
  }
  size_t i = 0;
  long nodes = 0, runs = 0, right = 0;
  std::vector<double> ms;
  for (auto _ : st) {
    std::vector<Segment>& s = inputs[i++ % inputs.size()];
    float best = FLT_MAX;
    const auto t0 = std::chrono::steady_clock::now();
    interpretationSearch(&best, int(s.size()), s.data(), 1.0f, 1.0f, interpretationLeaf);
    ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    nodes += searchLastStats().nodes;
    ++runs;
    right += searchBestLineCount() >= 10;
  }
  std::sort(ms.begin(), ms.end());
  st.counters["median_ms"] = ms[ms.size() / 2];
  st.counters["p90_ms"] = ms[ms.size() * 9 / 10];
  st.counters["frames"] = double(inputs.size());
  st.counters["nodes_per_search"] = double(nodes) / double(runs);
  st.counters["found_10_lines_pct"] = 100.0 * double(right) / double(runs);
}
BENCHMARK(BM_Search_Ours)->Unit(benchmark::kMillisecond)->Iterations(48);

// The search on desk scenes (the pattern on paper among everyday clutter,
// blur, light slope, noise), near and far, tilted to 50 degrees, whole and
// partly out of view: every frame whose extraction gives 13 to 25 segments.
// Reports the median and worst time and how often the labelling is right
// (every labelled segment within 1.5 px of its true line).
struct DeskSearches {
  std::vector<std::vector<Segment>> inputs;
  std::vector<SynthTruth> truths;
  std::vector<std::vector<uint8_t>> greys;
  DeskSearches() {
    SynthModel m;
    synthBuiltinModel(&m);
    for (int i = 0; i < 120; ++i) {
      const double tilt = 25 + (i * 7) % 26, turn = -150 + (i * 37) % 300;
      const double dist = 480 + 40 * (i % 13), shift = (i % 5 == 4) ? 60 + 15 * (i % 7) : 0;
      SynthCamera c = poseCamera(400 + 10 * (i % 7), tilt, turn, -8 + i % 17, dist);
      // Sideways shifts move part of the pattern out of view.
      if (shift > 0) c.T[0] -= shift;
      SynthRenderOptions o;
      synthDeskOptions(&o, uint32_t(300 + i));
      std::vector<uint8_t> rgb(320 * 240 * 3), g(320 * 240), e(320 * 240);
      synthRender(&m, &c, &o, 320, 240, rgb.data(), rgb.size());
      rgbToInvertedGray(240, 320, rgb.data(), g.data());
      laplacianEdges(g.data(), 15, e.data());
      Segment out[256];
      const int n = extractSegments(e.data(), 5.9f, out, 1.0f);
      if (n < 13 || n > 25) continue;
      inputs.emplace_back(out, out + n);
      greys.push_back(g);
      SynthTruth t;
      synthTruth(&m, &c, 320, 240, 10, &t);
      truths.push_back(t);
    }
  }
};

bool linesTrue(const SynthTruth& t, const Segment* lines) {
  for (int L = 0; L < 13; ++L) {
    const Segment& g = lines[L];
    if (g.flag != 1) continue;
    if (!(lineDistance(t.image[L], g.x1, g.y1) < 1.5 && lineDistance(t.image[L], g.x2, g.y2) < 1.5))
      return false;
  }
  return true;
}

// Argument: the node budget (0: the default).
void BM_Search_Desk(benchmark::State& st) {
  Pipeline p;
  static const DeskSearches desk;
  if (st.range(0) > 0) searchSetNodeBudget(st.range(0));
  size_t i = 0;
  long runs = 0, right = 0, segments = 0, truncated = 0, nodes = 0, accepted = 0, acceptedWrong = 0;
  std::vector<double> ms;
  std::vector<uint8_t> edges(320 * 240);
  for (auto _ : st) {
    const size_t k = i++ % desk.inputs.size();
    std::vector<Segment> s = desk.inputs[k];
    float best = FLT_MAX;
    ms.push_back(1e-3 * timed([&] {
                   interpretationSearch(&best, int(s.size()), s.data(), 1.0f, 1.0f,
                                        interpretationLeaf);
                 }));
    segments += long(s.size());
    ++runs;
    nodes += searchLastStats().nodes;
    truncated += searchLastStats().truncated;
    right += searchBestLineCount() > 4 && linesTrue(desk.truths[k], vision.interpretedLines);
    // What the pipeline then keeps: the labelling completed along the
    // model's projection and checked against this frame's edges.
    st.PauseTiming();
    laplacianEdges(desk.greys[k].data(), 15, edges.data());
    Homography H;
    Segment lines[16];
    std::memcpy(lines, vision.interpretedLines, sizeof lines);
    TrackResult r;
    if (searchBestLineCount() > 4 && homographyOfLines(vision.lineModel, lines, &H) &&
        trackFromProjection(vision.lineModel, H, 15, lines, &r)) {
      ++accepted;
      acceptedWrong += !linesTrue(desk.truths[k], lines);
    }
    st.ResumeTiming();
  }
  searchReset();
  std::sort(ms.begin(), ms.end());
  st.counters["median_ms"] = ms[ms.size() / 2];
  st.counters["worst_ms"] = ms.back();
  st.counters["frames"] = double(desk.inputs.size());
  st.counters["segments_mean"] = double(segments) / double(runs);
  st.counters["nodes_mean"] = double(nodes) / double(runs);
  st.counters["truncated_pct"] = 100.0 * double(truncated) / double(runs);
  st.counters["search_right_pct"] = 100.0 * double(right) / double(runs);
  st.counters["accepted_pct"] = 100.0 * double(accepted) / double(runs);
  st.counters["accepted_wrong"] = double(acceptedWrong);
}
BENCHMARK(BM_Search_Desk)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(118)
    ->Arg(0)
    ->Arg(100000)
    ->Arg(30000);

// What the pipeline does with the same desk frames while tracking is off:
// guesses from the long lines checked against the edges, the search on its
// per-frame budget only when no guess explains the picture, and the check
// of what the search found. Timed from the segments to the accepted (or
// refused) labelling; the edges are made beforehand, as the frame's pass
// does. Reports how often the whole step places the pattern, how often the
// placement is wrong, and how often the search had to run; the median and
// worst times on the wall clock and in processor time (cpu_), which a
// loaded machine disturbs less.
void BM_Acquire_Desk(benchmark::State& st) {
  Pipeline p;
  static const DeskSearches desk;
  size_t i = 0;
  long runs = 0, placed = 0, placedWrong = 0, searched = 0, linesSum = 0;
  std::vector<double> ms, cpu;
  std::vector<uint8_t> edges(320 * 240);
  for (auto _ : st) {
    const size_t k = i++ % desk.inputs.size();
    st.PauseTiming();
    laplacianEdges(desk.greys[k].data(), 15, edges.data());
    const std::vector<Segment>& s = desk.inputs[k];
    std::copy(s.begin(), s.end(), vision.leftSegments);
    vision.leftSegmentCount = int(s.size());
    for (Segment& g : vision.interpretedLines)
      g.flag = 0;
    const long before = searchLastStats().nodes;
    searchSetMode(SEARCH_PRUNED);
    st.ResumeTiming();
    const double c0 = threadMicros();
    ms.push_back(1e-3 * timed([&] { acquirePattern(15); }));
    cpu.push_back(1e-3 * (threadMicros() - c0));
    st.PauseTiming();
    ++runs;
    // The stats stay from the last search: a new search changes them.
    const SearchStats after = searchLastStats();
    searched += after.nodes != before || after.leaves != 0;
    int lines = 0;
    for (int L = 0; L < 13; ++L)
      lines += vision.interpretedLines[L].flag == 1;
    if (lines > 0) {
      ++placed;
      linesSum += lines;
      placedWrong += !linesTrue(desk.truths[k], vision.interpretedLines);
    }
    // Forget the search's stats so the next frame tells whether it ran.
    searchReset();
    st.ResumeTiming();
  }
  std::sort(ms.begin(), ms.end());
  st.counters["median_ms"] = ms[ms.size() / 2];
  st.counters["worst_ms"] = ms.back();
  std::sort(cpu.begin(), cpu.end());
  st.counters["cpu_median_ms"] = cpu[cpu.size() / 2];
  st.counters["cpu_worst_ms"] = cpu.back();
  st.counters["frames"] = double(desk.inputs.size());
  st.counters["placed_pct"] = 100.0 * double(placed) / double(runs);
  st.counters["placed_wrong"] = double(placedWrong);
  st.counters["lines_mean"] = placed ? double(linesSum) / double(placed) : 0;
  st.counters["searched_pct"] = 100.0 * double(searched) / double(runs);
}
BENCHMARK(BM_Acquire_Desk)->Unit(benchmark::kMillisecond)->Iterations(118);

// The same desk frames held still in front of the camera: each is fed again
// and again (its segments and edges as extracted once) until a placement
// stands or 10 frames pass, the search carried over from frame to frame.
// Argument 1: guesses and search, as the pipeline runs; 0: the search alone.
// Reports the frames to place (median, worst of those placed), the share
// placed within 5 frames and in all, wrong placements, and the time of each
// frame's step (median, worst).
void BM_Acquire_Desk_Held(benchmark::State& st) {
  Pipeline p;
  static const DeskSearches desk;
  acquireSetGuessing(int(st.range(0)));
  std::vector<uint8_t> edges(320 * 240);
  std::vector<double> ms, framesToPlace;
  long views = 0, placed = 0, within5 = 0, wrong = 0;
  for (auto _ : st) {
    for (size_t k = 0; k < desk.inputs.size(); ++k) {
      searchReset();
      laplacianEdges(desk.greys[k].data(), 15, edges.data());
      const std::vector<Segment>& s = desk.inputs[k];
      ++views;
      for (int f = 1; f <= 10; ++f) {
        std::copy(s.begin(), s.end(), vision.leftSegments);
        vision.leftSegmentCount = int(s.size());
        for (Segment& g : vision.interpretedLines)
          g.flag = 0;
        vision.tracking = 0;
        ms.push_back(1e-3 * timed([&] { acquirePattern(15); }));
        if (vision.tracking == 1) {
          ++placed;
          within5 += f <= 5;
          wrong += !linesTrue(desk.truths[k], vision.interpretedLines);
          framesToPlace.push_back(f);
          break;
        }
      }
    }
  }
  acquireSetGuessing(1);
  searchReset();
  std::sort(ms.begin(), ms.end());
  std::sort(framesToPlace.begin(), framesToPlace.end());
  st.counters["step_median_ms"] = ms[ms.size() / 2];
  st.counters["step_worst_ms"] = ms.back();
  st.counters["views"] = double(desk.inputs.size());
  st.counters["placed_pct"] = 100.0 * double(placed) / double(views);
  st.counters["placed_within_5_pct"] = 100.0 * double(within5) / double(views);
  st.counters["placed_wrong"] = double(wrong);
  st.counters["frames_median"] =
      framesToPlace.empty() ? 0 : framesToPlace[framesToPlace.size() / 2];
  st.counters["frames_worst"] = framesToPlace.empty() ? 0 : framesToPlace.back();
}
BENCHMARK(BM_Acquire_Desk_Held)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(1)->Arg(0);

// One whole left frame while tracking holds, on a slow sequence: grey,
// edges, tracking by the model with its check, pairs, and at stage 3 or 4
// the homography, grid, Tsai and the matrices. Arguments: the stage (3 or
// 4) and the scene (0: plain paper with light noise, 1: the desk). Also the
// grey stage on the same frames in the same run: frame_per_grey is the
// frame's median time over the grey stage's.
void BM_Tracking(benchmark::State& st) {
  Pipeline p;
  const int stage = int(st.range(0));
  const bool desk = st.range(1) != 0;
  std::vector<uint8_t> processed(320 * 240 * 3);
  char status[128];
  int buttons[7] = {0, 0, 0, 0, 0, 1, 0};
  buttons[stage] = 1;
  const float sliders[2] = {0.3f, 0.1f};
  SynthModel m;
  synthBuiltinModel(&m);
  std::vector<std::vector<uint8_t>> seq;
  std::vector<double> focal;
  for (int k = 0; k < 64; ++k) {
    const double a = 2 * M_PI * k / 64;
    SynthCamera c = poseCamera(420, 38 + 5 * std::sin(a), 10 - 10 * std::sin(a), 3, 520);
    SynthRenderOptions o;
    if (desk) {
      synthDeskOptions(&o, uint32_t(k));
    } else {
      synthDefaultOptions(&o);
      o.noiseSigma = 1.5;
      o.seed = uint32_t(k);
    }
    std::vector<uint8_t> rgb(320 * 240 * 3);
    synthRender(&m, &c, &o, 320, 240, rgb.data(), rgb.size());
    seq.push_back(rgb);
    focal.push_back(c.f);
  }
  processLeft(320, 240, seq[0].data(), buttons, sliders, processed.data(), status); // search once
  size_t i = 1;
  long lost = 0;
  double worstFocal = 0;
  // A digest of the placements of the sequence's first pass, so that a
  // change meant to be faster only shows it changed no result.
  uint32_t digest = 2166136261u;
  std::vector<double> us, greyUs, edgeUs;
  std::vector<uint8_t> grey(320 * 240);
  for (auto _ : st) {
    const size_t k = i++ % seq.size();
    us.push_back(timed(
        [&] { processLeft(320, 240, seq[k].data(), buttons, sliders, processed.data(), status); }));
    if (!vision.tracking || !vision.calibrated)
      ++lost;
    else
      worstFocal = std::fmax(worstFocal, std::fabs(vision.focal - focal[k]) / focal[k]);
    if (i <= seq.size()) {
      unsigned char bytes[sizeof vision.trackHomography + sizeof vision.interpretedLines];
      std::memcpy(bytes, &vision.trackHomography, sizeof vision.trackHomography);
      std::memcpy(bytes + sizeof vision.trackHomography, vision.interpretedLines,
                  sizeof vision.interpretedLines);
      for (const unsigned char c : bytes)
        digest = (digest ^ c) * 16777619u;
    }
    // The grey stage alone on the same frame, outside the figure: the
    // frame's time as a multiple of it holds from one machine to another.
    // The edge stage too, as a tracking frame makes it (the Laplacian
    // without the edge picture, and the part of the thresholds relative to
    // the light that the frame measured, measured again on the same
    // picture, so that the next frame keeps what it would have kept), so
    // that the tracking step's own share shows.
    st.PauseTiming();
    greyUs.push_back(timed([&] { rgbToInvertedGray(240, 320, seq[k].data(), grey.data()); }));
    benchmark::DoNotOptimize(grey.data());
    const int part = (vision.trackFrames + contrastRefreshParts - 1) % contrastRefreshParts;
    edgeUs.push_back(timed([&] {
      laplacianOnly(grey.data());
      contrastRefreshThresholds(15, part);
    }));
    st.ResumeTiming();
  }
  double sum = 0;
  for (const double u : us)
    sum += u;
  if (!us.empty()) st.counters["mean_us"] = sum / double(us.size());
  reportTimes(st, us);
  std::sort(greyUs.begin(), greyUs.end());
  if (!greyUs.empty() && greyUs[greyUs.size() / 2] > 0) {
    st.counters["grey_median_us"] = greyUs[greyUs.size() / 2];
    st.counters["frame_per_grey"] = st.counters["median_us"] / greyUs[greyUs.size() / 2];
    std::sort(edgeUs.begin(), edgeUs.end());
    const double g = greyUs[greyUs.size() / 2], e = edgeUs[edgeUs.size() / 2];
    st.counters["edges_median_us"] = e;
    // What tracking adds to a frame past its grey and edge stages.
    st.counters["tracking_per_grey"] = (st.counters["median_us"] - g - e) / g;
  }
  st.counters["frames_not_calibrated"] = double(lost);
  st.counters["worst_focal_error_pct"] = 100 * worstFocal;
  if (i > seq.size()) st.counters["placement_digest"] = double(digest);
}
BENCHMARK(BM_Tracking)->Args({3, 0})->Args({4, 1});

// Whole left frames at stage 4 while the search runs, as shipped (its share
// of a frame ends at its work, the wall clock only guarding a loaded
// machine): a small pattern, a third of the frame's width, whose search
// runs frame after frame, and a hard shadow over about half the pattern
// and 50 degrees of tilt, each view from a fresh start. Reports the
// median and worst frame (wall clock and processor time) and how many
// views were placed within 5 frames.
void BM_SearchFrame(benchmark::State& st) {
  Pipeline p;
  const bool small = st.range(0) == 0;
  SynthModel m;
  synthBuiltinModel(&m);
  std::vector<std::vector<uint8_t>> seq;
  double widthShare = 0;
  for (int k = 0; k < 40; ++k) {
    SynthCamera c = small ? poseCamera(420, 38, 10 + 0.05 * k, 3, 1330)
                          : poseCamera(420, 50, -45 + 0.05 * k, 3, 560);
    SynthRenderOptions o;
    synthDeskOptions(&o, uint32_t(3000 + k));
    o.lineWidth = 2.0, o.ink = 110, o.background = 210, o.blurSigma = 0.8;
    std::vector<uint8_t> rgb(320 * 240 * 3);
    synthRender(&m, &c, &o, 320, 240, rgb.data(), rgb.size());
    double lo = 1e9, hi = -1e9;
    for (double x : {20.0, 320.0})
      for (double y : {20.0, 230.0}) {
        double u = 0, w = 0;
        synthProject(&c, x, y, &u, &w);
        lo = std::fmin(lo, u), hi = std::fmax(hi, u);
      }
    widthShare = (hi - lo) / 320;
    if (!small) // the hard shadow: 40 % of the light beyond a straight edge
      for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
          if (0.88 * (x - 150) - 0.47 * (y - 120) < 0)
            for (int c3 = 0; c3 < 3; ++c3) {
              uint8_t& v = rgb[3 * (size_t(y) * 320 + size_t(x)) + size_t(c3)];
              v = uint8_t(0.4 * v);
            }
    seq.push_back(rgb);
  }
  const int stage4[7] = {0, 0, 0, 0, 1, 1, 0}, stage1[7] = {1, 0, 0, 0, 0, 1, 0};
  const float sliders[2] = {0.3f, 0.1f};
  std::vector<uint8_t> processed(320 * 240 * 3);
  char status[128];
  std::vector<double> ms, cpu;
  long views = 0, within5 = 0;
  for (auto _ : st) {
    for (size_t start = 0; start < seq.size(); start += 8) {
      processLeft(320, 240, seq[start].data(), stage1, sliders, processed.data(), status);
      ++views;
      for (size_t k = start; k < start + 8 && k < seq.size(); ++k) {
        const double c0 = threadMicros();
        const bool searching = vision.tracking == 0;
        const double us = timed([&] {
          processLeft(320, 240, seq[k].data(), stage4, sliders, processed.data(), status);
        });
        if (searching) {
          ms.push_back(1e-3 * us);
          cpu.push_back(1e-3 * (threadMicros() - c0));
        }
        if (vision.tracking == 1 && vision.calibrated == 1) {
          within5 += k - start < 5;
          break;
        }
      }
    }
  }
  std::sort(ms.begin(), ms.end());
  std::sort(cpu.begin(), cpu.end());
  if (!ms.empty()) {
    st.counters["median_ms"] = ms[ms.size() / 2];
    st.counters["worst_ms"] = ms.back();
    st.counters["cpu_median_ms"] = cpu[cpu.size() / 2];
    st.counters["cpu_worst_ms"] = cpu.back();
  }
  st.counters["search_frames"] = double(ms.size());
  st.counters["width_share"] = widthShare;
  st.counters["placed_within_5_pct"] = views ? 100.0 * double(within5) / double(views) : 0;
}
BENCHMARK(BM_SearchFrame)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(0)->Arg(1);

// A busy process beside the benchmark on its processor: forked, pinned to
// the processor this thread runs on (and this thread pinned there too), and
// ended when the load goes out of scope.
struct BusyNeighbour {
  pid_t pid = -1;
  cpu_set_t before{};
  bool pinned = false;
  explicit BusyNeighbour(bool on) {
    if (!on) return;
    const int cpu = sched_getcpu();
    if (cpu < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    pinned = sched_getaffinity(0, sizeof before, &before) == 0 &&
             sched_setaffinity(0, sizeof one, &one) == 0;
    pid = fork();
    if (pid == 0) {
      sched_setaffinity(0, sizeof one, &one);
      volatile unsigned long spin = 0;
      for (;;)
        spin = spin + 1;
    }
  }
  ~BusyNeighbour() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (pinned) sched_setaffinity(0, sizeof before, &before);
  }
};

// Acquisition as a user meets it, with the guard on: views from a fresh
// start, each fed frame after frame until it is placed (at most 10 frames),
// quiet (argument 1 = 0) or beside a busy process on the same processor
// (1). Scenes (argument 0): 0 a brisk hand-held move (6 to 9 px a frame,
// motion blur, JPEG 75), 1 a slow drift with a hard shadow over half the
// pattern (JPEG 75), 2 the small pattern of a third of the width that the
// search works on frame after frame. Reports the search frames' cost (wall
// clock and processor time, median and worst), how often the guard rather
// than the counted work ended a frame's share, and where each view was
// placed: placement_key is the same number quiet and loaded when the same
// frames are placed at the same frames.
void BM_AcquireBesideALoad(benchmark::State& st) {
  Pipeline p;
  const int kind = int(st.range(0));
  SynthModel m;
  synthBuiltinModel(&m);
  std::vector<std::vector<uint8_t>> seq;
  for (int k = 0; k < 40; ++k) {
    const int view = k / 10, f = k % 10;
    SynthCamera c0, c1;
    if (kind == 0) {
      const double speed = 6 + view % 4; // px a frame, about
      c0 = poseCamera(420, 36 + 3 * std::sin(0.4 * f), 10 + 2 * view, 3 + 1.5 * f, 640);
      c1 = poseCamera(420, 36 + 3 * std::sin(0.4 * (f + 1)), 10 + 2 * view, 3 + 1.5 * (f + 1), 640);
      // Sideways in the camera's own frame: about `speed` px a frame.
      c0.T[0] += -60 + speed * 1.2 * f;
      c1.T[0] += -60 + speed * 1.2 * (f + 1);
    } else if (kind == 1) {
      c0 = c1 = poseCamera(420, 38, 10 + 0.3 * f + 3 * view, 3, 560);
      c0.T[0] += 1.0 * f;
      c1.T[0] += 1.0 * f;
    } else {
      c0 = c1 = poseCamera(420, 38, 10 + 0.05 * f + view, 3, 1330);
    }
    SynthScene scene;
    synthDefaultScene(&scene, &c0, 320, 240);
    SynthRenderOptions& o = scene.look;
    synthDeskOptions(&o, uint32_t(3000 + k));
    o.lineWidth = 2.0, o.ink = 110, o.background = 210, o.blurSigma = 0.8;
    if (kind == 0) {
      scene.moving = 1;
      scene.cameraEnd = c1;
    }
    if (kind == 1)
      synthShadowEdge(&scene.shadows[scene.shadowCount++], 170, 20, 170, 230, 400, 0.6, 0);
    if (kind != 2) scene.jpegQuality = 75;
    std::vector<uint8_t> rgb(320 * 240 * 3);
    synthRenderScene(&m, &scene, rgb.data(), rgb.size());
    seq.push_back(rgb);
  }
  const int stage4[7] = {0, 0, 0, 0, 1, 1, 0}, stage1[7] = {1, 0, 0, 0, 0, 1, 0};
  const float sliders[2] = {0.3f, 0.1f};
  std::vector<uint8_t> processed(320 * 240 * 3);
  char status[128];
  std::vector<double> ms, cpu;
  long views = 0, within5 = 0, guarded = 0, key = 0;
  BusyNeighbour load(st.range(1) == 1);
  for (auto _ : st) {
    for (size_t start = 0; start < seq.size(); start += 10) {
      processLeft(320, 240, seq[start].data(), stage1, sliders, processed.data(), status);
      ++views;
      int placedAt = -1;
      for (size_t k = start; k < start + 10; ++k) {
        const bool searching = vision.tracking == 0;
        processLeft(320, 240, seq[k].data(), stage4, sliders, processed.data(), status);
        const AcquireStats a = acquireLastStats();
        if (searching && a.end != ACQUIRE_NO_SEARCH) {
          ms.push_back(a.wallMs);
          cpu.push_back(a.processorMs);
          guarded += a.end == ACQUIRE_BY_PROCESSOR || a.end == ACQUIRE_BY_WALL;
        }
        if (vision.tracking == 1 && vision.calibrated == 1) {
          placedAt = int(k - start);
          break;
        }
      }
      within5 += placedAt >= 0 && placedAt < 5;
      key = 31 * key + placedAt + 1;
    }
  }
  std::sort(ms.begin(), ms.end());
  std::sort(cpu.begin(), cpu.end());
  if (!ms.empty()) {
    st.counters["median_ms"] = ms[ms.size() / 2];
    st.counters["worst_ms"] = ms.back();
    st.counters["cpu_median_ms"] = cpu[cpu.size() / 2];
    st.counters["cpu_worst_ms"] = cpu.back();
  }
  st.counters["search_frames"] = double(ms.size());
  st.counters["guard_ended"] = double(guarded);
  st.counters["placed_within_5_pct"] = views ? 100.0 * double(within5) / double(views) : 0;
  st.counters["placement_key"] = double(key % 1000003);
}
BENCHMARK(BM_AcquireBesideALoad)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->ArgsProduct({{0, 1, 2}, {0, 1}});

} // namespace

BENCHMARK_MAIN();
