// Process-wide settings of the virtual cameras, kept by camera index so that
// they outlive a bind and tests can set them before a device is connected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

struct BvVirtualSettings {
  int source = 0; // BvVirtualSource
  std::deque<std::vector<uint8_t>> pushed;
  int stalled = 0;
  size_t extra = 0;
  int delayMs = 0;
  long delivered = 0;
  // The camera is unplugged once it has delivered this many samples since
  // the process started (-1: never). Taken once: bound again afterwards it
  // streams, as a camera plugged back in does.
  long unplugAt = -1;
  // Another program holds the camera: it lists and connects, but does not
  // start (as a webcam a browser streams from answers EBUSY).
  int busy = 0;
  long frameNo = 0; // the next pattern frame's number: the pose goes on across runs
  int current = 0;  // capability in use, kept while the device is unbound
  // The camera's own settings (its settings frames change them).
  int brightness = 0; // added to every channel, -100 to 100
  int contrast = 100; // per cent, around mid-grey
  int noise = 0;      // largest change of a channel by noise, 0 to 50
  int motion = 1;     // 0: the pose stays where it is
  int rate = 30;      // frames a second
  // Scripted dialogs of the tests (bvVirtualCameraSetDialogs) in place of
  // the camera's own frames.
  bool scripted = false;
  int hasVfw = 0;
  int vfwKinds = 0;
  unsigned pageMask = 0;
  int dialogResult = 0;
  int dialogSwitchTo = -1;
  int dialogsShown = 0;
  std::string lastCaption;
  int lastX = 0, lastY = 0;
};

struct BvSetting;

// Runs fn on camera v's settings under the settings lock (v is not checked
// against the camera count).
template <class Fn> void bvVirtualWithSettings(int v, Fn fn);

std::mutex& bvVirtualSettingsLock();
BvVirtualSettings& bvVirtualSettingsOf(int v); // with the lock held

template <class Fn> void bvVirtualWithSettings(int v, Fn fn) {
  std::lock_guard<std::mutex> lk(bvVirtualSettingsLock());
  fn(bvVirtualSettingsOf(v));
}

// The camera's settings as controls (settings_virtual.cpp); BvSettingAnswer.
int bvVirtualListControls(int v, std::vector<BvSetting>* out);
int bvVirtualSetControl(int v, uint32_t id, int32_t value);
// The frame rates the camera offers, fastest first, as intervals; the one
// camera v uses; and asking for one (a BvSettingAnswer).
struct BvFrameRate;
std::vector<BvFrameRate> bvVirtualFrameRates();
BvFrameRate bvVirtualCurrentRate(int v);
int bvVirtualSelectRate(int v, const BvFrameRate& r);
// Brightness, contrast and noise on `bytes` 8-bit channels; `seed` chooses
// the noise, so the same seed gives the same frame.
void bvVirtualAdjust(uint8_t* data, size_t bytes, int brightness, int contrast, int noise,
                     long seed);
