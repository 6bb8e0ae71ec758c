// Output checks for the two sides of a benchmark pair: before its timed loop
// each side's output is compared with the other's, and a side whose output
// differs by more than the stated tolerance fails with the worst position
// instead of reporting a figure for different work.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace bvbench {

struct Difference {
  int largest = 0;   // largest absolute byte difference
  size_t where = 0;  // first byte with that difference
  size_t beyond = 0; // bytes differing by more than the tolerance
};

inline Difference compareBytes(const uint8_t* a, const uint8_t* b, size_t n, int tolerance) {
  Difference d;
  for (size_t i = 0; i < n; ++i) {
    const int diff = std::abs(int(a[i]) - int(b[i]));
    if (diff > tolerance) ++d.beyond;
    if (diff > d.largest) {
      d.largest = diff;
      d.where = i;
    }
  }
  return d;
}

// True when both buffers have n bytes each within tolerance of the other's;
// otherwise the benchmark is failed with a message naming what differs. The
// largest difference is kept as the counter max_diff either way.
inline bool agree(benchmark::State& st, const char* what, const uint8_t* ours, size_t oursSize,
                  const uint8_t* peer, size_t peerSize, int tolerance) {
  if (oursSize != peerSize) {
    st.SkipWithError((std::string(what) + ": sizes differ (" + std::to_string(oursSize) + " and " +
                      std::to_string(peerSize) + " bytes)")
                         .c_str());
    return false;
  }
  const Difference d = compareBytes(ours, peer, oursSize, tolerance);
  st.counters["max_diff"] = d.largest;
  if (d.beyond == 0) return true;
  st.SkipWithError((std::string(what) + ": " + std::to_string(d.beyond) +
                    " bytes differ by more than " + std::to_string(tolerance) + ", up to " +
                    std::to_string(d.largest) + " at byte " + std::to_string(d.where))
                       .c_str());
  return false;
}

} // namespace bvbench
