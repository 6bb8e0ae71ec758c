// Temporary folders, files and outside programs for the imaging tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace imaging_test {

// Owns one new folder and removes it with everything inside when destroyed. Pass it by reference,
// since a copy would remove the same folder.
class TempDir {
public:
  TempDir() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/bivista-imaging-XXXXXX";
    char* made = mkdtemp(pattern);
    path_ = made ? made : "";
  }
  ~TempDir() {
    // With an error code, a failed removal is ignored instead of throwing from the destructor.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

// A file that can't be opened gives an empty vector, the same as an empty file.
inline std::vector<unsigned char> readAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline void writeAll(const std::string& name, const std::vector<unsigned char>& bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct RunResult {
  int status;
  std::string output;
};

// Runs a shell command and returns its exit status and standard output.
inline RunResult run(const std::string& command) {
  // Status -1 stays if the command can't be started.
  RunResult r{-1, {}};
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  // Reads to the end before closing, so the command can't block on a full pipe.
  while ((n = fread(buf, 1, sizeof buf, p)) > 0)
    r.output.append(buf, n);
  // This is the wait status: 0 means success, but exit code 1 shows as 256 on Linux.
  r.status = pclose(p);
  return r;
}

// The outside programs that judge our files. A missing judge is a failure.
constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kCompare = "/usr/bin/compare";
constexpr const char* kExiftool = "/usr/bin/exiftool";
constexpr const char* kPython = "/usr/bin/python3";

inline ::testing::AssertionResult judgePresent(const char* program) {
  if (access(program, X_OK) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "outside judge missing: " << program;
}

// Python can be installed without Pillow, so the import itself is tried.
inline ::testing::AssertionResult pillowPresent() {
  if (!judgePresent(kPython)) return judgePresent(kPython);
  if (run(std::string(kPython) + " -c 'import PIL.Image' 2>/dev/null").status == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "outside judge missing: Pillow (python3-pil)";
}

} // namespace imaging_test
