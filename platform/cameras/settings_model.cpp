// Slider positions of a control's range. A range of more steps than the
// slider has positions maps evenly onto them; values stay on the control's
// step, counted from its minimum.
#include "platform/cameras/settings_model.h"

#include <cmath>
#include <cstdio>

namespace {

// Converts between a control's values and slider positions by counting whole steps from the
// control's minimum. Every conversion rests on steps(); bvSettingToPosition clamps a value to a
// step and scales that step's number down to the slider, and bvSettingFromPosition scales it back
// up. The rate functions handle intervals as fractions and compare them by cross multiplication.
constexpr int64_t kMaxPositions = 1000;

// A last partial step is dropped: 0 to 10 by 3 gives 3 steps, so 9 is the highest value reached.
// The subtraction is done in 64 bits because a full 32-bit range would overflow.
int64_t steps(const BvSetting& s) {
  if (s.max <= s.min) return 0;
  const int64_t step = s.step > 0 ? s.step : 1;
  return (static_cast<int64_t>(s.max) - s.min) / step;
}

} // namespace

int32_t bvSettingClamp(const BvSetting& s, int64_t value) {
  if (s.max <= s.min) return s.min;
  if (value <= s.min) return s.min;
  const int64_t step = s.step > 0 ? s.step : 1;
  // Adding half a step rounds to the nearest one: with min 0 and step 4, 6 becomes (6 + 2) / 4 =
  // 2, hence 8.
  int64_t k = (value - s.min + step / 2) / step;
  if (k > steps(s)) k = steps(s);
  return static_cast<int32_t>(s.min + k * step);
}

int bvSettingSliderPositions(const BvSetting& s) {
  const int64_t n = steps(s);
  return static_cast<int>(n < kMaxPositions ? n : kMaxPositions);
}

int bvSettingToPosition(const BvSetting& s, int32_t value) {
  const int64_t n = steps(s), p = bvSettingSliderPositions(s);
  if (n == 0) return 0;
  const int64_t step = s.step > 0 ? s.step : 1;
  const int64_t k = (static_cast<int64_t>(bvSettingClamp(s, value)) - s.min) / step;
  if (n == p) return static_cast<int>(k);
  // Neighbouring values can share a position: of 2000 steps, step 501 gives 250.5, rounded to 251,
  // which converts back to step 502.
  return static_cast<int>(std::llround(static_cast<double>(k) * p / n));
}

int32_t bvSettingFromPosition(const BvSetting& s, int position) {
  const int64_t n = steps(s), p = bvSettingSliderPositions(s);
  if (n == 0) return s.min;
  int64_t pos = position < 0 ? 0 : (position > p ? p : position);
  const int64_t step = s.step > 0 ? s.step : 1;
  const int64_t k = n == p ? pos : std::llround(static_cast<double>(pos) * n / p);
  return static_cast<int32_t>(s.min + k * step);
}

bool bvFrameRateUsable(const BvFrameRate& r) {
  if (r.num == 0 || r.den == 0) return false;
  // Multiplying in 64 bits keeps both limits exact and cannot overflow.
  return uint64_t(r.den) <= uint64_t(r.num) * 1000u && uint64_t(r.num) <= uint64_t(r.den) * 1000u;
}

bool bvFrameRateEqual(const BvFrameRate& a, const BvFrameRate& b) {
  if (a.num == 0 || a.den == 0 || b.num == 0 || b.den == 0) return false;
  return uint64_t(a.num) * b.den == uint64_t(b.num) * a.den;
}

std::string bvFrameRateLabel(const BvFrameRate& r) {
  if (r.num == 0) return "?";
  // Two decimals at most, trailing zeros dropped.
  const long long hundredths = std::llround(100.0 * r.den / r.num);
  char buf[48];
  // 1001/30000 gives 2997 hundredths, "29.97"; 2/15 gives 750, "7.5".
  if (hundredths % 100 == 0)
    std::snprintf(buf, sizeof buf, "%lld", hundredths / 100);
  else if (hundredths % 10 == 0)
    std::snprintf(buf, sizeof buf, "%lld.%lld", hundredths / 100, hundredths % 100 / 10);
  else
    std::snprintf(buf, sizeof buf, "%lld.%02lld", hundredths / 100, hundredths % 100);
  return std::string(buf) + (hundredths == 100 ? " frame a second" : " frames a second");
}
