// Shared pieces of the AVI tests: frames to record, writing them through
// the imaging library, and ffprobe/ffmpeg as the outside judges.
#pragma once

#include "imaging/zq.h"
#include "imaging/zq_format_factories.h"
#include "tests/imaging/core_testing.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace avi_test {

using imaging_test::run;

constexpr const char* kFfmpeg = "/usr/bin/ffmpeg";
constexpr const char* kFfprobe = "/usr/bin/ffprobe";

inline void registerAvi() {
  // The application registers AVI once; so do the tests, per process.
  static bool done = false;
  if (!done) zqFormatAviRegister();
  done = true;
}

// A picture that changes from frame to frame, smooth as a camera's: two
// gradients and a soft-edged bright band that moves. Packed RGB,
// `channels` bytes a pixel, bottom row first.
inline std::vector<unsigned char> pattern(int w, int h, int frame, int channels = 3) {
  std::vector<unsigned char> p(std::size_t(w) * std::size_t(h) * std::size_t(channels));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* q =
          &p[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * std::size_t(channels)];
      double band = std::cos((x - 11.0 * frame) * 0.05) * std::cos(y * 0.04);
      q[0] = (unsigned char)(x * 255 / (w - 1));
      q[1] = (unsigned char)(y * 255 / (h - 1));
      q[2] = (unsigned char)(127.5 + 127.0 * band);
      if (channels == 4) q[3] = (unsigned char)(255 - x % 256);
    }
  return p;
}

// Rows in the other order (ffmpeg's rgb24 output is top row first).
inline std::vector<unsigned char> flipRows(const std::vector<unsigned char>& p, int w, int h,
                                           int channels) {
  std::vector<unsigned char> out(p.size());
  std::size_t line = std::size_t(w) * std::size_t(channels);
  for (int y = 0; y < h; ++y)
    std::copy(p.begin() + long(std::size_t(y) * line), p.begin() + long(std::size_t(y + 1) * line),
              out.begin() + long(std::size_t(h - 1 - y) * line));
  return out;
}

inline double psnr(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  if (a.size() != b.size() || a.empty()) return 0.0;
  double se = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    double d = double(a[i]) - double(b[i]);
    se += d * d;
  }
  if (se == 0) return 99.0;
  return 10.0 * std::log10(255.0 * 255.0 * double(a.size()) / se);
}

inline ::testing::AssertionResult ffmpegPresent() {
  auto a = imaging_test::judgePresent(kFfmpeg);
  if (!a) return a;
  return imaging_test::judgePresent(kFfprobe);
}

// ffprobe's description of the first video stream, key=value lines, its
// exit status and the errors it printed. Only errors count (-v error): the
// verdict is the status, the counts and whether any error was printed, not
// the wording or repetition of ffmpeg's notices.
struct Probe {
  std::map<std::string, std::string> fields;
  std::string errors;
  int status = -1;
};

inline Probe probe(const std::string& file) {
  Probe p;
  std::string err = file + ".probe.err";
  auto r =
      run(std::string("timeout 120 ") + kFfprobe +
          " -v error -count_frames -select_streams v:0 -show_entries "
          "stream=codec_name,width,height,r_frame_rate,nb_read_frames,pix_fmt,codec_tag_string "
          "-of default=noprint_wrappers=1 '" +
          file + "' 2>'" + err + "'");
  p.status = r.status;
  std::istringstream in(r.output);
  std::string line;
  while (std::getline(in, line)) {
    auto eq = line.find('=');
    if (eq != std::string::npos) p.fields[line.substr(0, eq)] = line.substr(eq + 1);
  }
  auto e = imaging_test::readAll(err);
  p.errors.assign(e.begin(), e.end());
  return p;
}

// All frames decoded by ffmpeg as rgb24, top row first; empty when ffmpeg
// failed. `errors` gets what it printed at the error level: a frame it could
// not decode, a broken chunk (notices about its own pixel formats are below
// that level).
inline std::vector<unsigned char> ffmpegFrames(const std::string& file,
                                               std::string* errors = nullptr) {
  std::string out = file + ".rgb", err = file + ".ffmpeg.err";
  auto r = run(std::string("timeout 120 ") + kFfmpeg + " -nostdin -v error -y -i '" + file +
               "' -map 0:v:0 -f rawvideo -pix_fmt rgb24 '" + out + "' 2>'" + err + "'");
  if (errors) {
    auto e = imaging_test::readAll(err);
    errors->assign(e.begin(), e.end());
  }
  if (r.status != 0) return {};
  return imaging_test::readAll(out);
}

// Writes frames through the imaging library; the error of the first call
// that failed, else 0.
inline int writeAvi(const std::string& name, const char* compression, int w, int h, int color_mode,
                    const std::vector<std::vector<unsigned char>>& frames, float fps = 0.0f) {
  registerAvi();
  int err = 0;
  ZqFile* f = zqFileNew(name.c_str(), "AVI", &err);
  if (!f) return err ? err : -1;
  if (compression) zqFileSetCompression(f, compression);
  if (fps > 0) zqFileSetAttribute(f, "FPS", ZQ_FLOAT, 1, &fps);
  err = zqFileWriteImageInfo(f, w, h, color_mode, ZQ_BYTE);
  for (std::size_t i = 0; err == 0 && i < frames.size(); ++i)
    err = zqFileWriteImageData(f, frames[i].data());
  zqFileClose(f);
  return err;
}

} // namespace avi_test
