// A recording canvas context for the 2D graphics library: every driver slot
// appends "name(arguments)" to its recorder's log. Size, resolution, bits per
// pixel and y direction are settable, and creation, activation and update
// can be refused. Slots can be left at the library's defaults.
#pragma once

#include <bitset>
#include <map>
#include <string>
#include <vector>

#include "graphics/rz_driver.h"

struct RzRecordingConfig {
  int width = 100, height = 80;
  double xRes = 4.0, yRes = 4.0; // pixels per millimetre
  int bpp = 24;
  int invertY = 0;
  bool refuseCreate = false;
  bool refuseActivate = false;
  bool refuseUpdate = false;
  std::bitset<69> keepDefault;              // slots left as the library set them
  std::map<std::string, long> reply;        // setter slots answering another value
  int fontDim[4] = {9, 14, 11, 3};          // maximum width, height, ascent, descent
  int charWidth = 7;                        // textSize: characters x charWidth
  unsigned char backdrop[3] = {10, 20, 30}; // what getImageRGB reads
};

struct RzRecordedImage {
  int iw = 0, ih = 0;
  std::vector<unsigned char> r, g, b, a, index;
  std::vector<long> colours;
};

struct RzRecorder {
  RzRecordingConfig config;
  std::vector<std::string> log;
  RzRecordedImage lastImage; // copy of the planes of the last image put
  bool killed = false;
  int liveImages = 0;

  // Log entries beginning with the given slot name, in order.
  std::vector<std::string> calls(const std::string& slot) const;
  void clear() { log.clear(); }
};

RzContext** rzRecordingContext();
// The recorder of the canvas that is active in the recording driver, or null.
RzRecorder* rzRecordingCurrent();
