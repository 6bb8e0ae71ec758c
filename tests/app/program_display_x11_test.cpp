// The program and its display, as a user starts it: on a display it
// cannot use (none set, nothing listening there, a colour-mapped server)
// it ends at once with status 1 and the reason; on a 16-bit server it
// draws its window, which carries the program's own name and class.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/x11_xvfb.h"

namespace {

std::string binary() {
  return (std::filesystem::canonical("/proc/self/exe").parent_path() / "bivista").string();
}

// A server stopped however the test ends.
struct Server : x11test::Xvfb {
  ~Server() { stop(); }
};

// The program started with `environment` (DISPLAY and the like), given two
// minutes to end; its status (124 when it did not end), what it said in `out`.
int runProgram(const std::string& environment, std::string* out) {
  return x11test::runStatus("cd '" BIVISTA_SOURCE_DIR "' && env -u DISPLAY -u BIVISTA_DISPLAY " +
                                environment + " BIVISTA_VIRTUAL_CAMERAS=2 timeout 120 '" +
                                binary() + "' </dev/null",
                            out);
}

TEST(ProgramDisplay, ADisplayItCannotUseEndsItWithTheReason) {
  Server colourMapped;
  ASSERT_TRUE(colourMapped.start({"-screen", "0", "640x480x8"})) << "Xvfb (package xvfb)";
  struct Case {
    std::string what, environment, reason;
  } cases[] = {
      {"no DISPLAY", "", "no display to open the window on (DISPLAY is not set)"},
      // Display 64999 has no server: nothing listens on its socket.
      {"nothing listening", "DISPLAY=:64999",
       "bivista: the X display \":64999\" cannot be opened: no X server listens at "
       "/tmp/.X11-unix/X64999"},
      {"a colour-mapped server", "DISPLAY=" + colourMapped.display,
       "bivista: the X display \"" + colourMapped.display +
           "\" cannot be opened: its default visual is 8-bit colour-mapped; the windows need a "
           "true colour visual"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out;
    EXPECT_EQ(1, runProgram(c.environment, &out)) << out;
    EXPECT_NE(std::string::npos, out.find(c.reason)) << out;
  }
}

TEST(ProgramDisplay, OnASixteenBitServerItDrawsItsWindow) {
  Server server;
  ASSERT_TRUE(server.start({"-screen", "0", "1024x768x16"})) << "Xvfb (package xvfb)";
  setenv("DISPLAY", server.display.c_str(), 1);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bivista_display_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string command = "cd '" BIVISTA_SOURCE_DIR "' && BIVISTA_DISPLAY=x11 "
                              "BIVISTA_VIRTUAL_CAMERAS=2 exec '" +
                              binary() + "' >'" + (dir / "out.txt").string() + "' 2>&1";
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  x11test::Child program;
  ASSERT_TRUE(program.start(argv));
  // The main window, by its title, once it is drawn: more than a few
  // colours. Looked for afresh each time: a window of that name found
  // early may be one the program replaces.
  std::string id, colours;
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(4);
  bool drawn = false;
  while (!drawn && program.running() && std::chrono::steady_clock::now() < end) {
    std::istringstream found(
        x11test::run("xdotool search --onlyvisible --name '^Bivista$' 2>/dev/null"));
    for (std::string candidate; !drawn && found >> candidate;) {
      if (candidate.find_first_not_of("0123456789") != std::string::npos) continue;
      id = candidate;
      colours = x11test::run("xwd -silent -id " + id + " | convert xwd:- -format %k info:");
      drawn = std::atoi(colours.c_str()) > 16;
    }
    if (!drawn) std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  const std::string wmClass = id.empty() ? "" : x11test::run("xprop -id " + id + " WM_CLASS");
  std::ifstream said(dir / "out.txt");
  const std::string out((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(id.empty()) << "no main window appeared; the program "
                           << (program.running() ? "runs" : "ended") << " and said:\n"
                           << out;
  EXPECT_GT(std::atoi(colours.c_str()), 16) << "the window shows " << colours << " colours";
  EXPECT_NE(std::string::npos, wmClass.find("\"bivista\", \"Bivista\"")) << wmClass;
  unsetenv("DISPLAY");
  std::filesystem::remove_all(dir);
}

} // namespace
