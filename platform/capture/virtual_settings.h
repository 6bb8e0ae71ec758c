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
  long frameNo = 0; // the next pattern frame's number: the pose goes on across runs
  int current = 0;  // capability in use, kept while the device is unbound
  int hasVfw = 0;
  int vfwKinds = 0;
  unsigned pageMask = 0;
  int dialogResult = 0;
  int dialogSwitchTo = -1;
  int dialogsShown = 0;
  std::string lastCaption;
  int lastX = 0, lastY = 0;
};

// Runs fn on camera v's settings under the settings lock (v is not checked
// against the camera count).
template <class Fn> void bvVirtualWithSettings(int v, Fn fn);

std::mutex& bvVirtualSettingsLock();
BvVirtualSettings& bvVirtualSettingsOf(int v); // with the lock held

template <class Fn> void bvVirtualWithSettings(int v, Fn fn) {
  std::lock_guard<std::mutex> lk(bvVirtualSettingsLock());
  fn(bvVirtualSettingsOf(v));
}
