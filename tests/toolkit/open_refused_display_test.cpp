// The toolkit opened on an X display that cannot be used: VokOpen returns
// its error with the reason, the process goes on and nothing was made. The
// screen is chosen once per process, so this program asks for the display
// before anything of the layer runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "toolkit/vok.h"

namespace {

TEST(OpenRefusedDisplay, TheOpenFailsWithTheReasonAndTheProcessGoesOn) {
  // Display 64999 has no server: nothing listens on its socket.
  setenv("BIVISTA_DISPLAY", "x11", 1);
  setenv("DISPLAY", ":64999", 1);
  ASSERT_EQ(VokOpen(), 1);
  const char* why = VokFailReason();
  ASSERT_NE(why, nullptr);
  EXPECT_EQ(std::string(why), "the X display \":64999\" cannot be opened: no X server listens "
                              "at /tmp/.X11-unix/X64999 (No such file or directory)");
  // Nothing was started: the driver published none of its globals, and a
  // close is harmless.
  EXPECT_EQ(VokGetGlobal("DRIVER"), nullptr);
  VokClose();

  // A second try fails alike (the refusal stands for the process), and the
  // reason is the calling thread's own: another thread has none of it.
  EXPECT_EQ(VokOpen(), 1);
  EXPECT_NE(VokFailReason(), nullptr);
  const char* other = "unset";
  std::thread([&other] { other = VokFailReason(); }).join();
  EXPECT_EQ(other, nullptr);
}

} // namespace
