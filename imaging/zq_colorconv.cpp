// Colour conversion to RGB. Intermediate values and constants are single
// precision, so results are the same bytes everywhere (no contraction).
// Clamps are written so that a NaN ends as 0.
#include "imaging/zq_colorconv.h"

#include "imaging/zq.h"

#include <cmath>
#include <cstdint>

namespace {
// Turns one pixel into RGB, overwriting its first three samples. Integer pixels enter through
// intToRgb, which does CMYK and YCbCr in the sample's own range and hands Lab, Luv and XYZ to
// cieToRgb. Float pixels take the same two routes in zqColorToRgbFloat. cieToRgb works on unit
// floats, with toUnit and fromUnit converting at its ends. Range gives each integer type its
// largest sample M and its chroma midpoint O.
template <typename T> struct Range;
template <> struct Range<unsigned char> { static constexpr std::int64_t M = 255, O = 128; };
template <> struct Range<unsigned short> { static constexpr std::int64_t M = 65535, O = 32768; };
template <> struct Range<int> { static constexpr std::int64_t M = 16777215, O = 8388608; };

float clamp01(float x) {
  return !(x > 0.0f) ? 0.0f : x > 1.0f ? 1.0f : x;
}

// Maps an integer sample to the middle of its step, with both ends exact: byte 128 gives 128.5 /
// 256 = 0.50195, while 0 gives 0 and 255 gives 1.
template <typename T> float toUnit(T v) {
  constexpr std::int64_t M = Range<T>::M;
  if (v <= 0) return 0.0f;
  if (std::int64_t(v) >= M) return 1.0f;
  return (float(v) + 0.5f) / (float(M) + 1.0f);
}
float toUnit(float v) {
  return v;
}

// Inverse of toUnit by truncation: 0.50195 * 256 = 128.5 comes back as 128. Values from 1 up are
// caught first, since 1.0 * 256 would not fit a byte.
template <typename T> T fromUnit(float x) {
  constexpr std::int64_t M = Range<T>::M;
  if (!(x > 0.0f)) return 0;
  if (x >= 1.0f) return T(M);
  return T(std::int64_t(x * (float(M) + 1.0f)));
}
template <> float fromUnit<float>(float x) {
  return x;
}

// Undoes the Lab lightness function: a cube above the threshold and a straight line below it,
// which reaches 0 at t = 0.13793103.
float labG(float t) {
  return t > 0.20689f ? t * t * t : (t - 0.13793103f) * 0.1284f;
}

float srgbCurve(float c) {
  return c < 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

// Lab, Luv and XYZ through CIE XYZ, linear RGB and the sRGB curve.
template <typename T> void cieToRgb(int space, T* p) {
  float X, Y, Z;
  if (space == ZQ_XYZ) {
    X = toUnit(p[0]);
    Y = toUnit(p[1]);
    Z = toUnit(p[2]);
  } else {
    float L = toUnit(p[0]), a = toUnit(p[1]) - 0.5f, b = toUnit(p[2]) - 0.5f;
    // The factor is 1 / 1.16, so L = 1 gives labG(1) = 1, full luminance.
    Y = labG((L + 0.16f) * 0.862069f);
    if (space == ZQ_LAB) {
      float fy = Y > 0.008856f ? std::pow(Y, 1.0f / 3.0f) : 7.787f * Y + 0.13793103f;
      X = labG(fy + 0.4f * a) * 0.9505f;
      Z = labG(fy - b) * 1.089f;
    } else {
      float U = 0.1978f, V = 0.4683f;
      // Black has no chromaticity and would divide by zero, so the white point's U and V stay in
      // use.
      if (L != 0.0f) {
        U = a / (6.5f * L) + 0.1978f;
        V = b / (6.5f * L) + 0.4683f;
      }
      // V is the divisor of both formulas below.
      if (V == 0.0f) {
        X = Z = 0.0f;
      } else {
        X = Y * 9.0f * U / (4.0f * V);
        Z = Y * (12.0f - 3.0f * U - 20.0f * V) / (4.0f * V);
      }
    }
  }
  // Colours outside the RGB gamut are cut to 0..1 here, before the curve, so std::pow gets no
  // negative base.
  float r = clamp01(3.2406f * X - 1.5372f * Y - 0.4986f * Z);
  float g = clamp01(-0.9689f * X + 1.8758f * Y + 0.0415f * Z);
  float b = clamp01(0.0557f * X - 0.204f * Y + 1.057f * Z);
  p[0] = fromUnit<T>(srgbCurve(r));
  p[1] = fromUnit<T>(srgbCurve(g));
  p[2] = fromUnit<T>(srgbCurve(b));
}

// An int sample can be negative or above M; bounding it keeps the CMYK products within 0..M * M,
// which 64 bits hold.
template <typename T> std::int64_t clampInt(T v) {
  std::int64_t x = std::int64_t(v);
  return x < 0 ? 0 : x > Range<T>::M ? Range<T>::M : x;
}

template <typename T> void intToRgb(int space, T* p) {
  constexpr std::int64_t M = Range<T>::M;
  if (space == ZQ_CMYK) {
    // CMYK needs a fourth sample, which is read but not changed. With bytes C = 0 and K = 55, w is
    // 200 and red becomes 255 * 200 / 255 = 200.
    std::int64_t w = M - clampInt(p[3]);
    p[0] = T((M - clampInt(p[0])) * w / M);
    p[1] = T((M - clampInt(p[1])) * w / M);
    p[2] = T((M - clampInt(p[2])) * w / M);
  } else if (space == ZQ_YCBCR) {
    // All three samples are read before the loop below overwrites them.
    float y = float(p[0]), cb = float(p[1]) - float(Range<T>::O),
          cr = float(p[2]) - float(Range<T>::O);
    float rgb[3] = {y + 1.402f * cr, y - 0.344f * cb - 0.714f * cr, y + 1.772f * cb};
    for (int i = 0; i < 3; ++i) {
      float v = rgb[i];
      v = !(v > 0.0f) ? 0.0f : v > float(M) ? float(M) : v;
      p[i] = T(std::int64_t(v));
    }
  } else if (space == ZQ_LAB || space == ZQ_LUV || space == ZQ_XYZ) {
    cieToRgb(space, p);
  }
}
} // namespace

void zqColorToRgbByte(int space, unsigned char* pixel) {
  intToRgb(space, pixel);
}
void zqColorToRgbUShort(int space, unsigned short* pixel) {
  intToRgb(space, pixel);
}
void zqColorToRgbInt(int space, int* pixel) {
  intToRgb(space, pixel);
}

// Float samples are taken as 0..1 with chroma centred on 0.5. The CMYK results are not clamped, so
// they stay in 0..1 only if the inputs do.
void zqColorToRgbFloat(int space, float* p) {
  if (space == ZQ_CMYK) {
    float w = 1.0f - p[3];
    p[0] = (1.0f - p[0]) * w;
    p[1] = (1.0f - p[1]) * w;
    p[2] = (1.0f - p[2]) * w;
  } else if (space == ZQ_YCBCR) {
    float y = p[0], cb = p[1] - 0.5f, cr = p[2] - 0.5f;
    p[0] = clamp01(y + 1.402f * cr);
    p[1] = clamp01(y - 0.344f * cb - 0.714f * cr);
    p[2] = clamp01(y + 1.772f * cb);
  } else if (space == ZQ_LAB || space == ZQ_LUV || space == ZQ_XYZ) {
    cieToRgb(space, p);
  }
}
