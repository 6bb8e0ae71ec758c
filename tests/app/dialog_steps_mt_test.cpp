// A dialog does not stop the cameras: while a platform dialog is up (held
// open for a while on the fake clock, then ended by script) the idle step
// runs between its messages, so both cameras are processed and repainted
// and the recordings keep taking frames, as many as the time filmed holds.
// A box a step opens runs no step of its own, and a side whose device
// dialogs are up is left alone until they close while the other goes on.
#include "tests/app/stepped_sides_fixture.h"

#include "app/modal_idle.h"
#include "app/toolbar_callbacks.h"
#include "platform/kernel.h"
#include "platform/testing_dialogs.h"
#include "platform/user.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace app_test;

// One idle point of whichever dialog was idle: its title and how often
// each live view had been repainted by then.
struct Point {
  std::string title;
  int left, right;
};

class DialogSteps : public SteppedSidesTest {
protected:
  void SetUp() override {
    // Unanswered dialogs end instead of waiting; the fake clock.
    bvTestReset();
    SteppedSidesTest::SetUp();
    appInstallModalIdle();
    bvTestSetDialogIdleHook(&DialogSteps::hook, this);
  }
  void TearDown() override {
    bvTestSetDialogIdleHook(nullptr, nullptr);
    appRemoveModalIdle();
    for (CameraSide* side : {&appLeft, &appRight})
      appEndRecordings(side);
    SteppedSidesTest::TearDown();
    bvTestReset();
  }
  // The next `n` idle points of any dialog let one camera frame's time
  // pass each and are noted; the one after ends the dialog unanswered.
  void hold(int n) { held = n; }
  static bool hook(HWND dialog, BvDialogKind, int, void* user) {
    auto* t = static_cast<DialogSteps*>(user);
    char title[128] = {};
    GetWindowTextA(dialog, title, sizeof title);
    t->points.push_back({title, repaintsOf("left live"), repaintsOf("right live")});
    // A box titled "Error!" may be held on its own count.
    int& budget = t->errorHeld >= 0 && std::string(title) == "Error!" ? t->errorHeld : t->held;
    if (budget <= 0) return false;
    --budget;
    bvTestAdvanceClock(34);
    return true;
  }
  // The frames ffprobe reads in a recording.
  static long framesIn(const std::string& avi) {
    avi_test::Probe p = avi_test::probe(avi);
    EXPECT_EQ("", p.errors) << avi;
    return std::atol(p.fields["nb_read_frames"].c_str());
  }
  // The recordings of recordRightLiveAndLeftProcessed closed.
  static void stopRecordings() {
    appStopRecording(&appRight, 0);
    appStopRecording(&appLeft, 1);
  }

  int held = 0;
  int errorHeld = -1; // none of its own
  std::vector<Point> points;
};

TEST_F(DialogSteps, WhileABoxIsUpBothCamerasGoOnAndTheRecordingsKeepTheTimeFilmed) {
  TempDir tmp;
  const std::string live = tmp.file("live.avi"), processed = tmp.file("processed.avi");
  connectBoth();
  ASSERT_NO_FATAL_FAILURE(recordRightLiveAndLeftProcessed(live, processed));
  const DWORD filmingFrom = timeGetTime() + 34; // the first step's append
  for (int i = 0; i < 3; ++i)
    step();
  g_repaints.clear();
  // About three seconds with a box up (as the About box, or a second
  // recording's file dialog, would be).
  hold(90);
  MessageBoxA(nullptr, "Bivista", "About Bivista", MB_OK);
  // One step at each idle point: the 90 held and the last one.
  EXPECT_EQ(91, repaintsOf("left live"));
  EXPECT_EQ(91, repaintsOf("right live"));
  EXPECT_EQ(91, repaintsOf("left processed"));
  ASSERT_EQ(91u, points.size());
  for (std::size_t i = 1; i < points.size(); ++i)
    ASSERT_EQ(points[i - 1].right + 1, points[i].right) << i;
  for (int i = 0; i < 3; ++i)
    step();
  const DWORD filmedMs = timeGetTime() - filmingFrom;
  stopRecordings();
  // The camera's 30 frames a second over the whole time filmed, the box's
  // three seconds included.
  const long due = long(filmedMs) * 30 / 1000 + 1;
  for (const std::string& avi : {live, processed}) {
    const long frames = framesIn(avi);
    EXPECT_GE(frames, due - 1) << avi;
    EXPECT_LE(frames, due + 1) << avi;
    EXPECT_GT(frames, 90) << avi;
  }
}

TEST_F(DialogSteps, ABoxAStepOpensRunsNoStepOfItsOwn) {
  // The boxes of the steps are the platform's own, as the program's are.
  AppWindowHooks hooks = appWindowHooks();
  hooks.message = [](const char* title, const char* text) {
    messageHook(title, text);
    MessageBoxA(nullptr, text, title, MB_OK);
  };
  appSetWindowHooks(&hooks);
  connectBoth();
  step();
  // The left camera goes within the box's first steps, and a step says so
  // in a box of its own.
  bvVirtualCameraUnplugAfter(0, 2);
  hold(40);
  errorHeld = 5;
  MessageBoxA(nullptr, "Bivista", "About Bivista", MB_OK);
  EXPECT_EQ((std::vector<std::string>{"Error!/Left capture device lost."}), dialogs.messages());
  std::size_t inBox = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (points[i].title != "Error!") continue;
    ++inBox;
    // No step between two idle points of the step's own box.
    if (points[i - 1].title == "Error!") {
      EXPECT_EQ(points[i - 1].right, points[i].right) << i;
    }
  }
  EXPECT_EQ(6u, inBox);
  // Around it, the right camera went on in the outer box.
  EXPECT_GT(repaintsOf("right live"), 35);
  EXPECT_EQ(nullptr, appLeft.capture);
}

TEST_F(DialogSteps, ASideBeingConfiguredIsLeftAloneWhileTheOtherGoesOn) {
  connectBoth();
  step();
  appRegisterCallbacks();
  const int leftBefore = repaintsOf("left live");
  dialogs.listAnswers = {0, 0}; // the first of the device's dialogs, if it offers several
  hold(30);
  // The left configure button, as the toolkit calls its action.
  vokFnAs<VokElementCb>(VokFindFunction("itfConfigureLeft_cb"))(nullptr);
  std::size_t inFrame = 0;
  for (const Point& p : points) {
    if (p.title.empty() || p.title == "Error!") continue;
    ++inFrame;
    EXPECT_EQ(leftBefore, p.left) << p.title;
  }
  EXPECT_GT(inFrame, 25u);
  // The right camera took a step at every idle point of the device's
  // dialog; the left one comes back once it has closed.
  ASSERT_FALSE(points.empty());
  EXPECT_GT(points.back().right, 25);
  EXPECT_EQ(leftBefore, repaintsOf("left live"));
  step();
  EXPECT_EQ(leftBefore + 1, repaintsOf("left live"));
}

} // namespace
