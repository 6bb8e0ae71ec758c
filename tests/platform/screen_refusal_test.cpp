// A refused X display is refused with the reason: no DISPLAY, a name that
// is none, nothing listening, a server that lets nobody in without its
// cookie, or one whose default visual the windows cannot be shown in (real
// colour-mapped Xvfb servers); the choice is refused with that reason.
#include "support/x11_xvfb.h"

#include "platform/screen/screen.h"
#include "platform/screen/x11_display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Why choosing the screen refused it, with x11 asked for on `display`
// (unset when null) and the given authority file; the environment is put
// back.
std::string said(const char* display, const char* authority = nullptr) {
  const std::pair<const char*, const char*> wanted[] = {
      {"BIVISTA_DISPLAY", "x11"}, {"DISPLAY", display}, {"XAUTHORITY", authority}};
  std::vector<std::pair<std::string, const char*>> before;
  std::vector<std::string> kept;
  kept.reserve(3);
  for (const auto& [name, value] : wanted) {
    const char* old = std::getenv(name);
    kept.push_back(old ? old : "");
    before.emplace_back(name, old ? kept.back().c_str() : nullptr);
    if (value) {
      setenv(name, value, 1);
    } else if (std::string(name) != "XAUTHORITY") {
      unsetenv(name);
    }
  }
  std::string text;
  const BvScreenBackend* chosen = bvChooseScreen(&text);
  EXPECT_EQ(nullptr, chosen);
  if (chosen) bvX11Close();
  for (const auto& [name, old] : before) {
    if (old)
      setenv(name.c_str(), old, 1);
    else
      unsetenv(name.c_str());
  }
  return text;
}

TEST(ScreenRefusal, TheReasonIsSaid) {
  struct Case {
    const char* what;
    const char* display;
    const char* reason;
  } cases[] = {
      {"no DISPLAY", nullptr, "cannot be opened: DISPLAY is not set"},
      {"not a display name", "screen-one",
       "\"screen-one\" is not a display name of the form [host]:number[.screen]"},
      // Display 64999 has no server: nothing listens on its socket.
      {"nothing listening", ":64999",
       "no X server listens at /tmp/.X11-unix/X64999 (No such file or directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = said(c.display);
    EXPECT_NE(std::string::npos, text.find(c.reason)) << text;
  }
}

TEST(ScreenRefusal, AVisualThatCannotBeDrawnOnIsNamed) {
  struct Case {
    const char* visualClass; // Xvfb's -cc: 3 PseudoColor, 0 StaticGray
    const char* reason;
  } cases[] = {
      {"3", "its default visual is 8-bit colour-mapped; the windows need a true colour"},
      {"0", "its default visual is 8-bit grey; the windows need a true colour"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.visualClass);
    x11test::Xvfb server;
    // The later screen option replaces the fixture's 24-bit one.
    ASSERT_TRUE(server.start({"-screen", "0", "640x480x8", "-cc", c.visualClass}))
        << "Xvfb (package xvfb) did not start";
    std::string text = said(server.display.c_str());
    server.stop();
    EXPECT_NE(std::string::npos, text.find(c.reason)) << text;
    EXPECT_NE(std::string::npos, text.find("\"" + server.display + "\"")) << text;
  }
}

// An authority file of one MIT cookie for every display: the server then
// admits only clients that present it.
void writeCookie(const std::string& path) {
  std::string entry;
  auto field = [&entry](const std::string& bytes) {
    entry += char(bytes.size() >> 8);
    entry += char(bytes.size() & 0xFF);
    entry += bytes;
  };
  entry += "\xFF\xFF"; // any address family
  field("");
  field("");
  field("MIT-MAGIC-COOKIE-1");
  field(std::string("0123456789abcdef"));
  std::ofstream(path, std::ios::binary) << entry;
}

TEST(ScreenRefusal, AServerThatLetsNobodyInWithoutItsCookie) {
  char folder[] = "/tmp/bivista-refusal-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string cookie = std::string(folder) + "/cookie";
  writeCookie(cookie);
  x11test::Xvfb server;
  ASSERT_TRUE(server.start({"-auth", cookie})) << "Xvfb (package xvfb) did not start";
  std::string text = said(server.display.c_str(), "/dev/null");
  server.stop();
  std::filesystem::remove_all(folder);
  EXPECT_NE(std::string::npos, text.find("the X server refuses the connection")) << text;
}

} // namespace
