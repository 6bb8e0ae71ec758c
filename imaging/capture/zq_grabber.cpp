// The grabber's callback. The streaming thread enters only SampleCB; every
// field it touches is read and written under the lock, including the check
// that a buffer exists.
#include "imaging/capture/zq_grabber.h"

#include "imaging/zq.h"
#include "platform/cameras_convert.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kColorSpaceMask = 0xFF; // the colour space is a colour mode's low byte
constexpr int kMaxSide = 16384;

// BT.601 luma of a B, G, R pixel, rounded.
inline BYTE grey(const BYTE* bgr) {
  return static_cast<BYTE>((114u * bgr[0] + 587u * bgr[1] + 299u * bgr[2] + 500u) / 1000u);
}

} // namespace

ZqSampleGrabberCB::ZqSampleGrabberCB() {
  InitializeCriticalSection(&lock);
  event = CreateEventA(nullptr, FALSE, TRUE, nullptr);
}

ZqSampleGrabberCB::~ZqSampleGrabberCB() {
  EnterCriticalSection(&lock);
  LeaveCriticalSection(&lock);
  DeleteCriticalSection(&lock);
  if (event) CloseHandle(event);
  std::free(frame);
  std::free(native);
}

HRESULT ZqSampleGrabberCB::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (bvGuidEqual(iid, IID_ISampleGrabberCB) || bvGuidEqual(iid, IID_IUnknown)) {
    *out = static_cast<ISampleGrabberCB*>(this);
    return S_OK;
  }
  if (bvGuidEqual(iid, IID_IBvNativeSampleCB)) {
    *out = static_cast<IBvNativeSampleCB*>(this);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

HRESULT ZqSampleGrabberCB::SampleCB(double, IMediaSample* sample) {
  if (!sample) return S_OK;
  EnterCriticalSection(&lock);
  BYTE* data = nullptr;
  const long n = sample->GetActualDataLength();
  const size_t limit = static_cast<size_t>(width) * static_cast<size_t>(height) * 3u;
  if (!frame || n < 0 || static_cast<size_t>(n) > limit || sample->GetPointer(&data) != S_OK ||
      (n > 0 && !data)) {
    LeaveCriticalSection(&lock); // dropped; the event is not set
    return S_OK;
  }
  if (n > 0) std::memcpy(frame, data, static_cast<size_t>(n));
  newFrame = 1;
  nativeHeld = 0;
  LeaveCriticalSection(&lock);
  SetEvent(event);
  return S_OK;
}

HRESULT ZqSampleGrabberCB::NativeSampleCB(double, const BvNativeFrame& f) {
  if (!f.data || f.layout == BV_PIX_MJPEG) return S_OK;
  const size_t minStride = bvMinimumStride(f.layout, f.width);
  const size_t stride = f.stride ? f.stride : minStride;
  if (minStride == 0 || stride < minStride || f.height <= 0) return S_OK;
  // Rows and, for planar layouts, the chroma planes after them.
  const size_t need = bvFrameBytes(f.layout, f.width, f.height, stride);
  if (need == 0 || f.size < need) return S_OK;
  EnterCriticalSection(&lock);
  if (!frame || f.width != width || f.height != height) {
    LeaveCriticalSection(&lock); // dropped; the event is not set
    return S_OK;
  }
  if (need > nativeCapacity) {
    BYTE* grown = static_cast<BYTE*>(std::malloc(need));
    if (!grown) {
      LeaveCriticalSection(&lock);
      return S_OK;
    }
    std::free(native);
    native = grown;
    nativeCapacity = need;
  }
  std::memcpy(native, f.data, need);
  nativeBytes = need;
  nativeStride = stride;
  nativeLayout = f.layout;
  nativeHeld = 1;
  newFrame = 1;
  LeaveCriticalSection(&lock);
  SetEvent(event);
  return S_OK;
}

int ZqSampleGrabberCB::SetImageSize(int w, int h) {
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return 0;
  const size_t need = static_cast<size_t>(w) * static_cast<size_t>(h) * 3u;
  EnterCriticalSection(&lock);
  if (!frame || need > capacity) {
    BYTE* grown = static_cast<BYTE*>(std::calloc(need, 1));
    if (!grown) {
      LeaveCriticalSection(&lock);
      return 0;
    }
    std::free(frame);
    frame = grown;
    capacity = need;
    newFrame = 0; // the old bytes went with the old buffer
    nativeHeld = 0;
  }
  width = w;
  height = h;
  LeaveCriticalSection(&lock);
  return 1;
}

int ZqSampleGrabberCB::GetFrame(uint8_t* data, size_t size, int colorMode, int timeoutMs) {
  if (timeoutMs != 0) {
    const DWORD wait = timeoutMs < 0 || timeoutMs > ZQ_CAPTURE_WAIT_LIMIT_MS
                           ? static_cast<DWORD>(ZQ_CAPTURE_WAIT_LIMIT_MS)
                           : static_cast<DWORD>(timeoutMs);
    if (WaitForSingleObject(event, wait) != WAIT_OBJECT_0) return 0;
  }
  if (!TryEnterCriticalSection(&lock)) return 0;
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  const bool rgb = (colorMode & kColorSpaceMask) == ZQ_RGB;
  const size_t need = rgb ? pixels * 3u : pixels;
  if (newFrame != 1 || !data || size < need) {
    LeaveCriticalSection(&lock);
    return 0;
  }
  if (nativeHeld) {
    // Packed R, G, B in one pass into the reader's buffer; the other
    // layouts through the grabber's own B, G, R.
    const bool packed = rgb && (colorMode & ZQ_PACKED);
    const int ok = packed ? bvConvertFrameRgb(nativeLayout, native, nativeBytes, width, height,
                                              nativeStride, data, size)
                          : bvConvertFrame(nativeLayout, native, nativeBytes, width, height,
                                           nativeStride, frame, capacity);
    if (!ok) { // checked when it came, so not expected: the frame is dropped
      newFrame = 0;
      nativeHeld = 0;
      LeaveCriticalSection(&lock);
      return 0;
    }
    nativeHeld = 0;
    if (packed) {
      newFrame = 0;
      LeaveCriticalSection(&lock);
      return 1;
    }
  }
  const BYTE* s = frame;
  if (!rgb) {
    for (size_t i = 0; i < pixels; ++i, s += 3)
      data[i] = grey(s);
  } else if (colorMode & ZQ_PACKED) {
    bvSwapRedBlue(s, data, pixels);
  } else {
    uint8_t* r = data;
    uint8_t* g = data + pixels;
    uint8_t* b = data + 2 * pixels;
    for (size_t i = 0; i < pixels; ++i, s += 3) {
      r[i] = s[2];
      g[i] = s[1];
      b[i] = s[0];
    }
  }
  newFrame = 0;
  LeaveCriticalSection(&lock);
  return 1;
}

void ZqSampleGrabberCB::DiscardPending() {
  EnterCriticalSection(&lock);
  newFrame = 0;
  LeaveCriticalSection(&lock);
  ResetEvent(event);
}
