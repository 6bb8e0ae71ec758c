// libtiff over binary file streams, and the compression table.
#include "imaging/formats/tiff_format.h"

#include "imaging/zq_binfile.h"
#include "imaging/zq_reason.h"

#include <cstdio>
#include <cstring>

const char* const kZqTiffCompressionNames[ZQ_TIFF_COMPRESSION_COUNT] = {
    "NONE",     "CCITTRLE", "CCITTFAX3",    "CCITTFAX4", "LZW",
    "JPEG",     "NEXT",     "CCITTRLEW",    "RLE",       "THUNDERSCAN",
    "PIXARLOG", "DEFLATE",  "ADOBEDEFLATE", "SGILOG",    "SGILOG24"};

namespace {
const std::uint16_t kCodes[ZQ_TIFF_COMPRESSION_COUNT] = {
    1, 2, 3, 4, 5, 7, 32766, 32771, 32773, 32809, 32909, 32946, 8, 34676, 34677};

ZqBinFile* streamOf(thandle_t handle) {
  return static_cast<ZqBinFile*>(static_cast<void*>(handle));
}

// Whether libtiff's last read or write came short: the stream has then said
// why, better than libtiff's report of the failure can.
thread_local bool t_stream_failed = false;

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t size) {
  if (size <= 0) return 0;
  std::size_t got = zqBinFileRead(streamOf(handle), buffer, std::size_t(size), 1);
  t_stream_failed = got < std::size_t(size);
  return tmsize_t(got);
}

tmsize_t writeProc(thandle_t handle, void* buffer, tmsize_t size) {
  if (size <= 0) return 0;
  std::size_t put = zqBinFileWrite(streamOf(handle), buffer, std::size_t(size), 1);
  t_stream_failed = put < std::size_t(size);
  return tmsize_t(put);
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
  ZqBinFile* f = streamOf(handle);
  switch (whence) {
  case SEEK_SET: zqBinFileSeekBegin(f, std::int64_t(offset)); break;
  case SEEK_CUR: zqBinFileSeekCurrent(f, std::int64_t(offset)); break;
  case SEEK_END: zqBinFileSeekEnd(f, std::int64_t(offset)); break;
  default: break;
  }
  std::int64_t at = zqBinFilePosition(f);
  return at < 0 ? toff_t(-1) : toff_t(at);
}

int closeProc(thandle_t handle) {
  zqBinFileClose(streamOf(handle));
  return 0;
}

toff_t sizeProc(thandle_t handle) {
  std::int64_t size = zqBinFileSize(streamOf(handle));
  return size < 0 ? 0 : toff_t(size);
}

int mapProc(thandle_t, void**, toff_t*) {
  return 0;
}
void unmapProc(thandle_t, void*, toff_t) {}

// Errors libtiff has reported on this thread: some of its calls report an
// error and still return success (a codec's bad code word inside a strip).
thread_local unsigned t_error_count = 0;

// libtiff's errors become the reason, printed nowhere; its warnings are
// dropped.
__attribute__((format(printf, 4, 0))) int errorHandler(TIFF*, void*, const char* module,
                                                       const char* format, va_list args) {
  t_error_count++;
  if (t_stream_failed && zqFailReason()) {
    t_stream_failed = false;
    return 1;
  }
  char text[256];
  int n = 0;
  if (module && module[0]) n = std::snprintf(text, sizeof text, "%s: ", module);
  if (n < 0 || n >= int(sizeof text)) n = 0;
  std::vsnprintf(text + n, sizeof text - std::size_t(n), format, args);
  zqFailDetail(ZQ_ERR_ACCESS, "libtiff", text);
  return 1;
}

int silentHandler(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}
} // namespace

unsigned zqTiffErrorCount() {
  return t_error_count;
}

std::uint16_t zqTiffCompressionCode(const char* name) {
  if (!name) return 0xFFFF;
  for (int i = 0; i < ZQ_TIFF_COMPRESSION_COUNT; ++i)
    if (std::strcmp(kZqTiffCompressionNames[i], name) == 0) return kCodes[i];
  return 0xFFFF;
}

const char* zqTiffCompressionName(std::uint16_t code) {
  for (int i = 0; i < ZQ_TIFF_COMPRESSION_COUNT; ++i)
    if (kCodes[i] == code) return kZqTiffCompressionNames[i];
  return nullptr;
}

TIFF* zqTiffOpen(const char* file_name, const char* mode) {
  bool reading = mode[0] == 'r';
  ZqBinFile* f = reading ? zqBinFileOpen(file_name) : zqBinFileNew(file_name);
  if (!f) return nullptr;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) {
    zqBinFileClose(f);
    return nullptr;
  }
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, ZQ_TIFF_MAX_ALLOC);
  TIFFOpenOptionsSetErrorHandlerExtR(options, errorHandler, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, silentHandler, nullptr);
  TIFF* tiff = TIFFClientOpenExt(file_name ? file_name : "", mode,
                                 static_cast<thandle_t>(static_cast<void*>(f)), readProc, writeProc,
                                 seekProc, closeProc, sizeProc, mapProc, unmapProc, options);
  TIFFOpenOptionsFree(options);
  // libtiff does not close the stream of an open that failed.
  if (!tiff) zqBinFileClose(f);
  return tiff;
}
