// Reading hostile files in the imaging tests: what each stage of a read
// gave, and tables of files with the error each must give and the check
// of the library that must refuse it (its recorded reason), so that a row
// cannot pass because some earlier check fired.
#pragma once

#include "core_testing.h"

#include "imaging/zq.h"
#include "imaging/zq_reason.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace imaging_test {

inline std::vector<unsigned char> bytesOf(const std::string& s) {
  return std::vector<unsigned char>(s.begin(), s.end());
}

// What reading a file gave at each stage; -1 for a stage not reached.
struct Outcome {
  int open = -1, info = -1, data = -1;
  int image_count = 0;
  int width = 0, height = 0, mode = 0, type = 0;
  std::vector<unsigned char> pixels = {};
  // The library's reason for the refusal of the last stage reached; empty
  // when it gave none (or nothing was refused).
  std::string reason = {};
};

inline void noInspection(ZqFile*) {}

// Writes the bytes to `name` in the folder, opens the file, describes
// image 0 and reads it in the file's own layout (or in `read_mode`, as
// bytes). `inspect` sees the file after a successful description.
template <typename Inspect = void (*)(ZqFile*)>
Outcome readBytes(const TempDir& dir, const std::vector<unsigned char>& bytes,
                  const std::string& name, Inspect inspect = noInspection, int read_mode = -1) {
  std::string path = dir.file(name);
  writeAll(path, bytes);
  Outcome o;
  auto reason = [&o] {
    const char* r = zqFailReason();
    o.reason = r ? r : "";
  };
  ZqFile* f = zqFileOpen(path.c_str(), &o.open);
  if (!f) {
    reason();
    return o;
  }
  o.open = 0;
  o.image_count = f->image_count;
  o.info = zqFileReadImageInfo(f, 0, &o.width, &o.height, &o.mode, &o.type);
  reason();
  if (o.info == 0) {
    inspect(f);
    int mode = read_mode == -1 ? o.mode : read_mode;
    int type = read_mode == -1 ? o.type : ZQ_BYTE;
    // A described image always has a size that fits.
    std::int64_t size = zqImageDataSize(o.width, o.height, mode, type);
    o.pixels.assign(std::size_t(size > 0 ? size : 0), 0);
    o.data = read_mode == -1 ? zqFileReadImageData(f, o.pixels.data(), 0, -1)
                             : zqFileReadImageDataAs(f, o.pixels.data(), mode, type);
    reason();
  }
  zqFileClose(f);
  return o;
}

// The error of the first stage that failed: 100 + code when the open
// failed, else the description's, else the data's.
inline int firstError(const Outcome& o) {
  if (o.open != 0) return 100 + o.open;
  return o.info != 0 ? o.info : o.data;
}

// Every refusal keeps its reason: a stage that failed left a nonempty one.
inline ::testing::AssertionResult refusalSaysWhy(const Outcome& o) {
  if (firstError(o) == 0 || !o.reason.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "error " << firstError(o) << " without a reason";
}

// A hostile file, the error it must give (as firstError) and the reason
// of the check that must refuse it (null: any reason).
struct HostileCase {
  const char* name;
  std::vector<unsigned char> bytes;
  int error;
  const char* reason = nullptr;
};

inline ::testing::AssertionResult refusedAs(const Outcome& o, int error, const char* reason) {
  if (firstError(o) != error)
    return ::testing::AssertionFailure() << "error " << firstError(o) << " instead of " << error
                                         << " (reason \"" << o.reason << "\")";
  if (reason && o.reason != reason)
    return ::testing::AssertionFailure()
           << "refused for \"" << o.reason << "\" instead of \"" << reason << "\"";
  return refusalSaysWhy(o);
}

inline void checkHostile(const HostileCase* cases, std::size_t count, const char* ext) {
  TempDir dir;
  for (std::size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(cases[i].name);
    Outcome o = readBytes(dir, cases[i].bytes, std::string("hostile.") + ext);
    EXPECT_TRUE(refusedAs(o, cases[i].error, cases[i].reason));
  }
}

// Not opened, whatever the code: no format of the trial recognises the
// file (the code is then the last format's).
constexpr int kRefused = -2;

// A hostile file with the code of each stage (-1: not reached).
struct StagedCase {
  const char* name;
  std::vector<unsigned char> bytes;
  int open, info, data;
  const char* reason = nullptr;
};

inline void checkStaged(const TempDir& dir, const StagedCase* cases, std::size_t count,
                        const char* ext) {
  for (std::size_t i = 0; i < count; ++i) {
    const StagedCase& c = cases[i];
    SCOPED_TRACE(c.name);
    Outcome o = readBytes(dir, c.bytes, std::string("staged.") + ext);
    if (c.open == kRefused) {
      EXPECT_NE(o.open, 0);
    } else {
      EXPECT_EQ(o.open, c.open);
    }
    if (c.open == 0) {
      EXPECT_EQ(o.info, c.info);
    }
    if (c.open == 0 && c.info == 0) {
      EXPECT_EQ(o.data, c.data);
    }
    if (c.reason) {
      EXPECT_EQ(o.reason, c.reason);
    }
    EXPECT_TRUE(refusalSaysWhy(o));
  }
}

} // namespace imaging_test
