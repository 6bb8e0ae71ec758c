// Test helpers of the metafile player: a recording canvas with a play state
// started on a viewport (no file), and readers of the recorded calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cgm/player/player_internal.h"
#include "cgm/player/player_state.h"
#include "graphics/rz.h"
#include "support/rz_recording.h"

class PlayerOnRecording : public ::testing::Test {
protected:
  RzRecorder rec;
  RzCanvas* canvas = nullptr;

  // A canvas of w x h pixels at res pixels per millimetre and a play state
  // on the viewport; the calls made so far are forgotten.
  void start(int w, int h, int xmin, int xmax, int ymin, int ymax, double res = 4.0) {
    rec.config.width = w;
    rec.config.height = h;
    rec.config.xRes = rec.config.yRes = res;
    canvas = rzCreateCanvas(rzRecordingContext(), &rec);
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(rzActivate(canvas), 0);
    ASSERT_EQ(cgmPlayerStart(xmin, xmax, ymin, ymax, 1), 0);
    rec.clear();
  }
  // Extent (0,0)-(w,h) on a viewport of the same size: one VDC unit a pixel.
  void startPixels(int w = 200, int h = 200) {
    start(w, h, 0, w, 0, h);
    ASSERT_EQ(cgmSetVdcExtent({0, 0}, {(double)w, (double)h}), 0);
    rec.clear();
  }
  void TearDown() override {
    cgmPlayerStop();
    if (canvas) rzKillCanvas(canvas);
    rzActivate(nullptr);
  }
  std::vector<std::string> calls(const char* slot) const { return rec.calls(slot); }
  // The drawing calls only, in order.
  std::vector<std::string> drawing() const {
    std::vector<std::string> out;
    for (const std::string& s : rec.log)
      for (const char* k : {"poly(", "line(", "mark(", "text(", "putImageRectRGB(", "pixel("})
        if (s.rfind(k, 0) == 0) out.push_back(s);
    return out;
  }
};

// Vertex count of a logged "poly(mode,n:...)" call.
inline int polyCount(const std::string& call) {
  int mode = 0, n = 0;
  return std::sscanf(call.c_str(), "poly(%d,%d:", &mode, &n) == 2 ? n : -1;
}

// The i-th vertex of a logged poly call.
inline std::pair<int, int> polyVertex(const std::string& call, int i) {
  size_t at = call.find(':');
  for (int k = 0; k < i && at != std::string::npos; k++)
    at = call.find(' ', at + 1);
  int x = 0, y = 0;
  if (at != std::string::npos) std::sscanf(call.c_str() + at + 1, "%d,%d", &x, &y);
  return {x, y};
}
