// A fuzz input held as an in-memory file (memfd) with a path that the
// libraries open like any other, so no run touches the disk or leaves a file.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

class FuzzMemFile {
public:
  // The file holds `prefix` then `data`; ok() is false if it could not be made.
  FuzzMemFile(const void* prefix, size_t prefixSize, const void* data, size_t size) {
    fd_ = memfd_create("bivista-fuzz", MFD_CLOEXEC);
    if (fd_ < 0) return;
    if (!put(prefix, prefixSize) || !put(data, size)) {
      close(fd_);
      fd_ = -1;
      return;
    }
    std::snprintf(path_, sizeof path_, "/proc/self/fd/%d", fd_);
  }
  FuzzMemFile(const void* data, size_t size) : FuzzMemFile(nullptr, 0, data, size) {}
  ~FuzzMemFile() {
    if (fd_ >= 0) close(fd_);
  }
  FuzzMemFile(const FuzzMemFile&) = delete;
  FuzzMemFile& operator=(const FuzzMemFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  const char* path() const { return path_; }

private:
  bool put(const void* p, size_t n) {
    const char* at = static_cast<const char*>(p);
    while (n > 0) {
      ssize_t done = write(fd_, at, n);
      if (done <= 0) return false;
      at += done;
      n -= size_t(done);
    }
    return true;
  }
  int fd_ = -1;
  char path_[48] = "";
};
