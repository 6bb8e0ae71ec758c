// The virtual cameras' own settings as controls, and what brightness,
// contrast and noise do to the frames they draw. The settings belong to the
// camera's index, so they outlive a bind as a real device's do.
#include "platform/cameras/settings_model.h"
#include "platform/cameras/virtual_settings.h"

namespace {

// Lists, checks and changes the settings held for each virtual camera index, reached through
// bvVirtualWithSettings. The frame rate has two ways in, the menu control and the interval
// functions; both use kRates and end in bvVirtualSetControl, so they cannot disagree.
// bvVirtualAdjust stands apart: it works only on the pixels and values it is handed.
enum : uint32_t { kBrightness = 1, kContrast, kNoise, kMotion, kRate };

const int kRates[] = {5, 10, 15, 30};

BvSetting integer(uint32_t id, const char* name, int32_t min, int32_t max, int32_t def,
                  int32_t value) {
  BvSetting s;
  s.id = id;
  s.type = BV_SETTING_INTEGER;
  s.name = name;
  s.min = min;
  s.max = max;
  s.step = 1;
  s.def = def;
  s.value = value;
  return s;
}

inline uint8_t clip(int v) {
  return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

} // namespace

int bvVirtualListControls(int v, std::vector<BvSetting>* out) try {
  BvVirtualSettings now;
  // Only copies inside the callback; the list, which allocates, is built afterwards from the copy.
  bvVirtualWithSettings(v, [&](BvVirtualSettings& s) {
    now.brightness = s.brightness;
    now.contrast = s.contrast;
    now.noise = s.noise;
    now.motion = s.motion;
    now.rate = s.rate;
  });
  out->clear();
  out->push_back(integer(kBrightness, "Brightness", -100, 100, 0, now.brightness));
  out->push_back(integer(kContrast, "Contrast", 0, 200, 100, now.contrast));
  out->push_back(integer(kNoise, "Noise", 0, 50, 0, now.noise));
  BvSetting motion;
  motion.id = kMotion;
  motion.type = BV_SETTING_BOOLEAN;
  motion.name = "Motion";
  // The minimum of 0 and the step of 1 come from BvSetting's defaults.
  motion.max = 1;
  motion.def = 1;
  motion.value = now.motion;
  out->push_back(motion);
  BvSetting rate;
  rate.id = kRate;
  rate.type = BV_SETTING_MENU;
  rate.name = "Frame Rate";
  // Menu values are the rates themselves, not indexes; both limits must follow kRates when it
  // changes.
  rate.min = kRates[0];
  rate.max = 30;
  rate.def = 30;
  rate.value = now.rate;
  for (int r : kRates)
    rate.choices.push_back(BvSettingChoice{r, std::to_string(r) + " frames a second"});
  out->push_back(rate);
  return BV_SETTING_DONE;
} catch (...) {
  return BV_SETTING_REFUSED;
}

int bvVirtualSetControl(int v, uint32_t id, int32_t value) {
  // Stays refused unless a case runs to its end: the returns below leave only the callback.
  int ok = BV_SETTING_REFUSED;
  bvVirtualWithSettings(v, [&](BvVirtualSettings& s) {
    switch (id) {
    case kBrightness:
      // Out of range is refused, not clamped. These limits repeat those in bvVirtualListControls
      // and must change with them.
      if (value < -100 || value > 100) return;
      s.brightness = value;
      break;
    case kContrast:
      if (value < 0 || value > 200) return;
      s.contrast = value;
      break;
    case kNoise:
      if (value < 0 || value > 50) return;
      s.noise = value;
      break;
    case kMotion:
      if (value != 0 && value != 1) return;
      s.motion = value;
      break;
    case kRate: {
      bool known = false;
      for (int r : kRates)
        known = known || r == value;
      if (!known) return;
      s.rate = value;
      break;
    }
    default: return;
    }
    ok = BV_SETTING_DONE;
  });
  return ok;
}

void bvVirtualAdjust(uint8_t* data, size_t bytes, int brightness, int contrast, int noise,
                     long seed) {
  // These values would leave every byte as it is, so the loop is skipped.
  if (brightness == 0 && contrast == 100 && noise == 0) return;
  uint32_t state = static_cast<uint32_t>(seed) * 2654435761u + 0x9E3779B9u;
  // Xorshift never leaves zero, which would turn the noise into a constant offset.
  if (state == 0) state = 1;
  for (size_t i = 0; i < bytes; ++i) {
    // Contrast scales the distance from mid-grey 128: byte 200 at contrast 150 and brightness 10
    // gives 72 * 150 / 100 + 128 + 10 = 246.
    int c = (static_cast<int>(data[i]) - 128) * contrast / 100 + 128 + brightness;
    if (noise) {
      state ^= state << 13; // xorshift: cheap, and the same noise for the same frame
      state ^= state >> 17;
      state ^= state << 5;
      // Noise 5 takes the remainder by 11, 0 to 10, and shifts it to -5 to 5.
      c += static_cast<int>(state % static_cast<uint32_t>(2 * noise + 1)) - noise;
    }
    // Without the clip, sums outside 0 to 255 would wrap, turning bright pixels dark.
    data[i] = clip(c);
  }
}

std::vector<BvFrameRate> bvVirtualFrameRates() {
  std::vector<BvFrameRate> out;
  // Runs backwards through the ascending table so the shortest interval, 1/30, comes first. The
  // test precedes the decrement, so the unsigned index ends properly after 0.
  for (size_t i = sizeof kRates / sizeof kRates[0]; i-- > 0;)
    out.push_back(BvFrameRate{1, static_cast<uint32_t>(kRates[i])});
  return out;
}

BvFrameRate bvVirtualCurrentRate(int v) {
  // Remains the answer if the callback is not run.
  int rate = 30;
  bvVirtualWithSettings(v, [&](BvVirtualSettings& s) { rate = s.rate; });
  return BvFrameRate{1, static_cast<uint32_t>(rate)};
}

// Matches by value, so 2/30 selects 15 frames a second; an interval with a zero term matches
// nothing and is refused.
int bvVirtualSelectRate(int v, const BvFrameRate& r) {
  for (int k : kRates)
    if (bvFrameRateEqual(r, BvFrameRate{1, static_cast<uint32_t>(k)}))
      return bvVirtualSetControl(v, kRate, k);
  return BV_SETTING_REFUSED;
}
