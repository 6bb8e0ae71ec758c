// Recording the four streams to AVI: the save and compressor dialogs (the
// platform's compressor choice answered by script), full frames and Motion
// JPEG judged by ffprobe and ffmpeg, cancelled and failed starts leaving no
// file, frames refused when a side has no whole buffers, and shut-down
// completing every file.
#include "tests/app/app_fixture.h"

#include "app/idle_step.h"
#include "app/recording.h"
#include "app/shutdown.h"
#include "platform/comdlg.h"
#include "platform/messages.h"
#include "platform/testing.h"
#include "platform/testing_dialogs.h"
#include "platform/vfw.h"
#include "tests/imaging/avi_testing.h"

#include <cstring>
#include <filesystem>

namespace {

using namespace app_test;
namespace fs = std::filesystem;

// With this handler the test below finds ffprobe's codec rawvideo, so frames can be compared byte
// for byte; with kMjpg it finds mjpeg, which is lossy.
constexpr DWORD kDib = mmioFOURCC('D', 'I', 'B', ' ');
constexpr DWORD kMjpg = mmioFOURCC('M', 'J', 'P', 'G');

// The tests work on the program's own appLeft and appRight, so whatever a test starts or allocates
// there must be undone in TearDown. A test queues the dialogs' answers, toggles a recording on,
// appends frames while moving the test clock, toggles it off and only then lets ffprobe read the
// closed file.
class Recording : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    // A fatal failure here leaves SetUp at once and skips the test's body, but TearDown still
    // runs.
    ASSERT_TRUE(avi_test::ffmpegPresent());
    avi_test::registerAvi();
    bvTestReset();
    // Routes the compressor's choice through the dialog that bvTestAnswerCompressor and
    // bvTestAnswerButton answer. It is taken out again in TearDown so that later tests do not
    // inherit it.
    VfwSetChooseHook(ComdlgChooseCompressor, nullptr);
    for (CameraSide* side : {&appLeft, &appRight}) {
      side->rawSaveToggle = element("raw");
      side->processedSaveToggle = element("processed");
    }
  }
  void TearDown() override {
    for (CameraSide* side : {&appLeft, &appRight}) {
      // Recordings stop before their buffers are freed. The calls are made for all four streams,
      // including those a test has already toggled off.
      appStopRecording(side, 0);
      appStopRecording(side, 1);
      std::free(side->raw);
      std::free(side->processed);
    }
    VfwSetChooseHook(nullptr, nullptr);
    bvTestReset();
    AppTest::TearDown();
  }
  // Whole 320 x 240 buffers for a side.
  static void giveBuffers(CameraSide* side) {
    // Allocated with calloc because TearDown releases them with std::free. Call this once per side
    // in a test, as a second call would lose the first pair.
    side->raw = static_cast<uint8_t*>(std::calloc(APP_FRAME_BYTES, 1));
    side->processed = static_cast<uint8_t*>(std::calloc(APP_FRAME_BYTES, 1));
    side->width = APP_FRAME_WIDTH;
    side->height = APP_FRAME_HEIGHT;
  }
  // Starts a stream's recording into name with the compressor chosen.
  void start(CameraSide* side, int processed, const std::string& name, DWORD handler = kDib,
             int quality = 75) {
    // Both answers are queued first because appToggleRecording asks its questions during the call.
    // The stream must be stopped beforehand: on a running one the same call ends the recording.
    dialogs.fileAnswers.push_back(name);
    bvTestAnswerCompressor(handler, quality);
    appToggleRecording(side, processed);
  }
  // The clock moves on by one frame of the recordings' rate (15 a second
  // without a camera) from one step to the next.
  static void nextStep() { bvTestAdvanceClock(67); }
  TempDir tmp;
};

TEST_F(Recording, FullFramesHoldEveryAppendedFrame) {
  giveBuffers(&appLeft);
  const std::string name = tmp.file("left.avi");
  start(&appLeft, 1, name);
  ASSERT_EQ(1, appLeft.recordingProcessed);
  EXPECT_EQ("ON", attr(appLeft.processedSaveToggle, "VALUE"));
  // One entry is expected because the compressor's dialog is not listed here; bvTestShownDialogs
  // keeps that one.
  ASSERT_EQ(1u, dialogs.shown.size());
  EXPECT_EQ("save", dialogs.shown[0].kind);
  EXPECT_EQ("File Save", dialogs.shown[0].title);
  EXPECT_EQ("*.avi|untitled01.avi", dialogs.shown[0].text);
  // Keeps a copy of each picture, since the side has a single buffer that the next step
  // overwrites.
  std::vector<std::vector<unsigned char>> frames;
  for (int k = 0; k < 5; ++k) {
    // The pattern depends on k, so a lost, doubled or swapped frame shows up as a mismatch and not
    // just as a wrong count.
    frames.push_back(avi_test::pattern(320, 240, k));
    std::memcpy(appLeft.processed, frames.back().data(), APP_FRAME_BYTES);
    nextStep();
    EXPECT_EQ(0, appAppendRecording(&appLeft, 1));
  }
  // The second toggle closes the file, which has to happen before ffprobe reads it.
  appToggleRecording(&appLeft, 1);
  EXPECT_EQ(0, appLeft.recordingProcessed);
  EXPECT_EQ(nullptr, appLeft.processedFile);
  EXPECT_EQ("OFF", attr(appLeft.processedSaveToggle, "VALUE"));

  avi_test::Probe p = avi_test::probe(name);
  EXPECT_EQ(0, p.status);
  EXPECT_EQ("rawvideo", p.fields["codec_name"]);
  EXPECT_EQ("320", p.fields["width"]);
  EXPECT_EQ("240", p.fields["height"]);
  EXPECT_EQ("15/1", p.fields["r_frame_rate"]);
  EXPECT_EQ("5", p.fields["nb_read_frames"]);
  EXPECT_EQ("", p.errors);
  std::vector<unsigned char> decoded = avi_test::ffmpegFrames(name);
  ASSERT_EQ(5u * APP_FRAME_BYTES, decoded.size());
  for (int k = 0; k < 5; ++k) {
    // Decoded frames lie end to end, 320 * 240 * 3 = 230400 bytes each, so frame 2 covers bytes
    // 460800 up to 691200.
    std::vector<unsigned char> got(decoded.begin() + long(k) * APP_FRAME_BYTES,
                                   decoded.begin() + long(k + 1) * APP_FRAME_BYTES);
    // Full frames lose nothing, so equality is exact once the rows are turned over: the program's
    // buffers hold them in the opposite vertical order to ffmpeg's output.
    EXPECT_TRUE(avi_test::flipRows(got, 320, 240, 3) == frames[size_t(k)]) << "frame " << k;
  }
  EXPECT_EQ("", console());
}

TEST_F(Recording, MotionJpegIsReadableWithEveryFrame) {
  giveBuffers(&appRight);
  const std::string name = tmp.file("right.avi");
  start(&appRight, 0, name, kMjpg, 90);
  ASSERT_EQ(1, appRight.recordingRaw);
  std::vector<unsigned char> frame = avi_test::pattern(320, 240, 3);
  std::memcpy(appRight.raw, frame.data(), APP_FRAME_BYTES);
  for (int k = 0; k < 3; ++k) {
    nextStep();
    EXPECT_EQ(0, appAppendRecording(&appRight, 0));
  }
  appToggleRecording(&appRight, 0);
  avi_test::Probe p = avi_test::probe(name);
  EXPECT_EQ("mjpeg", p.fields["codec_name"]);
  EXPECT_EQ("3", p.fields["nb_read_frames"]);
  std::vector<unsigned char> decoded = avi_test::ffmpegFrames(name);
  ASSERT_EQ(3u * APP_FRAME_BYTES, decoded.size());
  // Cuts the output down to the first frame. All three appends sent the same picture, so one is
  // enough to judge the quality.
  decoded.resize(APP_FRAME_BYTES);
  // JPEG changes the pixel values, hence a signal-to-noise limit in place of equality.
  EXPECT_GT(avi_test::psnr(avi_test::flipRows(decoded, 320, 240, 3), frame), 30.0);
}

TEST_F(Recording, ACancelledCompressorChoiceLeavesNoFile) {
  giveBuffers(&appLeft);
  const std::string name = tmp.file("cancelled.avi");
  dialogs.fileAnswers.push_back(name);
  // The file name is already answered, so this cancel falls on the compressor's dialog, the second
  // question of a start.
  bvTestAnswerButton(IDCANCEL);
  appToggleRecording(&appLeft, 0);
  EXPECT_EQ(0, appLeft.recordingRaw);
  EXPECT_EQ(nullptr, appLeft.rawFile);
  EXPECT_EQ("OFF", attr(appLeft.rawSaveToggle, "VALUE"));
  EXPECT_FALSE(fs::exists(name));
  std::vector<BvShownDialog> shown = bvTestShownDialogs();
  // Proves that the compressor was really asked for, and that the start did not fail earlier for
  // another reason.
  ASSERT_EQ(1u, shown.size());
  EXPECT_EQ("Choose Compression", shown[0].title);
  EXPECT_EQ(0, appAppendRecording(&appLeft, 0)); // nothing to append to
  EXPECT_EQ("", console());
  // The next click asks again, with the same proposal.
  start(&appLeft, 0, name);
  // The cancelled start has not used up the proposed number: the name offered is still untitled01.
  EXPECT_EQ(1, appLeft.recordingRaw);
  EXPECT_EQ("*.avi|untitled01.avi", dialogs.shown.back().text);
}

TEST_F(Recording, ACancelledSaveDialogAsksForNoCompressor) {
  dialogs.fileAnswers.push_back("");
  VokSetAttribute(appRight.processedSaveToggle, "VALUE", "ON"); // as the click left it
  appToggleRecording(&appRight, 1);
  EXPECT_EQ(0, appRight.recordingProcessed);
  // The toggle was set to ON before the call, so OFF here shows that the cancelled start itself
  // puts it back.
  EXPECT_EQ("OFF", attr(appRight.processedSaveToggle, "VALUE"));
  EXPECT_TRUE(bvTestShownDialogs().empty());
}

TEST_F(Recording, AFileThatCannotBeCreatedIsReportedInABoxAndLeavesNothing) {
  // A folder that is not there, and a place no file can be made in.
  struct Row {
    // The reason's wording is compared only for a row that names one; for the others it is enough
    // that some reason is given.
    std::string name, reason;
  } rows[] = {{tmp.file("no/such/folder/x.avi"), "No such file or directory"},
              {"/proc/bivista_recording_test.avi", ""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Emptied for each row so that the single box counted below belongs to this row alone.
    dialogs.shown.clear();
    dialogs.fileAnswers.push_back(row.name);
    VokSetAttribute(appLeft.rawSaveToggle, "VALUE", "ON"); // as the click left it
    appToggleRecording(&appLeft, 0);
    EXPECT_EQ(0, appLeft.recordingRaw);
    EXPECT_EQ(nullptr, appLeft.rawFile);
    EXPECT_EQ("OFF", attr(appLeft.rawSaveToggle, "VALUE"));
    // The line of old, then the library's reason on a line of its own.
    const std::string printed = console();
    const std::string line = "Error creating file AVI. 1\n  ";
    EXPECT_EQ(line, printed.substr(0, line.size()));
    // The text must exceed the fixed part by at least three characters: two of a reason and the
    // closing line break.
    EXPECT_GT(printed.size(), line.size() + 2) << "no reason printed";
    EXPECT_EQ('\n', printed.back());
    if (!row.reason.empty()) {
      EXPECT_NE(std::string::npos, printed.find(row.reason)) << printed;
    }
    const std::vector<std::string> shown = dialogs.messages();
    ASSERT_EQ(1u, shown.size());
    // Title and message are joined by a slash. This local hides the fixture's start() for the rest
    // of the loop's body.
    const std::string start = "Error!/The video file " + row.name + " cannot be created: ";
    EXPECT_EQ(start, shown[0].substr(0, start.size()));
    EXPECT_GT(shown[0].size(), start.size() + 2) << "no reason given";
    if (!row.reason.empty()) {
      EXPECT_NE(std::string::npos, shown[0].find(row.reason)) << shown[0];
    }
    EXPECT_FALSE(fs::exists(row.name));
    EXPECT_TRUE(bvTestShownDialogs().empty()); // no compressor asked for
  }
}

TEST_F(Recording, AnExistingFileIsReplaced) {
  giveBuffers(&appLeft);
  const std::string name = tmp.file("old.avi");
  // These bytes are no AVI. Had the recording been added behind them, the file would not begin
  // with an AVI header.
  imaging_test::writeAll(name, std::vector<unsigned char>(100000, 0x5A));
  start(&appLeft, 0, name);
  // No nextStep is needed, as the first frame is due even when no time has passed.
  EXPECT_EQ(0, appAppendRecording(&appLeft, 0));
  appToggleRecording(&appLeft, 0);
  avi_test::Probe p = avi_test::probe(name);
  EXPECT_EQ("1", p.fields["nb_read_frames"]);
  EXPECT_EQ("", p.errors);
}

TEST_F(Recording, ASideWithoutWholeBuffersAppendsNothing) {
  // A recording started on a side that never had a device.
  const std::string name = tmp.file("empty.avi");
  // Starting does not look at the buffers; they are checked at each append.
  start(&appRight, 0, name);
  ASSERT_EQ(1, appRight.recordingRaw);
  EXPECT_EQ(ZQ_ERR_DATA, appAppendRecording(&appRight, 0));
  appRecordStep();
  // Buffers of another size are refused as well.
  giveBuffers(&appRight);
  // Only the width is changed and the memory stays whole, so the refusal comes from the recorded
  // size alone.
  appRight.width = 160;
  EXPECT_EQ(ZQ_ERR_DATA, appAppendRecording(&appRight, 0));
  appRight.width = 320;
  // The refusals have not ended the recording, and this one good append accounts for the single
  // frame found below.
  EXPECT_EQ(0, appAppendRecording(&appRight, 0));
  appToggleRecording(&appRight, 0);
  EXPECT_EQ("1", avi_test::probe(name).fields["nb_read_frames"]);
}

TEST_F(Recording, AStepAppendsToAllFourAndShutDownCompletesThem) {
  giveBuffers(&appLeft);
  giveBuffers(&appRight);
  // Each stream gets a grey of its own, so a frame written to another stream's file is noticed.
  std::memset(appLeft.raw, 120, APP_FRAME_BYTES);
  std::memset(appLeft.processed, 30, APP_FRAME_BYTES);
  std::memset(appRight.raw, 60, APP_FRAME_BYTES);
  std::memset(appRight.processed, 90, APP_FRAME_BYTES);
  const std::string names[4] = {tmp.file("ll.avi"), tmp.file("rl.avi"), tmp.file("lp.avi"),
                                tmp.file("rp.avi")};
  start(&appLeft, 0, names[0]);
  start(&appRight, 0, names[1]);
  start(&appLeft, 1, names[2]);
  start(&appRight, 1, names[3]);
  for (int k = 0; k < 4; ++k) {
    nextStep();
    appRecordStep();
  }
  EXPECT_EQ(-3, itfExit_cb(nullptr)); // closes all four, completing them
  // In the order of names: left live, right live, left processed, right processed.
  const int levels[4] = {120, 60, 30, 90};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    avi_test::Probe p = avi_test::probe(names[i]);
    EXPECT_EQ("4", p.fields["nb_read_frames"]);
    std::vector<unsigned char> decoded = avi_test::ffmpegFrames(names[i]);
    ASSERT_EQ(4u * APP_FRAME_BYTES, decoded.size());
    // The pictures are flat, so one byte will do and no rows need turning. The middle, byte
    // 460800, is the first of the third frame.
    EXPECT_EQ(levels[i], decoded[decoded.size() / 2]);
  }
  for (CameraSide* side : {&appLeft, &appRight}) {
    // The exit has released this buffer and cleared the pointer, so the std::free in TearDown gets
    // null and does nothing.
    EXPECT_EQ(nullptr, side->raw);
    EXPECT_EQ(0, side->recordingRaw + side->recordingProcessed);
  }
}

} // namespace

namespace {

// How often a step appends its frame, by where the recording's clock
// stands: a file plays as long as it was filmed.
TEST(RecordingClock, AStepAppendsAsOftenAsTheTimeFilmedAsks) {
  // Times are in milliseconds and rate in frames a second; frames is the number already written
  // and copies the number this step has to add.
  struct Row {
    const char* what;
    double start, now, rate;
    long frames;
    int copies;
  };
  // The counts fit the elapsed time rounded to whole frames, plus one, less the frames written.
  // Two frames late: 100 ms at 30 a second is 3, plus 1, less 1 written, gives 3. The stall would
  // give 150 and is held to 30, one second's worth.
  const Row rows[] = {
      {"the first frame", 1000, 1000, 30, 0, 1},
      {"a step on time", 1000, 1034, 30, 1, 1},
      {"a step a little early (one frame ahead then)", 1000, 1030, 30, 1, 1},
      {"a step while one frame ahead already", 1000, 1030, 30, 2, 0},
      {"a step two frames late catches up", 1000, 1100, 30, 1, 3},
      {"at 15 a second, steps at 30 a second skip every other", 1000, 1034, 15, 2, 0},
      {"a stall catches up one second at most", 1000, 6000, 30, 1, 30},
      {"a clock before the start counts as the start", 1000, 900, 30, 0, 1},
  };
  for (const Row& r : rows)
    EXPECT_EQ(r.copies, appRecordingCopies(r.start, r.now, r.rate, r.frames)) << r.what;
}

} // namespace
