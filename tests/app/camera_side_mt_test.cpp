// Camera sides over the virtual cameras: connecting (one device, a choice,
// a cancel, none, the same device again), the 320 x 240 format, the frame
// buffers, the configuration dialogs, the controls that follow a side,
// start and stop, the capture mode, bounded frame waits and release while
// frames stream in.
#include "tests/app/capture_fixture.h"

#include "app/idle_step.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>

namespace {

using namespace app_test;
using Clock = std::chrono::steady_clock;

// The virtual cameras list 640x480, 320x240, YUY2 320x240, 160x120 and 320x240 again.
constexpr int kLastRgb320 = 4;

bool idleIsRegistered() {
  return VokFindFunction("vok-idle") == vokFn(&appIdleStep);
}

using CameraSides = CaptureTest;

TEST_F(CameraSides, WithOneDeviceConnectAsksNothingAndTakesTheLast320By240Format) {
  bvVirtualCameraSetCount(1);
  EXPECT_EQ("NO NO NO NO NO ", leftControls());
  ASSERT_EQ(1, appConnectSide(&appLeft));
  EXPECT_TRUE(dialogs.shown.empty());
  ASSERT_NE(nullptr, appLeft.capture);
  EXPECT_EQ(0, zqCaptureConnect(appLeft.capture, -1));
  EXPECT_EQ(1, zqCaptureLive(appLeft.capture, -1));
  EXPECT_EQ(kLastRgb320, appCaptureFormat);
  EXPECT_EQ(kLastRgb320, zqCaptureSetFormat(appLeft.capture, -1));
  EXPECT_EQ(320, appLeft.width);
  EXPECT_EQ(240, appLeft.height);
  EXPECT_NE(nullptr, appLeft.raw);
  EXPECT_NE(nullptr, appLeft.processed);
  EXPECT_EQ("YES YES YES YES YES ", leftControls());
  EXPECT_EQ("YES", active(appCaptureToggle));
  EXPECT_TRUE(idleIsRegistered());
  EXPECT_EQ("", console());
}

TEST_F(CameraSides, WithSeveralDevicesTheChosenOneIsConnected) {
  bvVirtualCameraSetCount(3);
  dialogs.listAnswers = {2};
  ASSERT_EQ(1, appConnectSide(&appRight));
  ASSERT_EQ(1u, dialogs.shown.size());
  EXPECT_EQ("Capture Device Selection", dialogs.shown[0].title);
  EXPECT_EQ((std::vector<std::string>{"0 - Virtual Camera 1", "1 - Virtual Camera 2",
                                      "2 - Virtual Camera 3"}),
            dialogs.shown[0].items);
  EXPECT_EQ(2, zqCaptureConnect(appRight.capture, -1));
  // The right side has no menu items; the left side's stay as they were.
  EXPECT_EQ("YES", active(appRight.configureButton));
  EXPECT_EQ("NO NO NO NO NO ", leftControls());
}

TEST_F(CameraSides, CancellingTheChoiceLeavesNoCaptureObject) {
  bvVirtualCameraSetCount(3);
  dialogs.listAnswers = {-1};
  EXPECT_EQ(0, appConnectSide(&appLeft));
  EXPECT_EQ(nullptr, appLeft.capture);
  EXPECT_EQ(nullptr, appLeft.raw);
  EXPECT_EQ("NO NO NO NO NO ", leftControls());
  EXPECT_EQ("", console());
}

TEST_F(CameraSides, WithoutDevicesConnectSaysSo) {
  bvVirtualCameraSetCount(0);
  EXPECT_EQ(0, appConnectSide(&appLeft));
  EXPECT_EQ(nullptr, appLeft.capture);
  EXPECT_EQ("No capture device found.\n", console());
}

// What the side held while the device list was up.
ZqCapture* g_captureDuringChoice = reinterpret_cast<ZqCapture*>(1);
int watchingList(const char* title, int count, const char** items, int initial, int c, int l) {
  g_captureDuringChoice = appLeft.capture;
  return listHook(title, count, items, initial, c, l);
}

TEST_F(CameraSides, ReconnectingNeverShowsAHalfBuiltSideAndFreesTheDevice) {
  dialogs.listAnswers = {0, 0};
  ASSERT_EQ(1, appConnectSide(&appLeft));
  std::vector<uint8_t> frame(APP_FRAME_BYTES);
  ASSERT_EQ(1, appTakeFrame(&appLeft));
  AppWindowHooks hooks = appWindowHooks();
  hooks.listDialog = watchingList;
  appSetWindowHooks(&hooks);
  // The same device again: the old object has let it go.
  ASSERT_EQ(1, appConnectSide(&appLeft));
  EXPECT_EQ(nullptr, g_captureDuringChoice);
  EXPECT_EQ(0, zqCaptureConnect(appLeft.capture, -1));
  EXPECT_EQ(1, zqCaptureLive(appLeft.capture, -1));
  EXPECT_EQ("", console());
}

// The threads of this process.
std::size_t threadCount() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    ++n;
  return n;
}

// A click on the side's Connect taken while its device list is up (the
// second click of a double click), once: what the nested connect returned,
// and how many lists it showed.
bool g_clickedAgain = false;
int g_nestedConnect = -1;
std::size_t g_nestedLists = 0;
int clickingConnectAgain(const char* title, int count, const char** items, int initial, int c,
                         int l) {
  if (!g_clickedAgain) {
    g_clickedAgain = true;
    const std::size_t before = g_dialogs->shown.size();
    g_nestedConnect = appConnectSide(&appLeft);
    g_nestedLists = g_dialogs->shown.size() - before;
  }
  return listHook(title, count, items, initial, c, l);
}

// One connect of a side at a time: the second click finds the first one's
// list up and does nothing; the side ends with the device chosen in the one
// list, and one capture object streams (one thread more than before).
TEST_F(CameraSides, AConnectClickedAgainWhileItsListIsUpDoesNothing) {
  g_clickedAgain = false;
  AppWindowHooks hooks = appWindowHooks();
  hooks.listDialog = clickingConnectAgain;
  appSetWindowHooks(&hooks);
  dialogs.listAnswers = {1, 0};
  // The thread sanitizer starts a thread of its own with the process's
  // second one: that one comes and goes first.
  std::thread([] {}).join();
  const std::size_t threads = threadCount();
  ASSERT_EQ(-2, itfConnectLeft_cb(nullptr));
  EXPECT_EQ(0, g_nestedConnect);
  EXPECT_EQ(0u, g_nestedLists) << "the second click showed a list of its own";
  EXPECT_EQ(1u, dialogs.shown.size());
  EXPECT_EQ(1, zqCaptureConnect(appLeft.capture, -1));
  EXPECT_EQ(1, zqCaptureLive(appLeft.capture, -1));
  EXPECT_EQ(threads + 1, threadCount());
  EXPECT_EQ(0, appLeft.connecting);
  // Once it has ended, the side connects again as ever (to the other
  // camera, the old object gone with its thread).
  hooks.listDialog = listHook;
  appSetWindowHooks(&hooks);
  ASSERT_EQ(1, appConnectSide(&appLeft));
  EXPECT_EQ(0, zqCaptureConnect(appLeft.capture, -1));
  EXPECT_EQ(2u, dialogs.shown.size());
  EXPECT_EQ(threads + 1, threadCount());
  EXPECT_EQ("", console());
}

TEST_F(CameraSides, ConfiguringALiveSideStopsItForTheDialogAndRestartsIt) {
  bvVirtualCameraSetCount(1);
  bvVirtualCameraSetDialogs(0, 1, BV_VFW_DIALOG_SOURCE, 0, 1, -1);
  ASSERT_EQ(1, appConnectSide(&appLeft));
  appConfigureSide(&appLeft);
  EXPECT_EQ(1, bvVirtualCameraDialogsShown(0));
  EXPECT_EQ(1, zqCaptureLive(appLeft.capture, -1));
  EXPECT_TRUE(dialogs.messages().empty());
  EXPECT_TRUE(dialogs.shown.empty()); // one dialog: no choice offered
}

TEST_F(CameraSides, SeveralDialogsAreOfferedAndACancelShowsNone) {
  bvVirtualCameraSetCount(1);
  bvVirtualCameraSetDialogs(0, 1, BV_VFW_DIALOG_FORMAT | BV_VFW_DIALOG_DISPLAY, 0, 1, -1);
  ASSERT_EQ(1, appConnectSide(&appLeft));
  dialogs.listAnswers = {-1, 1};
  appConfigureSide(&appLeft);
  ASSERT_EQ(1u, dialogs.shown.size());
  EXPECT_EQ("Configuration Dialog Selection", dialogs.shown[0].title);
  EXPECT_EQ((std::vector<std::string>{"Format... (VFW)", "Display... (VFW)"}),
            dialogs.shown[0].items);
  EXPECT_EQ(0, bvVirtualCameraDialogsShown(0));
  appConfigureSide(&appLeft);
  EXPECT_EQ(1, bvVirtualCameraDialogsShown(0));
  EXPECT_EQ(1, zqCaptureLive(appLeft.capture, -1));
}

TEST_F(CameraSides, AFailedDialogLeavesCaptureOff) {
  bvVirtualCameraSetCount(1);
  bvVirtualCameraSetDialogs(0, 1, BV_VFW_DIALOG_SOURCE, 0, 0, -1);
  ASSERT_EQ(1, appConnectSide(&appLeft));
  appConfigureSide(&appLeft);
  EXPECT_EQ((std::vector<std::string>{"Error!/Could not set configuration."}), dialogs.messages());
  EXPECT_EQ(0, zqCaptureLive(appLeft.capture, -1));
  EXPECT_EQ("YES YES YES YES YES ", leftControls()); // still connected
}

TEST_F(CameraSides, ADeviceWithoutDialogsKeepsRunning) {
  bvVirtualCameraSetCount(1);
  bvVirtualCameraSetDialogs(0, 0, 0, 0, 0, -1); // a camera that offers none
  ASSERT_EQ(1, appConnectSide(&appLeft));
  ASSERT_EQ(0, zqCaptureDialogCount(appLeft.capture));
  appConfigureSide(&appLeft);
  EXPECT_EQ((std::vector<std::string>{"Error!/Could not set configuration."}), dialogs.messages());
  EXPECT_EQ(1, zqCaptureLive(appLeft.capture, -1));
}

TEST_F(CameraSides, AFormatOfAnotherSizeIsRefusedAndCaptureGoesOn) {
  // A format dialog that switches the device to 160 x 120.
  bvVirtualCameraSetCount(1);
  bvVirtualCameraSetDialogs(0, 0, 0, 1u << BV_PAGES_STREAM_CONFIG, 1, 3);
  ASSERT_EQ(1, appConnectSide(&appLeft));
  const int format = zqCaptureSetFormat(appLeft.capture, -1);
  std::memset(appLeft.raw, 0xA5, APP_FRAME_BYTES);
  appConfigureSide(&appLeft);
  EXPECT_EQ((std::vector<std::string>{"Error!/Frames of 160 x 120 cannot be processed: the "
                                      "program works with 320 x 240 frames only. The camera "
                                      "goes on at 320 x 240."}),
            dialogs.messages());
  // Back at the format it had, live, and its frames reach the buffers.
  EXPECT_EQ(format, zqCaptureSetFormat(appLeft.capture, -1));
  int width = 0, height = 0;
  zqCaptureGetImageSize(appLeft.capture, &width, &height);
  EXPECT_EQ(320, width);
  EXPECT_EQ(240, height);
  EXPECT_EQ(1, zqCaptureLive(appLeft.capture, -1));
  EXPECT_EQ("YES YES YES YES YES ", leftControls());
  size_t changed = 0;
  const Clock::time_point limit = Clock::now() + std::chrono::seconds(60);
  while (changed == 0 && Clock::now() < limit) {
    EXPECT_EQ(1, appTakeFrame(&appLeft));
    changed = 0;
    for (int i = 0; i < APP_FRAME_BYTES; ++i)
      changed += appLeft.raw[i] != 0xA5;
  }
  EXPECT_GT(changed, size_t(APP_FRAME_BYTES / 4)) << "no frame reached the buffer in 60 s";
}

TEST_F(CameraSides, AllocatingBuffersWithoutADeviceIsRefused) {
  EXPECT_EQ(0, appAllocFrameBuffers(&appLeft));
  EXPECT_EQ((std::vector<std::string>{"Error!/Invalid image size."}), dialogs.messages());
  EXPECT_EQ(nullptr, appLeft.raw);
}

TEST_F(CameraSides, TheCaptureToggleStopsAndRestartsBothSides) {
  dialogs.listAnswers = {0, 1};
  ASSERT_EQ(1, appConnectSide(&appLeft));
  ASSERT_EQ(1, appConnectSide(&appRight));
  EXPECT_EQ(-2, itfCapture_cb(appCaptureToggle, 0));
  EXPECT_EQ(0, appLive);
  EXPECT_EQ("OFF", attr(appCaptureToggle, "VALUE"));
  EXPECT_EQ(0, zqCaptureLive(appLeft.capture, -1));
  EXPECT_EQ(0, zqCaptureLive(appRight.capture, -1));
  EXPECT_EQ("NO", attr(appTimer, "RUN"));
  EXPECT_FALSE(idleIsRegistered());
  itfCapture_cb(appCaptureToggle, 1);
  EXPECT_EQ(1, appLive);
  EXPECT_EQ("ON", attr(appCaptureToggle, "VALUE"));
  EXPECT_EQ(1, zqCaptureLive(appLeft.capture, -1));
  EXPECT_EQ(1, zqCaptureLive(appRight.capture, -1));
  EXPECT_EQ("YES", attr(appTimer, "RUN"));
  EXPECT_TRUE(idleIsRegistered());
  // In one-frame mode a restart leaves the timer stopped.
  appOneFrame = 1;
  itfCapture_cb(appCaptureToggle, 0);
  VokSetAttribute(appTimer, "RUN", "NO");
  itfCapture_cb(appCaptureToggle, 1);
  EXPECT_EQ("NO", attr(appTimer, "RUN"));
  EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(CameraSides, TheModeToggleSwitchesPicturesAndTheTimerAndSparesUnconnectedSides) {
  bvVirtualCameraSetCount(1);
  appLeft.capture = zqCaptureCreate(); // unconnected, as after start-up
  ASSERT_NE(nullptr, appLeft.capture);
  ASSERT_EQ(1, appConnectSide(&appRight));
  itfTypeOfCapture_cb(appTypeToggle, 1);
  EXPECT_EQ(1, appOneFrame);
  EXPECT_EQ("icon_lib_capture_one_frame", attr(appTypeToggle, "IMAGE"));
  EXPECT_EQ("NO", attr(appTimer, "RUN"));
  itfTypeOfCapture_cb(appTypeToggle, 0);
  EXPECT_EQ(0, appOneFrame);
  EXPECT_EQ("icon_lib_capture_n_frames", attr(appTypeToggle, "IMAGE"));
  EXPECT_EQ("YES", attr(appTimer, "RUN"));
  EXPECT_EQ(1, zqCaptureLive(appRight.capture, -1));
  EXPECT_TRUE(dialogs.messages().empty());
  // Stopped capture keeps the timer stopped when continuous mode returns.
  appLive = 0;
  itfTypeOfCapture_cb(appTypeToggle, 1);
  VokSetAttribute(appTimer, "RUN", "NO");
  itfTypeOfCapture_cb(appTypeToggle, 0);
  EXPECT_EQ("NO", attr(appTimer, "RUN"));
}

TEST_F(CameraSides, AStalledDeviceCostsABoundedWait) {
  bvVirtualCameraSetCount(1);
  ASSERT_EQ(1, appConnectSide(&appLeft));
  bvVirtualCameraSetStalled(0, 1);
  appTakeFrame(&appLeft); // whatever was pending
  // The take gives up waiting for the device: it returns, long before a
  // limit no loaded machine reaches.
  std::future<int> take = std::async(std::launch::async, [] { return appTakeFrame(&appLeft); });
  ASSERT_EQ(std::future_status::ready, take.wait_for(std::chrono::seconds(60)))
      << "appTakeFrame still waits for the stalled virtual camera after 60 s";
  EXPECT_EQ(1, take.get()); // the last frame stays to be processed
}

TEST_F(CameraSides, OneFrameModeTakesTheRunningStreamsNextFramesAndLeavesItRunning) {
  bvVirtualCameraSetCount(1);
  ASSERT_EQ(1, appConnectSide(&appLeft));
  appOneFrame = 1;
  std::vector<uint8_t> last(APP_FRAME_BYTES, 0);
  std::memset(appLeft.raw, 0, APP_FRAME_BYTES);
  // The stream has begun (the first grab would find nothing yet).
  const Clock::time_point limit = Clock::now() + std::chrono::seconds(60);
  while (bvVirtualCameraDelivered(0) < 1 && Clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const long before = bvVirtualCameraDelivered(0);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(1, appTakeFrame(&appLeft));
    // The device is never stopped for a grab.
    EXPECT_EQ(1, zqCaptureLive(appLeft.capture, -1)) << "grab " << k;
    // Each grab is a frame the moving camera made after the one before.
    EXPECT_NE(0, std::memcmp(last.data(), appLeft.raw, APP_FRAME_BYTES)) << "grab " << k;
    std::memcpy(last.data(), appLeft.raw, APP_FRAME_BYTES);
  }
  // Five frames of the stream (the camera counts the last one once its
  // hand-over has returned).
  EXPECT_GE(bvVirtualCameraDelivered(0), before + 3);
  size_t lit = 0;
  for (int i = 0; i < APP_FRAME_BYTES; ++i)
    lit += appLeft.raw[i] != 0;
  EXPECT_GT(lit, size_t(APP_FRAME_BYTES / 4));
}

TEST_F(CameraSides, ReleasingWhileFramesStreamInLeavesNothingBehind) {
  dialogs.listAnswers = {0, 1};
  ASSERT_EQ(1, appConnectSide(&appLeft));
  ASSERT_EQ(1, appConnectSide(&appRight));
  for (int i = 0; i < 3; ++i) {
    appTakeFrame(&appLeft);
    appTakeFrame(&appRight);
  }
  appReleaseSide(&appRight);
  EXPECT_EQ(nullptr, appRight.capture);
  EXPECT_EQ(nullptr, appRight.raw);
  EXPECT_EQ(nullptr, appRight.processed);
  EXPECT_EQ(0, appTakeFrame(&appRight));
  // No delivery reaches the released side while the other camera goes on
  // delivering frame after frame.
  const long delivered = bvVirtualCameraDelivered(1);
  const long other = bvVirtualCameraDelivered(0);
  const Clock::time_point limit = Clock::now() + std::chrono::seconds(60);
  while (bvVirtualCameraDelivered(0) < other + 3 && Clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_GE(bvVirtualCameraDelivered(0), other + 3)
      << "the left virtual camera delivered no three frames in 60 s";
  EXPECT_EQ(delivered, bvVirtualCameraDelivered(1));
  appReleaseSide(&appLeft);
  EXPECT_EQ(nullptr, appLeft.capture);
  EXPECT_EQ(0, appTakeFrame(&appLeft));
}

} // namespace
