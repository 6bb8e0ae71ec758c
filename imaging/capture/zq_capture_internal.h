// The capture object's record and the steps its operations share.
#pragma once

#include "imaging/capture/zq_capture.h"
#include "imaging/capture/zq_grabber.h"
#include "platform/cameras.h"

struct ZqCapture {
  int live;   // 1 while the graph should be running
  int device; // index of the connected device, -1 for none
  const char* dialogNames[ZQ_CAPTURE_MAX_DIALOGS];
  ZqCaptureDialogFn dialogFunctions[ZQ_CAPTURE_MAX_DIALOGS];
  int dialogCount;
  BvCaptureGraph* graph;   // the grabber and the null renderer
  BvCaptureDevice* source; // the connected device's filter, or null
  ZqSampleGrabberCB* callback;
  int formatCount;
  int currentFormat; // -1 when none matches
  int capabilityIndex[ZQ_CAPTURE_MAX_FORMATS];
};

// Stop and run as the object's live state says, each followed by the pause.
void zqCaptureStopWhenLive(ZqCapture* cap);
int zqCaptureRunWhenLive(ZqCapture* cap);
// Steps 3-6 of connecting: connect the source to the grabber, list dialogs
// and formats, size and install the callback. On failure the device is
// released and the result is 0.
int zqCaptureBuildGraph(ZqCapture* cap);
int zqCaptureTakeGraphApart(ZqCapture* cap);
void zqCaptureReleaseDevice(ZqCapture* cap);
void zqCaptureListFormats(ZqCapture* cap);
void zqCaptureListDialogs(ZqCapture* cap);
// Lists the devices into the process-wide list.
void zqCaptureEnumDevices();
