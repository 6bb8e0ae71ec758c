// The process-wide device list: filled once, the first time it is needed,
// with at most 30 entries "<index> - <friendly name>" of at most 159 chars.
#include "imaging/capture/zq_capture_internal.h"

#include <cstdio>

namespace {

char deviceList[ZQ_CAPTURE_MAX_DEVICES][ZQ_CAPTURE_NAME_SIZE];
int deviceListCount = 0;

} // namespace

void zqCaptureEnumDevices() {
  BvCaptureDeviceName names[ZQ_CAPTURE_MAX_DEVICES];
  int n = bvCaptureEnumDevices(names, ZQ_CAPTURE_MAX_DEVICES);
  if (n > ZQ_CAPTURE_MAX_DEVICES) n = ZQ_CAPTURE_MAX_DEVICES;
  // A longer name is cut to the entry's size, as the list promises.
  for (int i = 0; i < n; ++i)
    if (std::snprintf(deviceList[i], ZQ_CAPTURE_NAME_SIZE, "%d - %s", i, names[i].friendlyName) < 0)
      deviceList[i][0] = 0;
  deviceListCount = n < 0 ? 0 : n;
}

int zqCaptureDeviceCount() {
  return deviceListCount;
}

const char* zqCaptureDeviceName(int index) {
  if (deviceListCount == 0) zqCaptureEnumDevices();
  if (deviceListCount == 0 || index < 0 || index >= deviceListCount) return nullptr;
  return deviceList[index];
}

void zqCaptureCloseAll() {
  deviceListCount = 0;
}
