// What a device's settings frames show and change: its controls as it lists
// them (with their kinds, ranges, menus, values and whether they can be
// changed now), and its formats and frame sizes. Each backend answers
// through a BvSettingsPort; the frames (settings_frame.h) know nothing else
// of the device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum BvSettingType {
  BV_SETTING_INTEGER = 1, // a slider with its value
  BV_SETTING_BOOLEAN,     // a check box
  BV_SETTING_MENU,        // a list of named choices
  BV_SETTING_BUTTON,      // an action, no value
  BV_SETTING_HEADING,     // the title of the controls that follow
};

enum BvSettingFlag : unsigned {
  BV_SETTING_INACTIVE = 1,   // governed by an automatic mode just now
  BV_SETTING_READ_ONLY = 2,  // shown, never changed
  BV_SETTING_GRABBED = 4,    // busy (for instance while the device streams)
  BV_SETTING_VOLATILE = 8,   // the device changes its value by itself
  BV_SETTING_WRITE_ONLY = 16 // its value cannot be read back
};

struct BvSettingChoice {
  int32_t value;     // what selecting it sets
  std::string label; // Latin-1
};

struct BvSetting {
  uint32_t id = 0;
  int type = BV_SETTING_INTEGER;
  std::string name; // Latin-1
  int32_t min = 0, max = 0, step = 1, def = 0;
  int32_t value = 0;
  unsigned flags = 0;
  std::vector<BvSettingChoice> choices; // menus only
};

// A frame interval: num / den seconds a frame.
struct BvFrameRate {
  uint32_t num = 0, den = 0;
};

// One capability of the stream configuration, as the format page lists it.
struct BvFormatChoice {
  std::string group; // the pixel format, as the device names it
  int width = 0, height = 0;
  int capability = 0;             // its index among the capabilities
  std::vector<BvFrameRate> rates; // what the device offers at it; empty: it chooses itself
};

enum BvSettingAnswer {
  BV_SETTING_DONE = 1,
  BV_SETTING_REFUSED = 0, // the device refused (or the value is not allowed)
  BV_SETTING_GONE = -1,   // the device is no longer there
};

class BvSettingsPort {
public:
  virtual ~BvSettingsPort() = default;
  // The controls in the device's order, values included; a BvSettingAnswer.
  virtual int listSettings(std::vector<BvSetting>* out) = 0;
  virtual int setSetting(uint32_t id, int32_t value) = 0;
  // The capabilities and the one in use (-1 when none matches).
  virtual int listFormats(std::vector<BvFormatChoice>* out, int* current) = 0;
  virtual int selectFormat(int capability) = 0;
  // The frame interval in use (1), or 0 when the device does not say.
  virtual int currentRate(BvFrameRate*) { return 0; }
  // Asks for a frame interval at the format in use; a BvSettingAnswer.
  virtual int selectRate(const BvFrameRate&) { return BV_SETTING_REFUSED; }
};

// A control's position on a slider of `positions` steps and back: ranges
// wider than the slider map evenly, every value landing on the control's
// step.
int bvSettingSliderPositions(const BvSetting& s);
int bvSettingToPosition(const BvSetting& s, int32_t value);
int32_t bvSettingFromPosition(const BvSetting& s, int position);
// The nearest value the control allows (in range, on its step).
int32_t bvSettingClamp(const BvSetting& s, int64_t value);

// Equal intervals (compared as fractions); false for an unset one.
bool bvFrameRateEqual(const BvFrameRate& a, const BvFrameRate& b);
// Usable: both terms set, at most 1000 frames a second and at least one
// every 1000 seconds.
bool bvFrameRateUsable(const BvFrameRate& r);
// "30 frames a second", "29.97 frames a second", "1 frame a second".
std::string bvFrameRateLabel(const BvFrameRate& r);
