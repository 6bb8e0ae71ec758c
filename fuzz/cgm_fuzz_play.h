// Shared body of the metafile fuzz targets: the input, behind a prefix that
// selects the encoding, played onto a small memory RGB canvas. The planes
// are the target's own, so any write outside them shows at once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "cgm/cgm.h"
#include "fuzz_memfile.h"
#include "graphics/rz.h"

inline int cgmFuzzPlay(const void* prefix, size_t prefixSize, const uint8_t* data, size_t size) {
  constexpr int kW = 64, kH = 48;
  const FuzzMemFile file(prefix, prefixSize, data, size);
  if (!file.ok()) return 0;
  std::vector<unsigned char> r(kW * kH, 255), g(kW * kH, 255), b(kW * kH, 255);
  char text[128];
  std::snprintf(text, sizeof text, "%dx%d %p %p %p", kW, kH, (void*)r.data(), (void*)g.data(),
                (void*)b.data());
  RzCanvas* c = rzCreateCanvas(rzContextImageRGB(), text);
  if (c) {
    rzActivate(c);
    rzPlay(rzContextCgm(), 0, kW - 1, 0, kH - 1, (void*)file.path());
    rzKillCanvas(c);
  }
  return 0;
}
