// The real program on an Xvfb of its own with two virtual cameras, under
// openbox, driven through the X server as a user drives it, at the places
// where a user meets its refusals and its windows: the save dialog's create
// prompt left by Escape and by the manager's close; a video file that cannot
// be created (a box, the toggle back off, no file); a recording whose side
// stops capturing (the file closed complete, judged by ffprobe, and no longer
// growing); a line model that is damaged or missing (a box, and the
// pipeline's refusal printed once per camera); the counter shown while
// capture is stopped (drawn when exposed, not left blank).
#include "tests/app/x11_program_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using x11test::run;

constexpr long long kRawFrameBytes = 320 * 240 * 3;

class ProgramPoints : public app_test::X11ProgramTest {
protected:
  std::vector<const char*> actions() const override {
    return {"itfConnectLeft_cb", "itfConnectRight_cb", "itfSaveFileLeft_cb", "itfCapture_cb",
            "itfShowCounter_cb"};
  }
  const char* folderPrefix() const override { return "bivista_points_"; }
  void SetUp() override {
    X11ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(run("command -v ffprobe").empty()) << "ffprobe (package ffmpeg) is missing";
    ASSERT_FALSE(run("command -v wmctrl").empty()) << "wmctrl (package wmctrl) is missing";
  }
  // The pixels of a toggle; the pointer is moved off the window first, so
  // that no highlight of the pointer's is part of them.
  std::vector<std::uint32_t> toggleLook(const char* action) {
    EXPECT_TRUE(x11test::pointerTo(1, 1));
    POINT p = at[action];
    return region(RECT{p.x - 10, p.y - 10, p.x + 10, p.y + 10});
  }
  // The visible "File Save" windows are exactly `ids`.
  bool saveWindowsAre(const std::vector<std::string>& ids) {
    return windowsNamed("File Save") == ids;
  }
  static std::string hexId(const std::string& id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", std::stoul(id));
    return text;
  }
};

TEST_F(ProgramPoints, SavePromptsRefusedFilesAndARecordingThatEndsWithItsSide) {
  ASSERT_TRUE(fs::exists(binary())) << binary();
  startProgram();
  ASSERT_NO_FATAL_FAILURE(findMainWindow());
  ASSERT_NO_FATAL_FAILURE(connect("itfConnectLeft_cb", 0));
  ASSERT_NO_FATAL_FAILURE(connect("itfConnectRight_cb", 1));
  ASSERT_TRUE(viewChanges("itfConnectLeft_cb"));
  const std::vector<std::uint32_t> off = toggleLook("itfSaveFileLeft_cb");

  // The create prompt answered by Escape, then closed by openbox: each time
  // it goes as No, the save dialog stays, and no file is made.
  const fs::path unmade = dir / "unmade.avi";
  click(at["itfSaveFileLeft_cb"]);
  const std::string dialog = typeFileName(unmade.string());
  ASSERT_FALSE(dialog.empty());
  ASSERT_FALSE(createPrompt(dialog).empty());
  key("Escape");
  EXPECT_TRUE(waitUntil("the create prompt to close on Escape, the save dialog staying",
                        [&] { return saveWindowsAre({dialog}); }));
  if (underOpenbox()) { // a bare server has no one to ask for a close
    ASSERT_TRUE(focusOn(dialog));
    key("Return");
    const std::string prompt = createPrompt(dialog);
    ASSERT_FALSE(prompt.empty());
    x("wmctrl -i -c " + hexId(prompt));
    EXPECT_TRUE(waitUntil("the create prompt to close on openbox's close, the save dialog staying",
                          [&] { return saveWindowsAre({dialog}); }));
  }
  EXPECT_FALSE(fs::exists(unmade));
  ASSERT_TRUE(focusOn(dialog));
  key("Escape");
  ASSERT_TRUE(windowGone("File Save")) << "the save dialog did not close on Escape";
  EXPECT_TRUE(waitUntil("the left save toggle back off after the cancel",
                        [&] { return toggleLook("itfSaveFileLeft_cb") == off; }));
  EXPECT_FALSE(fs::exists(unmade));

  // A file that cannot be created: a box, the toggle back off, no file.
  click(at["itfSaveFileLeft_cb"]);
  ASSERT_NO_FATAL_FAILURE(chooseNewFile("/proc/x.avi"));
  ASSERT_FALSE(focusedWindow("Error!").empty()) << "no box said why /proc/x.avi was refused";
  EXPECT_EQ(1u, printed("Error creating file AVI.")) << file("stdout.txt");
  key("Return");
  ASSERT_TRUE(windowGone("Error!")) << "the box of the refused file did not close on Return";
  ASSERT_TRUE(windowGone("File Save"));
  EXPECT_TRUE(waitUntil("the left save toggle back off after the refused file",
                        [&] { return toggleLook("itfSaveFileLeft_cb") == off; }));
  EXPECT_FALSE(fs::exists("/proc/x.avi"));

  // A recording of the left live stream, growing, until the user reconnects
  // the left side and leaves the device list by Escape: the side stops
  // capturing and its recording ends with a complete file.
  const fs::path left = dir / "left.avi";
  click(at["itfSaveFileLeft_cb"]);
  ASSERT_NO_FATAL_FAILURE(chooseNewFile(left.string()));
  ASSERT_NO_FATAL_FAILURE(chooseCompressor(false));
  ASSERT_TRUE(windowGone("File Save"));
  // Its header may still be on its way to the file: two frames' worth of
  // bytes are frames.
  ASSERT_TRUE(waitUntil("two frames in the left recording",
                        [&] { return fileSize(left) > 2 * kRawFrameBytes; }));
  EXPECT_FALSE(aviClosed(left)) << "the recording is closed while it runs";
  click(at["itfConnectLeft_cb"]);
  ASSERT_FALSE(focusedWindow("Capture Device Selection").empty());
  key("Escape");
  ASSERT_TRUE(windowGone("Capture Device Selection")) << "the device list did not close on Escape";
  ASSERT_TRUE(waitUntil("the left recording to be closed once its side stopped capturing",
                        [&] { return aviClosed(left); }))
      << fileSize(left) << " bytes";
  // It stays as it is while the program goes on with the right side.
  const long long closed = fileSize(left);
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(viewChanges("itfConnectRight_cb"));
  EXPECT_EQ(closed, fileSize(left)) << "the left recording grew after its side stopped";
  EXPECT_NE(off, toggleLook("itfSaveFileLeft_cb")) << "the left save toggle is not greyed";

  // ffprobe reads the whole file: the frames it counts are those the header
  // says, and it reports no error.
  EXPECT_GE(probeFullFrames(left), 2);

  EXPECT_EQ(0, quitThroughTheMenu()) << programErrors();
  expectNoSanitizerReport();
}

// A line model that cannot be used, damaged or missing.
struct ModelCase {
  const char* name;
  const char* content; // nullptr: no model file at all
};

class LineModelPoints : public ProgramPoints, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(LineModelPoints, IsSaidInABoxAndTheRefusalPrintedOncePerCamera) {
  ASSERT_TRUE(fs::exists(binary())) << binary();
  // A folder of its own: the digit pictures, and the model as the case has it.
  const fs::path folder = dir / "run";
  fs::create_directories(folder / "input");
  for (int d = 0; d <= 9; ++d) {
    const std::string picture = std::to_string(d) + ".jpg";
    fs::copy_file(fs::path(BIVISTA_SOURCE_DIR) / "input" / picture, folder / "input" / picture);
  }
  if (GetParam().content) std::ofstream(folder / "input" / "modelo13.mdl") << GetParam().content;
  startProgram("", folder.string());
  ASSERT_NO_FATAL_FAILURE(findMainWindow());
  ASSERT_FALSE(focusedWindow("Error!").empty()) << "no box said the line model cannot be used";
  key("Return");
  ASSERT_TRUE(windowGone("Error!")) << "the box of the line model did not close on Return";

  // Both sides stream; every step hands both frames to the pipeline, which
  // refuses them.
  ASSERT_NO_FATAL_FAILURE(connect("itfConnectLeft_cb", 0));
  ASSERT_NO_FATAL_FAILURE(connect("itfConnectRight_cb", 1));
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(viewChanges("itfConnectLeft_cb"));

  // The counter shown while capture is stopped: no tick draws it then, and
  // it is drawn when it is exposed.
  ASSERT_NO_FATAL_FAILURE(clickTaken(at["itfCapture_cb"]));
  click(at["itfShowCounter_cb"]);
  const std::string counter = waitWindow("Counter");
  ASSERT_FALSE(counter.empty()) << programErrors();
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;
  EXPECT_TRUE(waitUntil("the counter's digits while capture is stopped",
                        [&] {
                          px = shot(counter, &w, &h);
                          return !px.empty() && darkPixels(px) > int(px.size() / 2);
                        }))
      << darkPixels(px) << " of " << px.size() << " pixels dark";

  // The main window in front again (the counter sits over its menu bar).
  x("xdotool windowraise " + mainWindow);
  if (underOpenbox()) x("xdotool windowactivate --sync " + mainWindow);
  EXPECT_EQ(0, quitThroughTheMenu()) << programErrors();
  EXPECT_EQ(1u, printed("no line model loaded; left frame not processed\n")) << file("stdout.txt");
  EXPECT_EQ(1u, printed("no line model loaded; right frame not processed\n")) << file("stdout.txt");
  expectNoSanitizerReport();
}

INSTANTIATE_TEST_SUITE_P(Models, LineModelPoints,
                         ::testing::Values(ModelCase{"Damaged", "3\n20 20 320 20\n"},
                                           ModelCase{"Missing", nullptr}),
                         [](const ::testing::TestParamInfo<ModelCase>& i) { return i.param.name; });

} // namespace
