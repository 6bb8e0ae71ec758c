// System file module over POSIX descriptors, 64-bit offsets. Reads go
// through a buffer (made at the first read) so that byte-at-a-time readers
// cost no system call per byte; the logical position is kept exact, and any
// write or seek outside the buffered bytes drops the buffer first.
#include "imaging/zq_binfile_modules.h"
#include "platform/code_page.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr std::size_t kBufferSize = 16384;

class ZqBinFileSystem : public ZqBinFileBase {
public:
  explicit ZqBinFileSystem(bool owns) : owns_(owns) {}
  ~ZqBinFileSystem() override { delete[] buffer_; }

  void OpenRead(void* argument) override { Attach(argument, false); }
  void CreateNew(void* argument) override { Attach(argument, true); }

  void Close() override {
    if (fd_ >= 0 && owns_) ::close(fd_);
    fd_ = -1;
    error_ = 1;
    DropBuffer();
  }

  std::size_t ReadBytes(void* out, std::size_t n) override {
    auto* dst = static_cast<unsigned char*>(out);
    std::size_t done = 0;
    error_ = 0;
    if (fd_ < 0) return Fail(0);
    // Made at the first read: a file that is only written never needs it.
    if (!buffer_) buffer_ = new (std::nothrow) unsigned char[kBufferSize];
    while (done < n) {
      if (pos_ < len_) {
        std::size_t k = len_ - pos_ < n - done ? len_ - pos_ : n - done;
        std::memcpy(dst + done, buffer_ + pos_, k);
        pos_ += k;
        done += k;
        continue;
      }
      if (n - done >= kBufferSize || !buffer_) {
        ssize_t got = ReadSome(dst + done, n - done);
        if (got <= 0) break;
        done += std::size_t(got);
        file_pos_ += got;
        continue;
      }
      ssize_t got = ReadSome(buffer_, kBufferSize);
      if (got <= 0) break;
      pos_ = 0;
      len_ = std::size_t(got);
      file_pos_ += got;
    }
    if (done < n) error_ = 1;
    return done;
  }

  std::size_t WriteBytes(const void* in, std::size_t n) override {
    error_ = 0;
    if (fd_ < 0) return Fail(0);
    if (len_ && !SyncPosition()) return Fail(0);
    auto* src = static_cast<const unsigned char*>(in);
    std::size_t done = 0;
    while (done < n) {
      ssize_t put = ::write(fd_, src + done, n - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) break;
      done += std::size_t(put);
      file_pos_ += put;
    }
    if (done < n) error_ = 1;
    return done;
  }

  std::int64_t Size() override {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
      error_ = 1;
      return 0;
    }
    return std::int64_t(st.st_size);
  }

  int Failed() override { return error_; }

  void SeekBegin(std::int64_t offset) override { SeekTo(offset); }
  void SeekCurrent(std::int64_t offset) override { SeekTo(Position() + offset); }
  void SeekEnd(std::int64_t offset) override {
    std::int64_t size = Size();
    if (fd_ >= 0) SeekTo(size + offset);
  }

  std::int64_t Position() override { return file_pos_ - std::int64_t(len_ - pos_); }

  int AtEnd() override {
    std::int64_t here = Position();
    std::int64_t size = Size();
    return here >= size;
  }

private:
  void Attach(void* argument, bool create) {
    ResetOrder();
    is_new = create ? 1 : 0;
    error_ = 1;
    if (!argument) return;
    if (owns_) {
      const char* name = static_cast<const char*>(argument);
      int flags = create ? (O_RDWR | O_CREAT | O_TRUNC) : O_RDONLY;
      // The name is the code page's; the file system's is UTF-8.
      fd_ = ::open(bvDiskName(name).c_str(), flags | O_CLOEXEC, 0666);
      // Only a read may open a directory; creating one fails in open.
      struct stat st;
      if (fd_ >= 0 && !create && (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode))) {
        ::close(fd_);
        fd_ = -1;
      }
      // A file just opened is at its start.
      file_pos_ = 0;
    } else {
      fd_ = *static_cast<int*>(argument);
      if (fd_ >= 0) {
        off_t at = ::lseek(fd_, 0, SEEK_CUR);
        file_pos_ = at < 0 ? 0 : std::int64_t(at);
      }
    }
    if (fd_ < 0) return;
    error_ = 0;
  }

  ssize_t ReadSome(void* dst, std::size_t n) {
    for (;;) {
      ssize_t got = ::read(fd_, dst, n);
      if (got < 0 && errno == EINTR) continue;
      return got;
    }
  }

  // Moves the descriptor to the logical position and forgets the buffer.
  bool SyncPosition() {
    std::int64_t logical = Position();
    DropBuffer();
    if (::lseek(fd_, off_t(logical), SEEK_SET) < 0) return false;
    file_pos_ = logical;
    return true;
  }

  void SeekTo(std::int64_t target) {
    if (fd_ < 0 || target < 0) {
      error_ = 1;
      return;
    }
    std::int64_t start = file_pos_ - std::int64_t(len_);
    if (len_ && target >= start && target <= file_pos_) {
      pos_ = std::size_t(target - start);
      error_ = 0;
      return;
    }
    // The descriptor is there already (libtiff seeks before every strip it
    // writes, most often to where the last one ended).
    if (!len_ && target == file_pos_) {
      error_ = 0;
      return;
    }
    DropBuffer();
    off_t at = ::lseek(fd_, off_t(target), SEEK_SET);
    if (at < 0) {
      error_ = 1;
      return;
    }
    file_pos_ = std::int64_t(at);
    error_ = 0;
  }

  void DropBuffer() { pos_ = len_ = 0; }

  std::size_t Fail(std::size_t done) {
    error_ = 1;
    return done;
  }

  bool owns_;
  int fd_ = -1;
  int error_ = 1;
  unsigned char* buffer_ = nullptr;
  std::size_t pos_ = 0, len_ = 0;
  std::int64_t file_pos_ = 0; // descriptor offset, just past the buffered bytes
};
} // namespace

ZqBinFileBase* zqBinFileSystemCreate() {
  return new (std::nothrow) ZqBinFileSystem(true);
}
ZqBinFileBase* zqBinFileSystemHandleCreate() {
  return new (std::nothrow) ZqBinFileSystem(false);
}
