// The virtual cameras' settings, their count, and the test controls over them.
#include "platform/cameras/virtual_settings.h"

#include "platform/cameras/capture_internal.h"
#include "platform/cameras_testing.h"

#include <cstdlib>
#include <map>

namespace {

// Caps the count from the environment and from the override alike, and tells the parsers below
// when a camera number is already too large to matter.
constexpr int kMaxVirtual = 64;

// Call with the settings lock held. Map nodes stay put when other cameras are added, so a
// reference to one entry lasts until the table is cleared.
std::map<int, BvVirtualSettings>& table() {
  static auto* t = new std::map<int, BvVirtualSettings>; // outlives every streaming thread
  return *t;
}

// -1 leaves the count to the environment; 0 is a real override that lists no cameras.
int countOverride = -1; // under the settings lock

// BIVISTA_VIRTUAL_CAMERAS: a plain decimal count; anything else lists none.
int countFromEnvironment() {
  const char* s = std::getenv("BIVISTA_VIRTUAL_CAMERAS");
  if (!s || !*s) return 0;
  long n = 0;
  for (const char* p = s; *p; ++p) {
    if (*p < '0' || *p > '9') return 0;
    n = n * 10 + (*p - '0');
    // Tested after each digit, so a long number returns before n can overflow: "999" stops at 99
    // and gives 64.
    if (n > kMaxVirtual) return kMaxVirtual;
  }
  return static_cast<int>(n);
}

// BIVISTA_VIRTUAL_UNPLUG: "<camera>:<samples>" entries joined by commas,
// the camera numbered from 1 as in its name; that camera is unplugged after
// delivering that many samples. Entries that do not read so are ignored.
long unplugFromEnvironment(int v) {
  const char* s = std::getenv("BIVISTA_VIRTUAL_UNPLUG");
  if (!s) return -1;
  // Stays -1, never unplugged, unless an entry matches; with several entries for one camera the
  // last one wins.
  long found = -1;
  while (*s) {
    long camera = 0, samples = 0;
    bool ok = *s >= '0' && *s <= '9';
    // Digits beyond the cap are consumed but not added, so "12345" stops at 123 and the scan still
    // reaches the colon.
    for (; *s >= '0' && *s <= '9'; ++s)
      if (camera <= kMaxVirtual) camera = camera * 10 + (*s - '0');
    ok = ok && *s == ':';
    if (*s == ':') ++s;
    ok = ok && *s >= '0' && *s <= '9';
    for (; *s >= '0' && *s <= '9'; ++s)
      if (samples < 1000000000L) samples = samples * 10 + (*s - '0');
    ok = ok && (*s == ',' || *s == '\0');
    // With "2:100,1:5" and v = 0, the first entry names camera 2 and is passed over; the second
    // sets found to 5.
    if (ok && camera == v + 1) found = samples;
    // Skips what is left of a malformed entry, so that the entries after it still count.
    while (*s && *s != ',')
      ++s;
    if (*s == ',') ++s;
  }
  return found;
}

// BIVISTA_VIRTUAL_BUSY: camera numbers from 1 joined by commas; those
// cameras are held by another program.
int busyFromEnvironment(int v) {
  const char* s = std::getenv("BIVISTA_VIRTUAL_BUSY");
  if (!s) return 0;
  while (*s) {
    long camera = 0;
    bool ok = *s >= '0' && *s <= '9';
    for (; *s >= '0' && *s <= '9'; ++s)
      if (camera <= kMaxVirtual) camera = camera * 10 + (*s - '0');
    ok = ok && (*s == ',' || *s == '\0');
    if (ok && camera == v + 1) return 1;
    while (*s && *s != ',')
      ++s;
    if (*s == ',') ++s;
  }
  return 0;
}

} // namespace

// Not recursive: a function run by bvVirtualWithSettings must not call anything that takes this
// lock again.
std::mutex& bvVirtualSettingsLock() {
  // Lock order: platform/LOCKS.md.
  static auto* m = new std::mutex;
  return *m;
}

// The first use of a camera creates its entry and reads the environment; later changes to those
// variables go unseen until a reset drops the entry.
BvVirtualSettings& bvVirtualSettingsOf(int v) {
  auto it = table().find(v);
  if (it != table().end()) return it->second;
  BvVirtualSettings& s = table()[v];
  s.unplugAt = unplugFromEnvironment(v);
  s.busy = busyFromEnvironment(v);
  return s;
}

int bvVirtualCameraCount() {
  {
    std::lock_guard<std::mutex> lk(bvVirtualSettingsLock());
    // The block ends the lock before the environment is read, which happens afresh on every call
    // without an override.
    if (countOverride >= 0) return countOverride;
  }
  return countFromEnvironment();
}

std::string bvVirtualCameraName(int v) {
  return "Virtual Camera " + std::to_string(v + 1);
}

void bvVirtualTestReset() {
  std::lock_guard<std::mutex> lk(bvVirtualSettingsLock());
  // Drops queued frames, counters and captions too; the next access starts from the defaults and
  // the environment.
  table().clear();
  countOverride = -1;
}

void bvVirtualCameraSetCount(int n) {
  std::lock_guard<std::mutex> lk(bvVirtualSettingsLock());
  countOverride = n < 0 ? -1 : (n > kMaxVirtual ? kMaxVirtual : n);
}

void bvVirtualCameraSetSource(int v, int source) {
  bvVirtualWithSettings(v,
                        [&](BvVirtualSettings& s) { s.source = source == BV_VCAM_PUSHED ? 1 : 0; });
}

void bvVirtualCameraPushFrame(int v, const uint8_t* data, size_t n) {
  // Null with n = 0 passes and queues an empty frame.
  if (!data && n) return;
  // Copies the bytes, so the caller keeps its buffer. Frames leave in the order pushed, one a
  // frame period, and wait while the camera draws the pattern or is stalled.
  bvVirtualWithSettings(v, [&](BvVirtualSettings& s) { s.pushed.emplace_back(data, data + n); });
}

void bvVirtualCameraSetStalled(int v, int stalled) {
  bvVirtualWithSettings(v, [&](BvVirtualSettings& s) { s.stalled = stalled ? 1 : 0; });
}

void bvVirtualCameraSetExtraBytes(int v, size_t extra) {
  bvVirtualWithSettings(v, [&](BvVirtualSettings& s) { s.extra = extra; });
}

void bvVirtualCameraSetDeliveryDelayMs(int v, int ms) {
  bvVirtualWithSettings(v, [&](BvVirtualSettings& s) { s.delayMs = ms < 0 ? 0 : ms; });
}

void bvVirtualCameraUnplugAfter(int v, long samples) {
  // Counts from now: with 40 delivered and samples = 10 the mark is 50, and the camera goes before
  // a 51st frame. Zero unplugs it at the next frame.
  bvVirtualWithSettings(
      v, [&](BvVirtualSettings& s) { s.unplugAt = samples < 0 ? -1 : s.delivered + samples; });
}

void bvVirtualCameraSetBusy(int v, int busy) {
  bvVirtualWithSettings(v, [&](BvVirtualSettings& s) { s.busy = busy ? 1 : 0; });
}

long bvVirtualCameraDelivered(int v) {
  long n = 0;
  bvVirtualWithSettings(v, [&](BvVirtualSettings& s) { n = s.delivered; });
  return n;
}

void bvVirtualCameraSetDialogs(int v, int hasVfw, int vfwKinds, unsigned pageMask, int result,
                               int switchTo) {
  bvVirtualWithSettings(v, [&](BvVirtualSettings& s) {
    s.scripted = true;
    s.hasVfw = hasVfw ? 1 : 0;
    s.vfwKinds = vfwKinds;
    s.pageMask = pageMask;
    s.dialogResult = result;
    // Negative keeps the format; otherwise the dialog selects this capability once it has released
    // the settings lock.
    s.dialogSwitchTo = switchTo;
  });
}

int bvVirtualCameraDialogsShown(int v) {
  int n = 0;
  bvVirtualWithSettings(v, [&](BvVirtualSettings& s) { n = s.dialogsShown; });
  return n;
}

const char* bvVirtualCameraLastCaption(int v) {
  const char* c = "";
  bvVirtualWithSettings(v, [&](BvVirtualSettings& s) { c = s.lastCaption.c_str(); });
  return c; // valid until the next dialog of that camera or a reset
}

void bvVirtualCameraLastPosition(int v, int* x, int* y) {
  bvVirtualWithSettings(v, [&](BvVirtualSettings& s) {
    if (x) *x = s.lastX;
    if (y) *y = s.lastY;
  });
}
