// Shared by the toolkit's desktop tests: the toolkit opened on the x11
// screen of a fresh server with no manager, twm or openbox (the test's
// parameter), on the real clock, and its events run until something holds.
#pragma once

#include <chrono>
#include <thread>

#include "driver_fixture.h"
#include "support/x11_desktop.h"

namespace drv_test {

class ToolkitDesktop : public x11desk::Desktop {
protected:
  void SetUp() override {
    Desktop::SetUp();
    if (HasFatalFailure()) return;
    bvTestUseRealClock();
    vokDriverInstall(nullptr);
    ASSERT_EQ(VokOpen(), 0);
    opened = true;
  }
  void TearDown() override {
    if (dialog) VokDestroy(dialog);
    if (opened) {
      VokFlushEvents();
      VokClose();
    }
    Desktop::TearDown();
  }
  // Runs the toolkit's events (dialog navigation included) until `done`,
  // for as long as a loaded machine may need the server and the manager.
  template <typename F> bool flushUntil(F done, std::chrono::milliseconds limit = x11test::kLimit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      VokFlushEvents();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    VokFlushEvents();
    return done();
  }
  VokElement* dialog = nullptr; // destroyed at the end
  bool opened = false;
};

} // namespace drv_test
