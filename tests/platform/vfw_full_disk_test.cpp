// A recording on a disk that fills up: every frame written before the disk
// was full stays, the frame that did not fit is refused with the system's
// reason, and the file is still completed (index, counts, sizes) when it is
// released, also when another file took the last free bytes. Judged by
// ffprobe on a small disk of the test's own.
#include "platform/vfw.h"
#include "support/small_disk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// What a shell command printed on both outputs, and its exit status.
int run(const std::string& command, std::string* out) {
  out->clear();
  std::FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  char buf[512];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
    out->append(buf, n);
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Tiny frames, so that a full disk comes after thousands of them and their
// index (16 bytes a frame) is far larger than the slack a file system
// leaves in its last pages or lets a file run over its size.
constexpr int kWidth = 16, kHeight = 8;
constexpr long kFrameBytes = long(kWidth) * kHeight * 3;

class VfwFullDisk : public ::testing::Test {
protected:
  void SetUp() override {
    std::string where;
    ASSERT_EQ(0, run("command -v ffprobe", &where)) << "ffprobe (package ffmpeg) is missing";
    disk = std::filesystem::temp_directory_path() / ("bivista-full-" + std::to_string(getpid()));
    const std::string why = small_disk::mount(disk.string(), 4u << 20);
    ASSERT_EQ("", why) << "a small disk is needed to fill: " << why;
    mounted = true;
  }
  void TearDown() override {
    if (mounted) small_disk::unmount(disk.string());
    std::error_code ec;
    std::filesystem::remove_all(disk, ec);
  }
  // Opens a new full-frame stream of 320 x 240 in name.
  void open(const std::string& name) {
    AVIFileInit();
    ASSERT_EQ(AVIERR_OK, AVIFileOpenA(&file, name.c_str(), OF_WRITE | OF_CREATE, nullptr));
    AVISTREAMINFOA info{};
    info.fccType = streamtypeVIDEO;
    info.fccHandler = mmioFOURCC('D', 'I', 'B', ' ');
    info.dwScale = 1000;
    info.dwRate = 30000;
    info.rcFrame = RECT{0, 0, kWidth, kHeight};
    ASSERT_EQ(AVIERR_OK, AVIFileCreateStreamA(file, &stream, &info));
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = kWidth;
    h.biHeight = kHeight;
    h.biPlanes = 1;
    h.biBitCount = 24;
    ASSERT_EQ(AVIERR_OK, AVIStreamSetFormat(stream, 0, &h, sizeof h));
  }
  // Writes frame n; its result, with errno as the call left it.
  HRESULT write(int n, int* cause) {
    std::vector<unsigned char> bits(static_cast<std::size_t>(kFrameBytes),
                                    static_cast<unsigned char>(n * 37));
    errno = 0;
    const HRESULT hr =
        AVIStreamWrite(stream, n, 1, bits.data(), LONG(kFrameBytes), 0, nullptr, nullptr);
    *cause = errno;
    return hr;
  }
  void release() {
    AVIStreamRelease(stream);
    AVIFileRelease(file);
    AVIFileExit();
    stream = nullptr;
    file = nullptr;
  }
  // ffprobe's frame counts of the file: said by its header and read, and
  // whatever it printed as an error.
  struct Counts {
    long said = -1, read = -1;
    std::string errors;
    int status = -1;
  };
  Counts probe(const std::string& name) {
    Counts c;
    std::string out;
    c.status = run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                   "stream=nb_frames,nb_read_frames -of default=noprint_wrappers=1 '" +
                       name + "'",
                   &out);
    std::size_t at = 0;
    while (at < out.size()) {
      std::size_t end = out.find('\n', at);
      if (end == std::string::npos) end = out.size();
      const std::string line = out.substr(at, end - at);
      if (line.rfind("nb_frames=", 0) == 0)
        c.said = std::atol(line.c_str() + 10);
      else if (line.rfind("nb_read_frames=", 0) == 0)
        c.read = std::atol(line.c_str() + 15);
      else if (!line.empty())
        c.errors += line + "\n";
      at = end + 1;
    }
    return c;
  }

  // The index entries of a file whose RIFF sizes hold (-1 when they do not
  // or there is no index): what a player seeks by.
  static long indexEntries(const std::string& name) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return -1;
    std::vector<unsigned char> b;
    unsigned char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
      b.insert(b.end(), buf, buf + n);
    std::fclose(f);
    auto le32 = [&](std::size_t at) {
      return std::uint64_t(b[at]) | std::uint64_t(b[at + 1]) << 8 | std::uint64_t(b[at + 2]) << 16 |
             std::uint64_t(b[at + 3]) << 24;
    };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || le32(4) + 8 != b.size())
      return -1;
    for (std::size_t at = 12; at + 8 <= b.size();) {
      const std::uint64_t size = le32(at + 4);
      if (std::memcmp(&b[at], "idx1", 4) == 0)
        return at + 8 + size <= b.size() ? long(size / 16) : -1;
      at += 8 + size + (size & 1);
    }
    return -1;
  }

  std::filesystem::path disk;
  bool mounted = false;
  PAVIFILE file = nullptr;
  PAVISTREAM stream = nullptr;
};

struct Case {
  const char* name;
  int framesBefore; // written before another file takes the free space; -1: none does
};

class VfwFullDiskCase : public VfwFullDisk, public ::testing::WithParamInterface<Case> {};

TEST_P(VfwFullDiskCase, TheFileEndsWithItsLastWholeFrameAndIsComplete) {
  const Case& c = GetParam();
  const std::string name = (disk / "recording.avi").string();
  ASSERT_NO_FATAL_FAILURE(open(name));
  int written = 0, cause = 0;
  HRESULT hr = AVIERR_OK;
  for (int n = 0; n < 100000; ++n) {
    if (n == c.framesBefore) {
      // Another writer fills the disk to the last byte.
      std::FILE* other = std::fopen((disk / "other").c_str(), "wb");
      ASSERT_NE(nullptr, other);
      std::vector<char> block(4096, 1);
      while (std::fwrite(block.data(), 1, block.size(), other) == block.size() &&
             std::fflush(other) == 0) {
      }
      while (std::fwrite(block.data(), 1, 1, other) == 1 && std::fflush(other) == 0) {
      }
      std::fclose(other);
    }
    hr = write(n, &cause);
    if (hr != AVIERR_OK) break;
    ++written;
  }
  EXPECT_EQ(AVIERR_FILEWRITE, hr);
  EXPECT_EQ(ENOSPC, cause) << std::strerror(cause);
  if (c.framesBefore >= 0) {
    // The frames that fit in what the file holds already (its last block)
    // still go in.
    EXPECT_GE(written, c.framesBefore);
    EXPECT_LT(written, c.framesBefore + 12);
  }
  EXPECT_GT(written, 0);
  // Later frames are refused too: the file ends where it ended.
  EXPECT_EQ(AVIERR_FILEWRITE, write(written, &cause));
  release();
  const Counts counts = probe(name);
  EXPECT_EQ(0, counts.status) << counts.errors;
  EXPECT_EQ("", counts.errors);
  EXPECT_EQ(written, counts.said);
  EXPECT_EQ(written, counts.read);
  EXPECT_EQ(written, indexEntries(name)) << "the index did not reach the disk";
}

INSTANTIATE_TEST_SUITE_P(Cases, VfwFullDiskCase,
                         ::testing::Values(Case{"FilledByTheRecording", -1},
                                           Case{"FilledByAnotherFile", 5000}),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

} // namespace
