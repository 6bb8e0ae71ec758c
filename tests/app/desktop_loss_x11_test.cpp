// The real program recording with its left camera when the desktop goes
// from under it: the X server killed, or its connection killed by another
// client (xdotool windowkill), ends it with the recording complete (ffprobe
// reads as many frames as the file says), a line saying the display was
// lost and a failing exit status; its main window destroyed by another
// client ends it as File, Exit does, with the recording complete and status
// 0, at once. A neighbour's synthetic ConfigureNotify of a huge size and a
// ping leave it answering (the ping to the root), recording, in its memory
// and where it was, its File menu opening where it is drawn.
#include "tests/app/x11_program_fixture.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using x11test::run;
using Clock = std::chrono::steady_clock;

class DesktopLossX11 : public app_test::X11ProgramTest {
protected:
  std::vector<const char*> actions() const override {
    return {"itfConnectLeft_cb", "itfSaveFileLeft_cb"};
  }
  const char* folderPrefix() const override { return "bivista_desktop_loss_"; }
  void SetUp() override {
    X11ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(run("command -v ffprobe").empty()) << "ffprobe (package ffmpeg) is missing";
  }
  // How often the program said a line on its error output.
  std::size_t said(const std::string& line) {
    const std::string err = programErrors();
    std::size_t n = 0;
    for (std::size_t at = err.find(line); at != std::string::npos; at = err.find(line, at + 1))
      ++n;
    return n;
  }
  // The program up with the left camera recording full frames into `avi`,
  // well into its recording.
  void startRecording(const fs::path& avi) {
    startProgram();
    ASSERT_NO_FATAL_FAILURE(findMainWindow());
    ASSERT_NO_FATAL_FAILURE(connect("itfConnectLeft_cb", 0));
    ASSERT_TRUE(viewChanges("itfConnectLeft_cb"));
    moveTo(at["itfSaveFileLeft_cb"]);
    x("xdotool click 1");
    ASSERT_NO_FATAL_FAILURE(chooseNewFile(avi.string()));
    chooseCompressor(false);
    ASSERT_TRUE(windowGone("File Save"));
    const long long header = fileSize(avi);
    ASSERT_TRUE(
        waitUntil("frames in the recording", [&] { return fileSize(avi) > header + 4 * 230400; }));
    ASSERT_FALSE(aviClosed(avi));
  }
};

struct Loss {
  const char* name;
  bool killServer; // else the program's connection is killed by another client
};

class DisplayLost : public DesktopLossX11, public ::testing::WithParamInterface<Loss> {};

TEST_P(DisplayLost, EndsTheProgramWithTheRecordingCompleteAndAFailingStatus) {
  const fs::path avi = dir / "lost.avi";
  ASSERT_NO_FATAL_FAILURE(startRecording(avi));
  if (GetParam().killServer)
    xvfb.stop();
  else
    x("xdotool windowkill " + mainWindow);
  const int status = waitExit();
  EXPECT_NE(0, status) << programErrors();
  EXPECT_NE(-1, status) << "the program did not end";
  EXPECT_EQ(1u, said("the display was lost")) << programErrors();
  EXPECT_TRUE(aviClosed(avi)) << "the recording was not completed";
  // As many whole frames as its header says, and some.
  EXPECT_GT(probeFullFrames(avi), 3);
  expectNoSanitizerReport();
}

INSTANTIATE_TEST_SUITE_P(Ways, DisplayLost,
                         ::testing::Values(Loss{"ServerKilled", true},
                                           Loss{"ConnectionKilled", false}),
                         [](const ::testing::TestParamInfo<Loss>& i) { return i.param.name; });

TEST_F(DesktopLossX11, TheMainWindowDestroyedByAnotherClientEndsAsExitDoes) {
  const fs::path avi = dir / "destroyed.avi";
  ASSERT_NO_FATAL_FAILURE(startRecording(avi));
  Display* other = XOpenDisplay(xvfb.display.c_str());
  ASSERT_NE(other, nullptr);
  XDestroyWindow(other, std::stoul(mainWindow));
  XSync(other, False);
  const Clock::time_point destroyed = Clock::now();
  const int status = waitExit();
  const double took = std::chrono::duration<double>(Clock::now() - destroyed).count();
  XCloseDisplay(other);
  EXPECT_EQ(0, status) << programErrors();
  // A second as a user counts it, with room for a machine busy with the
  // rest of the suite.
  EXPECT_LT(took, 3.0) << "the program took " << took << " s to end";
  EXPECT_TRUE(aviClosed(avi)) << "the recording was not completed";
  EXPECT_GT(probeFullFrames(avi), 3);
  EXPECT_EQ(0u, said("the display was lost")) << programErrors();
  expectNoSanitizerReport();
}

// The resident memory of a process, in KiB (-1 when it cannot be read).
long residentKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

TEST_F(DesktopLossX11, ANeighboursForgedEventsLeaveTheProgramAnsweringAndRecording) {
  const fs::path avi = dir / "neighbour.avi";
  ASSERT_NO_FATAL_FAILURE(startRecording(avi));
  Display* other = XOpenDisplay(xvfb.display.c_str());
  ASSERT_NE(other, nullptr);
  const Window main = std::stoul(mainWindow);
  const long before = residentKiB(program->pid);
  // A synthetic ConfigureNotify far away and huge (a real resize of that
  // size is the platform's tests': a manager may honour it).
  XEvent e{};
  e.xconfigure.type = ConfigureNotify;
  e.xconfigure.event = e.xconfigure.window = main;
  e.xconfigure.x = 900;
  e.xconfigure.y = 700;
  e.xconfigure.width = e.xconfigure.height = 32767;
  XSendEvent(other, main, False, StructureNotifyMask, &e);
  XSync(other, False);
  // A ping: answered to the root while the recording runs.
  XSelectInput(other, DefaultRootWindow(other), SubstructureNotifyMask);
  const Atom protocols = XInternAtom(other, "WM_PROTOCOLS", False),
             ping = XInternAtom(other, "_NET_WM_PING", False);
  XEvent p{};
  p.xclient.type = ClientMessage;
  p.xclient.window = main;
  p.xclient.message_type = protocols;
  p.xclient.format = 32;
  p.xclient.data.l[0] = static_cast<long>(ping);
  p.xclient.data.l[1] = 4242;
  p.xclient.data.l[2] = static_cast<long>(main);
  XSendEvent(other, main, False, NoEventMask, &p);
  XFlush(other);
  bool answered = false;
  waitUntil("the program to answer the ping", [&] {
    while (XPending(other)) {
      XEvent a;
      XNextEvent(other, &a);
      answered = answered ||
                 (a.type == ClientMessage && a.xclient.message_type == protocols &&
                  static_cast<Atom>(a.xclient.data.l[0]) == ping && a.xclient.data.l[1] == 4242);
    }
    return answered;
  });
  EXPECT_TRUE(answered);
  // The recording goes on.
  const long long size = fileSize(avi);
  EXPECT_TRUE(
      waitUntil("the recording to grow", [&] { return fileSize(avi) > size + 4 * 230400; }));
  const long after = residentKiB(program->pid);
  EXPECT_LT(after - before, 200 * 1024) << "from " << before << " KiB to " << after << " KiB";
  // The window stayed where the user sees it, and its File menu opens
  // where it is drawn.
  XCloseDisplay(other);
  const RECT was = origin;
  ASSERT_NO_FATAL_FAILURE(findMainWindow());
  EXPECT_TRUE(EqualRect(&was, &origin)) << "the window moved";
  EXPECT_EQ(0, quitThroughTheMenu()) << programErrors();
  EXPECT_TRUE(aviClosed(avi));
  EXPECT_GT(probeFullFrames(avi), 3);
  expectNoSanitizerReport();
}

} // namespace
