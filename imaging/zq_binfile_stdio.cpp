// Stream module over the runtime's buffered files ("rb" / "wb").
#include "imaging/zq_binfile_modules.h"
#include "platform/code_page.h"

#include <cstdio>
#include <new>
#include <sys/types.h>

namespace {
// Implements a stream module on a C FILE, opened for reading or created for writing, with the
// runtime doing the buffering. A null file pointer stands for a failed open and for a closed
// stream; the operations then do nothing and Failed reports 1.
class ZqBinFileStdio : public ZqBinFileBase {
public:
  void OpenRead(void* argument) override { Attach(argument, "rb", 0); }
  void CreateNew(void* argument) override { Attach(argument, "wb", 1); }

  void Close() override {
    if (file_) std::fclose(file_);
    // Cleared so that a second Close does not close the file twice.
    file_ = nullptr;
  }

  std::size_t ReadBytes(void* buffer, std::size_t n) override {
    return file_ ? std::fread(buffer, 1, n, file_) : 0;
  }

  std::size_t WriteBytes(const void* buffer, std::size_t n) override {
    return file_ ? std::fwrite(buffer, 1, n, file_) : 0;
  }

  std::int64_t Size() override {
    if (!file_) return 0;
    // The size is found by moving to the end, so the position is saved and put back.
    off_t here = ftello(file_);
    fseeko(file_, 0, SEEK_END);
    off_t size = ftello(file_);
    fseeko(file_, here, SEEK_SET);
    return std::int64_t(size);
  }

  // The end of the file is not an error to ferror, so a short read there leaves this 0.
  int Failed() override { return file_ ? std::ferror(file_) : 1; }
  void SeekBegin(std::int64_t offset) override { Seek(offset, SEEK_SET); }
  void SeekCurrent(std::int64_t offset) override { Seek(offset, SEEK_CUR); }
  void SeekEnd(std::int64_t offset) override { Seek(offset, SEEK_END); }
  std::int64_t Position() override { return file_ ? std::int64_t(ftello(file_)) : 0; }
  // Becomes true only after a read has run into the end, not on reaching the last byte.
  int AtEnd() override { return file_ ? std::feof(file_) != 0 : 1; }

private:
  void Attach(void* argument, const char* mode, int create) {
    ResetOrder();
    is_new = create;
    file_ = argument ? std::fopen(bvDiskName(static_cast<const char*>(argument)).c_str(), mode)
                     : nullptr;
  }

  void Seek(std::int64_t offset, int whence) {
    if (file_) fseeko(file_, off_t(offset), whence);
  }

  std::FILE* file_ = nullptr;
};
} // namespace

ZqBinFileBase* zqBinFileStdioCreate() {
  return new (std::nothrow) ZqBinFileStdio;
}
