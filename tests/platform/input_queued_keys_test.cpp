// Keys that wait in the queue while the thread is busy, put there by
// another thread as a real display's event reader does. They go to the
// window that has the focus when they are taken: keys typed while a new
// window was being shown and given the focus reach that window.
#include <string>
#include <thread>

#include "tests/platform/ctl_fixture.h"

namespace {

class QueuedKeys : public ControlTest {
protected:
  static void typedElsewhere(int vk) {
    std::thread reader([vk] { bvTestKeyPress(vk); });
    reader.join();
  }
  static std::string text(HWND h) {
    char buf[64] = {};
    GetWindowTextA(h, buf, sizeof buf);
    return buf;
  }
};

TEST_F(QueuedKeys, GoToTheFocusAsItIsWhenTheyAreTaken) {
  const struct {
    const char* name;
    bool focusOnA; // else nothing had the focus when the key was typed
  } cases[] = {
      {"typed into A, the focus moved to B before it was taken", true},
      {"typed with no focus, the focus given to B before it was taken", false},
  };
  for (const auto& c : cases) {
    HWND a = make("EDIT", "", WS_BORDER, 10, 10, 120, 24, 1);
    HWND b = make("EDIT", "", WS_BORDER, 10, 50, 120, 24, 2);
    SetFocus(c.focusOnA ? a : nullptr);
    bvTestPump();
    typedElsewhere('K');
    SetFocus(b);
    bvTestPump();
    EXPECT_EQ("", text(a)) << c.name;
    EXPECT_EQ("k", text(b)) << c.name;
    DestroyWindow(a);
    DestroyWindow(b);
  }
}

} // namespace
