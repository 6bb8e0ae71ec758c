// Recordings past the first RIFF: OpenDML (AVI 2.0) with RIFF AVIX parts, a
// super index and dmlh, written with a small part limit so that a few
// small frames make several parts. ffprobe counts every frame, the first
// RIFF alone is a whole AVI 1.0 file, our reader reads every frame back,
// and reads OpenDML files ffmpeg writes too.
#include "tests/imaging/avi_testing.h"

#include "platform/vfw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace avi_test;
using imaging_test::TempDir;

namespace {

constexpr int W = 64, H = 48;
constexpr std::size_t kFrame = std::size_t(W) * H * 3;
// Five frames a part: room for their chunks, the first RIFF's headers and
// the indexes, not for a sixth frame.
constexpr std::size_t kRiffLimit = 5 * (kFrame + 8) + 6000;

uint32_t get32(const std::vector<unsigned char>& b, std::size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}
std::string fourcc(const std::vector<unsigned char>& b, std::size_t at) {
  return std::string(reinterpret_cast<const char*>(&b[at]), 4);
}

// Finds the first chunk `id` inside [from, to), walking lists.
std::size_t findChunk(const std::vector<unsigned char>& b, std::size_t from, std::size_t to,
                      const char* id) {
  for (std::size_t at = from; at + 8 <= to;) {
    const std::string c = fourcc(b, at);
    const uint32_t size = get32(b, at + 4);
    if (c == id) return at;
    if (c == "LIST" || c == "RIFF") {
      const std::size_t inner = findChunk(b, at + 12, std::min<std::size_t>(to, at + 8 + size), id);
      if (inner != std::string::npos) return inner;
    }
    at += 8 + size + (size & 1);
  }
  return std::string::npos;
}

struct Parts {
  std::vector<std::size_t> riffs; // offsets of the RIFF headers
  std::vector<std::string> kinds;
};

Parts riffParts(const std::vector<unsigned char>& b) {
  Parts p;
  for (std::size_t at = 0; at + 12 <= b.size();) {
    EXPECT_EQ("RIFF", fourcc(b, at));
    if (fourcc(b, at) != "RIFF") break;
    p.riffs.push_back(at);
    p.kinds.push_back(fourcc(b, at + 8));
    const uint32_t size = get32(b, at + 4);
    at += 8 + size + (size & 1);
  }
  return p;
}

std::vector<std::vector<unsigned char>> frames(int n) {
  std::vector<std::vector<unsigned char>> out;
  for (int i = 0; i < n; ++i)
    out.push_back(pattern(W, H, i));
  return out;
}

class OpenDml : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(ffmpegPresent());
    VfwTestSetRiffLimit(kRiffLimit);
  }
  void TearDown() override { VfwTestSetRiffLimit(0); }
  TempDir dir;
};

TEST_F(OpenDml, PartsSuperIndexAndCountsHoldEveryFrame) {
  const std::string file = dir.file("long.avi");
  const auto in = frames(23);
  ASSERT_EQ(0, writeAvi(file, "NONE", W, H, ZQ_RGB | ZQ_PACKED, in));
  const std::vector<unsigned char> b = imaging_test::readAll(file);
  const Parts p = riffParts(b);
  ASSERT_GE(p.riffs.size(), 4u);
  EXPECT_EQ("AVI ", p.kinds[0]);
  for (std::size_t i = 1; i < p.kinds.size(); ++i)
    EXPECT_EQ("AVIX", p.kinds[i]) << i;
  // Each part's RIFF stays within the limit and ends where the next begins.
  for (std::size_t i = 0; i < p.riffs.size(); ++i) {
    const std::size_t end = i + 1 < p.riffs.size() ? p.riffs[i + 1] : b.size();
    EXPECT_EQ(end, p.riffs[i] + 8 + get32(b, p.riffs[i] + 4)) << i;
    EXPECT_LE(get32(b, p.riffs[i] + 4), kRiffLimit) << i;
  }
  const std::size_t first = p.riffs[1];
  // The first RIFF: idx1 of its own frames, avih's count the same.
  const std::size_t idx1 = findChunk(b, 12, first, "idx1");
  ASSERT_NE(std::string::npos, idx1);
  const uint32_t firstFrames = get32(b, idx1 + 4) / 16;
  EXPECT_EQ(5u, firstFrames);
  const std::size_t avih = findChunk(b, 12, first, "avih");
  EXPECT_EQ(firstFrames, get32(b, avih + 8 + 16));
  // The whole count in the stream header and in dmlh.
  const std::size_t strh = findChunk(b, 12, first, "strh");
  EXPECT_EQ(23u, get32(b, strh + 8 + 32));
  const std::size_t dmlh = findChunk(b, 12, first, "dmlh");
  ASSERT_NE(std::string::npos, dmlh);
  EXPECT_EQ(23u, get32(b, dmlh + 8));
  // The super index: one entry a part, each at that part's ix00, the
  // durations summing to every frame.
  const std::size_t indx = findChunk(b, 12, first, "indx");
  ASSERT_NE(std::string::npos, indx);
  EXPECT_EQ(0u, b[indx + 8 + 3]); // an index of indexes
  const uint32_t entries = get32(b, indx + 8 + 4);
  ASSERT_EQ(p.riffs.size(), entries);
  EXPECT_EQ("00db", fourcc(b, indx + 8 + 8));
  uint32_t total = 0;
  for (uint32_t i = 0; i < entries; ++i) {
    const std::size_t e = indx + 8 + 24 + 16 * i;
    const std::size_t at = get32(b, e); // below 4 GiB here
    EXPECT_EQ(0u, get32(b, e + 4));
    EXPECT_EQ("ix00", fourcc(b, at)) << i;
    EXPECT_GE(at, p.riffs[i]) << i;
    EXPECT_EQ(get32(b, at + 4) + 8, get32(b, e + 8)) << i;
    // Its entries point at frame data inside its own part.
    const uint64_t base = get32(b, at + 8 + 12);
    EXPECT_EQ(p.riffs[i], base) << i;
    const uint32_t n = get32(b, at + 8 + 4);
    EXPECT_EQ(n, get32(b, e + 12)) << i;
    for (uint32_t k = 0; k < n; ++k) {
      const std::size_t data = std::size_t(base) + get32(b, at + 8 + 24 + 8 * k);
      EXPECT_EQ("00db", fourcc(b, data - 8));
      EXPECT_EQ(kFrame, get32(b, at + 8 + 28 + 8 * k)); // a key frame: bit 31 clear
    }
    total += n;
  }
  EXPECT_EQ(23u, total);
  Probe pr = probe(file);
  EXPECT_EQ("", pr.errors);
  EXPECT_EQ("23", pr.fields["nb_read_frames"]);
  // ffmpeg's pixels of the last frame are ours.
  const std::vector<unsigned char> all = ffmpegFrames(file);
  ASSERT_EQ(23 * kFrame, all.size());
  const std::vector<unsigned char> last(all.end() - long(kFrame), all.end());
  EXPECT_TRUE(flipRows(last, W, H, 3) == in.back());
}

TEST_F(OpenDml, TheFirstRiffAloneIsAWholeAvi10File) {
  const std::string file = dir.file("long.avi"), cut = dir.file("first.avi");
  ASSERT_EQ(0, writeAvi(file, "NONE", W, H, ZQ_RGB | ZQ_PACKED, frames(12)));
  const std::vector<unsigned char> b = imaging_test::readAll(file);
  const std::size_t first = 8 + get32(b, 4);
  ASSERT_LT(first, b.size());
  {
    std::ofstream out(cut, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(first));
  }
  Probe pr = probe(cut);
  EXPECT_EQ("", pr.errors);
  EXPECT_EQ("5", pr.fields["nb_read_frames"]);
  int err = 0;
  ZqFile* f = zqFileOpen(cut.c_str(), &err);
  ASSERT_NE(nullptr, f) << err;
  EXPECT_EQ(5, f->image_count);
  zqFileClose(f);
}

TEST_F(OpenDml, OurReaderReadsEveryFrameOfEveryPart) {
  const std::string file = dir.file("long.avi");
  const auto in = frames(17);
  ASSERT_EQ(0, writeAvi(file, "NONE", W, H, ZQ_RGB | ZQ_PACKED, in));
  int err = 0;
  ZqFile* f = zqFileOpen(file.c_str(), &err);
  ASSERT_NE(nullptr, f) << err;
  EXPECT_EQ(17, f->image_count);
  ASSERT_EQ(0, zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr));
  std::vector<unsigned char> got(kFrame);
  for (int i = 0; i < 17; ++i) {
    ASSERT_EQ(0, zqFileReadImageData(f, got.data(), 0, -1)) << i;
    EXPECT_TRUE(got == in[std::size_t(i)]) << "frame " << i;
  }
  zqFileClose(f);
}

TEST_F(OpenDml, WithoutItsSuperIndexTheFileIsWalkedPartByPart) {
  // A recording whose header never got its super index (the JUNK stays):
  // the parts are still found and their frames read.
  const std::string file = dir.file("long.avi");
  const auto in = frames(12);
  ASSERT_EQ(0, writeAvi(file, "NONE", W, H, ZQ_RGB | ZQ_PACKED, in));
  std::vector<unsigned char> b = imaging_test::readAll(file);
  const std::size_t indx = findChunk(b, 12, 8 + get32(b, 4), "indx");
  ASSERT_NE(std::string::npos, indx);
  std::memcpy(&b[indx], "JUNK", 4);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  int err = 0;
  ZqFile* f = zqFileOpen(file.c_str(), &err);
  ASSERT_NE(nullptr, f) << err;
  EXPECT_EQ(12, f->image_count);
  ASSERT_EQ(0, zqFileReadImageInfo(f, 11, nullptr, nullptr, nullptr, nullptr));
  std::vector<unsigned char> got(kFrame);
  ASSERT_EQ(0, zqFileReadImageData(f, got.data(), 0, -1));
  EXPECT_TRUE(got == in[11]);
  zqFileClose(f);
}

TEST_F(OpenDml, ACutOffLastPartKeepsEveryWholeFrame) {
  // The disk filled or the machine stopped while the last part was being
  // written: its index is missing; the whole frames before the cut stay.
  const std::string file = dir.file("long.avi");
  ASSERT_EQ(0, writeAvi(file, "NONE", W, H, ZQ_RGB | ZQ_PACKED, frames(13)));
  std::vector<unsigned char> b = imaging_test::readAll(file);
  const Parts p = riffParts(b);
  ASSERT_GE(p.riffs.size(), 3u);
  // Keep the last part's header and one and a half of its frames.
  b.resize(p.riffs.back() + 24 + kFrame + 8 + kFrame / 2);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  int err = 0;
  ZqFile* f = zqFileOpen(file.c_str(), &err);
  ASSERT_NE(nullptr, f) << err;
  EXPECT_EQ(11, f->image_count); // 5 + 5 + 1
  zqFileClose(f);
}

TEST_F(OpenDml, HostileIndexesAreBoundedAndFallBackToTheWalk) {
  // A 12-frame file in three parts, then one field of its OpenDML
  // structure broken per row: the reader never trusts a count or an
  // offset beyond the file; where an index is unusable it walks the parts.
  const std::string file = dir.file("long.avi");
  const auto in = frames(12);
  ASSERT_EQ(0, writeAvi(file, "NONE", W, H, ZQ_RGB | ZQ_PACKED, in));
  const std::vector<unsigned char> good = imaging_test::readAll(file);
  const std::size_t first = 8 + get32(good, 4);
  const std::size_t indx = findChunk(good, 12, first, "indx");
  ASSERT_NE(std::string::npos, indx);
  const std::size_t ix0 = get32(good, indx + 8 + 24); // the first part's ix00
  auto put = [](std::vector<unsigned char>& b, std::size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k)
      b[at + std::size_t(k)] = static_cast<unsigned char>(v >> (8 * k));
  };
  const struct {
    const char* what;
    std::size_t at;
    uint32_t value;
    int frames;
  } rows[] = {
      {"super index with 2^32 - 1 entries", indx + 8 + 4, 0xFFFFFFFFu, 12},
      {"super index of another kind", indx + 8, 0x00000002u, 12},
      {"part's index beyond the file", indx + 8 + 24 + 4, 0x7FFFFFFFu, 12},
      {"part's index of 2^32 - 1 entries", ix0 + 8 + 4, 0xFFFFFFFFu, 12},
      {"part's index of another kind", ix0 + 8, 0x00000004u, 12},
      {"part's base offset at 2^63", ix0 + 8 + 16, 0x80000000u, 7},
      {"a frame's offset beyond the file", ix0 + 8 + 24, 0xFFFFFFF0u, 11},
      {"a frame's size beyond the file", ix0 + 8 + 28, 0x7FFFFFF0u, 11},
      {"the second part's RIFF of 4 GiB", std::size_t(first) + 4, 0xFFFFFFFFu, 12},
  };
  for (const auto& r : rows) {
    std::vector<unsigned char> b = good;
    put(b, r.at, r.value);
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    int err = 0;
    ZqFile* f = zqFileOpen(file.c_str(), &err);
    ASSERT_NE(nullptr, f) << r.what << " " << err;
    EXPECT_EQ(r.frames, f->image_count) << r.what;
    ASSERT_EQ(0, zqFileReadImageInfo(f, 0, nullptr, nullptr, nullptr, nullptr)) << r.what;
    std::vector<unsigned char> got(kFrame);
    for (int i = 0; i < f->image_count; ++i)
      EXPECT_EQ(0, zqFileReadImageData(f, got.data(), 0, -1)) << r.what << " frame " << i;
    zqFileClose(f);
  }
}

TEST(OpenDmlFfmpeg, OurReaderReadsAnOpenDmlFileFfmpegWrote) {
  // ffmpeg begins a RIFF AVIX part after 1 GiB: 180 raw full-HD frames
  // (6 MB each) make two parts.
  ASSERT_TRUE(ffmpegPresent());
  TempDir dir;
  const std::string file = dir.file("ffmpeg_odml.avi");
  auto r = run(std::string("timeout 300 ") + kFfmpeg +
               " -nostdin -v error -y -f lavfi -i "
               "testsrc=size=1920x1080:rate=30 -frames:v 180 -c:v rawvideo -pix_fmt bgr24 '" +
               file + "' 2>&1");
  ASSERT_EQ(0, r.status) << r.output;
  // What follows the first RIFF.
  std::vector<unsigned char> head(12);
  {
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(head.data()), 8);
    in.seekg(std::streamoff(8) + std::streamoff(get32(head, 4)));
    in.read(reinterpret_cast<char*>(head.data()), 12);
    ASSERT_TRUE(in.good());
  }
  ASSERT_EQ("RIFF", fourcc(head, 0));
  ASSERT_EQ("AVIX", fourcc(head, 8)); // ffmpeg did write a second part
  int err = 0;
  registerAvi();
  ZqFile* f = zqFileOpen(file.c_str(), &err);
  ASSERT_NE(nullptr, f) << err << " " << zqFailText(err);
  EXPECT_EQ(180, f->image_count);
  // The last frame, from the second part, is ffmpeg's own last frame.
  ASSERT_EQ(0, zqFileReadImageInfo(f, 179, nullptr, nullptr, nullptr, nullptr));
  std::vector<unsigned char> got(std::size_t(1920) * 1080 * 3);
  ASSERT_EQ(0, zqFileReadImageDataAs(f, got.data(), ZQ_RGB | ZQ_PACKED | ZQ_TOPDOWN, ZQ_BYTE));
  zqFileClose(f);
  const std::string last = dir.file("last.rgb");
  auto e =
      run(std::string("timeout 300 ") + kFfmpeg + " -nostdin -v error -y -i '" + file +
          "' -vf 'select=eq(n\\,179)' -frames:v 1 -f rawvideo -pix_fmt rgb24 '" + last + "' 2>&1");
  ASSERT_EQ(0, e.status) << e.output;
  const std::vector<unsigned char> judge = imaging_test::readAll(last);
  ASSERT_EQ(got.size(), judge.size());
  EXPECT_TRUE(judge == got);
}

} // namespace
