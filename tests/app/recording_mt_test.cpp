// Recorded frames are written by a thread of each stream's own: every frame
// a step appends reaches the file, in the order of the steps, also when the
// steps outrun the writer, and the file is byte for byte the one the same
// frames written straight to the file make.
#include "tests/app/app_fixture.h"

#include "app/recording.h"
#include "imaging/zq.h"
#include "platform/testing.h"
#include "platform/testing_dialogs.h"
#include "platform/vfw.h"
#include "tests/imaging/avi_testing.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace app_test;

constexpr DWORD kDib = mmioFOURCC('D', 'I', 'B', ' ');
constexpr DWORD kMjpg = mmioFOURCC('M', 'J', 'P', 'G');

class RecordingWriter : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    ASSERT_TRUE(avi_test::ffmpegPresent());
    avi_test::registerAvi();
    bvTestReset();
    VfwSetChooseHook(ComdlgChooseCompressor, nullptr);
    appLeft.rawSaveToggle = element("raw");
    appLeft.processedSaveToggle = element("processed");
    appLeft.raw = static_cast<uint8_t*>(std::calloc(APP_FRAME_BYTES, 1));
    appLeft.processed = static_cast<uint8_t*>(std::calloc(APP_FRAME_BYTES, 1));
    appLeft.width = APP_FRAME_WIDTH;
    appLeft.height = APP_FRAME_HEIGHT;
  }
  void TearDown() override {
    appStopRecording(&appLeft, 0);
    appStopRecording(&appLeft, 1);
    std::free(appLeft.raw);
    std::free(appLeft.processed);
    VfwSetChooseHook(nullptr, nullptr);
    bvTestReset();
    AppTest::TearDown();
  }
  // The frames through the program's recording of the left live stream.
  void record(const std::string& name, DWORD handler,
              const std::vector<std::vector<uint8_t>>& frames) {
    dialogs.fileAnswers.push_back(name);
    bvTestAnswerCompressor(handler, 80);
    appToggleRecording(&appLeft, 0);
    ASSERT_EQ(1, appLeft.recordingRaw);
    for (const auto& f : frames) {
      std::memcpy(appLeft.raw, f.data(), APP_FRAME_BYTES);
      // The buffer is the step's again at once: the next frame overwrites it.
      // Steps come at the recording's rate (15 a second without a camera).
      bvTestAdvanceClock(67);
      ASSERT_EQ(ZQ_ERR_NONE, appAppendRecording(&appLeft, 0));
    }
    appToggleRecording(&appLeft, 0);
    ASSERT_EQ(nullptr, appLeft.rawFile);
  }
  // The same frames written straight to a file, with the same compressor.
  static void writeDirectly(const std::string& name, DWORD handler,
                            const std::vector<std::vector<uint8_t>>& frames) {
    int error = 0;
    ZqFile* file = zqFileNew(name.c_str(), "AVI", &error);
    ASSERT_NE(nullptr, file) << error;
    zqFileSetCompression(file, "CUSTOM");
    bvTestAnswerCompressor(handler, 80);
    ASSERT_EQ(ZQ_ERR_NONE, zqFileWriteImageInfo(file, APP_FRAME_WIDTH, APP_FRAME_HEIGHT,
                                                ZQ_RGB | ZQ_PACKED, ZQ_BYTE));
    for (const auto& f : frames)
      ASSERT_EQ(ZQ_ERR_NONE, zqFileWriteImageData(file, f.data()));
    zqFileClose(file);
  }
  static std::vector<std::vector<uint8_t>> frames(int count) {
    std::vector<std::vector<uint8_t>> out;
    for (int k = 0; k < count; ++k)
      out.push_back(avi_test::pattern(APP_FRAME_WIDTH, APP_FRAME_HEIGHT, k));
    return out;
  }
  TempDir tmp;
};

TEST_F(RecordingWriter, StepsOutrunningTheWriterLoseNoFrameAndKeepTheirOrder) {
  // Far more frames than the writer may be behind, appended without pause.
  const auto sent = frames(40);
  const std::string name = tmp.file("many.avi");
  record(name, kDib, sent);
  avi_test::Probe p = avi_test::probe(name);
  EXPECT_EQ("40", p.fields["nb_read_frames"]);
  EXPECT_EQ("", p.errors);
  std::vector<unsigned char> decoded = avi_test::ffmpegFrames(name);
  ASSERT_EQ(sent.size() * APP_FRAME_BYTES, decoded.size());
  for (size_t k = 0; k < sent.size(); ++k) {
    std::vector<unsigned char> got(decoded.begin() + long(k * APP_FRAME_BYTES),
                                   decoded.begin() + long((k + 1) * APP_FRAME_BYTES));
    EXPECT_TRUE(avi_test::flipRows(got, APP_FRAME_WIDTH, APP_FRAME_HEIGHT, 3) == sent[k])
        << "frame " << k;
  }
}

TEST_F(RecordingWriter, TheFileIsTheOneAStraightWriteMakes) {
  const auto sent = frames(12);
  for (DWORD handler : {kDib, kMjpg}) {
    SCOPED_TRACE(handler == kDib ? "full frames" : "Motion JPEG");
    const std::string ours = tmp.file("ours.avi"), straight = tmp.file("straight.avi");
    record(ours, handler, sent);
    writeDirectly(straight, handler, sent);
    const std::vector<unsigned char> a = imaging_test::readAll(ours),
                                     b = imaging_test::readAll(straight);
    ASSERT_GT(a.size(), 12u * 1000);
    EXPECT_TRUE(a == b) << a.size() << " bytes against " << b.size();
  }
}

TEST_F(RecordingWriter, TwoStreamsOfOneSideWriteAtOnce) {
  const auto live = frames(20);
  const std::string names[2] = {tmp.file("live.avi"), tmp.file("processed.avi")};
  for (int processed = 0; processed < 2; ++processed) {
    dialogs.fileAnswers.push_back(names[processed]);
    bvTestAnswerCompressor(kMjpg, 80);
    appToggleRecording(&appLeft, processed);
  }
  ASSERT_EQ(1, appLeft.recordingRaw);
  ASSERT_EQ(1, appLeft.recordingProcessed);
  for (size_t k = 0; k < live.size(); ++k) {
    std::memcpy(appLeft.raw, live[k].data(), APP_FRAME_BYTES);
    std::memset(appLeft.processed, int(10 * k), APP_FRAME_BYTES);
    bvTestAdvanceClock(67);
    EXPECT_EQ(ZQ_ERR_NONE, appAppendRecording(&appLeft, 0));
    EXPECT_EQ(ZQ_ERR_NONE, appAppendRecording(&appLeft, 1));
  }
  appStopRecording(&appLeft, 0);
  appStopRecording(&appLeft, 1);
  for (int processed = 0; processed < 2; ++processed) {
    SCOPED_TRACE(names[processed]);
    EXPECT_EQ("20", avi_test::probe(names[processed]).fields["nb_read_frames"]);
  }
  // The processed frames in their order: their grey level rises by 10.
  std::vector<unsigned char> decoded = avi_test::ffmpegFrames(names[1]);
  ASSERT_EQ(20u * APP_FRAME_BYTES, decoded.size());
  for (size_t k = 0; k < 20; ++k)
    EXPECT_NEAR(int(10 * k), decoded[k * APP_FRAME_BYTES + APP_FRAME_BYTES / 2], 2)
        << "frame " << k;
}

} // namespace
