// Float to rational, as EXIF and TGA store real values.
#pragma once

#include <cstdint>

// Integers become n / 1, reciprocals of integers 1 / n; other values are
// scaled by powers of 8 until the numerator or the denominator nears 2^28.
// Negative non-integers give 0 / 1; NaN gives 0 / 1; results saturate to
// the 32-bit signed range.
void zqJpegFloatToRational(float value, std::int64_t* numerator, std::uint32_t* denominator);
