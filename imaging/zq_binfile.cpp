// Stream handles: choose a module, open it, and move typed values through
// it with byte swapping when the file's order is not the processor's.
#include "imaging/zq_binfile.h"

#include "imaging/zq.h"
#include "imaging/zq_binfile_modules.h"
#include "imaging/zq_reason.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// Wraps a stream module in a handle and routes each operation to it through virtual calls. Opening
// builds the module, opens it and asks it whether that failed; the handle exists only if it did
// not. Reads and writes turn value counts into byte counts, swap bytes when the module's swap flag
// is set, and record a reason when fewer bytes move than asked. The decimal reader, formatted
// output and block writer sit on top of these. This index, shared by the whole process, selects
// the module for opening by file name.
int g_module_index = ZQ_BIN_SYSTEM;

// Null stands for both an unknown index and a failed allocation, which is why the caller's message
// names the two.
ZqBinFileBase* makeModule(int module) {
  switch (module) {
  case ZQ_BIN_SYSTEM: return zqBinFileSystemCreate();
  case ZQ_BIN_STDIO: return zqBinFileStdioCreate();
  case ZQ_BIN_MEMORY: return zqBinFileMemoryCreate();
  case ZQ_BIN_SUB: return zqBinFileSubCreate();
  case ZQ_BIN_SYSTEM_HANDLE: return zqBinFileSystemHandleCreate();
  default: return nullptr;
  }
}

ZqBinFile* openWith(int module, void* argument, bool create) {
  ZqBinFileBase* m = makeModule(module);
  if (!m) {
    zqFail(ZQ_ERR_OPEN, "no such stream module, or out of memory");
    return nullptr;
  }
  // Cleared so that a module refusing without a system call at fault gives the reason alone, not a
  // stale system text.
  errno = 0;
  if (create)
    m->CreateNew(argument);
  else
    m->OpenRead(argument);
  if (m->Failed()) {
    // The reason is recorded before Close, which may change errno.
    zqFailErrno(ZQ_ERR_OPEN, create ? "the file cannot be created" : "the file cannot be opened",
                errno);
    m->Close();
    delete m;
    return nullptr;
  }
  auto* handle = new (std::nothrow) ZqBinFile{m};
  if (!handle) {
    zqFail(ZQ_ERR_OPEN, "out of memory for the file");
    m->Close();
    delete m;
  }
  return handle;
}
} // namespace

// A module starts in the processor's order, so nothing is swapped until zqBinFileByteOrder asks
// for the other.
void ZqBinFileBase::ResetOrder() {
  byte_order = zqBinCPUByteOrder();
  swap = 0;
}

ZqBinFile* zqBinFileOpenModule(int module, void* argument) {
  return openWith(module, argument, false);
}
ZqBinFile* zqBinFileNewModule(int module, void* argument) {
  return openWith(module, argument, true);
}

ZqBinFile* zqBinFileOpen(const char* file_name) {
  return openWith(g_module_index, const_cast<char*>(file_name), false);
}

ZqBinFile* zqBinFileNew(const char* file_name) {
  return openWith(g_module_index, const_cast<char*>(file_name), true);
}

int zqBinFileSetModule(int module) {
  int previous = g_module_index;
  // An index out of range changes nothing, so passing -1 just reads the current choice.
  if (module >= ZQ_BIN_SYSTEM && module <= ZQ_BIN_SYSTEM_HANDLE) g_module_index = module;
  return previous;
}

void zqBinFileClose(ZqBinFile* bfile) {
  if (!bfile) return;
  bfile->module->Close();
  delete bfile->module;
  delete bfile;
}

// A nonzero order counts as 1. The swap flag is worked out afresh here, so a change affects later
// transfers only.
int zqBinFileByteOrder(ZqBinFile* bfile, int order) {
  int previous = bfile->module->byte_order;
  bfile->module->byte_order = order ? 1 : 0;
  bfile->module->swap = bfile->module->byte_order != zqBinCPUByteOrder();
  return previous;
}

int zqBinFileError(ZqBinFile* bfile) {
  return bfile->module->Failed();
}
std::int64_t zqBinFileSize(ZqBinFile* bfile) {
  return bfile->module->Size();
}

// A stream operation that fails records why, with the system's own text
// when the system said; the formats then refuse with that reason.
bool zqBinFileReadDecimal(ZqBinFile* bfile, std::int64_t* value) {
  char digits[11];
  int n = 0;
  unsigned char c;
  for (;;) {
    if (zqBinFileRead(bfile, &c, 1, 1) != 1) {
      // The end of the stream after a digit ends the number normally, though the short read has
      // already recorded a reason.
      if (n == 0) return false;
      break;
    }
    if (c >= '0' && c <= '9') {
      // Leading zeros count too, so "00000000001" is refused. Ten digits reach at most 9999999999,
      // well within 64 bits.
      if (n == 10) {
        zqFail(ZQ_ERR_ACCESS, "number of more than 10 digits");
        return false;
      }
      digits[n++] = char(c);
    } else if (n > 0) {
      break;
    }
  }
  std::int64_t v = 0;
  for (int i = 0; i < n; ++i)
    v = v * 10 + (digits[i] - '0');
  *value = v;
  return true;
}

std::size_t zqBinFileRead(ZqBinFile* bfile, void* data, std::size_t count, int value_size) {
  if (value_size <= 0 || count == 0) return 0;
  errno = 0;
  std::size_t want = count * std::size_t(value_size);
  std::size_t got = bfile->module->ReadBytes(data, want);
  if (got < want)
    zqFailErrno(ZQ_ERR_ACCESS, errno ? "the file cannot be read" : "the file ends early", errno);
  // Only whole values are counted and swapped: asking for 4 values of 4 bytes and getting 10 bytes
  // returns 2, with the stream already past the 2 odd bytes.
  std::size_t values = got / std::size_t(value_size);
  if (value_size != 1 && bfile->module->swap) zqBinSwapBytes(data, values, value_size);
  return values;
}

namespace {
std::size_t written(std::size_t done, std::size_t want) {
  if (done < want) zqFailErrno(ZQ_ERR_ACCESS, "the file cannot be written", errno);
  return done;
}

// The modules' seeks return nothing, so failure shows only in the module's error state afterwards.
void sought(ZqBinFile* bfile) {
  if (bfile->module->Failed()) zqFail(ZQ_ERR_ACCESS, "a position outside the file");
}
} // namespace

std::size_t zqBinFileWrite(ZqBinFile* bfile, void* data, std::size_t count, int value_size) {
  if (value_size <= 0 || count == 0) return 0;
  if (value_size != 1 && bfile->module->swap) zqBinSwapBytes(data, count, value_size);
  std::size_t want = count * std::size_t(value_size);
  errno = 0;
  return written(bfile->module->WriteBytes(data, want), want) / std::size_t(value_size);
}

void zqBinFileSeekBegin(ZqBinFile* bfile, std::int64_t offset) {
  bfile->module->SeekBegin(offset);
  sought(bfile);
}
void zqBinFileSeekCurrent(ZqBinFile* bfile, std::int64_t offset) {
  bfile->module->SeekCurrent(offset);
  sought(bfile);
}
void zqBinFileSeekEnd(ZqBinFile* bfile, std::int64_t offset) {
  bfile->module->SeekEnd(offset);
  sought(bfile);
}
std::int64_t zqBinFilePosition(ZqBinFile* bfile) {
  return bfile->module->Position();
}
int zqBinFileAtEnd(ZqBinFile* bfile) {
  return bfile->module->AtEnd();
}

std::size_t zqBinFilePrintf(ZqBinFile* bfile, const char* format, ...) {
  char text[4096];
  va_list args, again;
  va_start(args, format);
  // The first formatting pass uses up args; the copy serves the second pass for long text.
  va_copy(again, args);
  int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::size_t done = 0;
  if (n < 0) {
    // An encoding error: nothing to write.
  } else if (std::size_t(n) < sizeof text) {
    errno = 0;
    done = written(bfile->module->WriteBytes(text, std::size_t(n)), std::size_t(n));
  } else {
    // Longer than the usual buffer: format once more into one of its size.
    char* big = static_cast<char*>(std::malloc(std::size_t(n) + 1));
    if (big) {
      std::vsnprintf(big, std::size_t(n) + 1, format, again);
      errno = 0;
      done = written(bfile->module->WriteBytes(big, std::size_t(n)), std::size_t(n));
      std::free(big);
    } else {
      zqFail(ZQ_ERR_ACCESS, "out of memory for a text line");
    }
  }
  va_end(again);
  return done;
}

// Bytes not yet flushed are dropped here, so the owner must call Flush first to keep them and
// learn of errors.
ZqBinFileBlock::~ZqBinFileBlock() {
  std::free(data_);
}

// The pointer holds until the next Reserve, which may move the block or write it out and start
// over. With 65000 of 65536 bytes used, asking for 1000 flushes and returns the start of the
// block; asking for 100000 also enlarges it to that size.
unsigned char* ZqBinFileBlock::Reserve(std::size_t n) {
  constexpr std::size_t kBlock = 65536;
  if (used_ + n > capacity_) {
    if (used_ && Flush()) return nullptr;
    if (n > capacity_) {
      std::size_t want = n > kBlock ? n : kBlock;
      auto* grown = static_cast<unsigned char*>(std::realloc(data_, want));
      if (!grown) {
        zqFail(ZQ_ERR_ACCESS, "out of memory for the output block");
        return nullptr;
      }
      data_ = grown;
      capacity_ = want;
    }
  }
  return data_ + used_;
}

int ZqBinFileBlock::Flush() {
  std::size_t n = used_;
  // Reset before the write, so bytes of a failed write are not sent again by a later flush.
  used_ = 0;
  if (n && (zqBinFileWrite(bfile_, data_, n, 1) != n || zqBinFileError(bfile_)))
    return ZQ_ERR_ACCESS;
  return ZQ_ERR_NONE;
}
