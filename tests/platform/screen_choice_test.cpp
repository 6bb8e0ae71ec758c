// Which screen the layer takes from the environment, and that an X display
// asked for but not usable is refused with its reason, never passed over.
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

TEST(ScreenChoice, TheEnvironmentChoosesAndAnUnusableDisplayIsRefused) {
  struct Case {
    const char* what;
    const char* asked;   // BIVISTA_DISPLAY
    const char* display; // DISPLAY
    const char* refusal; // in the reason given, or null when the screen is headless
  };
  // Display 64999 has no server: nothing listens on its socket.
  const Case cases[] = {
      {"x11 asked, no server", "x11", ":64999", "the X display \":64999\" cannot be opened"},
      {"x11 asked, no DISPLAY", "x11", nullptr, "cannot be opened: DISPLAY is not set"},
      {"nothing asked, DISPLAY without a server", nullptr, ":64999",
       "the X display \":64999\" cannot be opened: no X server listens"},
      {"a name that is no screen", "windows", ":64999",
       "BIVISTA_DISPLAY=\"windows\" names no screen (headless or x11)"},
      {"headless asked", "headless", ":64999", nullptr},
      {"nothing asked, no DISPLAY", nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Env asked("BIVISTA_DISPLAY", c.asked);
    Env display("DISPLAY", c.display);
    testing::internal::CaptureStderr();
    std::string refusal;
    const BvScreenBackend* chosen = bvChooseScreen(&refusal);
    // Choosing says nothing itself: the caller ends the program with it.
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    if (c.refusal) {
      EXPECT_EQ(nullptr, chosen);
      EXPECT_NE(std::string::npos, refusal.find(c.refusal)) << refusal;
    } else {
      ASSERT_NE(nullptr, chosen);
      EXPECT_STREQ("headless", chosen->name);
      EXPECT_EQ("", refusal);
    }
  }
}

} // namespace
