// Memory stream module, growing by a factor of its capacity, and the window
// module that reads another open stream from a base offset.
#include "imaging/zq_binfile_modules.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// Provides two stream modules that open no file of their own: one over a memory buffer, one over
// another open stream. The memory stream keeps its cursor within the capacity, and writes or seeks
// past the data length extend that length. When it grows, it reports the new buffer through the
// caller's description, which must therefore outlive the stream. The window forwards calls to the
// outer stream's module and shares its position, shifting absolute offsets by the position found
// at opening.
class ZqBinFileMemory : public ZqBinFileBase {
public:
  void OpenRead(void* argument) override {
    ResetOrder();
    is_new = 0;
    info_ = static_cast<ZqBinMemoryInfo*>(argument);
    // Without a description the buffer stays null, and Failed then reports 1.
    if (!info_) return;
    buffer_ = info_->buffer;
    capacity_ = size_ = info_->size;
    growth_ = info_->growth;
    cursor_ = 0;
    error_ = 0;
  }

  void CreateNew(void* argument) override {
    ResetOrder();
    is_new = 1;
    info_ = static_cast<ZqBinMemoryInfo*>(argument);
    if (!info_) return;
    if (!info_->buffer) {
      // A size of 0 still gets one byte, because a null buffer is what marks the stream as failed.
      info_->buffer = static_cast<unsigned char*>(std::malloc(info_->size ? info_->size : 1));
    }
    buffer_ = info_->buffer;
    capacity_ = info_->size;
    growth_ = info_->growth;
    // A buffer the caller supplies counts as empty space here, whereas OpenRead takes all of it as
    // data.
    size_ = cursor_ = 0;
    error_ = 0;
  }

  void Close() override {}

  std::size_t ReadBytes(void* out, std::size_t n) override {
    error_ = 0;
    if (!buffer_) return 0;
    std::size_t left = cursor_ < size_ ? size_ - cursor_ : 0;
    // A short read still delivers what is left and sets the error: with 3 bytes left, asking for 8
    // returns 3.
    if (left < n) {
      error_ = 1;
      n = left;
    }
    std::memcpy(out, buffer_ + cursor_, n);
    cursor_ += n;
    return n;
  }

  std::size_t WriteBytes(const void* in, std::size_t n) override {
    error_ = 0;
    if (!buffer_) return 0;
    // The subtraction cannot wrap, since the cursor stays at or below the capacity. If growing
    // fails, the part that fits is still written.
    if (n > capacity_ - cursor_ && !Grow(cursor_ + n)) {
      error_ = 1;
      n = capacity_ - cursor_;
    }
    std::memcpy(buffer_ + cursor_, in, n);
    cursor_ += n;
    if (cursor_ > size_) size_ = cursor_;
    return n;
  }

  std::int64_t Size() override { return std::int64_t(size_); }
  int Failed() override { return buffer_ ? error_ : 1; }

  void SeekBegin(std::int64_t offset) override { MoveTo(offset); }
  void SeekCurrent(std::int64_t offset) override { MoveTo(std::int64_t(cursor_) + offset); }
  void SeekEnd(std::int64_t offset) override { MoveTo(std::int64_t(size_) + offset); }
  std::int64_t Position() override { return std::int64_t(cursor_); }
  int AtEnd() override { return cursor_ == size_; }

private:
  // The capacity grows by round(old capacity x growth) steps until the data
  // fits; a step of 0 (no growth factor, or an empty buffer) cannot grow.
  bool Grow(std::size_t needed) {
    // The step is taken once from the old capacity: at 100 with growth 0.5 it is 50, so a need of
    // 260 goes through 150, 200 and 250 to 300.
    double step_d = std::floor(double(capacity_) * double(growth_) + 0.5);
    // Written as a negation so that a NaN is refused as well; the upper bound keeps the conversion
    // to size_t in range.
    if (!(step_d >= 1.0) || step_d > double(SIZE_MAX / 2)) return false;
    std::size_t step = std::size_t(step_d), cap = capacity_;
    while (cap < needed) {
      if (cap > SIZE_MAX - step) return false;
      cap += step;
    }
    // Held in a separate pointer, so the old buffer stays usable when realloc fails.
    auto* grown = static_cast<unsigned char*>(std::realloc(buffer_, cap));
    if (!grown) return false;
    buffer_ = grown;
    capacity_ = cap;
    info_->buffer = buffer_;
    info_->size = capacity_;
    return true;
  }

  // Positions up to and including the capacity are accepted. With 40 bytes of data in a capacity
  // of 100, moving to 60 makes the length 60; moving to 101 sets the error and leaves the cursor
  // alone.
  void MoveTo(std::int64_t offset) {
    if (offset < 0 || std::uint64_t(offset) > capacity_) {
      error_ = 1;
      return;
    }
    cursor_ = std::size_t(offset);
    if (cursor_ > size_) size_ = cursor_;
    error_ = 0;
  }

  ZqBinMemoryInfo* info_ = nullptr;
  unsigned char* buffer_ = nullptr;
  std::size_t size_ = 0, capacity_ = 0, cursor_ = 0;
  float growth_ = 0;
  int error_ = 1;
};

class ZqBinFileSub : public ZqBinFileBase {
public:
  void OpenRead(void* argument) override { Attach(argument, 0); }
  void CreateNew(void* argument) override { Attach(argument, 1); }
  void Close() override {}

  std::size_t ReadBytes(void* buffer, std::size_t n) override {
    return inner_ ? inner_->ReadBytes(buffer, n) : 0;
  }
  std::size_t WriteBytes(const void* buffer, std::size_t n) override {
    return inner_ ? inner_->WriteBytes(buffer, n) : 0;
  }
  std::int64_t Size() override { return inner_ ? inner_->Size() : 0; }
  int Failed() override { return inner_ ? inner_->Failed() : 1; }
  void SeekBegin(std::int64_t offset) override {
    if (inner_) inner_->SeekBegin(base_ + offset);
  }
  void SeekCurrent(std::int64_t offset) override {
    if (inner_) inner_->SeekCurrent(offset);
  }
  void SeekEnd(std::int64_t offset) override {
    if (inner_) inner_->SeekEnd(offset);
  }
  std::int64_t Position() override { return inner_ ? inner_->Position() - base_ : 0; }
  int AtEnd() override { return inner_ ? inner_->AtEnd() : 1; }

private:
  // With the outer stream at 128, SeekBegin(10) moves it to 138 and Position answers 10. The outer
  // stream is borrowed and must stay open while the window is used. Byte order belongs to the
  // window's own handle, as only raw bytes pass through.
  void Attach(void* argument, int create) {
    ResetOrder();
    is_new = create;
    auto* outer = static_cast<ZqBinFile*>(argument);
    inner_ = outer ? outer->module : nullptr;
    base_ = inner_ ? inner_->Position() : 0;
  }

  ZqBinFileBase* inner_ = nullptr;
  std::int64_t base_ = 0;
};
} // namespace

ZqBinFileBase* zqBinFileMemoryCreate() {
  return new (std::nothrow) ZqBinFileMemory;
}
ZqBinFileBase* zqBinFileSubCreate() {
  return new (std::nothrow) ZqBinFileSub;
}
