// The grabber's unconverted side: a device frame kept as the device laid it
// out and converted once by the reader, straight into packed R, G, B (or
// through the grabber's own B, G, R for planes and grey), equal to what the
// converted path gives; frames of another size, short or compressed frames
// are dropped without an event; a later converted sample takes over.
#include "imaging/capture/zq_grabber.h"
#include "imaging/zq.h"
#include "platform/cameras_convert.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

class TestSample final : public IMediaSample {
public:
  explicit TestSample(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  HRESULT GetPointer(BYTE** out) override {
    *out = bytes_.data();
    return S_OK;
  }
  long GetActualDataLength() override { return static_cast<long>(bytes_.size()); }

private:
  std::vector<uint8_t>& bytes_;
};

constexpr int W = 21, H = 6; // odd width: the vector steps' tails too

std::vector<uint8_t> noise(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v)
    b = static_cast<uint8_t>(gen());
  return v;
}

// What the reader gets from the same frame through the converted path.
std::vector<uint8_t> throughSampleCB(int layout, const std::vector<uint8_t>& src, size_t stride,
                                     int mode, size_t outSize) {
  std::vector<uint8_t> bgr(bvConvertedSize(W, H));
  EXPECT_EQ(1,
            bvConvertFrame(layout, src.data(), src.size(), W, H, stride, bgr.data(), bgr.size()));
  ZqSampleGrabberCB cb;
  cb.SetImageSize(W, H);
  TestSample s(bgr);
  cb.SampleCB(0.0, &s);
  std::vector<uint8_t> out(outSize);
  EXPECT_EQ(1, cb.GetFrame(out.data(), out.size(), mode, 0));
  return out;
}

TEST(GrabberNative, AnswersTheUnconvertedInterface) {
  ZqSampleGrabberCB cb;
  void* out = nullptr;
  EXPECT_EQ(S_OK, cb.QueryInterface(IID_IBvNativeSampleCB, &out));
  EXPECT_EQ(static_cast<IBvNativeSampleCB*>(&cb), out);
}

TEST(GrabberNative, EveryLayoutReachesTheReaderAsTheConvertedPathGivesIt) {
  const int layouts[] = {BV_PIX_YUYV, BV_PIX_RGB24_TOPDOWN, BV_PIX_BGR24_TOPDOWN,
                         BV_PIX_BGR24_BOTTOMUP, BV_PIX_BGRX32_TOPDOWN};
  const struct {
    int mode;
    size_t size;
  } modes[] = {{ZQ_RGB | ZQ_PACKED, size_t(W) * H * 3},
               {ZQ_RGB, size_t(W) * H * 3},
               {ZQ_GRAY, size_t(W) * H}};
  for (int layout : layouts)
    for (const auto& m : modes) {
      const size_t stride = bvMinimumStride(layout, W) + 3;
      const std::vector<uint8_t> src = noise(stride * H, static_cast<unsigned>(layout));
      ZqSampleGrabberCB cb;
      ASSERT_EQ(1, cb.SetImageSize(W, H));
      cb.GetFrame(nullptr, 0, m.mode, 0); // takes the event the grabber starts with
      EXPECT_EQ(S_OK, cb.NativeSampleCB(
                          0.0, BvNativeFrame{layout, W, H, stride, src.data(), src.size()}));
      std::vector<uint8_t> out(m.size, 0xEE);
      ASSERT_EQ(1, cb.GetFrame(out.data(), out.size(), m.mode, 100)) << layout;
      EXPECT_EQ(throughSampleCB(layout, src, stride, m.mode, m.size), out)
          << "layout " << layout << " mode " << m.mode;
      EXPECT_EQ(0, cb.GetFrame(out.data(), out.size(), m.mode, 0)); // taken once
    }
}

TEST(GrabberNative, UnusableFramesAreDroppedWithoutAnEvent) {
  const size_t stride = bvMinimumStride(BV_PIX_YUYV, W);
  std::vector<uint8_t> src = noise(stride * H, 9);
  const struct {
    const char* what;
    BvNativeFrame f;
  } rows[] = {
      {"another width", {BV_PIX_YUYV, W + 1, H, 0, src.data(), src.size()}},
      {"another height", {BV_PIX_YUYV, W, H - 1, 0, src.data(), src.size()}},
      {"a byte short", {BV_PIX_YUYV, W, H, 0, src.data(), src.size() - 1}},
      {"a stride below the row", {BV_PIX_YUYV, W, H, stride - 1, src.data(), src.size()}},
      {"no bytes", {BV_PIX_YUYV, W, H, 0, nullptr, src.size()}},
      {"compressed", {BV_PIX_MJPEG, W, H, 0, src.data(), src.size()}},
      {"no layout", {BV_PIX_NONE, W, H, 0, src.data(), src.size()}},
  };
  for (const auto& r : rows) {
    ZqSampleGrabberCB cb;
    ASSERT_EQ(1, cb.SetImageSize(W, H));
    std::vector<uint8_t> out(size_t(W) * H * 3);
    cb.GetFrame(out.data(), out.size(), ZQ_RGB | ZQ_PACKED, 0); // the starting event
    EXPECT_EQ(S_OK, cb.NativeSampleCB(0.0, r.f)) << r.what;
    EXPECT_EQ(0, cb.newFrame) << r.what;
    EXPECT_EQ(0, cb.GetFrame(out.data(), out.size(), ZQ_RGB | ZQ_PACKED, 20)) << r.what;
  }
  ZqSampleGrabberCB none; // no size yet: nothing to hold it in
  EXPECT_EQ(S_OK, none.NativeSampleCB(0.0, rows[0].f));
  EXPECT_EQ(0, none.newFrame);
}

TEST(GrabberNative, ALaterConvertedSampleTakesOver) {
  const size_t stride = bvMinimumStride(BV_PIX_YUYV, W);
  const std::vector<uint8_t> src = noise(stride * H, 4);
  ZqSampleGrabberCB cb;
  ASSERT_EQ(1, cb.SetImageSize(W, H));
  cb.NativeSampleCB(0.0, BvNativeFrame{BV_PIX_YUYV, W, H, 0, src.data(), src.size()});
  std::vector<uint8_t> bgr(size_t(W) * H * 3);
  for (size_t i = 0; i < bgr.size(); ++i)
    bgr[i] = static_cast<uint8_t>(i);
  TestSample s(bgr);
  cb.SampleCB(0.0, &s);
  std::vector<uint8_t> out(bgr.size());
  ASSERT_EQ(1, cb.GetFrame(out.data(), out.size(), ZQ_RGB | ZQ_PACKED, 0));
  for (size_t i = 0; i < out.size(); i += 3) {
    ASSERT_EQ(bgr[i + 2], out[i]);
    ASSERT_EQ(bgr[i], out[i + 2]);
  }
}

TEST(GrabberNative, AReaderBufferTooSmallLeavesTheFrameUntaken) {
  const size_t stride = bvMinimumStride(BV_PIX_RGB24_TOPDOWN, W);
  const std::vector<uint8_t> src = noise(stride * H, 5);
  ZqSampleGrabberCB cb;
  ASSERT_EQ(1, cb.SetImageSize(W, H));
  cb.NativeSampleCB(0.0, BvNativeFrame{BV_PIX_RGB24_TOPDOWN, W, H, 0, src.data(), src.size()});
  std::vector<uint8_t> out(size_t(W) * H * 3);
  EXPECT_EQ(0, cb.GetFrame(out.data(), out.size() - 1, ZQ_RGB | ZQ_PACKED, 0));
  ASSERT_EQ(1, cb.GetFrame(out.data(), out.size(), ZQ_RGB | ZQ_PACKED, 0));
  // R, G, B top row first became bottom row first: a row-order copy.
  for (int y = 0; y < H; ++y)
    for (size_t i = 0; i < stride; ++i)
      ASSERT_EQ(src[size_t(y) * stride + i], out[size_t(H - 1 - y) * stride + i]);
}

} // namespace
