// Slider positions of a control's range. A range of more steps than the
// slider has positions maps evenly onto them; values stay on the control's
// step, counted from its minimum.
#include "platform/capture/settings_model.h"

#include <cmath>

namespace {

constexpr int64_t kMaxPositions = 1000;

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
