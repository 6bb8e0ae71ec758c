// Which screen the layer takes from the environment, and that an X display
// asked for but not there is said on the error output, never passed over.
#include "platform/screen/screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Env {
  const char* name;
  std::string saved;
  bool had;
  Env(const char* n, const char* value) : name(n), had(std::getenv(n) != nullptr) {
    if (had) saved = std::getenv(n);
    if (value)
      setenv(n, value, 1);
    else
      unsetenv(n);
  }
  ~Env() {
    if (had)
      setenv(name, saved.c_str(), 1);
    else
      unsetenv(name);
  }
};

TEST(ScreenChoice, TheEnvironmentChoosesAndAMissingDisplayIsSaid) {
  struct Case {
    const char* what;
    const char* asked;   // BIVISTA_DISPLAY
    const char* display; // DISPLAY
    bool said;           // the error output names the display
  };
  // Display 64999 has no server: nothing listens on its socket.
  const Case cases[] = {
      {"x11 asked, no server", "x11", ":64999", true},
      {"x11 asked, no DISPLAY", "x11", nullptr, true},
      {"nothing asked, DISPLAY without a server", nullptr, ":64999", true},
      {"headless asked", "headless", ":64999", false},
      {"nothing asked, no DISPLAY", nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Env asked("BIVISTA_DISPLAY", c.asked);
    Env display("DISPLAY", c.display);
    testing::internal::CaptureStderr();
    const BvScreenBackend& chosen = bvChooseScreen();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_STREQ("headless", chosen.name);
    if (c.said) {
      EXPECT_NE(std::string::npos, said.find("cannot be opened")) << said;
      if (c.display) {
        EXPECT_NE(std::string::npos, said.find(c.display)) << said;
      }
    } else {
      EXPECT_EQ("", said);
    }
  }
}

} // namespace
