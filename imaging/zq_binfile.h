// Binary file streams: a handle over one of five modules (system file by
// name, runtime stdio stream, memory buffer, window into another stream,
// a file descriptor the caller holds), reading and writing arrays of 1-, 2-,
// 4- and 8-byte values in the file's byte order.
#pragma once

#include "imaging/zq_byteorder.h"

#include <cstddef>
#include <cstdint>

class ZqBinFileBase {
public:
  virtual ~ZqBinFileBase() = default;
  virtual std::size_t ReadBytes(void* buffer, std::size_t byte_count) = 0;
  virtual std::size_t WriteBytes(const void* buffer, std::size_t byte_count) = 0;
  virtual void OpenRead(void* argument) = 0;
  virtual void CreateNew(void* argument) = 0;
  virtual void Close() = 0;
  virtual std::int64_t Size() = 0;
  virtual int Failed() = 0;
  virtual void SeekBegin(std::int64_t offset) = 0;
  virtual void SeekCurrent(std::int64_t offset) = 0;
  virtual void SeekEnd(std::int64_t offset) = 0;
  virtual std::int64_t Position() = 0;
  virtual int AtEnd() = 0;

  int is_new = 0;
  int byte_order = 0;
  int swap = 0;

protected:
  void ResetOrder();
};

struct ZqBinFile {
  ZqBinFileBase* module;
};

// Caller-owned description of a memory stream. A null buffer asks the module
// to allocate size bytes; growth 0 forbids growing. The module writes the
// current buffer and capacity back here whenever it allocates or grows.
struct ZqBinMemoryInfo {
  unsigned char* buffer;
  std::size_t size;
  float growth;
};

constexpr int ZQ_BIN_SYSTEM = 0;
constexpr int ZQ_BIN_STDIO = 1;
constexpr int ZQ_BIN_MEMORY = 2;
constexpr int ZQ_BIN_SUB = 3;
constexpr int ZQ_BIN_SYSTEM_HANDLE = 4;

// Open or create through the current module (the system file by default).
ZqBinFile* zqBinFileOpen(const char* file_name);
ZqBinFile* zqBinFileNew(const char* file_name);
// Open or create through a given module. The argument is what that module
// takes: a file name, a ZqBinMemoryInfo*, a ZqBinFile* or an int* holding
// a descriptor. A memory buffer the module allocates belongs to the caller
// (free() it) after closing.
ZqBinFile* zqBinFileOpenModule(int module, void* argument);
ZqBinFile* zqBinFileNewModule(int module, void* argument);
// Chooses the module of zqBinFileOpen/zqBinFileNew; returns the previous.
int zqBinFileSetModule(int module);
void zqBinFileClose(ZqBinFile* bfile);

int zqBinFileByteOrder(ZqBinFile* bfile, int order);
int zqBinFileError(ZqBinFile* bfile);
std::int64_t zqBinFileSize(ZqBinFile* bfile);
std::size_t zqBinFileRead(ZqBinFile* bfile, void* data, std::size_t count, int value_size);
// A decimal token of the text formats: non-digits before it are skipped, the
// character after it is consumed. False at the end of the stream before a
// digit, on a read failure, or on an 11th digit (refused with a reason).
bool zqBinFileReadDecimal(ZqBinFile* bfile, std::int64_t* value);
// Swaps the caller's values in place first when the orders differ, and
// leaves them swapped.
std::size_t zqBinFileWrite(ZqBinFile* bfile, void* data, std::size_t count, int value_size);
void zqBinFileSeekBegin(ZqBinFile* bfile, std::int64_t offset);
void zqBinFileSeekCurrent(ZqBinFile* bfile, std::int64_t offset);
void zqBinFileSeekEnd(ZqBinFile* bfile, std::int64_t offset);
std::int64_t zqBinFilePosition(ZqBinFile* bfile);
int zqBinFileAtEnd(ZqBinFile* bfile);
// printf conventions; the whole text is written, however long.
std::size_t zqBinFilePrintf(ZqBinFile* bfile, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Bytes a writer produces line by line, gathered into blocks of about
// 64 KB and written together, so that short lines cost few system calls.
// The owner writes nothing else to the stream until it has flushed.
class ZqBinFileBlock {
public:
  explicit ZqBinFileBlock(ZqBinFile* bfile) : bfile_(bfile) {}
  ~ZqBinFileBlock();
  ZqBinFileBlock(const ZqBinFileBlock&) = delete;
  ZqBinFileBlock& operator=(const ZqBinFileBlock&) = delete;

  // Room for n bytes after those gathered, or null when a write failed or
  // memory ran out (the writer then answers 2).
  unsigned char* Reserve(std::size_t n);
  // Keeps n of the reserved bytes.
  void Commit(std::size_t n) { used_ += n; }
  // Writes what was gathered; 0 or 2.
  int Flush();

private:
  ZqBinFile* bfile_;
  unsigned char* data_ = nullptr;
  std::size_t used_ = 0, capacity_ = 0;
};
