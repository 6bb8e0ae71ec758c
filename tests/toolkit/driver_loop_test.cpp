// The main loop: it ends by itself when nothing is shown, on a close result
// and on a quit; it runs the idle function between messages on the
// toolkit's own thread only; it waits without using the processor; it nests
// for modal popups; posts and timers from another thread wake it.
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "driver_fixture.h"
#include "support/waiting.h"

namespace {

using drv_test::answerOf;
using drv_test::DriverTest;

int idleCalls = 0;
int idleCount() {
  ++idleCalls;
  return idleCalls >= 5 ? VOK_CLOSE : VOK_DEFAULT;
}

double threadSeconds(pthread_t thread) {
  clockid_t clock;
  if (pthread_getcpuclockid(thread, &clock) != 0) return -1;
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

TEST_F(DriverTest, LoopReturnsAtOnceWhenNothingIsShown) {
  EXPECT_EQ(VokMainLoop(), 0);
  EXPECT_EQ(VokLoopStep(1), 2);
  EXPECT_EQ(VokLoopStepResult(), VOK_CLOSE);
}

TEST_F(DriverTest, IdleCloseEndsTheLoopAndTheDialogStays) {
  VokElement* d = keep(VokCreateDialog(VokCreateLabel("x")));
  ASSERT_EQ(VokShow(d), 0);
  idleCalls = 0;
  VokRegisterFunction("vok-idle", vokFn(&idleCount));
  EXPECT_EQ(VokMainLoop(), 0);
  EXPECT_EQ(idleCalls, 5);
  EXPECT_TRUE(IsWindowVisible(win(d)));
  VokRegisterFunction("vok-idle", nullptr);
}

TEST_F(DriverTest, FlushEventsResults) {
  VokElement* d = keep(VokCreateDialog(VokCreateLabel("x")));
  ASSERT_EQ(VokShow(d), 0);
  EXPECT_EQ(VokFlushEvents(), 0);
  VokRegisterFunction("vok-idle", vokFn(&drv_test::idleCb));
  EXPECT_EQ(VokFlushEvents(), 3);
  EXPECT_EQ(calls().back(), "idle");
  VokRegisterFunction("vok-idle", nullptr);
}

TEST_F(DriverTest, HidingTheLastDialogEndsTheLoop) {
  VokElement* d = keep(VokCreateDialog(VokCreateButton("Hide", "action")));
  VokSetAttribute(d, "TITLE", "t");
  ASSERT_EQ(VokShow(d), 0);
  EXPECT_EQ(vokwinShownCount(), 1);
  ASSERT_EQ(VokShow(d), 0);
  EXPECT_EQ(vokwinShownCount(), 1) << "a visible dialog is not counted twice";
  // The close box: no CLOSE_CB hides the dialog, and the loop ends.
  PostMessageA(win(d), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(VokMainLoop(), 0);
  EXPECT_FALSE(IsWindowVisible(win(d)));
  EXPECT_EQ(vokwinShownCount(), 0);
}

TEST_F(DriverTest, ActionCloseEndsTheLoopAndCountsTheDialogOut) {
  VokElement* b = VokCreateButton("Close", "action");
  VokElement* d = keep(VokCreateDialog(b));
  ASSERT_EQ(VokShow(d), 0);
  answerOf(drv_test::kAction) = VOK_CLOSE;
  POINT p = at(b);
  bvTestMouseClick(p.x, p.y);
  EXPECT_EQ(VokMainLoop(), 0);
  EXPECT_EQ(calls(), (std::vector<std::string>{"action button"}));
  EXPECT_FALSE(IsWindowVisible(win(d)));
  // The hidden dialog is shown no more: a second loop ends at once.
  EXPECT_EQ(vokwinShownCount(), 0);
  EXPECT_EQ(VokMainLoop(), 0);
  answerOf(drv_test::kAction) = VOK_DEFAULT;
}

TEST_F(DriverTest, WaitingLoopUsesNoProcessorAndWakesOnAPostFromAnotherThread) {
  bvTestUseRealClock();
  VokElement* d = keep(VokCreateDialog(VokCreateLabel("wait")));
  ASSERT_EQ(VokShow(d), 0);
  HWND w = win(d);
  pthread_t loopThread = pthread_self();
  const pid_t loopTid = gettid();
  std::atomic<double> used{-1};
  std::atomic<bool> asleep{false}, posted{false};
  std::thread other([&] {
    // The loop paints the dialog first; once it sleeps, the processor time
    // it takes is what waiting costs. A busy machine only makes a spinning
    // loop look cheaper, never a waiting one dearer.
    asleep = bvtest::waitUntil([&] { return bvtest::threadAsleep(loopTid); });
    double before = threadSeconds(loopThread);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    used = threadSeconds(loopThread) - before;
    posted = true;
    PostMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  });
  EXPECT_EQ(VokMainLoop(), 0);
  EXPECT_TRUE(posted.load()) << "the loop ended before the close was posted";
  other.join();
  EXPECT_TRUE(asleep.load()) << "the loop never slept within 60 s";
  EXPECT_GE(used.load(), 0.0);
  EXPECT_LT(used.load(), 0.05) << "the loop spun while nothing was to be done";
}

void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
  drv_test::note("tick");
  PostQuitMessage(0);
}

TEST_F(DriverTest, TimerSetFromAnotherThreadWakesTheLoop) {
  VokElement* d = keep(VokCreateDialog(VokCreateLabel("timer")));
  ASSERT_EQ(VokShow(d), 0);
  HWND w = win(d);
  std::thread other([&] {
    SetTimer(w, 7, 20, tick);
    bvTestAdvanceClock(50);
  });
  other.join();
  EXPECT_EQ(VokMainLoop(), 0);
  EXPECT_EQ(calls(), (std::vector<std::string>{"tick"}));
  KillTimer(w, 7);
}

TEST_F(DriverTest, IdleRunsOnlyOnTheToolkitThread) {
  VokElement* d = keep(VokCreateDialog(VokCreateLabel("idle")));
  ASSERT_EQ(VokShow(d), 0);
  idleCalls = 0;
  VokRegisterFunction("vok-idle", vokFn(&idleCount));
  int stepResult = -1;
  std::thread other([&] { stepResult = VokLoopStep(1); });
  other.join();
  EXPECT_EQ(stepResult, 0) << "another thread waits for its own messages";
  EXPECT_EQ(idleCalls, 0);
  EXPECT_EQ(VokLoopStep(1), 3);
  EXPECT_EQ(idleCalls, 1);
  VokRegisterFunction("vok-idle", nullptr);
}

// A popup opened from a button of the main dialog runs a loop of its own;
// the main dialog is disabled meanwhile and the idle function keeps running.
VokElement* popupDialog = nullptr;
int openPopup(VokElement*) {
  drv_test::note("popup opens");
  VokPopup(popupDialog, -1, -1);
  drv_test::note("popup ended");
  return VOK_CLOSE;
}

int popupIdle() {
  static int n = 0;
  if (++n == 3) {
    drv_test::note(std::string("main enabled ") +
                   (IsWindowEnabled(vokwinWindowOf(VokFindByName("main"))) ? "yes" : "no"));
    PostMessageA(vokwinWindowOf(popupDialog), WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  return VOK_DEFAULT;
}

TEST_F(DriverTest, ModalPopupNestsAndEndsThroughItsCloseBox) {
  VokRegisterFunction("openpopup", vokFn(&openPopup));
  VokElement* b = VokCreateButton("Popup", "openpopup");
  VokElement* main = keep(VokCreateDialog(b));
  VokSetName("main", main);
  popupDialog = keep(VokCreateDialog(VokCreateLabel("modal")));
  VokSetAttribute(popupDialog, "TITLE", "popup");
  ASSERT_EQ(VokShow(main), 0);
  VokRegisterFunction("vok-idle", vokFn(&popupIdle));
  POINT p = at(b);
  bvTestMouseClick(p.x, p.y);
  EXPECT_EQ(VokMainLoop(), 0);
  VokRegisterFunction("vok-idle", nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"popup opens", "main enabled no", "popup ended"}));
  EXPECT_FALSE(IsWindowVisible(win(popupDialog)));
  EXPECT_TRUE(IsWindowEnabled(win(main)));
  EXPECT_FALSE(vokwinModalActive());
}

TEST_F(DriverTest, LockLoopWaitsWithNothingShown) {
  VokSetGlobal("LOCKLOOP", "YES");
  PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
  EXPECT_EQ(VokLoopStep(0), 1) << "the message waiting is handled";
  EXPECT_EQ(VokLoopStep(1), 0) << "nothing waits: handled nothing";
  EXPECT_EQ(VokFlushEvents(), 0) << "the flush ends with the queue empty";
  PostQuitMessage(0);
  EXPECT_EQ(VokMainLoop(), 0);
  VokSetGlobal("LOCKLOOP", nullptr);
}

} // namespace
