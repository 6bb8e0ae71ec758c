// The frame hand-over between the capture graph's streaming thread and the
// readers: the grabber's callback keeps one copy of the newest frame, a lock
// guards it and an auto-reset event (created signalled) announces each new
// one. Readers never block on the lock: a busy lock is "no frame this time".
// A device frame the graph hands over unconverted is kept as the device laid
// it out and converted once, by the reader, straight into the layout it asks
// for.
#pragma once

#include "platform/cameras.h"
#include "platform/kernel.h"

#include <cstddef>
#include <cstdint>

// The longest any reader waits for a frame event, also when asked to wait
// without limit: a device that stops delivering must not freeze its reader.
enum { ZQ_CAPTURE_WAIT_LIMIT_MS = 2000 };

class ZqSampleGrabberCB final : public ISampleGrabberCB, public IBvNativeSampleCB {
public:
  ZqSampleGrabberCB();
  // Takes the lock first, so that a copy in progress ends before the buffer goes.
  ~ZqSampleGrabberCB();
  ZqSampleGrabberCB(const ZqSampleGrabberCB&) = delete;
  ZqSampleGrabberCB& operator=(const ZqSampleGrabberCB&) = delete;

  // 0 when the event could not be created.
  int IsUsable() const { return event != nullptr; }

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return 2; } // owned by the capture object, never counted
  ULONG Release() override { return 1; }
  HRESULT SampleCB(double sampleTime, IMediaSample* sample) override;
  HRESULT BufferCB(double, BYTE*, long) override { return E_NOTIMPL; }
  // A frame of the grabber's size in a device layout; dropped when it is of
  // another size, short, compressed, or no memory can be had for it.
  HRESULT NativeSampleCB(double sampleTime, const BvNativeFrame& f) override;

  // Grows the buffer (zero-filled) to width x height x 3 bytes when it holds
  // less, and stores the size. 0 when the size is unusable.
  int SetImageSize(int width, int height);
  // Copies the newest untaken frame into data (size bytes) by colorMode:
  // packed R, G, B with the packed flag, planes R, G, B without it, one grey
  // level per pixel for any other colour space. timeoutMs 0 does not wait;
  // other values wait at most ZQ_CAPTURE_WAIT_LIMIT_MS (-1: that long).
  // 1 when a frame was copied; 0 for no event in time, a busy lock, no new
  // frame, or a buffer too small for the frame (which stays untaken).
  int GetFrame(uint8_t* data, size_t size, int colorMode, int timeoutMs);
  // Forgets an untaken frame and a pending event, so that the next frame
  // GetFrame takes is one delivered after this call.
  void DiscardPending();

  int width = 0;
  int height = 0;
  BYTE newFrame = 0;
  BYTE* frame = nullptr; // capacity bytes; frames in the grabber's B, G, R order, bottom row first
  size_t capacity = 0;
  // The newest frame as the device laid it out, when nativeHeld (frame then
  // holds nothing newer).
  BYTE* native = nullptr;
  size_t nativeCapacity = 0, nativeBytes = 0, nativeStride = 0;
  int nativeLayout = 0;
  BYTE nativeHeld = 0;
  CRITICAL_SECTION lock{};
  HANDLE event = nullptr;
};
