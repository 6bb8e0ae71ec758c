// AVI recordings written through the imaging library, judged by ffprobe
// (codec, size, rate, frame count, no error printed) and by ffmpeg's decoding
// (exact for full frames, PSNR above 35 dB for Motion JPEG).
#include "support/vfw_riff_builder.h"
#include "tests/imaging/avi_testing.h"

#include "imaging/zq_counter.h"
#include "platform/vfw.h"

#include <gtest/gtest.h>

using namespace avi_test;
using imaging_test::TempDir;

namespace {
constexpr int W = 320, H = 240;

// The frame number moves the bright band in pattern(), so a lost, repeated or reordered frame
// differs from the one expected at its place.
std::vector<std::vector<unsigned char>> frames(int n, int channels = 3) {
  std::vector<std::vector<unsigned char>> f;
  for (int i = 0; i < n; ++i)
    f.push_back(pattern(W, H, i, channels));
  return f;
}

// A scripted compressor dialog: what it saw, and what it answers.
struct Chooser {
  int calls = 0;
  std::string title;
  UINT flags = 0;
  int in_width = 0, in_height = 0, in_bits = 0;
  int installed = 0;
  bool cancel = false;
  // The default answer asks for uncompressed frames at default quality; a test changes these
  // fields, or sets cancel, before the hook can run.
  DWORD handler = mmioFOURCC('D', 'I', 'B', ' ');
  LONG quality = ICQUALITY_DEFAULT;

  // A static function can be handed over as a plain callback, and the user pointer brings back the
  // Chooser. What the dialog was shown is recorded before the cancel test, so a cancelled call is
  // counted too; on cancel the choice is left unwritten.
  static BOOL hook(void* user, LPCSTR title, UINT flags, const BITMAPINFOHEADER* in,
                   const VFW_COMPRESSOR_INFO*, int count, VFW_COMPRESSOR_CHOICE* choice) {
    auto* c = static_cast<Chooser*>(user);
    ++c->calls;
    c->title = title;
    c->flags = flags;
    // The commas join three assignments into the one statement that the null test guards.
    if (in) c->in_width = in->biWidth, c->in_height = in->biHeight, c->in_bits = in->biBitCount;
    c->installed = count;
    if (c->cancel) return FALSE;
    choice->fccHandler = c->handler;
    choice->lQ = c->quality;
    return TRUE;
  }
};

// Keeps the scripted dialog installed for one scope and removes it on every exit, including a
// failed ASSERT. The Chooser must be declared before the scope object, so that it is destroyed
// after the hook is gone.
struct HookScope {
  explicit HookScope(Chooser* c) { VfwSetChooseHook(&Chooser::hook, c); }
  ~HookScope() { VfwSetChooseHook(nullptr, nullptr); }
};

struct StreamHeader {
  std::uint32_t handler, scale, rate, length, quality;
};

// Reads the little-endian fields of the first stream header. The 8 skips the chunk id and length;
// the other offsets count from the start of the header data. The bytes must contain a "strh"
// chunk.
StreamHeader streamHeaderOf(const vfw_test::Bytes& b) {
  std::size_t at = vfw_test::find(b, "strh") + 8;
  return StreamHeader{vfw_test::get32(b, at + 4), vfw_test::get32(b, at + 20),
                      vfw_test::get32(b, at + 24), vfw_test::get32(b, at + 32),
                      vfw_test::get32(b, at + 40)};
}

// One row of the judged test: the compression asked for and the codec expected, which differ where
// the library falls back to full frames.
struct Case {
  const char* name;
  const char* compression;
  bool hook;         // CUSTOM answered by the scripted dialog with MJPG
  const char* codec; // what ffprobe must report
};

class AviWriteJudged : public ::testing::TestWithParam<Case> {};

TEST_P(AviWriteJudged, FfprobeDescribesItAndFfmpegDecodesOurFrames) {
  ASSERT_TRUE(ffmpegPresent());
  const Case& c = GetParam();
  TempDir dir;
  std::string file = dir.file(std::string(c.name) + ".avi");
  Chooser chooser;
  chooser.handler = mmioFOURCC('M', 'J', 'P', 'G');
  HookScope scope(c.hook ? &chooser : nullptr);
  // Without a scripted answer the scope above has installed the hook with a null Chooser, which
  // the hook would dereference. Clearing it here leaves CUSTOM with the default behaviour instead.
  if (!c.hook) VfwSetChooseHook(nullptr, nullptr);
  const int n = 12;
  auto in = frames(n);
  ASSERT_EQ(writeAvi(file, c.compression, W, H, ZQ_RGB | ZQ_PACKED, in), 0);

  Probe p = probe(file);
  ASSERT_EQ(p.status, 0) << p.errors;
  EXPECT_EQ(p.errors, "");
  EXPECT_EQ(p.fields["codec_name"], c.codec);
  EXPECT_EQ(p.fields["width"], "320");
  EXPECT_EQ(p.fields["height"], "240");
  // writeAvi() was given no rate and so set no FPS attribute; 15 frames a second is the library's
  // default.
  EXPECT_EQ(p.fields["r_frame_rate"], "15/1");
  EXPECT_EQ(p.fields["nb_read_frames"], std::to_string(n));

  std::string errors;
  // The probe counted frames; this decodes them to pixels, so a damaged frame shows up either as
  // an error or in the comparison below.
  auto decoded = ffmpegFrames(file, &errors);
  EXPECT_EQ(errors, "");
  std::size_t frame_bytes = std::size_t(W) * H * 3;
  // One frame is 320 x 240 x 3 = 230400 bytes, so twelve give 2764800. The exact size must hold
  // before the slices below are taken, or they would run past the end.
  ASSERT_EQ(decoded.size(), frame_bytes * n);
  bool exact = std::string(c.codec) == "rawvideo";
  for (int i = 0; i < n; ++i) {
    std::vector<unsigned char> got(decoded.begin() + long(frame_bytes * std::size_t(i)),
                                   decoded.begin() + long(frame_bytes * std::size_t(i + 1)));
    // pattern() starts with the bottom row and ffmpeg with the top one, so the input is turned
    // over before comparing.
    auto want = flipRows(in[std::size_t(i)], W, H, 3);
    if (exact) {
      EXPECT_TRUE(got == want) << "frame " << i;
    } else {
      // Motion JPEG loses detail, so a byte comparison would fail on a good file; the
      // signal-to-noise ratio sets the limit instead.
      EXPECT_GT(psnr(got, want), 35.0) << "frame " << i;
    }
  }
}

// DIVX has no compressor here and CUSTOM without a hook gets no scripted answer; both must still
// record, as raw video. The two CUSTOM rows differ only in the hook.
INSTANTIATE_TEST_SUITE_P(Compressions, AviWriteJudged,
                         ::testing::Values(Case{"none", "NONE", false, "rawvideo"},
                                           Case{"empty", "", false, "rawvideo"},
                                           Case{"mjpg", "MJPG", false, "mjpeg"},
                                           Case{"not_installed", "DIVX", false, "rawvideo"},
                                           Case{"custom_default", "CUSTOM", false, "rawvideo"},
                                           Case{"custom_mjpg", "CUSTOM", true, "mjpeg"}),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           // The name becomes both the test's suffix and the name of its AVI file,
                           // so it must be unique and fit both uses.
                           return std::string(i.param.name);
                         });

TEST(AviWrite, UncompressedStreamHeaderAndBottomLineFirst) {
  TempDir dir;
  std::string file = dir.file("a.avi");
  auto in = frames(2);
  ASSERT_EQ(writeAvi(file, "NONE", W, H, ZQ_RGB | ZQ_PACKED, in), 0);
  auto b = imaging_test::readAll(file);
  StreamHeader s = streamHeaderOf(b);
  EXPECT_EQ(s.handler, vfw_test::fourcc("DIB "));
  EXPECT_EQ(s.scale, 1000u);
  // The frame rate is rate divided by scale: 15000 / 1000 = 15.
  EXPECT_EQ(s.rate, 15000u);
  EXPECT_EQ(s.length, 2u);
  // This is -1 read as an unsigned number, the value of ICQUALITY_DEFAULT.
  EXPECT_EQ(s.quality, 0xFFFFFFFFu);
  std::size_t at = vfw_test::find(b, "00db");
  ASSERT_NE(at, std::string::npos);
  // A row is 320 x 3 = 960 bytes, already a multiple of four, so the frame has no padding: 960 x
  // 240 = 230400.
  ASSERT_EQ(vfw_test::get32(b, at + 4), 230400u);
  // The first bytes of the frame are the caller's first (bottom) line, in
  // blue-green-red order.
  for (int x = 0; x < W; x += 37) {
    // The step of 37 samples nine columns, 0 to 296. Red and blue trade places between the two
    // orders; green keeps the middle byte and is not compared.
    const unsigned char* px = &in[0][std::size_t(x) * 3];
    EXPECT_EQ(b[at + 8 + std::size_t(x) * 3 + 0], px[2]);
    EXPECT_EQ(b[at + 8 + std::size_t(x) * 3 + 2], px[0]);
  }
}

TEST(AviWrite, NoInstalledCompressorGivesFullFramesAndQualityMinusOne) {
  TempDir dir;
  std::string file = dir.file("a.avi");
  // A compression that nobody can provide is no error: the write returns 0 and the headers tell
  // what was used instead.
  ASSERT_EQ(writeAvi(file, "IV50", W, H, ZQ_RGB | ZQ_PACKED, frames(1)), 0);
  auto b = imaging_test::readAll(file);
  StreamHeader s = streamHeaderOf(b);
  EXPECT_EQ(s.handler, vfw_test::fourcc("DIB "));
  EXPECT_EQ(s.quality, 0xFFFFFFFFu);
  EXPECT_NE(vfw_test::find(b, "00db"), std::string::npos);
}

TEST(AviWrite, FramesPerSecondIsReadOnlyByTheImageInformation) {
  ASSERT_TRUE(ffmpegPresent());
  TempDir dir;
  std::string before = dir.file("before.avi"), after = dir.file("after.avi");
  // writeAvi() sets FPS before the image information, so the rate takes effect: 25 x 1000 = 25000.
  ASSERT_EQ(writeAvi(before, "NONE", W, H, ZQ_RGB | ZQ_PACKED, frames(2), 25.0f), 0);
  EXPECT_EQ(streamHeaderOf(imaging_test::readAll(before)).rate, 25000u);
  EXPECT_EQ(probe(before).fields["r_frame_rate"], "25/1");

  int err = 0;
  registerAvi();
  ZqFile* f = zqFileNew(after.c_str(), "AVI", &err);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(zqFileWriteImageInfo(f, W, H, ZQ_RGB | ZQ_PACKED, ZQ_BYTE), 0);
  float fps = 25.0f;
  // Here the attribute comes after the image information, which has already fixed the rate. The
  // frame is still accepted, and the header keeps the default of 15000.
  zqFileSetAttribute(f, "FPS", ZQ_FLOAT, 1, &fps);
  auto one = pattern(W, H, 0);
  EXPECT_EQ(zqFileWriteImageData(f, one.data()), 0);
  zqFileClose(f);
  EXPECT_EQ(streamHeaderOf(imaging_test::readAll(after)).rate, 15000u);
}

TEST(AviWrite, CancelledChoiceLeavesNoStreamAndFramesFailCleanly) {
  TempDir dir;
  std::string file = dir.file("cancel.avi");
  Chooser chooser;
  chooser.cancel = true;
  HookScope scope(&chooser);
  registerAvi();
  int err = 0;
  ZqFile* f = zqFileNew(file.c_str(), "AVI", &err);
  ASSERT_NE(f, nullptr);
  zqFileSetCompression(f, "CUSTOM");
  // The hook returns FALSE, and the cancelled choice comes back as a compression error from the
  // image information call.
  EXPECT_EQ(zqFileWriteImageInfo(f, W, H, ZQ_RGB | ZQ_PACKED, ZQ_BYTE), ZQ_ERR_COMPRESSION);
  EXPECT_EQ(chooser.calls, 1);
  EXPECT_EQ(chooser.title, "Choose Compression");
  EXPECT_EQ(chooser.flags, UINT(ICMF_CHOOSE_DATARATE | ICMF_CHOOSE_KEYFRAME));
  EXPECT_EQ(chooser.in_width, W);
  EXPECT_EQ(chooser.in_height, H);
  EXPECT_EQ(chooser.in_bits, 24);
  // The dialog was offered a single compressor.
  EXPECT_EQ(chooser.installed, 1);
  auto one = pattern(W, H, 0);
  // Repeated to show that the failure lasts and that no later frame starts a stream by itself.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(zqFileWriteImageData(f, one.data()), ZQ_ERR_ACCESS);
  zqFileClose(f);
  // Nothing was recorded, so nothing that claims to be a video is left.
  ZqFile* back = zqFileOpen(file.c_str(), &err);
  EXPECT_EQ(back, nullptr);
  EXPECT_NE(err, 0);
}

TEST(AviWrite, SecondImageInformationMustMatchTheFirst) {
  TempDir dir;
  registerAvi();
  struct Row {
    int w, h, mode, expect;
  } rows[] = {
      {W, H, ZQ_RGB | ZQ_PACKED, 0},
      {W + 2, H, ZQ_RGB | ZQ_PACKED, ZQ_ERR_DATA},
      {W, H - 2, ZQ_RGB | ZQ_PACKED, ZQ_ERR_DATA},
      {W, H, ZQ_GRAY, ZQ_ERR_DATA},
  };
  for (const Row& r : rows) {
    int err = 0;
    ZqFile* f = zqFileNew(dir.file("twice.avi").c_str(), "AVI", &err);
    ASSERT_NE(f, nullptr);
    // Each row begins with a new file under the same name, so a refused description cannot affect
    // the row after it.
    ASSERT_EQ(zqFileWriteImageInfo(f, W, H, ZQ_RGB | ZQ_PACKED, ZQ_BYTE), 0);
    EXPECT_EQ(zqFileWriteImageInfo(f, r.w, r.h, r.mode, ZQ_BYTE), r.expect) << r.w << "x" << r.h;
    zqFileClose(f);
  }
}

TEST(AviWrite, UnwritableLayoutsAreRefused) {
  TempDir dir;
  registerAvi();
  struct Row {
    // Five colour spaces are tried with the byte type, then RGB and gray, which are written as
    // bytes elsewhere in these tests, with wider types. Either the mode or the type alone is thus
    // enough for a refusal.
    int mode, type;
  } rows[] = {{ZQ_CMYK | ZQ_PACKED, ZQ_BYTE},
              {ZQ_YCBCR | ZQ_PACKED, ZQ_BYTE},
              {ZQ_LAB | ZQ_PACKED, ZQ_BYTE},
              {ZQ_LUV | ZQ_PACKED, ZQ_BYTE},
              {ZQ_XYZ | ZQ_PACKED, ZQ_BYTE},
              {ZQ_RGB | ZQ_PACKED, ZQ_USHORT},
              {ZQ_GRAY, ZQ_FLOAT}};
  for (const Row& r : rows) {
    int err = 0;
    ZqFile* f = zqFileNew(dir.file("no.avi").c_str(), "AVI", &err);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(zqFileWriteImageInfo(f, 16, 16, r.mode, r.type), ZQ_ERR_DATA)
        << r.mode << " " << r.type;
    zqFileClose(f);
  }
}

TEST(AviWrite, PaletteFramesCarryThePaletteAndZerosBeyondIt) {
  ASSERT_TRUE(ffmpegPresent());
  TempDir dir;
  std::string file = dir.file("map.avi");
  registerAvi();
  int err = 0;
  ZqFile* f = zqFileNew(file.c_str(), "AVI", &err);
  ASSERT_NE(f, nullptr);
  const unsigned int pal[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x808040};
  ASSERT_EQ(zqFileSetPalette(f, pal, 4), 0);
  // A width of 30 is not a multiple of four, so each stored row is padded to 32 bytes. Wrong
  // padding would shift the rows in the decoded picture.
  ASSERT_EQ(zqFileWriteImageInfo(f, 30, 20, ZQ_MAP, ZQ_BYTE), 0);
  std::vector<std::vector<unsigned char>> in;
  for (int k = 0; k < 3; ++k) {
    std::vector<unsigned char> idx(30 * 20);
    // The index changes every seven pixels, which does not divide 30, so neighbouring rows differ;
    // k shifts the colours from frame to frame. Pixel 0 uses entry 0 in the first frame and entry
    // 1 in the second.
    for (std::size_t i = 0; i < idx.size(); ++i)
      idx[i] = (unsigned char)((i / 7 + std::size_t(k)) % 4);
    in.push_back(idx);
    ASSERT_EQ(zqFileWriteImageData(f, idx.data()), 0);
  }
  zqFileClose(f);

  auto b = imaging_test::readAll(file);
  std::size_t strf = vfw_test::find(b, "strf");
  // A 40-byte bitmap header and a full table of 256 entries of four bytes, although only four
  // colours were set.
  ASSERT_EQ(vfw_test::get32(b, strf + 4), 40u + 1024u);
  const unsigned char* colors = &b[strf + 8 + 40];
  EXPECT_EQ(colors[0], 0x00); // blue, green, red, 0 of red
  EXPECT_EQ(colors[2], 0xFF);
  // Entries 4 to 255, bytes 16 to 1023, were never given and must not hold leftover memory.
  for (std::size_t i = 4 * 4; i < 1024; ++i)
    ASSERT_EQ(colors[i], 0) << "palette byte " << i;

  auto decoded = ffmpegFrames(file);
  ASSERT_EQ(decoded.size(), std::size_t(30 * 20 * 3 * 3));
  for (int k = 0; k < 3; ++k)
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) {
        unsigned c = pal[in[std::size_t(k)][std::size_t(y * 30 + x)]];
        // A decoded frame is 30 x 20 x 3 = 1800 bytes, and 19 - y turns the rows over. For k = 1,
        // x = 0, y = 0 the offset is 1800 + 570 x 3 = 3510.
        const unsigned char* px =
            &decoded[std::size_t(k) * 1800 + std::size_t((19 - y) * 30 + x) * 3];
        ASSERT_EQ(px[0], (c >> 16) & 0xFF);
        ASSERT_EQ(px[1], (c >> 8) & 0xFF);
        ASSERT_EQ(px[2], c & 0xFF);
      }
}

TEST(AviWrite, GrayAndAlphaFramesDecodeToTheirColours) {
  ASSERT_TRUE(ffmpegPresent());
  TempDir dir;
  std::string gray = dir.file("gray.avi"), alpha = dir.file("alpha.avi");
  std::vector<unsigned char> g(64 * 48);
  for (std::size_t i = 0; i < g.size(); ++i)
    g[i] = (unsigned char)(i * 7);
  ASSERT_EQ(writeAvi(gray, "NONE", 64, 48, ZQ_GRAY, {g}), 0);
  auto dg = ffmpegFrames(gray);
  ASSERT_EQ(dg.size(), g.size() * 3);
  // Gray decodes to three channels, and the + 1 picks green as the one to compare.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(dg[std::size_t((47 - y) * 64 + x) * 3 + 1], g[std::size_t(y * 64 + x)]);

  // Four bytes a pixel go in and three come out, so the two sides of the comparison below use
  // different strides and alpha is left out.
  auto rgba = pattern(64, 48, 3, 4);
  ASSERT_EQ(writeAvi(alpha, "NONE", 64, 48, ZQ_RGB | ZQ_ALPHA | ZQ_PACKED, {rgba}), 0);
  Probe p = probe(alpha);
  EXPECT_EQ(p.fields["codec_name"], "rawvideo");
  auto da = ffmpegFrames(alpha);
  ASSERT_EQ(da.size(), std::size_t(64 * 48 * 3));
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(da[std::size_t((47 - y) * 64 + x) * 3 + std::size_t(c)],
                  rgba[std::size_t(y * 64 + x) * 4 + std::size_t(c)]);
}

TEST(AviWrite, RecordingStopsBeforeTheSizeLimitAndStaysValid) {
  ASSERT_TRUE(ffmpegPresent());
  TempDir dir;
  std::string file = dir.file("limit.avi");
  // A small limit lets a few frames reach it. The call names no file, so the limit is put back to
  // 0 below before other tests record.
  VfwTestSetFileLimit(1000000);
  registerAvi();
  int err = 0;
  ZqFile* f = zqFileNew(file.c_str(), "AVI", &err);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(zqFileWriteImageInfo(f, W, H, ZQ_RGB | ZQ_PACKED, ZQ_BYTE), 0);
  auto one = pattern(W, H, 1);
  int accepted = 0;
  // The cap of ten ends the loop even if the limit were ignored; the count below would then fail.
  while (accepted < 10 && zqFileWriteImageData(f, one.data()) == 0)
    ++accepted;
  EXPECT_EQ(accepted, 4); // 4 x 230408 bytes fit under 1000000 with the headers and index
  // A fifth frame would bring the frames alone to 1152040 bytes. Asking again shows that the
  // refusal is repeated, not a single event.
  EXPECT_EQ(zqFileWriteImageData(f, one.data()), ZQ_ERR_ACCESS);
  zqFileClose(f);
  VfwTestSetFileLimit(0);
  EXPECT_LE(imaging_test::readAll(file).size(), 1000000u);
  Probe p = probe(file);
  EXPECT_EQ(p.errors, "");
  EXPECT_EQ(p.fields["nb_read_frames"], std::to_string(accepted));
}

// Returns 0 to stop and 1 to go on. It stops only while the flag is true and progress lies within
// 0 to 1000, so a call with a progress of -1 continues.
int stopAtFirstStep(int, void* user, const char*, int progress) {
  return progress >= 0 && progress <= 1000 && *static_cast<bool*>(user) ? 0 : 1;
}

TEST(AviWrite, ProgressCallbackStopsAFrame) {
  TempDir dir;
  std::string file = dir.file("stop.avi");
  registerAvi();
  bool stop = true;
  // The callback holds the address of the flag, so changing the flag below is enough to let the
  // next frame through.
  zqCounterSetCallback(stopAtFirstStep, &stop);
  int err = 0;
  ZqFile* f = zqFileNew(file.c_str(), "AVI", &err);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(zqFileWriteImageInfo(f, W, H, ZQ_RGB | ZQ_PACKED, ZQ_BYTE), 0);
  auto one = pattern(W, H, 0);
  EXPECT_EQ(zqFileWriteImageData(f, one.data()), ZQ_ERR_STOPPED);
  // A stopped frame is not counted and does not spoil the file: the same frame is accepted next
  // and becomes the first.
  EXPECT_EQ(f->image_count, 0);
  stop = false;
  EXPECT_EQ(zqFileWriteImageData(f, one.data()), 0);
  EXPECT_EQ(f->image_count, 1);
  zqFileClose(f);
  // The callback must go before the flag's lifetime ends, or later work would read a dead
  // variable.
  zqCounterSetCallback(nullptr, nullptr);
}
} // namespace
