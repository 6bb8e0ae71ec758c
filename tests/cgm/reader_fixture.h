// Shared pieces of the metafile reader tests: a binary element builder, a
// temporary folder, and a play onto a recording canvas that reports the
// player's result, the canvas log and a text snapshot of the player state.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cgm/cgm.h"
#include "cgm/player/player_state.h"
#include "graphics/rz.h"
#include "support/rz_recording.h"

namespace cgmtest {

using Bytes = std::vector<unsigned char>;

// High byte first, as binary metafiles require on any host. Bits above the sixteenth are dropped
// by the casts.
inline void put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<unsigned char>(v >> 8));
  b.push_back(static_cast<unsigned char>(v));
}
// Keeps the low eight bits only.
inline void put8(Bytes& b, uint32_t v) {
  b.push_back(static_cast<unsigned char>(v));
}
// Upper half first, so 0x00028000 goes out as 00 02 80 00.
inline void put32(Bytes& b, uint32_t v) {
  put16(b, v >> 16);
  put16(b, v & 0xFFFF);
}
// Writes only the short string form, so s must stay below 255 characters: a length byte of 255
// announces the long form, and 256 would wrap to 0.
inline void putString(Bytes& b, const std::string& s) {
  put8(b, static_cast<uint32_t>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}
// Fixed 16.16, the default real precision.
inline void putFixed(Bytes& b, double v) {
  // The signed 64-bit step makes negative values work: -1.0 becomes -65536 and then FFFF0000.
  // Converting a negative double straight to an unsigned type is undefined. Digits beyond 1/65536
  // are cut towards zero.
  const int64_t scaled = static_cast<int64_t>(v * 65536.0);
  put32(b, static_cast<uint32_t>(scaled));
}
// The list holds copies of its parts, so b = cat({b, more}) is a valid way to append.
inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One element: short form up to 30 bytes, long form in partitions of at
// most `partition` bytes beyond that, each odd partition padded.
inline Bytes element(int cls, int id, const Bytes& params, uint32_t partition = 32766) {
  // No parameter is checked against the class or id, which lets the tests build elements that do
  // not exist or are malformed inside. For the long form, partition must be from 1 to 32767: zero
  // would make no progress, and a larger length would run into the continuation bit.
  Bytes out;
  // Class in the top four bits, id in the next seven, length in the last five. Class 5, id 1 with
  // two bytes gives 0x5022.
  const uint32_t word = (static_cast<uint32_t>(cls) << 12) | (static_cast<uint32_t>(id) << 5);
  // A length field of 31 marks the long form, which is why 30 is the most that the short form can
  // state.
  if (params.size() < 31) {
    put16(out, word | static_cast<uint32_t>(params.size()));
    out.insert(out.end(), params.begin(), params.end());
    // The pad byte keeps the next header at an even offset. It is not counted in the length, so a
    // reader has to skip it by itself.
    if (params.size() & 1) out.push_back(0);
    return out;
  }
  put16(out, word | 31);
  size_t at = 0;
  do {
    const size_t n = std::min<size_t>(partition, params.size() - at);
    const bool more = at + n < params.size();
    // The top bit says that another partition follows. With 40000 bytes and the default size the
    // length words are 0xFFFE for the first 32766 bytes and 0x1C42 for the remaining 7234.
    put16(out, static_cast<uint32_t>(n) | (more ? 0x8000u : 0u));
    out.insert(out.end(), params.begin() + static_cast<long>(at),
               params.begin() + static_cast<long>(at + n));
    if (n & 1) out.push_back(0);
    at += n;
  } while (at < params.size());
  return out;
}

// The mask keeps the two's complement form of a negative value within sixteen bits.
inline Bytes i16(int v) {
  Bytes b;
  put16(b, static_cast<uint32_t>(v) & 0xFFFF);
  return b;
}
inline Bytes point16(int x, int y) {
  return cat({i16(x), i16(y)});
}

// BEGMF "t" ... ENDMF around the given elements.
inline Bytes metafile(std::initializer_list<Bytes> elements) {
  // Adds no picture delimiters; a caller that wants an open picture passes them among the
  // elements.
  Bytes name;
  putString(name, "t");
  Bytes out = element(0, 1, name);
  for (const Bytes& e : elements)
    out.insert(out.end(), e.begin(), e.end());
  const Bytes end = element(0, 2, {});
  out.insert(out.end(), end.begin(), end.end());
  return out;
}

// Owns the folder and each file written through it, and removes both when the test ends, also
// after a failed assertion.
class TempDir {
public:
  TempDir() {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/cgm-reader-XXXXXX";
    const char* made = mkdtemp(pattern);
    dir_ = made ? made : "/tmp";
  }
  ~TempDir() {
    // Files go first because rmdir only removes an empty folder. A name written several times is
    // listed several times; the later removals find nothing and their result is ignored.
    for (const std::string& f : files_)
      std::remove(f.c_str());
    rmdir(dir_.c_str());
  }
  // An existing file of that name is replaced. A failed open is not reported here: the path is
  // returned all the same, and the play that follows has to show the problem.
  std::string write(const std::string& name, const void* data, size_t size) {
    const std::string path = dir_ + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
      // Empty data still leaves an empty file behind, without handing fwrite the possibly null
      // pointer of an empty vector.
      if (size) std::fwrite(data, 1, size, f);
      std::fclose(f);
    }
    files_.push_back(path);
    return path;
  }
  std::string write(const std::string& name, const Bytes& b) {
    return write(name, b.data(), b.size());
  }
  // The length comes from size(), so bytes that are not printable text are written unchanged.
  std::string write(const std::string& name, const std::string& s) {
    return write(name, s.data(), s.size());
  }

private:
  std::string dir_;
  std::vector<std::string> files_;
};

inline std::string colour(const CgmColour& c) {
  return std::to_string(c.r) + "/" + std::to_string(c.g) + "/" + std::to_string(c.b);
}

// The state an element can leave behind, the same in both encodings.
inline std::string snapshot() {
  // Reads the two globals, so it describes the latest play. A field that is not printed here can
  // differ between encodings without any comparison noticing.
  const CgmPlayer& p = cgmPlayer;
  const CgmAttributes& a = cgmAttributes;
  // snprintf cuts a longer text instead of overrunning the buffer, and the part cut off would then
  // not be compared. With %g, numbers that agree to six significant digits look equal.
  char buf[2048];
  std::snprintf(
      buf, sizeof buf,
      "ext %g %g %g %g win %g %g %g %g scale %g %g vis %g %g %g %g sm %d mf %g mm %d vt %d "
      "cm %d wm %d %d %d cvx %s %s bg %s aux %s tr %d clip %g %g %g %g %d | "
      "line %d %d %g %s mk %d %d %g %s txt %d %d tf %d %d tp %d ce %g cs %g tc %s ch %g "
      "up %g %g base %g %g path %d al %d %d %g %g fill %d %d %s hatch %d pat %d ref %g %g "
      "ps %g %g %g %g edge %d %d %g %s %d",
      p.vdcExtent[0].x, p.vdcExtent[0].y, p.vdcExtent[1].x, p.vdcExtent[1].y, p.vdcWindow.xmin,
      p.vdcWindow.xmax, p.vdcWindow.ymin, p.vdcWindow.ymax, p.scaleX, p.scaleY, p.visibleBox.xmin,
      p.visibleBox.xmax, p.visibleBox.ymin, p.visibleBox.ymax, p.scaleMode, p.metricFactor,
      p.mappingMode, p.vdcType, p.colourMode, p.lineWidthMode, p.markerSizeMode, p.edgeWidthMode,
      colour(p.colourValueMin).c_str(), colour(p.colourValueMax).c_str(),
      colour(p.backgroundColour).c_str(), colour(p.auxColour).c_str(), p.transparency,
      p.clipRect[0].x, p.clipRect[0].y, p.clipRect[1].x, p.clipRect[1].y, p.clipIndicator,
      a.lineIndex, a.lineType, a.lineWidth, colour(a.lineColour).c_str(), a.markerIndex,
      a.markerType, a.markerSize, colour(a.markerColour).c_str(), a.textIndex, a.fontIndex,
      a.typeface, a.fontStyle, a.textPrecision, a.charExpansion, a.charSpacing,
      colour(a.textColour).c_str(), a.charHeight, a.charUp[0], a.charUp[1], a.charBase[0],
      a.charBase[1], a.textPath, a.textAlignH, a.textAlignV, a.textAlignContH, a.textAlignContV,
      a.fillIndex, a.interiorStyle, colour(a.fillColour).c_str(), a.hatchIndex, a.patternIndex,
      a.fillRefPoint.x, a.fillRefPoint.y, a.patternSize[0], a.patternSize[1], a.patternSize[2],
      a.patternSize[3], a.edgeIndex, a.edgeType, a.edgeWidth, colour(a.edgeColour).c_str(),
      a.edgeVisibility);
  return buf;
}

struct Played {
  int result = 0;
  // Only the pointer is kept, not a copy of the text. It is null unless the play broke off.
  const char* reason = nullptr; // cgmFailReason right after the play
  std::vector<std::string> log;
  std::string state;
};

// Plays the file onto a fresh recording canvas through the 400 x 200 viewport.
inline Played playFile(const std::string& path) {
  // The canvas is given the recorder's address, so the recorder must outlive it; it is declared
  // first and the canvas is killed before the return.
  RzRecorder recorder;
  RzCanvas* canvas = rzCreateCanvas(rzRecordingContext(), &recorder);
  Played out;
  if (!canvas) {
    // Without a canvas there is nothing to play on. This value makes a check for result 0 fail
    // instead of letting a null canvas be used.
    out.result = -99;
    return out;
  }
  // cgmPlayFile takes no canvas, so the one to draw on must be active before the call.
  rzActivate(canvas);
  // Drops whatever creating and activating the canvas recorded, leaving only the calls of the play
  // itself.
  recorder.clear();
  out.result = cgmPlayFile(path.c_str(), 0, 400, 0, 200);
  out.reason = cgmFailReason();
  // Copied before the canvas is killed, so that nothing recorded during its destruction gets into
  // the comparison.
  out.log = recorder.log;
  out.state = snapshot();
  rzKillCanvas(canvas);
  return out;
}

} // namespace cgmtest
