// The real program on an Xvfb of its own with two virtual cameras, under
// twm, under openbox and on a bare server, driven only through the X server
// (xdotool) at screen positions taken from its X client window: a double
// click on a side's Connect gives one device list and, once it is answered,
// one capture thread per connected side; in a window enlarged to 1100 x 1000
// the mesh stands on the pattern as at the natural size, in the live view
// and, seen from the fixed viewpoint, in the processed view; a recording
// goes on across Stop and Play, and its file holds the frames of both spans
// (ffprobe and ffmpeg judge).
#include "tests/app/program_x11_scene.h"
#include "tests/app/x11_program_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using x11test::run;

// The X window enlarged to this size.
constexpr int kBigWidth = 1100, kBigHeight = 1000;
// One full frame of 320 x 240 in a recording, its chunk header included.
constexpr long long kFrameChunk = 320LL * 240 * 3 + 8;

class ProgramDesktop : public app_test::X11ProgramTest,
                       public ::testing::WithParamInterface<const char*> {
protected:
  std::string managerName() const override { return GetParam(); }
  // Room for the enlarged window.
  std::vector<std::string> serverOptions() const override {
    return {"-screen", "0", "1400x1200x24"};
  }
  std::vector<const char*> actions() const override {
    return {"itfConnectLeft_cb", "itfConnectRight_cb", "itfSaveFileRight_cb",
            "itfCapture_cb",     "itfButton5_cb",      "itfButtonB_cb"};
  }
  const char* folderPrefix() const override { return "bivista_desktop_"; }
  void SetUp() override {
    X11ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(run("command -v ffprobe").empty()) << "ffprobe (package ffmpeg) is missing";
    ASSERT_FALSE(run("command -v ffmpeg").empty()) << "ffmpeg (package ffmpeg) is missing";
  }

  // The two left views at the natural size and in the window laid out again
  // at the enlarged size, by the same code; the window then goes back to its
  // natural size for the rest of the measures.
  void measure(HWND w, const RECT& outer) override {
    leftViews(outer, &upperLeft, &lowerLeft);
    RECT client;
    GetClientRect(w, &client);
    // The X window holds the menu bar and the client area under a manager,
    // the whole window on a bare server.
    const SIZE x = underManager() ? SIZE{client.right, client.bottom + GetSystemMetrics(SM_CYMENU)}
                                  : SIZE{outer.right - outer.left, outer.bottom - outer.top};
    const SIZE natural{outer.right - outer.left, outer.bottom - outer.top};
    bigWindow = SIZE{kBigWidth + natural.cx - x.cx, kBigHeight + natural.cy - x.cy};
    SetWindowPos(w, nullptr, 0, 0, bigWindow.cx, bigWindow.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT big;
    GetWindowRect(w, &big);
    bigWindow = SIZE{big.right - big.left, big.bottom - big.top};
    leftViews(big, &bigUpperLeft, &bigLowerLeft);
    SetWindowPos(w, nullptr, 0, 0, natural.cx, natural.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  static void leftViews(const RECT& outer, RECT* upper, RECT* lower) {
    auto relative = [&](VokElement* view) {
      RECT r;
      GetWindowRect(vokwinWindowOf(view), &r);
      return RECT{r.left - outer.left, r.top - outer.top, r.right - outer.left,
                  r.bottom - outer.top};
    };
    *upper = relative(appLeft.upperView);
    *lower = relative(appLeft.lowerView);
  }

  // The threads of the running program.
  std::size_t programThreads() {
    std::size_t n = 0;
    std::error_code ec;
    for (fs::directory_iterator it("/proc/" + std::to_string(program->pid) + "/task", ec), end;
         !ec && it != end; it.increment(ec))
      ++n;
    return n;
  }
  // The program's thread count once it has stayed the same for a second.
  std::size_t settledThreads() {
    std::size_t last = 0;
    int same = 0;
    waitUntil("the program bivista's threads to settle", [&] {
      const std::size_t now = programThreads();
      same = now == last ? same + 1 : 0;
      last = now;
      return same >= 10;
    });
    return last;
  }

  // The enlarged window: resized as a user (or a tool) asks its manager,
  // waited for until X has it at that size and it stays there; the
  // positions measured from its outer corner follow.
  void enlarge() {
    x("xdotool windowsize " + mainWindow + " " + std::to_string(kBigWidth) + " " +
      std::to_string(kBigHeight));
    RECT r{};
    ASSERT_TRUE(waitUntil("the main window at " + std::to_string(kBigWidth) + " x " +
                              std::to_string(kBigHeight),
                          [&] {
                            return x11test::xGeometry(mainWindow, &r) &&
                                   r.right - r.left == kBigWidth && r.bottom - r.top == kBigHeight;
                          }));
    ASSERT_TRUE(placed(mainWindow, &r)) << "the enlarged window never settled";
    window = bigWindow;
    xwindow = SIZE{r.right - r.left, r.bottom - r.top};
    origin = RECT{r.left - frame.x, r.top - frame.y, r.left - frame.x + window.cx,
                  r.top - frame.y + window.cy};
  }

  // The 320 x 240 picture at a view's lower-left corner in a screenshot.
  scene_test::Picture pictureOf(const RECT& view, std::vector<std::uint32_t>* shotOut = nullptr) {
    int w = 0, h = 0;
    std::vector<std::uint32_t> s = shot(mainWindow, &w, &h);
    if (shotOut) *shotOut = s;
    return scene_test::viewPicture(s, w, h, view.left, view.bottom - 1);
  }

  // How the mesh drawn in the live view lies on the one the camera's true
  // pose projects: the share of drawn pixels within 2 px of it, and the
  // share of its inner part (2 px in) that is drawn. False while the view
  // shows no mesh (a frame not calibrated).
  struct MeshFit {
    double onMesh = 0, covered = 0;
    long frame = -1;
  };
  bool meshFit(const RECT& view, MeshFit* fit) {
    const auto now = std::chrono::steady_clock::now();
    const scene_test::Picture picture = pictureOf(view);
    const long ahead = long(std::chrono::duration<double>(now - lastShot).count() * 30) + 60;
    const scene_test::Match m = scene_test::matchFrame(picture, 0, lastFrame, lastFrame + ahead);
    // Only a frame told apart from its neighbours is judged, and bounds the
    // next search.
    if (!(m.exact > scene_test::kExactChance)) return false;
    lastFrame = m.frame;
    lastShot = now;
    scene_test::Mask band = scene_test::lineBand(m.pose, 5.0), changed(picture.size(), 0);
    for (std::size_t i = 0; i < picture.size(); ++i)
      changed[i] = !band[i] && !scene_test::near(picture[i], m.picture[i], 24);
    const std::size_t drawn = scene_test::count(changed);
    if (drawn < 100) return false;
    const scene_test::Mask mesh = scene_test::meshMask(m.pose);
    const scene_test::Mask grown = scene_test::morph(mesh, 2), core = scene_test::morph(mesh, -2);
    std::size_t on = 0, coreSeen = 0, coreCount = 0;
    for (std::size_t i = 0; i < picture.size(); ++i) {
      on += changed[i] && grown[i];
      if (core[i] && !band[i]) {
        ++coreCount;
        coreSeen += changed[i];
      }
    }
    if (coreCount < 200) return false; // the mesh hardly in view
    *fit = MeshFit{double(on) / double(drawn), double(coreSeen) / double(coreCount), m.frame};
    return true;
  }
  // Waits for a frame whose mesh is drawn, and judges it: on the projected
  // mesh, and covering it.
  void expectMeshOnThePattern(const RECT& view, const std::string& where) {
    MeshFit fit;
    ASSERT_TRUE(
        waitUntil("the mesh in the upper-left view " + where, [&] { return meshFit(view, &fit); }));
    std::printf("%s: frame %ld, %.3f of the drawn pixels on the projected mesh, %.3f of it "
                "covered\n",
                where.c_str(), fit.frame, fit.onMesh, fit.covered);
    EXPECT_GT(fit.onMesh, 0.95) << where << ": drawn pixels lie off the projected mesh";
    EXPECT_GT(fit.covered, 0.85) << where << ": the projected mesh is not covered";
  }

  // The pixels of a toggle, the pointer off the window so that no highlight
  // of its is part of them.
  std::vector<std::uint32_t> toggleLook(const char* action) {
    EXPECT_TRUE(x11test::pointerTo(1, 1));
    const POINT p = at[action];
    return region(RECT{p.x - 10, p.y - 10, p.x + 10, p.y + 10});
  }
  // A file's size once it has stayed the same for a second and a half.
  long long settledSize(const fs::path& file) {
    long long last = -2;
    int same = 0;
    waitUntil("the size of " + file.filename().string() + " to settle", [&] {
      const long long now = fileSize(file);
      same = now == last ? same + 1 : 0;
      last = now;
      return same >= 15;
    });
    return last;
  }

  RECT upperLeft{}, lowerLeft{}, bigUpperLeft{}, bigLowerLeft{};
  SIZE bigWindow{};
  long lastFrame = 0;
  std::chrono::steady_clock::time_point lastShot = std::chrono::steady_clock::now();
};

TEST_P(ProgramDesktop, ADoubleClickOnConnectGivesOneDeviceListAndOneCaptureThread) {
  ASSERT_TRUE(fs::exists(binary())) << binary();
  startProgram();
  ASSERT_NO_FATAL_FAILURE(findMainWindow());
  const std::size_t idle = settledThreads();

  // A double click on the left Connect: one list.
  moveTo(at["itfConnectLeft_cb"]);
  x("xdotool click --repeat 2 --delay 60 1");
  const std::string list = focusedWindow("Capture Device Selection");
  ASSERT_FALSE(list.empty());
  // The second camera chosen; once the list shows it, the program has taken
  // the second click, which came before the key.
  int w = 0, h = 0;
  const std::vector<std::uint32_t> first = shot(list, &w, &h);
  key("Down");
  ASSERT_TRUE(waitUntil("the device list to show the second camera chosen", [&] {
    const std::vector<std::uint32_t> now = shot(list, &w, &h);
    return !now.empty() && now.size() == first.size() && now != first;
  }));
  EXPECT_EQ(1u, windowsNamed("Capture Device Selection").size())
      << "the second click opened a second device list";
  key("Return");
  ASSERT_TRUE(windowGone("Capture Device Selection"))
      << "the device list did not close on Return, or another came back";
  ASSERT_TRUE(viewChanges("itfConnectLeft_cb"));
  EXPECT_TRUE(windowsNamed("Capture Device Selection").empty());
  EXPECT_TRUE(waitUntil("one capture thread for the left side",
                        [&] { return programThreads() == idle + 1; }))
      << programThreads() << " threads, " << idle << " before the connect";

  // The right side with the first camera, as usual.
  ASSERT_NO_FATAL_FAILURE(connect("itfConnectRight_cb", 0));
  ASSERT_TRUE(viewChanges("itfConnectRight_cb"));
  ASSERT_TRUE(viewChanges("itfConnectLeft_cb"));
  EXPECT_EQ(idle + 2, programThreads()) << "threads beside the " << idle << " before connecting";
  EXPECT_TRUE(windowsNamed("Capture Device Selection").empty());

  EXPECT_EQ(0, quitThroughTheMenu()) << programErrors();
  expectNoSanitizerReport();
}

TEST_P(ProgramDesktop, InAnEnlargedWindowTheMeshStaysOnThePattern) {
  ASSERT_TRUE(fs::exists(binary())) << binary();
  startProgram();
  ASSERT_NO_FATAL_FAILURE(findMainWindow());
  // The camera's frames count from its start, which the connect brings.
  lastShot = std::chrono::steady_clock::now();
  ASSERT_NO_FATAL_FAILURE(connect("itfConnectLeft_cb", 0));
  ASSERT_TRUE(viewChanges("itfConnectLeft_cb"));
  ASSERT_NO_FATAL_FAILURE(clickTaken(at["itfButton5_cb"]));
  ASSERT_NO_FATAL_FAILURE(clickTaken(at["itfButtonB_cb"]));

  // At the natural size: the mesh on the pattern in the live view, and the
  // fixed view's mesh in the processed view (the same picture at every step:
  // the camera stays on one side of the pattern).
  ASSERT_NO_FATAL_FAILURE(expectMeshOnThePattern(upperLeft, "at the natural size"));
  auto lit = [](const scene_test::Picture& p) {
    std::size_t n = 0;
    for (std::uint32_t c : p)
      n += c != 0;
    return n;
  };
  scene_test::Picture fixedView;
  ASSERT_TRUE(waitUntil("the fixed view's mesh in the lower-left view", [&] {
    fixedView = pictureOf(lowerLeft);
    return lit(fixedView) > 2000;
  }));

  ASSERT_NO_FATAL_FAILURE(enlarge());
  ASSERT_TRUE(waitUntil("the views drawn at their enlarged places",
                        [&] { return lit(pictureOf(bigLowerLeft)) > 2000; }));
  ASSERT_NO_FATAL_FAILURE(expectMeshOnThePattern(bigUpperLeft, "at 1100 x 1000"));
  // The fixed view's mesh is the picture it was, at the view's lower-left
  // corner, and nothing of it lies beyond that picture.
  std::vector<std::uint32_t> s;
  scene_test::Picture now;
  std::size_t same = 0;
  EXPECT_TRUE(waitUntil("the fixed view's mesh as at the natural size",
                        [&] {
                          now = pictureOf(bigLowerLeft, &s);
                          same = 0;
                          for (std::size_t i = 0; i < now.size(); ++i)
                            same += scene_test::near(now[i], fixedView[i], 8);
                          return same > now.size() * 98 / 100;
                        }))
      << same << " of " << now.size() << " pixels as at the natural size";
  std::size_t beyond = 0;
  for (int yy = bigLowerLeft.top + 2; yy < bigLowerLeft.bottom - 242; ++yy)
    for (int xx = bigLowerLeft.left + 2; xx < bigLowerLeft.right - 2; ++xx)
      beyond += s[static_cast<std::size_t>(yy) * window.cx + xx] != 0;
  for (int yy = bigLowerLeft.bottom - 242; yy < bigLowerLeft.bottom - 2; ++yy)
    for (int xx = bigLowerLeft.left + 322; xx < bigLowerLeft.right - 2; ++xx)
      beyond += s[static_cast<std::size_t>(yy) * window.cx + xx] != 0;
  EXPECT_EQ(0u, beyond) << "pixels of the lower-left view drawn beyond its picture";

  EXPECT_EQ(0, quitThroughTheMenu()) << programErrors();
  expectNoSanitizerReport();
}

TEST_P(ProgramDesktop, ARecordingGoesOnAcrossStopAndPlay) {
  ASSERT_TRUE(fs::exists(binary())) << binary();
  startProgram();
  ASSERT_NO_FATAL_FAILURE(findMainWindow());
  ASSERT_NO_FATAL_FAILURE(connect("itfConnectLeft_cb", 0));
  const auto rightConnected = std::chrono::steady_clock::now();
  ASSERT_NO_FATAL_FAILURE(connect("itfConnectRight_cb", 1));
  ASSERT_TRUE(viewChanges("itfConnectRight_cb"));
  const std::vector<std::uint32_t> off = toggleLook("itfSaveFileRight_cb");

  // The right camera's live stream recorded as full frames.
  const fs::path avi = dir / "right.avi";
  click(at["itfSaveFileRight_cb"]);
  ASSERT_NO_FATAL_FAILURE(chooseNewFile(avi.string()));
  ASSERT_NO_FATAL_FAILURE(chooseCompressor(false));
  ASSERT_TRUE(windowGone("File Save"));
  const long long header = fileSize(avi);
  ASSERT_TRUE(waitUntil("frames in the recording",
                        [&] { return fileSize(avi) > header + 4 * kFrameChunk; }));
  const std::vector<std::uint32_t> on = toggleLook("itfSaveFileRight_cb");
  EXPECT_NE(off, on) << "the save toggle does not show the recording";

  // Stop: the file stays open and stops growing, its toggle stays on.
  ASSERT_NO_FATAL_FAILURE(clickTaken(at["itfCapture_cb"]));
  const long long stopped = settledSize(avi);
  EXPECT_FALSE(aviClosed(avi)) << "Stop closed the recording";
  EXPECT_EQ(on, toggleLook("itfSaveFileRight_cb")) << "Stop turned the save toggle off";
  const long long framesAtStop = (stopped - header) / kFrameChunk;

  // Play: the same file grows again.
  ASSERT_NO_FATAL_FAILURE(clickTaken(at["itfCapture_cb"]));
  EXPECT_TRUE(waitUntil("the recording to grow again after Play",
                        [&] { return fileSize(avi) > stopped + 4 * kFrameChunk; }))
      << fileSize(avi) << " bytes, " << stopped << " at Stop";
  const auto ended = std::chrono::steady_clock::now();
  click(at["itfSaveFileRight_cb"]);
  ASSERT_TRUE(waitUntil("the recording to be closed", [&] { return aviClosed(avi); }));

  // ffprobe reads every frame the index lists: those of both spans.
  const long frames = probeFullFrames(avi);
  ASSERT_GE(frames, framesAtStop + 4) << framesAtStop << " frames at Stop";

  // The frames are the right camera's, in its order, from before the Stop
  // and after the Play: decoded by ffmpeg, the last one of the first span
  // and the last of the file are frames the camera drew, the second later.
  const fs::path rgb = dir / "right.rgb";
  run("ffmpeg -nostdin -v error -y -i '" + avi.string() +
      "' -map 0:v:0 -f rawvideo -pix_fmt rgb24 '" + rgb.string() + "'");
  std::ifstream in(rgb, std::ios::binary);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
  const std::size_t frameBytes = 320 * 240 * 3;
  ASSERT_EQ(std::size_t(frames) * frameBytes, bytes.size());
  auto decoded = [&](long k) {
    scene_test::Picture p(320 * 240);
    for (int y = 0; y < 240; ++y)
      for (int xx = 0; xx < 320; ++xx) {
        const unsigned char* c =
            &bytes[std::size_t(k) * frameBytes + (std::size_t(239 - y) * 320 + xx) * 3];
        p[std::size_t(y) * 320 + xx] = std::uint32_t(c[0]) << 16 | std::uint32_t(c[1]) << 8 | c[2];
      }
    return p;
  };
  const long last = long(std::chrono::duration<double>(ended - rightConnected).count() * 30) + 120;
  const scene_test::Match atStop = scene_test::matchFrame(decoded(framesAtStop - 1), 1, 0, last);
  const scene_test::Match atEnd = scene_test::matchFrame(decoded(frames - 1), 1, 0, last);
  EXPECT_GT(atStop.agreement, 0.95) << "frame " << framesAtStop - 1 << " is no camera frame";
  EXPECT_GT(atEnd.agreement, 0.95) << "the last frame is no camera frame";
  EXPECT_GT(atEnd.frame, atStop.frame) << "the frames after Play are not later ones";

  EXPECT_EQ(0, quitThroughTheMenu()) << programErrors();
  expectNoSanitizerReport();
}

INSTANTIATE_TEST_SUITE_P(Managers, ProgramDesktop, ::testing::Values("twm", "openbox", "none"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.param);
                         });

} // namespace
