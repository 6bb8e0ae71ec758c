// The device's configuration dialogs: the driver's own three when it offers
// them, otherwise the property pages of the objects along its capture path.
// Dialogs that may change the format take the graph apart around them.
#include "imaging/capture/zq_capture_internal.h"

namespace {

// Keeps a list of name and function pairs in the capture record and runs an entry by its index.
// zqCaptureListDialogs refills the list from what the connected device offers;
// zqCaptureDialogCount and zqCaptureDialogName read it, and zqCaptureShowDialog calls the stored
// function. The functions differ in how far they disturb the graph: some leave it running, the DV
// decoder's only stops it, and the format pages and driver dialogs also take it apart and rebuild
// it.
constexpr int kFrameX = 30, kFrameY = 30;

// Driver dialog of one kind, with the graph taken apart around it.
int driverDialog(ZqCapture* cap, int kind, void* parent) {
  zqCaptureStopWhenLive(cap);
  zqCaptureTakeGraphApart(cap);
  // The result is kept until the end because the graph must be rebuilt whether or not the dialog
  // was shown.
  const int shown = bvCaptureVfwShowDialog(cap->source, kind, static_cast<HWND>(parent));
  // A failed rebuild releases the device, so nothing may be run or asked of it afterwards.
  if (!zqCaptureBuildGraph(cap)) return 0;
  zqCaptureRunWhenLive(cap);
  return shown ? 1 : 0;
}

// Turns the frame's result into 1 or 0 and leaves the graph alone; a caller that needs it stopped
// does that first.
int pages(ZqCapture* cap, int object, void* parent, const char* caption) {
  return bvCaptureShowPropertyFrame(cap->source, object, static_cast<HWND>(parent), kFrameX,
                                    kFrameY, caption)
             ? 1
             : 0;
}

int vfwFormat(ZqCapture* cap, void* parent) {
  return driverDialog(cap, BV_VFW_DIALOG_FORMAT, parent);
}
int vfwSource(ZqCapture* cap, void* parent) {
  return driverDialog(cap, BV_VFW_DIALOG_SOURCE, parent);
}
int vfwDisplay(ZqCapture* cap, void* parent) {
  return driverDialog(cap, BV_VFW_DIALOG_DISPLAY, parent);
}

int formatPages(ZqCapture* cap, void* parent) {
  zqCaptureStopWhenLive(cap);
  zqCaptureTakeGraphApart(cap);
  const int shown = pages(cap, BV_PAGES_STREAM_CONFIG, parent, "Format");
  if (!zqCaptureBuildGraph(cap)) return 0;
  zqCaptureRunWhenLive(cap);
  return shown;
}

int sourcePages(ZqCapture* cap, void* parent) {
  return pages(cap, BV_PAGES_SOURCE, parent, "Source");
}

// The graph stays connected here, so stopping and running are enough and no rebuild can fail.
int dvPages(ZqCapture* cap, void* parent) {
  zqCaptureStopWhenLive(cap);
  const int shown = pages(cap, BV_PAGES_DV_DECODER, parent, "DV Decoder");
  zqCaptureRunWhenLive(cap);
  return shown;
}

int crossbarPages(ZqCapture* cap, void* parent) {
  return pages(cap, BV_PAGES_CROSSBAR, parent, "Crossbar");
}
int secondCrossbarPages(ZqCapture* cap, void* parent) {
  return pages(cap, BV_PAGES_SECOND_CROSSBAR, parent, "Second Crossbar");
}
int tunerPages(ZqCapture* cap, void* parent) {
  return pages(cap, BV_PAGES_TV_TUNER, parent, "TV Turner");
}

// The name is stored as a pointer, not copied, so it must outlive the record; the callers pass
// literals. A full list drops further entries silently.
void add(ZqCapture* cap, const char* name, ZqCaptureDialogFn fn) {
  if (cap->dialogCount >= ZQ_CAPTURE_MAX_DIALOGS) return;
  cap->dialogNames[cap->dialogCount] = name;
  cap->dialogFunctions[cap->dialogCount] = fn;
  ++cap->dialogCount;
}

} // namespace

void zqCaptureListDialogs(ZqCapture* cap) {
  // Reset before the source is checked, so that without a device the list is empty rather than
  // left from the last one.
  cap->dialogCount = 0;
  BvCaptureDevice* s = cap->source;
  if (!s) return;
  if (bvCaptureHasVfwDialogs(s)) {
    if (bvCaptureVfwHasDialog(s, BV_VFW_DIALOG_FORMAT)) add(cap, "Format... (VFW)", vfwFormat);
    if (bvCaptureVfwHasDialog(s, BV_VFW_DIALOG_SOURCE)) add(cap, "Source... (VFW)", vfwSource);
    if (bvCaptureVfwHasDialog(s, BV_VFW_DIALOG_DISPLAY)) add(cap, "Display... (VFW)", vfwDisplay);
    // Driver dialogs and property pages are never mixed in one list.
    return;
  }
  if (bvCaptureHasStreamConfig(s) && bvCaptureHasPropertyPages(s, BV_PAGES_STREAM_CONFIG))
    add(cap, "Format...", formatPages);
  if (bvCaptureHasPropertyPages(s, BV_PAGES_SOURCE)) add(cap, "Source...", sourcePages);
  if (bvCaptureHasPropertyPages(s, BV_PAGES_DV_DECODER)) add(cap, "DV Decoder...", dvPages);
  // The second crossbar is asked for only when the first has pages.
  if (bvCaptureHasPropertyPages(s, BV_PAGES_CROSSBAR)) {
    add(cap, "Crossbar...", crossbarPages);
    if (bvCaptureHasPropertyPages(s, BV_PAGES_SECOND_CROSSBAR))
      add(cap, "Second Crossbar...", secondCrossbarPages);
  }
  if (bvCaptureHasPropertyPages(s, BV_PAGES_TV_TUNER)) add(cap, "TV Tuner...", tunerPages);
}

int zqCaptureDialogCount(ZqCapture* cap) {
  return cap ? cap->dialogCount : 0;
}

const char* zqCaptureDialogName(ZqCapture* cap, int index) {
  if (!cap || index < 0 || index >= cap->dialogCount) return nullptr;
  return cap->dialogNames[index];
}

int zqCaptureShowDialog(ZqCapture* cap, int index, void* parent) {
  if (!cap || index < 0 || index >= cap->dialogCount) return 0;
  return cap->dialogFunctions[index](cap, parent);
}
