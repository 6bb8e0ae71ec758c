// Float to rational conversion shared by the EXIF writer and TGA.
#include "imaging/zq_rational.h"

#include <cmath>

// Tries the exact forms first, n / 1 and then 1 / n, and only then scales by eights.
void zqJpegFloatToRational(float value, std::int64_t* numerator, std::uint32_t* denominator) {
  *numerator = 0;
  *denominator = 1;
  if (std::isnan(value)) return;
  double v = value;
  const double limit = 2147483647.0;
  // Infinity equals its own floor, so it saturates here; zero also leaves here, before the
  // division below.
  if (v == std::floor(v)) {
    *numerator = std::int64_t(v > limit ? limit : v < -limit ? -limit : v);
    return;
  }
  float reciprocal = 1.0f / value;
  if (std::isfinite(reciprocal) && reciprocal == std::floor(reciprocal) && reciprocal > 0.0f &&
      reciprocal <= 4294967295.0f) {
    *numerator = 1;
    *denominator = std::uint32_t(reciprocal);
    return;
  }
  if (v < 0) return;
  std::uint32_t den = 1;
  // For 2.5 this stops at 335544320 / 134217728.
  while (v > 0 && v < 268435456.0 && den < 0x10000000u) {
    v *= 8;
    den *= 8;
  }
  double n = v + 0.5;
  *numerator = std::int64_t(n > limit ? limit : n);
  *denominator = den;
}
