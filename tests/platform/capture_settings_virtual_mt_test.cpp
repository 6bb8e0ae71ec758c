// The virtual camera's own settings frames while it streams: brightness,
// contrast, noise and motion change the frames it delivers (checked pixel
// by pixel against a still frame), the frame rate changes how many come,
// the settings outlive a bind, Cancel puts them back, and its format frame
// lists its capabilities and switches between them.
#include "tests/platform/capture_settings_fixture.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace capset;

class Frames final : public ISampleGrabberCB {
public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT SampleCB(double, IMediaSample* s) override {
    BYTE* p = nullptr;
    s->GetPointer(&p);
    std::lock_guard<std::mutex> lk(m);
    last.assign(p, p + s->GetActualDataLength());
    ++count;
    return S_OK;
  }
  HRESULT BufferCB(double, BYTE*, long) override { return E_NOTIMPL; }
  // A frame delivered after at least `after` more frames than now.
  std::vector<uint8_t> fresh(int after = 2) {
    const int start = delivered();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (delivered() < start + after && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::lock_guard<std::mutex> lk(m);
    return last;
  }
  int delivered() {
    std::lock_guard<std::mutex> lk(m);
    return count;
  }

private:
  std::mutex m;
  std::vector<uint8_t> last;
  int count = 0;
};

class VirtualSettings : public SettingsTest {
protected:
  void SetUp() override {
    SettingsTest::SetUp();
    withCamera([](Camera& c) { return c.gone = true; }); // no V4L2 device at all
    bvVirtualCameraSetCount(1);
  }
  void TearDown() override {
    stop();
    SettingsTest::TearDown();
  }
  void start() {
    dev = bvCaptureBindDevice(0);
    ASSERT_TRUE(dev);
    ASSERT_EQ(1, bvCaptureSetFormat(dev, 1)); // 320 x 240
    graph = bvCaptureGraphCreate();
    ASSERT_TRUE(graph);
    ASSERT_EQ(1, bvCaptureGraphAddSource(graph, dev));
    ASSERT_EQ(1, bvCaptureGraphConnect(graph));
    bvCaptureGraphSetCallback(graph, &frames);
    ASSERT_EQ(1, bvCaptureGraphRun(graph));
  }
  void stop() {
    if (graph) bvCaptureGraphDestroy(graph);
    graph = nullptr;
    if (dev) bvCaptureReleaseDevice(dev);
    dev = nullptr;
  }
  int show() { return bvCaptureShowPropertyFrame(dev, BV_PAGES_SOURCE, owner, 30, 30, "Source"); }

  BvCaptureDevice* dev = nullptr;
  BvCaptureGraph* graph = nullptr;
  Frames frames;
};

int mean(const std::vector<uint8_t>& f) {
  long long sum = 0;
  for (uint8_t b : f)
    sum += b;
  return f.empty() ? -1 : static_cast<int>(sum / static_cast<long long>(f.size()));
}

TEST_F(VirtualSettings, OffersItsOwnPagesUnderTheirObjects) {
  dev = bvCaptureBindDevice(0);
  ASSERT_TRUE(dev);
  EXPECT_EQ(0, bvCaptureHasVfwDialogs(dev));
  EXPECT_EQ(1, bvCaptureHasPropertyPages(dev, BV_PAGES_STREAM_CONFIG));
  EXPECT_EQ(1, bvCaptureHasPropertyPages(dev, BV_PAGES_SOURCE));
  for (int o :
       {BV_PAGES_DV_DECODER, BV_PAGES_CROSSBAR, BV_PAGES_SECOND_CROSSBAR, BV_PAGES_TV_TUNER})
    EXPECT_EQ(0, bvCaptureHasPropertyPages(dev, o)) << o;
  // Scripted dialogs of a test take their place, as before.
  bvVirtualCameraSetDialogs(0, 0, 0, 1u << BV_PAGES_TV_TUNER, 1, -1);
  EXPECT_EQ(0, bvCaptureHasPropertyPages(dev, BV_PAGES_SOURCE));
  EXPECT_EQ(1, bvCaptureShowPropertyFrame(dev, BV_PAGES_TV_TUNER, owner, 30, 30, "TV"));
  EXPECT_EQ(1, bvVirtualCameraDialogsShown(0));
  EXPECT_TRUE(bvTestShownDialogs().empty()); // nothing was really shown
}

TEST_F(VirtualSettings, BrightnessContrastNoiseAndMotionReachTheFrames) {
  start();
  std::vector<uint8_t> still, bright, flat, noisy;
  bool movedWhileMoving = false, stillWhileStill = false;
  steps = {
      [&](HWND f) {
        // Moving: two frames apart differ.
        const auto a = frames.fresh(), b = frames.fresh();
        movedWhileMoving = !a.empty() && a != b;
        HWND motion = byText(f, "Motion");
        ASSERT_TRUE(motion);
        EXPECT_EQ(BST_CHECKED, SendMessageA(motion, BM_GETCHECK, 0, 0));
        click(motion);
      },
      [&](HWND f) {
        EXPECT_EQ(BST_UNCHECKED, SendMessageA(byText(f, "Motion"), BM_GETCHECK, 0, 0));
        frames.fresh();
        still = frames.fresh();
        stillWhileStill = still == frames.fresh();
        type(part(f, "Brightness", 2), "60");
      },
      [&](HWND f) {
        bright = frames.fresh();
        type(part(f, "Brightness", 2), "0");
      },
      [&](HWND f) { type(part(f, "Contrast", 2), "50"); },
      [&](HWND f) {
        flat = frames.fresh();
        type(part(f, "Contrast", 2), "100");
      },
      [&](HWND f) { type(part(f, "Noise", 2), "20"); },
      [&](HWND f) {
        noisy = frames.fresh();
        click(GetDlgItem(f, IDOK));
      },
  };
  ASSERT_EQ(1, show());
  ASSERT_EQ(7u, next);
  EXPECT_TRUE(movedWhileMoving);
  EXPECT_TRUE(stillWhileStill);
  ASSERT_EQ(320u * 240u * 3u, still.size());
  ASSERT_EQ(still.size(), bright.size());
  ASSERT_EQ(still.size(), flat.size());
  ASSERT_EQ(still.size(), noisy.size());
  int lo = 255, hi = 0, flatLo = 255, flatHi = 0;
  size_t brightOff = 0, flatOff = 0, noiseOff = 0, noiseChanged = 0;
  for (size_t i = 0; i < still.size(); ++i) {
    const int s = still[i];
    if (bright[i] != std::min(255, s + 60)) ++brightOff;
    // Half the contrast: half as far from mid-grey, give or take the rounding.
    if (std::abs((flat[i] - 128) * 2 - (s - 128)) > 2) ++flatOff;
    if (std::abs(noisy[i] - s) > 20) ++noiseOff;
    if (noisy[i] != s) ++noiseChanged;
    lo = std::min(lo, s);
    hi = std::max(hi, s);
    flatLo = std::min(flatLo, static_cast<int>(flat[i]));
    flatHi = std::max(flatHi, static_cast<int>(flat[i]));
  }
  EXPECT_EQ(0u, brightOff);
  EXPECT_GT(mean(bright), mean(still) + 30);
  EXPECT_EQ(0u, flatOff);
  EXPECT_LE(flatHi - flatLo, (hi - lo) / 2 + 2);
  EXPECT_EQ(0u, noiseOff);
  EXPECT_GT(noiseChanged, still.size() / 2);
  EXPECT_GT(hi - lo, 100); // the pattern is there to see
}

TEST_F(VirtualSettings, SettingsOutliveABindAndCancelPutsThemBack) {
  start();
  steps = {
      [&](HWND f) { click(byText(f, "Motion")); },
      [&](HWND f) { type(part(f, "Brightness", 2), "-40"); },
      [&](HWND f) { click(GetDlgItem(f, IDOK)); },
  };
  ASSERT_EQ(1, show());
  const std::vector<uint8_t> dark = frames.fresh();
  stop();
  start();
  next = 0;
  steps = {
      [&](HWND f) {
        EXPECT_EQ("-40", text(part(f, "Brightness", 2)));
        EXPECT_EQ(BST_UNCHECKED, SendMessageA(byText(f, "Motion"), BM_GETCHECK, 0, 0));
        EXPECT_EQ(dark, frames.fresh()); // still, and as dark as before
        type(part(f, "Brightness", 2), "0");
      },
      [&](HWND f) {
        EXPECT_NE(dark, frames.fresh());
        click(GetDlgItem(f, IDCANCEL));
      },
  };
  ASSERT_EQ(1, show());
  EXPECT_EQ(2u, next);
  EXPECT_EQ(dark, frames.fresh());
}

TEST_F(VirtualSettings, TheFrameRateChangesHowManyFramesCome) {
  start();
  // How long four frames take at the rate chosen: at 5 a second at least
  // three periods (a camera that falls behind starts afresh, never bursts),
  // which 10 a second or more never takes. A busy machine only lengthens it.
  double fourFramesMs = -1;
  steps = {
      [&](HWND f) {
        HWND rate = part(f, "Frame Rate", 1);
        ASSERT_TRUE(rate);
        char item[64] = {};
        const LRESULT sel = SendMessageA(rate, CB_GETCURSEL, 0, 0);
        SendMessageA(rate, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(item));
        EXPECT_STREQ("30 frames a second", item);
        key(rate, VK_HOME);
      },
      [&](HWND) {
        frames.fresh(1);
        const int before = frames.delivered();
        const auto t0 = std::chrono::steady_clock::now();
        frames.fresh(4);
        fourFramesMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        EXPECT_GE(frames.delivered(), before + 4) << "the virtual camera stopped delivering";
      },
  };
  ASSERT_EQ(1, show()); // ended unanswered: Cancel puts 30 back
  EXPECT_GE(fourFramesMs, 500.0);
}

TEST_F(VirtualSettings, TheFormatFrameListsTheCapabilitiesAndSwitches) {
  dev = bvCaptureBindDevice(0);
  ASSERT_TRUE(dev);
  std::vector<std::string> sizes;
  steps = {
      [&](HWND f) {
        HWND list = GetDlgItem(f, BV_SETTINGS_TEST_SIZES);
        for (LRESULT i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
          char buf[64] = {};
          SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
          sizes.push_back(buf);
        }
        EXPECT_EQ(3, SendMessageA(GetDlgItem(f, BV_SETTINGS_TEST_FORMATS), CB_GETCOUNT, 0, 0));
        key(GetDlgItem(f, BV_SETTINGS_TEST_FORMATS), VK_END); // MJPG: not one it can give
      },
      [&](HWND f) { click(GetDlgItem(f, IDOK)); },
      [&](HWND f) {
        EXPECT_EQ("Could not switch to this format.", status(f));
        key(GetDlgItem(f, BV_SETTINGS_TEST_FORMATS), VK_HOME);
      },
      [&](HWND f) { key(GetDlgItem(f, BV_SETTINGS_TEST_SIZES), VK_END); },
      [&](HWND f) { click(GetDlgItem(f, IDOK)); },
  };
  EXPECT_EQ(1, bvCaptureShowPropertyFrame(dev, BV_PAGES_STREAM_CONFIG, owner, 30, 30, "Format"));
  EXPECT_EQ(5u, next);
  EXPECT_EQ((std::vector<std::string>{"640 x 480", "320 x 240", "160 x 120", "320 x 240 (2)"}),
            sizes);
  BvCaptureMediaType mt{};
  ASSERT_EQ(1, bvCaptureGetFormat(dev, &mt));
  EXPECT_EQ(320, mt.width);
  // The second 320 x 240 (the last capability) is the one in use now.
  LRESULT selected = -1;
  next = 0;
  steps = {[&](HWND f) {
    selected = SendMessageA(GetDlgItem(f, BV_SETTINGS_TEST_SIZES), LB_GETCURSEL, 0, 0);
    click(GetDlgItem(f, IDCANCEL));
  }};
  EXPECT_EQ(1, bvCaptureShowPropertyFrame(dev, BV_PAGES_STREAM_CONFIG, owner, 30, 30, "Format"));
  EXPECT_EQ(3, selected);
}

} // namespace
