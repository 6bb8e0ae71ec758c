// The graph's hand-over to a callback that takes device frames unconverted:
// uncompressed frames reach its native side as the device laid them out,
// with their layout and size; JPEG frames are decoded first and, like
// frames already in the grabber's layout, come through SampleCB; a callback
// without that side gets converted frames as before.
#include "platform/cameras/capture_internal.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Both final : public ISampleGrabberCB, public IBvNativeSampleCB {
public:
  explicit Both(bool native) : native_(native) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (native_ && bvGuidEqual(iid, IID_IBvNativeSampleCB)) {
      *out = static_cast<IBvNativeSampleCB*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT SampleCB(double, IMediaSample* s) override {
    BYTE* p = nullptr;
    s->GetPointer(&p);
    converted.assign(p, p + s->GetActualDataLength());
    ++samples;
    return S_OK;
  }
  HRESULT BufferCB(double, BYTE*, long) override { return E_NOTIMPL; }
  HRESULT NativeSampleCB(double, const BvNativeFrame& f) override {
    frame = f;
    bytes.assign(f.data, f.data + f.size);
    ++natives;
    return S_OK;
  }
  int samples = 0, natives = 0;
  std::vector<uint8_t> converted, bytes;
  BvNativeFrame frame{};

private:
  bool native_;
};

struct Graph {
  BvCaptureGraph g;
  Graph(int layout, int w, int h, size_t stride) {
    g.native = BvNativeFormat{layout, w, h, stride};
    g.converted.assign(bvConvertedSize(w, h), 0);
    g.connected = 1;
  }
  ~Graph() { bvCaptureGraphSetCallback(&g, nullptr); }
};

TEST(CaptureGraphNative, UncompressedFramesReachTheNativeSideAsDelivered) {
  Graph gr(BV_PIX_YUYV, 4, 2, 12);
  Both cb(true);
  bvCaptureGraphSetCallback(&gr.g, &cb);
  std::vector<uint8_t> yuyv(12 * 2);
  for (size_t i = 0; i < yuyv.size(); ++i)
    yuyv[i] = static_cast<uint8_t>(16 + i * 5);
  bvCaptureGraphDeliver(&gr.g, yuyv.data(), yuyv.size(), 1.5);
  EXPECT_EQ(1, cb.natives);
  EXPECT_EQ(0, cb.samples);
  EXPECT_EQ(BV_PIX_YUYV, cb.frame.layout);
  EXPECT_EQ(4, cb.frame.width);
  EXPECT_EQ(2, cb.frame.height);
  EXPECT_EQ(12u, cb.frame.stride);
  EXPECT_EQ(yuyv, cb.bytes);
  // Frames already in the grabber's layout still come as samples.
  bvCaptureGraphDeliverRaw(&gr.g, yuyv.data(), 6, 2.0);
  EXPECT_EQ(1, cb.samples);
  EXPECT_EQ(1, cb.natives);
}

TEST(CaptureGraphNative, WithoutTheNativeSideFramesAreConvertedAsBefore) {
  Graph gr(BV_PIX_RGB24_TOPDOWN, 2, 2, 0);
  Both cb(false);
  bvCaptureGraphSetCallback(&gr.g, &cb);
  const std::vector<uint8_t> rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  bvCaptureGraphDeliver(&gr.g, rgb.data(), rgb.size(), 0.0);
  EXPECT_EQ(0, cb.natives);
  ASSERT_EQ(1, cb.samples);
  // B, G, R, bottom row first.
  EXPECT_EQ((std::vector<uint8_t>{9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}), cb.converted);
}

TEST(CaptureGraphNative, JpegFramesAreDecodedAndABrokenOneIsDropped) {
  Graph gr(BV_PIX_MJPEG, 8, 8, 0);
  Both cb(true);
  bvCaptureGraphSetCallback(&gr.g, &cb);
  const std::vector<uint8_t> junk(200, 0x5A);
  bvCaptureGraphDeliver(&gr.g, junk.data(), junk.size(), 0.0);
  EXPECT_EQ(0, cb.natives);
  EXPECT_EQ(0, cb.samples);
}

TEST(CaptureGraphNative, DetachingTheCallbackForgetsItsNativeSide) {
  Graph gr(BV_PIX_YUYV, 2, 1, 0);
  Both cb(true);
  bvCaptureGraphSetCallback(&gr.g, &cb);
  bvCaptureGraphSetCallback(&gr.g, nullptr);
  EXPECT_EQ(nullptr, gr.g.native_cb);
  const std::vector<uint8_t> yuyv = {100, 128, 100, 128};
  bvCaptureGraphDeliver(&gr.g, yuyv.data(), yuyv.size(), 0.0);
  EXPECT_EQ(0, cb.natives);
  Both plain(false);
  bvCaptureGraphSetCallback(&gr.g, &plain);
  EXPECT_EQ(nullptr, gr.g.native_cb);
  bvCaptureGraphDeliver(&gr.g, yuyv.data(), yuyv.size(), 0.0);
  EXPECT_EQ(1, plain.samples);
}

} // namespace
