// Application tests over the virtual cameras: no device of the machine takes
// part (the V4L2 backend sees no device node), settling pauses are short,
// and the sides carry elements for the controls that follow them.
#pragma once

#include "tests/app/app_fixture.h"

#include "app/camera_side.h"
#include "imaging/capture/zq_capture.h"
#include "platform/cameras_testing.h"

#include <cerrno>

namespace app_test {

struct NoV4l2Devices {
  // No node: the backend then lists nothing, not even by the system's name.
  static int open(const char*, int) {
    errno = ENOENT;
    return -1;
  }
  static int close(int) { return -1; }
  static int ioctl(int, unsigned long, void*) { return -1; }
  static void* mmap(size_t, int, long) { return nullptr; }
  static int munmap(void*, size_t) { return -1; }
  static int wait(int, int) { return -1; }
  static const BvV4l2Kernel* kernel() {
    static const BvV4l2Kernel k = {open, close, ioctl, mmap, munmap, wait};
    return &k;
  }
};

class CaptureTest : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    bvCaptureTestReset();
    bvV4l2SetKernel(NoV4l2Devices::kernel());
    zqCaptureCloseAll();
    bvVirtualCameraSetCount(2);
    bvCaptureSetSettleMs(5);
    for (CameraSide* side : {&appLeft, &appRight}) {
      side->configureButton = element("configure");
      side->rawSaveToggle = element("save");
      side->processedSaveToggle = element("save processed");
      for (VokElement* e : {side->configureButton, side->rawSaveToggle, side->processedSaveToggle})
        VokSetAttribute(e, "ACTIVE", "NO");
    }
    appLeft.configureItem = element("Configure Device...");
    appLeft.startStopItem = element("Start/Stop");
    VokSetAttribute(appLeft.configureItem, "ACTIVE", "NO");
    VokSetAttribute(appLeft.startStopItem, "ACTIVE", "NO");
    appCaptureToggle = element("capture");
    appTypeToggle = element("type");
    appTimer = element("timer");
  }
  void TearDown() override {
    appReleaseSide(&appLeft);
    appReleaseSide(&appRight);
    zqCaptureCloseAll();
    bvCaptureTestReset();
    AppTest::TearDown();
  }
  static std::string active(VokElement* e) { return attr(e, "ACTIVE"); }
  // ACTIVE of the five controls that follow the left side.
  static std::string leftControls() {
    std::string s;
    for (VokElement* e : {appLeft.configureButton, appLeft.configureItem, appLeft.startStopItem,
                          appLeft.rawSaveToggle, appLeft.processedSaveToggle})
      s += active(e) + " ";
    return s;
  }
};

} // namespace app_test
