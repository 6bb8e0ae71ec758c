// A metafile that could not be written whole is reported and never stands
// under its name: on a full device the canvas is not made; when the disk
// fills midway (a file size limit in a child process, which makes every
// write beyond it fail as a full disk does) the kill says why and leaves
// no file, nor anything beside it; an earlier file of that name is kept.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bivista/reason.h"
#include "cgm/cgm.h"
#include "cgm/cgm_writer.h"
#include "graphics/rz.h"

namespace {

std::string makeDir() {
  char t[] = "/tmp/cgm_fail_XXXXXX";
  return mkdtemp(t) ? std::string(t) : std::string();
}

std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        out.push_back(e->d_name);
    closedir(d);
  }
  return out;
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool has(const char* text, const char* part) {
  return text && std::strstr(text, part);
}

// A drawing of about 1.2 MB in binary (three polylines of 100000 points).
void bigDrawing() {
  for (int k = 0; k < 3; ++k) {
    rzBegin(RZ_POLY_OPEN);
    for (int i = 0; i < 100000; ++i)
      rzVertex(i % 30000, static_cast<int>(1000 + 900 * std::sin(i / 300.0 + k)));
    rzEnd();
  }
}

TEST(DriverFailures, AFullDeviceMakesNoCanvas) {
  for (const char* options : {"", " -t"}) {
    const std::string data = std::string("/dev/full") + options;
    EXPECT_EQ(rzCreateCanvas(rzContextCgm(), const_cast<char*>(data.c_str())), nullptr) << options;
    const char* reason = cgmFailReason();
    EXPECT_TRUE(has(reason, "could not be written whole")) << (reason ? reason : "no reason");
    EXPECT_TRUE(has(reason, std::strerror(ENOSPC))) << (reason ? reason : "no reason");
    EXPECT_TRUE(has(rzFailReason(), "could not be written whole")) << options;
  }
  // The writer alone: the header fits the buffer, the close finds it out.
  CgmWriter* w = cgmWriterOpen("/dev/full", CGM_ENCODING_BINARY, "m");
  ASSERT_NE(w, nullptr);
  cgmWriteBegPic(w, "p");
  EXPECT_EQ(cgmWriterClose(w), -1);
  EXPECT_TRUE(has(cgmFailReason(), std::strerror(ENOSPC)));
}

TEST(DriverFailures, AFileThatCannotBeCreatedSaysWhy) {
  const std::string data = "/nonexistent-folder/m.cgm 10x10";
  EXPECT_EQ(rzCreateCanvas(rzContextCgm(), const_cast<char*>(data.c_str())), nullptr);
  EXPECT_TRUE(has(cgmFailReason(), "cannot be created")) << cgmFailReason();
  EXPECT_TRUE(has(cgmFailReason(), std::strerror(ENOENT))) << cgmFailReason();
  EXPECT_EQ(rzCreateCanvas(rzContextCgm(), const_cast<char*>("")), nullptr);
  EXPECT_TRUE(has(cgmFailReason(), "no name")) << cgmFailReason();
}

// The file takes its name when the canvas is killed, not before; a new
// file has the mode a created file has, an old one keeps its own.
TEST(DriverFailures, AWholeMetafileTakesItsNameAtKill) {
  const std::string dir = makeDir();
  ASSERT_FALSE(dir.empty());
  const std::string path = dir + "/m.cgm";
  for (const char* options : {" 100x100", " 100x100 -t"}) {
    const std::string data = path + options;
    RzCanvas* canvas = rzCreateCanvas(rzContextCgm(), const_cast<char*>(data.c_str()));
    ASSERT_NE(canvas, nullptr);
    rzActivate(canvas);
    rzLine(0, 0, 50, 50);
    EXPECT_FALSE(exists(path)) << "named before it is whole";
    ASSERT_EQ(filesIn(dir).size(), 1u);
    rzKillCanvas(canvas);
    EXPECT_EQ(cgmFailReason(), nullptr);
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"m.cgm"});
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    const mode_t mask = umask(022);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask) << options;
    std::remove(path.c_str());
  }
  // Written again over an older file of mode 0640: the mode stays.
  { std::ofstream(path) << "old"; }
  chmod(path.c_str(), 0640);
  const std::string data = path + " 10x10";
  RzCanvas* canvas = rzCreateCanvas(rzContextCgm(), const_cast<char*>(data.c_str()));
  ASSERT_NE(canvas, nullptr);
  rzKillCanvas(canvas);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(contents(path).substr(0, 2), std::string("\x00\x3E", 2)) << "BEGIN METAFILE";
  // Through a symbolic link the file it leads to is written, the link kept.
  const std::string link = dir + "/link.cgm";
  ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
  std::remove(path.c_str());
  const std::string viaLink = link + " 10x10";
  canvas = rzCreateCanvas(rzContextCgm(), const_cast<char*>(viaLink.c_str()));
  ASSERT_NE(canvas, nullptr);
  rzKillCanvas(canvas);
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(contents(path).substr(0, 2), std::string("\x00\x3E", 2));
  std::system(("rm -rf '" + dir + "'").c_str());
}

// What the child reports about a metafile written under a size limit.
enum : int {
  kOk = 0,
  kNoCanvas = 1 << 0,
  kNamed = 1 << 1,      // a file stands under the name
  kLeftBeside = 1 << 2, // something beside it was left
  kNoReason = 1 << 3,   // cgmFailReason was not set
  kOldChanged = 1 << 4, // the earlier file under the name changed
  kNotRemoved = 1 << 5, // a file written in place was not removed
};

int writeUnderLimit(const std::string& dir, const std::string& options, rlim_t limit,
                    bool oldFile) {
  const std::string path = dir + "/m.cgm";
  if (oldFile) std::ofstream(path) << "the earlier metafile";
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit l = {limit, limit};
    setrlimit(RLIMIT_FSIZE, &l);
    const std::string data = path + " " + options;
    RzCanvas* canvas = rzCreateCanvas(rzContextCgm(), const_cast<char*>(data.c_str()));
    int report = kOk;
    if (canvas) {
      rzActivate(canvas);
      bigDrawing();
      rzFlush();
      rzText(10, 10, "after the disk filled");
      rzKillCanvas(canvas);
    } else {
      report |= kNoCanvas;
    }
    // The 2D library's reason says the same (rzKillCanvas returns nothing).
    if (!has(cgmFailReason(), "could not be written whole") ||
        !has(cgmFailReason(), std::strerror(EFBIG)) || !rzFailReason() ||
        std::strcmp(rzFailReason(), cgmFailReason()) != 0)
      report |= kNoReason;
    if (oldFile) {
      if (contents(path) != "the earlier metafile") report |= kOldChanged;
    } else if (exists(path)) {
      report |= kNamed;
    }
    for (const std::string& name : filesIn(dir))
      if (name != "m.cgm") report |= kLeftBeside;
    _exit(report);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

TEST(DriverFailures, ADiskThatFillsMidwayLeavesNoFile) {
  const std::string dir = makeDir();
  ASSERT_FALSE(dir.empty());
  struct Case {
    const char* options;
    rlim_t limit;
    bool oldFile;
  };
  const Case cases[] = {
      {"", 64 * 1024, false},    // binary, full after 64 KiB
      {"-t", 64 * 1024, false},  // clear text
      {"-p32", 8 * 1024, false}, // 32-bit coordinates
      {"-t", 300, false},        // not even the header: no canvas
      {"", 300 * 1024, true},    // an earlier file of the name is kept
      {"100x100 4", 1000 * 1024, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(writeUnderLimit(dir, c.options, c.limit, c.oldFile), c.limit < 1000 ? kNoCanvas : kOk)
        << c.options << " at " << c.limit;
    std::system(("rm -f '" + dir + "'/*").c_str());
  }
  // Without a limit the same drawing is written whole.
  EXPECT_EQ(writeUnderLimit(dir, "", RLIM_INFINITY, false), kNoReason | kNamed);
  std::system(("rm -rf '" + dir + "'").c_str());
}

// Where no file can be made beside the name (a device), the writer writes
// in place and, for a regular file it cannot finish, removes it.
TEST(DriverFailures, InPlaceWritingStillReports) {
  CgmWriter* w = cgmWriterOpen("/dev/null", CGM_ENCODING_BINARY, "m");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->partPath, nullptr);
  cgmWriteBegPic(w, "p");
  EXPECT_EQ(cgmWriterClose(w), 0);
  EXPECT_EQ(cgmFailReason(), nullptr);
  EXPECT_TRUE(exists("/dev/null"));
}

} // namespace
