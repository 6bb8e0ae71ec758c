// What the per-format image fuzz targets share: the bytes are held in an
// in-memory file, opened by trial, and every image the file describes is
// then decoded. Pictures beyond kMaxPixels are described
// but not decoded, to keep runs short. Every refusal must keep its reason:
// one without stops the run like a crash.
#pragma once

#include "imaging/zq.h"
#include "imaging/zq_attrib.h"
#include "imaging/zq_reason.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace zqfuzz {

constexpr std::int64_t kMaxPixels = 1 << 20;

inline int said(int code) {
  const char* reason = zqFailReason();
  if (code != 0 && (!reason || !reason[0])) {
    std::fprintf(stderr, "refused with %d and no reason\n", code);
    std::abort();
  }
  return code;
}

// Up to four images, each in the file's layout, as packed RGB, as RGBA top
// down and as top-down palette indices.
inline void readEveryLayout(ZqFile* f) {
  const int modes[] = {-1, ZQ_RGB | ZQ_PACKED, ZQ_RGB | ZQ_PACKED | ZQ_ALPHA | ZQ_TOPDOWN,
                       ZQ_MAP | ZQ_TOPDOWN};
  for (int index = 0; index < 4; ++index) {
    for (int mode : modes) {
      int w = 0, h = 0, file_mode = 0, type = 0;
      if (said(zqFileReadImageInfo(f, index, &w, &h, &file_mode, &type)) != 0) return;
      if (std::int64_t(w) * h > kMaxPixels) return;
      int m = mode == -1 ? file_mode : mode;
      int t = mode == -1 ? type : ZQ_BYTE;
      std::vector<unsigned char> buf(std::size_t(zqImageDataSize(w, h, m, t)) + 1);
      said(zqFileReadImageDataAs(f, buf.data(), m, t));
    }
  }
}

// Up to three images, each in the file's layout and as packed RGB bytes.
inline void readOwnAndRgb(ZqFile* f) {
  for (int index = 0; index < 3; ++index) {
    int w = 0, h = 0, mode = 0, type = 0;
    if (said(zqFileReadImageInfo(f, index, &w, &h, &mode, &type)) != 0) return;
    if (std::int64_t(w) * h > kMaxPixels) return;
    std::vector<unsigned char> own(std::size_t(zqImageDataSize(w, h, mode, type)));
    said(zqFileReadImageData(f, own.data(), 0, -1));
    if (said(zqFileReadImageInfo(f, index, &w, &h, &mode, &type)) != 0) return;
    std::vector<unsigned char> rgb(std::size_t(zqImageDataSize(w, h, ZQ_RGB | ZQ_PACKED, ZQ_BYTE)));
    said(zqFileReadImageDataAs(f, rgb.data(), ZQ_RGB | ZQ_PACKED, ZQ_BYTE));
  }
}

// Holds the bytes in an in-memory file, opens it by trial and hands the
// open file to `read`. The in-memory file has no extension, so every format
// is tried in the registry's order; a target's seeds are files of its own
// format, which the formats before it in that order refuse.
inline int openAndRead(const std::uint8_t* data, std::size_t size, void (*read)(ZqFile*)) {
  int fd = memfd_create("zq-fuzz-in", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (size == 0 || write(fd, data, size) == ssize_t(size)) {
    char name[64];
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
    int error = 0;
    if (ZqFile* f = zqFileOpen(name, &error)) {
      read(f);
      zqFileClose(f);
    } else {
      said(error);
    }
  }
  close(fd);
  return 0;
}

// Copies one attribute of a file being read onto a file being written.
inline int copyAttribute(void* user, int, const char* name, int data_type, int count,
                         const void* data) {
  zqFileSetAttribute(static_cast<ZqFile*>(user), name, data_type, count, data);
  return 1;
}

// Holds the bytes and the written-back file in memory: opens the bytes by
// trial and hands the open file and the output's name to `roundTrip`.
inline int openAndRoundTrip(const std::uint8_t* data, std::size_t size,
                            void (*roundTrip)(ZqFile*, const char*)) {
  int in_fd = memfd_create("zq-fuzz-in", MFD_CLOEXEC);
  int out_fd = memfd_create("zq-fuzz-out", MFD_CLOEXEC);
  if (in_fd >= 0 && out_fd >= 0 && (size == 0 || write(in_fd, data, size) == ssize_t(size))) {
    char in_name[64], out_name[64];
    std::snprintf(in_name, sizeof in_name, "/proc/self/fd/%d", in_fd);
    std::snprintf(out_name, sizeof out_name, "/proc/self/fd/%d", out_fd);
    int error = 0;
    if (ZqFile* f = zqFileOpen(in_name, &error)) {
      roundTrip(f, out_name);
      zqFileClose(f);
    } else {
      said(error);
    }
  }
  if (in_fd >= 0) close(in_fd);
  if (out_fd >= 0) close(out_fd);
  return 0;
}

} // namespace zqfuzz
