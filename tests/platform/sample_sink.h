// A grabber callback that keeps every frame handed over, for the capture
// tests that look at what a running graph delivers.
#pragma once

#include "platform/cameras.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "support/waiting.h"

namespace capture_test {

class SampleSink final : public ISampleGrabberCB {
public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT SampleCB(double, IMediaSample* s) override {
    BYTE* p = nullptr;
    s->GetPointer(&p);
    std::lock_guard<std::mutex> lk(m);
    samples.emplace_back(p, p + s->GetActualDataLength());
    cv.notify_all();
    return S_OK;
  }
  HRESULT BufferCB(double, BYTE*, long) override { return E_NOTIMPL; }
  // True once n frames have come, false after the tests' wait limit.
  bool waitFor(std::size_t n) {
    std::unique_lock<std::mutex> lk(m);
    return cv.wait_for(lk, bvtest::kWaitLimit, [&] { return samples.size() >= n; });
  }
  std::size_t count() {
    std::lock_guard<std::mutex> lk(m);
    return samples.size();
  }
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::vector<uint8_t>> samples;
};

} // namespace capture_test
