// Test helper: a canvas on the recording context, killed at the end.
#pragma once

#include <gtest/gtest.h>

#include "graphics/rz.h"
#include "support/rz_recording.h"

class RecordingCanvas : public ::testing::Test {
protected:
  RzRecorder rec;
  RzCanvas* canvas = nullptr;

  // Creates and activates the canvas, then forgets the creation's calls.
  void open() {
    canvas = rzCreateCanvas(rzRecordingContext(), &rec);
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(rzActivate(canvas), 0);
    rec.clear();
  }
  RzCanvasRecord* record() { return canvas->record; }
  void TearDown() override {
    if (canvas) rzKillCanvas(canvas);
    rzActivate(nullptr);
  }
};
