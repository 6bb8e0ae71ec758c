// Video capture services of the platform layer, shaped like the DirectShow
// pieces a capture application uses: a device enumerator over the video input
// category, a source filter per bound device with its stream configuration
// and configuration dialogs, and a filter graph that connects the source
// through whatever converter it needs to a sample grabber delivering 24-bit
// RGB (bytes B, G, R, bottom row first), ending in a null renderer.
//
// Devices come from two backends: V4L2 (/dev/video* that can capture and
// stream) and a virtual camera (BIVISTA_VIRTUAL_CAMERAS=N devices) that draws
// the calibration pattern through a slowly moving camera.
//
// All calls here run on the caller's thread; only ISampleGrabberCB::SampleCB
// runs on the graph's streaming thread. A bind, connect or run that fails
// records why in words a user can act on (in use by another program, no
// permission and the group to join, no pictures, no readable format and
// those offered, unplugged): bvCaptureFailReason.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>

// ---- COM-shaped basics -------------------------------------------------------

typedef LONG HRESULT;
#ifndef S_OK
#define S_OK ((HRESULT)0)
#endif
#ifndef S_FALSE
#define S_FALSE ((HRESULT)1)
#endif
#ifndef E_NOTIMPL
#define E_NOTIMPL ((HRESULT)0x80004001L)
#endif
#ifndef E_NOINTERFACE
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#endif
#ifndef E_POINTER
#define E_POINTER ((HRESULT)0x80004003L)
#endif

struct BvGuid {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
typedef BvGuid GUID;
typedef GUID IID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;

bool bvGuidEqual(const GUID& a, const GUID& b);

extern const IID IID_IUnknown;
extern const IID IID_ISampleGrabberCB;

// Uncompressed RGB subtypes of the video media type; every other subtype is a
// four-character code in Data1 (first character in the low byte) followed by
// the common tail of such subtypes.
extern const GUID MEDIASUBTYPE_RGB1;
extern const GUID MEDIASUBTYPE_RGB4;
extern const GUID MEDIASUBTYPE_RGB8;
extern const GUID MEDIASUBTYPE_RGB565;
extern const GUID MEDIASUBTYPE_RGB555;
extern const GUID MEDIASUBTYPE_RGB24;
extern const GUID MEDIASUBTYPE_RGB32;
GUID bvFourccSubtype(DWORD fourcc);

#define BV_FOURCC(a, b, c, d)                                                                      \
  ((DWORD)(BYTE)(a) | ((DWORD)(BYTE)(b) << 8) | ((DWORD)(BYTE)(c) << 16) | ((DWORD)(BYTE)(d) << 24))

// A media sample as the grabber hands it to its callback.
class IMediaSample {
public:
  virtual HRESULT GetPointer(BYTE** data) = 0;
  virtual long GetActualDataLength() = 0;

protected:
  ~IMediaSample() = default;
};

// The sample grabber's callback interface, in its table order.
class ISampleGrabberCB {
public:
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT SampleCB(double sampleTime, IMediaSample* sample) = 0;
  virtual HRESULT BufferCB(double sampleTime, BYTE* buffer, long length) = 0;

protected:
  ~ISampleGrabberCB() = default;
};

// A frame as the device delivered it, before any conversion: its layout
// (a BvPixelLayout of the capture services), size and bytes. The bytes are
// the device's own and valid only during the call.
struct BvNativeFrame {
  int layout;
  int width;
  int height;
  size_t stride; // bytes per row, 0 for the layout's minimum
  const uint8_t* data;
  size_t size;
};

// A sample callback that may also answer IID_IBvNativeSampleCB: the graph
// then hands it each device frame unconverted, so that it converts once,
// straight into the layout its reader wants, instead of receiving 24-bit
// RGB through SampleCB. Frames that are already in the grabber's layout
// (the virtual cameras') still come through SampleCB.
extern const IID IID_IBvNativeSampleCB;
class IBvNativeSampleCB {
public:
  virtual HRESULT NativeSampleCB(double sampleTime, const BvNativeFrame& frame) = 0;

protected:
  ~IBvNativeSampleCB() = default;
};

// ---- Device enumeration --------------------------------------------------------

enum { BV_CAPTURE_NAME_MAX = 256 };

struct BvCaptureDeviceName {
  char friendlyName[BV_CAPTURE_NAME_MAX]; // Latin-1, zero-terminated
};

// Lists the video input devices: V4L2 devices first, then the virtual ones.
// Fills at most max names and returns how many devices there are.
int bvCaptureEnumDevices(BvCaptureDeviceName* names, int max);

// A bound source filter (IBaseFilter of a device moniker).
struct BvCaptureDevice;

// Enumerates again and binds the device at that position; null when there
// are fewer devices or it cannot be opened.
BvCaptureDevice* bvCaptureBindDevice(int index);
// Releases a device that is in no graph.
void bvCaptureReleaseDevice(BvCaptureDevice* dev);

// ---- Stream configuration of the capture pin (IAMStreamConfig) -----------------

enum BvFormatType { BV_FORMAT_VIDEOINFO = 1, BV_FORMAT_VIDEOINFO2 = 2, BV_FORMAT_OTHER = 3 };

struct BvCaptureMediaType {
  GUID subtype;
  int formatType; // BvFormatType
  int width;      // the capability's input size
  int height;     // negative for top-down frames (only in a current format)
};

// 1 when the device's capture pin has a stream configuration interface.
int bvCaptureHasStreamConfig(BvCaptureDevice* dev);
// The number of capabilities, or -1 when it cannot be read.
int bvCaptureCapabilityCount(BvCaptureDevice* dev);
// Capability i's media type; 1, or 0 when i is out of range or unreadable.
int bvCaptureGetStreamCaps(BvCaptureDevice* dev, int i, BvCaptureMediaType* out);
// The format in use; 1, or 0 when it cannot be read.
int bvCaptureGetFormat(BvCaptureDevice* dev, BvCaptureMediaType* out);
// Switches to capability i (IAMStreamConfig SetFormat with its media type).
// Only while the device is in no connected graph; 1, or 0 on failure.
int bvCaptureSetFormat(BvCaptureDevice* dev, int i);

// ---- Configuration dialogs -----------------------------------------------------

// The driver's own dialogs (IAMVfwCaptureDialogs), by kind.
enum { BV_VFW_DIALOG_SOURCE = 1, BV_VFW_DIALOG_FORMAT = 2, BV_VFW_DIALOG_DISPLAY = 4 };
// The objects of the capture path that may offer property pages.
enum BvCapturePageObject {
  BV_PAGES_STREAM_CONFIG = 0,
  BV_PAGES_SOURCE,
  BV_PAGES_DV_DECODER,
  BV_PAGES_CROSSBAR,
  BV_PAGES_SECOND_CROSSBAR,
  BV_PAGES_TV_TUNER,
  BV_PAGES_OBJECT_COUNT
};

int bvCaptureHasVfwDialogs(BvCaptureDevice* dev);
int bvCaptureVfwHasDialog(BvCaptureDevice* dev, int kind);
// Shows the driver's dialog of that kind; 1 when it succeeded.
int bvCaptureVfwShowDialog(BvCaptureDevice* dev, int kind, HWND parent);
int bvCaptureHasPropertyPages(BvCaptureDevice* dev, int object);
// A modal property frame at (x, y) of parent with all the object's pages;
// 1 when it succeeded, 0 without pages.
int bvCaptureShowPropertyFrame(BvCaptureDevice* dev, int object, HWND parent, int x, int y,
                               const char* caption);

// ---- Pins ----------------------------------------------------------------------

enum BvPinCategory { BV_PIN_CAPTURE = 1, BV_PIN_PREVIEW, BV_PIN_VIDEOPORT };
// 1 when the source has an output pin of that category.
int bvCaptureHasPin(BvCaptureDevice* dev, int category);

// ---- The filter graph ----------------------------------------------------------

// A graph holding the sample grabber and the null renderer: media type video
// 24-bit RGB, no reference clock (samples are delivered as they come).
struct BvCaptureGraph;

BvCaptureGraph* bvCaptureGraphCreate();
// Stops the graph, takes it apart and releases its own filters; a source
// still in it is removed but not released.
void bvCaptureGraphDestroy(BvCaptureGraph* g);

// Adds a bound device as the graph's source; 0 when there is one already.
int bvCaptureGraphAddSource(BvCaptureGraph* g, BvCaptureDevice* dev);
// Removes the source (taking the graph apart first); it stays bound.
void bvCaptureGraphRemoveSource(BvCaptureGraph* g);
// Connects the source's capture output through a converter to the grabber
// and the grabber to the null renderer; 1, or 0 when no converter fits.
int bvCaptureGraphConnect(BvCaptureGraph* g);
// Undoes bvCaptureGraphConnect (stopping first); the filters stay in the graph.
void bvCaptureGraphTakeApart(BvCaptureGraph* g);
int bvCaptureGraphIsConnected(BvCaptureGraph* g);
// The frame size the grabber asks for from the next connect on (0 x 0: the
// device's own, the default). A device of another size is cropped to that
// aspect around its centre and averaged down to it (never up: a device
// smaller than the kept part delivers its own size); see bvConvertFrameScaled.
void bvCaptureGraphSetFrameSize(BvCaptureGraph* g, int width, int height);
// The grabber's connected frame size; 0 when it is not connected.
int bvCaptureGraphConnectedSize(BvCaptureGraph* g, int* width, int* height);
// The source's frames per second at its format in use; 0 when it is not
// connected or the device does not say.
double bvCaptureGraphFrameRate(BvCaptureGraph* g);

// Installs (or with null detaches) the grabber's sample callback. When it
// returns, no call into the previous callback is still running.
void bvCaptureGraphSetCallback(BvCaptureGraph* g, ISampleGrabberCB* cb);
// One-shot: after one delivered sample the graph delivers no more until it is
// run again.
void bvCaptureGraphSetOneShot(BvCaptureGraph* g, int on);
// Runs a connected graph; 1, or 0 when it is not connected or cannot stream.
int bvCaptureGraphRun(BvCaptureGraph* g);
// Stops streaming; no sample is delivered after it returns.
void bvCaptureGraphStop(BvCaptureGraph* g);
int bvCaptureGraphIsRunning(BvCaptureGraph* g);
// 1 when the graph's source device has gone (a camera unplugged): it
// delivers nothing more and cannot run again; the graph may still say it
// runs. Streaming devices report it like DirectShow's EC_DEVICE_LOST.
int bvCaptureGraphDeviceLost(BvCaptureGraph* g);

// Why the last failed bind, connect, run or format switch on this thread
// failed, or null; valid until the next failure on the thread.
const char* bvCaptureFailReason();

// The settling pause after a run or stop (Sleep); tests may shorten it.
void bvCaptureSettle(DWORD ms);
