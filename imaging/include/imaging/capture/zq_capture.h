// Video capture of the imaging library: a ZqCapture object per camera lists
// the video capture devices, connects one into a capture graph ending in the
// sample grabber, lists and switches its formats, offers its configuration
// dialogs, starts and stops capture, and hands out the newest frame.
// Operations give 1 or 0 (or a pointer or null); where a setting is both
// queried and set by one call, -1 queries it. Every run and stop of the graph
// is followed by a 200 ms pause for the driver to settle.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>

struct ZqCapture;

// A configuration dialog: (capture object, owner window) -> 1 or 0.
typedef int (*ZqCaptureDialogFn)(ZqCapture* cap, HWND parent);

enum {
  ZQ_CAPTURE_MAX_DEVICES = 30,
  ZQ_CAPTURE_NAME_SIZE = 160, // bytes of a device list entry, with its zero
  ZQ_CAPTURE_MAX_FORMATS = 50,
  ZQ_CAPTURE_MAX_DIALOGS = 6,
  ZQ_CAPTURE_DESCRIPTION_SIZE = 8, // bytes a format description needs, with its zero
};

// A new object, or null when no device is listed or the graph cannot be made.
ZqCapture* zqCaptureCreate();
void zqCaptureDestroy(ZqCapture* cap);

// Devices listed so far (does not list by itself).
int zqCaptureDeviceCount();
// The list entry "<index> - <friendly name>", or null when nothing is listed
// or index is outside the list; lists the devices first when none are.
const char* zqCaptureDeviceName(int index);

// With -1: the connected device's index, or -1. Otherwise 1 when connected
// (or already connected to that device), 0 on failure.
int zqCaptureConnect(ZqCapture* cap, int device);
void zqCaptureDisconnect(ZqCapture* cap);

// With -1: whether capture is on. Otherwise switches it: 1, or 0 without a
// device or when the graph fails to run.
int zqCaptureLive(ZqCapture* cap, int on);

// Copies the newest frame not yet taken into data, which holds size bytes
// (width x height x 3 for RGB colour modes, width x height otherwise; see
// zqCaptureGetImageSize). timeoutMs 0 does not wait for a frame; any other
// value waits for the frame event, at most 2 seconds (also with -1).
// 1 when a frame was copied, else 0.
int zqCaptureFrame(ZqCapture* cap, uint8_t* data, size_t size, int colorMode, int timeoutMs);
// One new frame, copied like zqCaptureFrame: while capture is on, the next
// frame of the running stream (the newest one not yet taken, waited for
// when there is none, at most 2 seconds), and capture stays on; while it
// is off, the device runs for exactly one new frame and is off again
// afterwards. 1 when a frame was copied.
int zqCaptureOneFrame(ZqCapture* cap, uint8_t* data, size_t size, int colorMode);
// The connected frame size, 0 x 0 when there is none.
void zqCaptureGetImageSize(ZqCapture* cap, int* width, int* height);
// Frames a second the connected device delivers at its format in use; 0
// when there is no device or it does not say.
double zqCaptureFrameRate(ZqCapture* cap);
// 1 when the connected device has gone (unplugged): it delivers no more
// frames and cannot be made live again; connect anew once it is back.
int zqCaptureDeviceLost(ZqCapture* cap);

int zqCaptureFormatCount(ZqCapture* cap);
// Format index's size and subtype name ("RGB24", "YUY2" ...) into description
// (ZQ_CAPTURE_DESCRIPTION_SIZE bytes); 0 when index is not listed or the
// device refuses. Null outputs are skipped.
int zqCaptureGetFormat(ZqCapture* cap, int index, int* width, int* height, char* description);
// With -1: the format in use (-1 when none matches). Otherwise 1 when
// switched to format index, 0 when it is not listed or switching failed.
int zqCaptureSetFormat(ZqCapture* cap, int index);

int zqCaptureDialogCount(ZqCapture* cap);
// The dialog's menu name, or null when index is not a listed dialog.
const char* zqCaptureDialogName(ZqCapture* cap, int index);
// The dialog's result, 0 when index is not a listed dialog.
int zqCaptureShowDialog(ZqCapture* cap, int index, HWND parent);

// Forgets the process-wide device list, so that the next use lists again.
// For the library's close; no capture object may be alive.
void zqCaptureCloseAll();
