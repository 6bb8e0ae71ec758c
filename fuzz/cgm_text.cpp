// Fuzz target: the input, behind a BEGMF element, played as a clear-text
// metafile onto a small memory RGB canvas. The planes are the target's own,
// so any write outside them shows at once.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cgm/cgm.h"
#include "graphics/rz.h"

namespace {
constexpr int kW = 64, kH = 48;

std::string scratchPath() {
  return "/tmp/fuzz_cgm_text_" + std::to_string(getpid()) + ".cgm";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = scratchPath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  const char begin[] = "BEGMF 'f';\n";
  std::fwrite(begin, 1, sizeof begin - 1, f);
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  std::vector<unsigned char> r(kW * kH, 255), g(kW * kH, 255), b(kW * kH, 255);
  char text[128];
  std::snprintf(text, sizeof text, "%dx%d %p %p %p", kW, kH, (void*)r.data(), (void*)g.data(),
                (void*)b.data());
  RzCanvas* c = rzCreateCanvas(rzContextImageRGB(), text);
  if (c) {
    rzActivate(c);
    rzPlay(rzContextCgm(), 0, kW - 1, 0, kH - 1, (void*)path.c_str());
    rzKillCanvas(c);
  }
  std::remove(path.c_str());
  return 0;
}
