// The frame hand-over: one newest frame under a lock, an auto-reset event
// that starts signalled, readers that never block on the lock. Runs under
// ThreadSanitizer as well.
#include "imaging/capture/zq_grabber.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "support/waiting.h"

namespace {

// Owns its bytes, so the pointer from GetPointer stays valid for as long as the sample lives.
class TestSample final : public IMediaSample {
public:
  explicit TestSample(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  HRESULT GetPointer(BYTE** out) override {
    *out = bytes_.data();
    return S_OK;
  }
  long GetActualDataLength() override { return static_cast<long>(bytes_.size()); }

private:
  std::vector<uint8_t> bytes_;
};

// The sample is gone when this returns, so the callback has to copy what it wants to keep during
// the call. S_OK is expected even for a sample that the grabber drops; the tests see a drop
// through newFrame and GetFrame instead.
void deliver(ZqSampleGrabberCB& cb, std::vector<uint8_t> bytes) {
  TestSample s(std::move(bytes));
  EXPECT_EQ(S_OK, cb.SampleCB(0.0, &s));
}

using Clock = std::chrono::steady_clock;
long msSince(Clock::time_point t) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// Colour mode flag for interleaved pixels; alone it gives R, G, B for each pixel, and without it
// the colours come as three planes.
constexpr int kPacked = 0x200;

TEST(Grabber, AnswersItsTwoInterfacesWithoutCounting) {
  ZqSampleGrabberCB cb;
  void* out = nullptr;
  EXPECT_EQ(S_OK, cb.QueryInterface(IID_ISampleGrabberCB, &out));
  EXPECT_EQ(static_cast<ISampleGrabberCB*>(&cb), out);
  out = nullptr;
  EXPECT_EQ(S_OK, cb.QueryInterface(IID_IUnknown, &out));
  EXPECT_EQ(static_cast<ISampleGrabberCB*>(&cb), out);
  // out still holds the pointer from the query before, so the null check below proves that a
  // refused interface clears it.
  EXPECT_EQ(E_NOINTERFACE, cb.QueryInterface(MEDIASUBTYPE_RGB24, &out));
  EXPECT_EQ(nullptr, out);
  // The counts are constants: a second AddRef still answers 2, and Release does not destroy the
  // object, which lives on the stack here.
  EXPECT_EQ(2u, cb.AddRef());
  EXPECT_EQ(2u, cb.AddRef());
  EXPECT_EQ(1u, cb.Release());
  EXPECT_EQ(E_NOTIMPL, cb.BufferCB(0.0, nullptr, 0));
}

TEST(Grabber, SampleWithoutBufferIsIgnored) {
  ZqSampleGrabberCB cb;
  // No size has been set, so there is no room for these 12 bytes and the sample must leave no
  // frame behind.
  deliver(cb, std::vector<uint8_t>(12, 7));
  EXPECT_EQ(0, cb.newFrame);
  uint8_t out[12];
  EXPECT_EQ(0, cb.GetFrame(out, sizeof out, kPacked, 0));
}

TEST(Grabber, ImageSizeGrowsTheBufferZeroFilledAndNeverShrinksIt) {
  ZqSampleGrabberCB cb;
  ASSERT_EQ(1, cb.SetImageSize(4, 2));
  // Three bytes a pixel: 4 x 2 needs 24. The later 2 x 2 needs 12 and keeps the 24, while 8 x 8
  // needs 192 and makes the buffer grow.
  EXPECT_EQ(24u, cb.capacity);
  for (size_t i = 0; i < cb.capacity; ++i)
    ASSERT_EQ(0, cb.frame[i]);
  ASSERT_EQ(1, cb.SetImageSize(2, 2));
  EXPECT_EQ(24u, cb.capacity);
  EXPECT_EQ(2, cb.width);
  ASSERT_EQ(1, cb.SetImageSize(8, 8));
  EXPECT_EQ(192u, cb.capacity);
  EXPECT_EQ(0, cb.SetImageSize(0, 5));
  EXPECT_EQ(0, cb.SetImageSize(-3, 5));
  EXPECT_EQ(8, cb.width); // a refused size changes nothing
}

TEST(Grabber, DeliversEachFrameOnce) {
  ZqSampleGrabberCB cb;
  ASSERT_EQ(1, cb.SetImageSize(2, 1));
  deliver(cb, {1, 2, 3, 4, 5, 6});
  uint8_t out[6] = {};
  EXPECT_EQ(1, cb.GetFrame(out, sizeof out, kPacked, 100));
  // The frame was taken by the call before, so neither a poll nor a short wait may return it
  // again.
  EXPECT_EQ(0, cb.GetFrame(out, sizeof out, kPacked, 0));
  EXPECT_EQ(0, cb.GetFrame(out, sizeof out, kPacked, 50));
}

struct LayoutCase {
  const char* name;
  int colorMode;
  std::vector<uint8_t> expected;
};

TEST(Grabber, CopiesByColourMode) {
  // Two stored pixels, bytes B, G, R: (10, 20, 30) and (200, 100, 50).
  const std::vector<uint8_t> stored = {10, 20, 30, 200, 100, 50};
  // Planar output is the whole R plane, then G, then B: 30 50, 20 100, 10 200. Grey of the first
  // pixel is 0.299 * 30 + 0.587 * 20 + 0.114 * 10 = 21.85, rounded to 22; the second gives 96.45,
  // so 96.
  const LayoutCase cases[] = {
      {"packed RGB", 0x200, {30, 20, 10, 50, 100, 200}},
      {"packed RGB, top-down flag", 0x600, {30, 20, 10, 50, 100, 200}},
      {"planar RGB", 0x000, {30, 50, 20, 100, 10, 200}},
      // Grey levels are the BT.601 luma of each pixel, not its blue byte.
      {"grey", 0x002, {22, 96}},
      {"grey packed", 0x202, {22, 96}},
      {"palette index", 0x001, {22, 96}},
  };
  for (const LayoutCase& c : cases) {
    ZqSampleGrabberCB cb;
    ASSERT_EQ(1, cb.SetImageSize(2, 1));
    deliver(cb, stored);
    // The buffer has exactly the size the mode needs, so grey must be accepted with 2 bytes where
    // colour needs 6. The filler 0xEE occurs in no expected row and would show a byte left
    // unwritten.
    std::vector<uint8_t> out(c.expected.size(), 0xEE);
    ASSERT_EQ(1, cb.GetFrame(out.data(), out.size(), c.colorMode, 0)) << c.name;
    EXPECT_EQ(c.expected, out) << c.name;
  }
}

TEST(Grabber, GreyOfWhiteBlackAndPrimaries) {
  ZqSampleGrabberCB cb;
  ASSERT_EQ(1, cb.SetImageSize(5, 1));
  // Stored order is B, G, R, so the pixels are white, black, red, green and blue. The weights add
  // up to 1, which keeps white at 255.
  deliver(cb, {255, 255, 255, 0, 0, 0, 0, 0, 255, 0, 255, 0, 255, 0, 0});
  uint8_t out[5];
  ASSERT_EQ(1, cb.GetFrame(out, sizeof out, 2, 0));
  EXPECT_EQ(255, out[0]);
  EXPECT_EQ(0, out[1]);
  EXPECT_EQ(76, out[2]);  // red 0.299
  EXPECT_EQ(150, out[3]); // green 0.587
  EXPECT_EQ(29, out[4]);  // blue 0.114
}

TEST(Grabber, OversizeSampleIsDroppedWithoutEvent) {
  ZqSampleGrabberCB cb;
  ASSERT_EQ(1, cb.SetImageSize(2, 1));
  uint8_t out[6];
  EXPECT_EQ(0, cb.GetFrame(out, sizeof out, kPacked, 100)); // takes the initial signal
  deliver(cb, std::vector<uint8_t>(7, 9));                  // one byte too many
  EXPECT_EQ(0, cb.newFrame);
  const auto t = Clock::now();
  // The initial signal was used up above, so an early return here could only mean that the dropped
  // sample had set the event. The check allows 10 ms for timer rounding.
  EXPECT_EQ(0, cb.GetFrame(out, sizeof out, kPacked, 150));
  EXPECT_GE(msSince(t), 140); // the event was not set: the wait ran out
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(0, cb.frame[i]);
}

TEST(Grabber, ShortSampleReplacesItsBytesOnly) {
  ZqSampleGrabberCB cb;
  ASSERT_EQ(1, cb.SetImageSize(2, 1));
  deliver(cb, {1, 2, 3, 4, 5, 6});
  uint8_t out[6];
  ASSERT_EQ(1, cb.GetFrame(out, sizeof out, kPacked, 0));
  // Three bytes overwrite the first pixel and leave 4, 5, 6 of the old frame in the second, which
  // reads back as 6, 5, 4 in R, G, B order. The short sample still counts as a new frame.
  deliver(cb, {9, 9, 9});
  ASSERT_EQ(1, cb.GetFrame(out, sizeof out, kPacked, 0));
  EXPECT_EQ((std::vector<uint8_t>{9, 9, 9, 6, 5, 4}), std::vector<uint8_t>(out, out + 6));
}

TEST(Grabber, BufferSmallerThanTheFrameIsRefusedAndTheFrameKept) {
  ZqSampleGrabberCB cb;
  ASSERT_EQ(1, cb.SetImageSize(4, 4));
  deliver(cb, std::vector<uint8_t>(48, 3));
  // A packed 4 x 4 frame needs 48 bytes and a grey one 16, so 47 and 15 are each one short. The
  // refusals must neither write to the buffer nor use up the frame, which the last call still
  // gets.
  std::vector<uint8_t> small(47, 0xEE);
  EXPECT_EQ(0, cb.GetFrame(small.data(), small.size(), kPacked, 0));
  for (uint8_t b : small)
    ASSERT_EQ(0xEE, b);
  EXPECT_EQ(0, cb.GetFrame(nullptr, 48, kPacked, 0));
  std::vector<uint8_t> grey(16);
  EXPECT_EQ(0, cb.GetFrame(grey.data(), 15, 2, 0));
  std::vector<uint8_t> whole(48);
  EXPECT_EQ(1, cb.GetFrame(whole.data(), whole.size(), kPacked, 0));
}

TEST(Grabber, FirstWaitReturnsAtOnceThenWaitsForFrames) {
  ZqSampleGrabberCB cb;
  ASSERT_EQ(1, cb.SetImageSize(1, 1));
  uint8_t out[3];
  auto t = Clock::now();
  EXPECT_EQ(0, cb.GetFrame(out, sizeof out, kPacked, -1)); // signalled at creation, no frame yet
  EXPECT_LT(msSince(t), 1000);
  t = Clock::now();
  // The first call used up the auto-reset signal, so this one has to wait its full time.
  EXPECT_EQ(0, cb.GetFrame(out, sizeof out, kPacked, 100));
  EXPECT_GE(msSince(t), 90);
}

TEST(Grabber, WaitWithoutLimitIsBounded) {
  ZqSampleGrabberCB cb;
  ASSERT_EQ(1, cb.SetImageSize(1, 1));
  uint8_t out[3];
  cb.GetFrame(out, sizeof out, kPacked, 0);
  // Makes sure that no signal is left, so the wait below can end only by its limit. The margins
  // around that limit allow for timer rounding and a busy machine.
  ResetEvent(cb.event);
  const auto t = Clock::now();
  EXPECT_EQ(0, cb.GetFrame(out, sizeof out, kPacked, -1));
  const long waited = msSince(t);
  EXPECT_GE(waited, ZQ_CAPTURE_WAIT_LIMIT_MS - 50);
  EXPECT_LT(waited, ZQ_CAPTURE_WAIT_LIMIT_MS + 1500);
}

TEST(Grabber, WaitEndsWhenAFrameArrives) {
  ZqSampleGrabberCB cb;
  ASSERT_EQ(1, cb.SetImageSize(1, 1));
  uint8_t out[3];
  cb.GetFrame(out, sizeof out, kPacked, 0);
  ResetEvent(cb.event);
  // Taken here and not inside the lambda, where it would name the producer's own thread instead of
  // the one to watch.
  const pid_t reader = gettid();
  std::thread producer([&] {
    // Delivered once the reader waits (it gets the frame either way).
    bvtest::waitUntil([&] { return bvtest::threadAsleep(reader); });
    deliver(cb, {7, 8, 9});
  });
  EXPECT_EQ(1, cb.GetFrame(out, sizeof out, kPacked, -1));
  producer.join();
  EXPECT_EQ(9, out[0]);
  EXPECT_EQ(7, out[2]);
}

TEST(Grabber, BusyLockMeansNoFrameWithoutWaiting) {
  ZqSampleGrabberCB cb;
  ASSERT_EQ(1, cb.SetImageSize(1, 1));
  deliver(cb, {1, 2, 3});
  std::mutex m;
  std::condition_variable cv;
  bool held = false, release = false;
  // The lock has to be held by another thread, because a critical section lets its owner enter
  // again and the test's own call would then succeed.
  std::thread holder([&] { // stands in for the streaming thread in the middle of a copy
    EnterCriticalSection(&cb.lock);
    {
      std::lock_guard<std::mutex> lk(m);
      held = true;
    }
    cv.notify_all();
    std::unique_lock<std::mutex> lk(m);
    cv.wait(lk, [&] { return release; });
    LeaveCriticalSection(&cb.lock);
  });
  {
    std::unique_lock<std::mutex> lk(m);
    // Without this wait GetFrame could run before the holder has the lock, and would take the
    // frame.
    cv.wait(lk, [&] { return held; });
  }
  uint8_t out[3];
  const auto t = Clock::now();
  EXPECT_EQ(0, cb.GetFrame(out, sizeof out, kPacked, 1000)); // the event came, the lock is busy
  // Far below the 1000 ms timeout, so the failure came from the busy lock and not from a wait that
  // ran out.
  EXPECT_LT(msSince(t), 500);
  {
    std::lock_guard<std::mutex> lk(m);
    release = true;
  }
  cv.notify_all();
  holder.join();
  EXPECT_EQ(1, cb.GetFrame(out, sizeof out, kPacked, 0)); // the frame was not taken meanwhile
}

TEST(Grabber, DiscardPendingForgetsFrameAndEvent) {
  ZqSampleGrabberCB cb;
  ASSERT_EQ(1, cb.SetImageSize(1, 1));
  deliver(cb, {1, 2, 3});
  cb.DiscardPending();
  uint8_t out[3];
  const auto t = Clock::now();
  EXPECT_EQ(0, cb.GetFrame(out, sizeof out, kPacked, 100));
  // The full wait shows that the event was cleared, and the 0 above that the frame was forgotten.
  EXPECT_GE(msSince(t), 90);
}

// A producer delivering uniform frames as fast as it can and a reader taking
// them: every frame read is whole (one value throughout) and values only grow.
TEST(Grabber, ConcurrentHandOverNeverTearsAFrame) {
  constexpr int kW = 64, kH = 48, kFrames = 400;
  ZqSampleGrabberCB cb;
  ASSERT_EQ(1, cb.SetImageSize(kW, kH));
  std::atomic<bool> done{false};
  std::thread producer([&] {
    for (int k = 1; k <= kFrames; ++k)
      deliver(cb, std::vector<uint8_t>(kW * kH * 3, static_cast<uint8_t>(k % 251 + 1)));
    done = true;
  });
  std::vector<uint8_t> out(kW * kH * 3);
  int got = 0, last = 0, wraps = 0;
  // The producer may finish before the first read; its last frame is still pending then, so the
  // loop goes on until one has been read.
  while (!done || got == 0) {
    if (cb.GetFrame(out.data(), out.size(), kPacked, 20) != 1) continue;
    ++got;
    for (uint8_t b : out)
      ASSERT_EQ(out[0], b) << "torn frame";
    if (out[0] < last) ++wraps;
    last = out[0];
  }
  producer.join();
  EXPECT_GT(got, 0);
  // The fill value falls once for every 251 frames, so 400 frames allow at most 400 / 251 + 1 = 2
  // falls. Frames arriving out of order would add more.
  EXPECT_LE(wraps, kFrames / 251 + 1);
}

TEST(Grabber, SizeChangeWhileFramesArriveIsSafe) {
  ZqSampleGrabberCB cb;
  std::atomic<bool> stop{false};
  std::thread producer([&] {
    while (!stop)
      deliver(cb, std::vector<uint8_t>(300, 5));
  });
  for (int i = 1; i <= 50; ++i)
    ASSERT_EQ(1, cb.SetImageSize(10 * i, 10));
  stop = true;
  producer.join();
  EXPECT_EQ(500, cb.width);
}

} // namespace
