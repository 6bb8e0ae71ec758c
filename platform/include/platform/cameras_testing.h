// Test controls of the capture services: the virtual cameras' behaviour, the
// settling pause, and the kernel interface under the V4L2 backend. Tests use
// these; the product never does.
#pragma once

#include "platform/cameras.h"

#include <cstddef>
#include <cstdint>

// Forgets every test setting: virtual camera count from the environment
// again, pattern frames, no stall, no extra bytes, the cameras' own settings
// and settings frames (no scripted dialogs), the real kernel interface and
// the normal settling pause.
void bvCaptureTestReset();

// Settling pauses last ms instead of what the caller asked (-1: as asked).
void bvCaptureSetSettleMs(int ms);

// Number of virtual cameras, in place of BIVISTA_VIRTUAL_CAMERAS (-1: use it).
void bvVirtualCameraSetCount(int n);

// What virtual camera `v` (0-based among the virtual ones) delivers.
enum BvVirtualSource {
  BV_VCAM_PATTERN = 0, // the pattern through the moving camera, 30 a second
  BV_VCAM_PUSHED = 1,  // only frames pushed below, one per frame period
};
void bvVirtualCameraSetSource(int v, int source);
// Queues a sample delivered as it is (any size) in pushed mode.
void bvVirtualCameraPushFrame(int v, const uint8_t* data, size_t n);
// A stalled camera keeps running but delivers nothing.
void bvVirtualCameraSetStalled(int v, int stalled);
// Pattern samples carry this many extra bytes past the frame.
void bvVirtualCameraSetExtraBytes(int v, size_t extra);
// Unplugs camera v once it has delivered `samples` more (-1: never): its
// streaming ends, it counts as lost (bvCaptureGraphDeviceLost) and cannot be
// started again; bound anew it streams. BIVISTA_VIRTUAL_UNPLUG does the
// same from outside the process ("2:90" unplugs camera 2 after 90 samples).
void bvVirtualCameraUnplugAfter(int v, long samples);
// Camera v is held by another program (1) or free (0): it lists and
// connects but does not start, and says so. BIVISTA_VIRTUAL_BUSY does the
// same from outside the process ("1,2": cameras 1 and 2).
void bvVirtualCameraSetBusy(int v, int busy);
// Samples delivered by camera v since the process started.
long bvVirtualCameraDelivered(int v);
// The camera for pattern frame n (the pose the virtual camera draws it with).
struct SynthCamera;
void bvVirtualCameraPose(int v, long frame, int width, int height, SynthCamera* out);
// How the virtual camera draws pattern frame n of camera v (its own look; the
// noise follows the frame, so frame n is always the same bytes).
struct SynthRenderOptions;
void bvVirtualCameraLook(int v, long frame, SynthRenderOptions* out);
// Holds the frame-period thread of camera v inside each delivery for ms
// (a slow consumer on the streaming side); 0 for none.
void bvVirtualCameraSetDeliveryDelayMs(int v, int ms);

// Scripted configuration dialogs of camera v, in place of its own settings
// frames until the next reset: hasVfw says whether it offers the driver
// dialog interface, vfwKinds which kinds (BV_VFW_DIALOG_*), pageMask which
// page objects (bit 1 << BvCapturePageObject); every dialog "shown" shows
// nothing and returns result, and when switchTo >= 0 it first switches the
// camera to that capability (as a format dialog would).
void bvVirtualCameraSetDialogs(int v, int hasVfw, int vfwKinds, unsigned pageMask, int result,
                               int switchTo);
// Dialogs camera v has shown, and the caption and position of the last one.
int bvVirtualCameraDialogsShown(int v);
const char* bvVirtualCameraLastCaption(int v);
void bvVirtualCameraLastPosition(int v, int* x, int* y);

// The kernel calls of the V4L2 backend. Tests install a fake device.
struct BvV4l2Kernel {
  int (*open)(const char* path, int flags);
  int (*close)(int fd);
  int (*ioctl)(int fd, unsigned long request, void* arg);
  void* (*mmap)(size_t length, int fd, long offset); // read-write, shared; null on failure
  int (*munmap)(void* addr, size_t length);
  // 1 when fd has a frame to dequeue within timeoutMs, 0 on time-out, -1 on error.
  int (*waitReadable)(int fd, int timeoutMs);
};
// Null restores the real kernel.
void bvV4l2SetKernel(const BvV4l2Kernel* kernel);
// How a device node that cannot be opened is named (the system's sysfs
// entry in the product): 1 with the name for a camera's picture node, 0 for
// any other node. Null restores the real one.
void bvV4l2SetNodeName(int (*name)(const char* path, char* out, size_t size));

// The settings frames (BvDialogKind::PropertyFrame in testing_dialogs.h)
// give their windows these ids: the row of the device's n-th control
// (0-based, headings included) has its label at 1000 + 4 n, its slider,
// check box, list of choices or button at 1000 + 4 n + 1 and a slider's
// value field at 1000 + 4 n + 2; the status line is 999; the format frame's
// list of formats is 990, its list of sizes 991 and its list of frame rates
// 992.
enum {
  BV_SETTINGS_TEST_STATUS = 999,
  BV_SETTINGS_TEST_ROW = 1000,
  BV_SETTINGS_TEST_FORMATS = 990,
  BV_SETTINGS_TEST_SIZES = 991,
  BV_SETTINGS_TEST_RATES = 992,
};
