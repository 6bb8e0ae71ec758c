// A private scratch folder for a benchmark's files, memory-backed when
// possible so that file system noise stays out of the figures, made unique
// by mkdtemp and removed at exit and when a TERM, INT or HUP ends the
// program (bench_exit.h): a folder left in /dev/shm holds memory until the
// machine restarts.
#pragma once

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_exit.h"

namespace bvbench {

inline std::string& scratchPath() {
  static std::string dir;
  return dir;
}

// The folder's name as the removal reads it: fixed storage, set once,
// readable from a signal handler.
inline char scratchName[256];

// Removes name (in the folder parent) and what it holds, through system
// calls alone, so that it may run in a signal handler; a few passes, as
// entries removed while the folder is read may hide others.
inline void removeTreeAt(int parent, const char* name, int depth) {
  if (unlinkat(parent, name, 0) == 0) return;
  if (depth <= 0) {
    unlinkat(parent, name, AT_REMOVEDIR);
    return;
  }
  struct Entry {
    std::uint64_t ino;
    std::int64_t off;
    unsigned short reclen;
    unsigned char type;
    char name[1];
  };
  for (int pass = 0; pass < 3; ++pass) {
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    alignas(8) char buf[1024];
    long n;
    while ((n = syscall(SYS_getdents64, fd, buf, sizeof buf)) > 0)
      for (long at = 0; at < n;) {
        const Entry* e = reinterpret_cast<const Entry*>(buf + at);
        at += e->reclen;
        const char* s = e->name;
        if (s[0] == '.' && (s[1] == '\0' || (s[1] == '.' && s[2] == '\0'))) continue;
        removeTreeAt(fd, s, depth - 1);
      }
    close(fd);
    if (unlinkat(parent, name, AT_REMOVEDIR) == 0) return;
  }
}

inline void removeScratch() {
  // Deep enough for soffice's profile, which one bench keeps in its folder.
  if (scratchName[0]) removeTreeAt(AT_FDCWD, scratchName, 32);
  scratchName[0] = '\0';
}

// The folder, made on first use as bivista-<name>-bench-XXXXXX.
inline std::string scratchDir(const char* name) {
  std::string& dir = scratchPath();
  if (dir.empty()) {
    std::string pattern = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                          "/bivista-" + name + "-bench-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    dir = made ? made : "";
    if (made && dir.size() < sizeof scratchName) {
      std::snprintf(scratchName, sizeof scratchName, "%s", made);
      bvbench_exit::add(removeScratch);
    }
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
