// A private scratch folder for a benchmark's files, memory-backed when
// possible so that file system noise stays out of the figures, removed at
// exit.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace bvbench {

inline std::string& scratchPath() {
  static std::string dir;
  return dir;
}

inline void removeScratch() {
  std::error_code ec;
  if (!scratchPath().empty()) std::filesystem::remove_all(scratchPath(), ec);
}

// The folder, made on first use as bivista-<name>-bench-XXXXXX.
inline std::string scratchDir(const char* name) {
  std::string& dir = scratchPath();
  if (dir.empty()) {
    std::string pattern = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                          "/bivista-" + name + "-bench-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    dir = made ? made : "";
    std::atexit(removeScratch);
  }
  return dir;
}

// A whole file's bytes; empty when it cannot be read.
inline std::vector<unsigned char> readFile(const std::string& name) {
  std::vector<unsigned char> bytes;
  FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return bytes;
  unsigned char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
    bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  return bytes;
}

} // namespace bvbench
