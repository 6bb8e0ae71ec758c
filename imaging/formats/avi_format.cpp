// The AVI format's registration, opening, creation and closing. Each open
// or new file holds one initialisation of the AVI library, released by
// Close or by a failed Open or New.
#include "imaging/formats/avi_format.h"

#include "imaging/zq_format_factories.h"
#include "imaging/zq_reason.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace {
// Opens and creates files through the AVI library and turns its result codes into the library's
// own codes and texts. Open also fetches the first video stream and its figures, whereas New
// leaves the stream null. On failure both undo what they acquired before reporting, so avi_file is
// non-null only while an initialisation is held, and Close relies on that.
const char* const kAviCompressions[] = {"NONE", "RLE",  "CINEPACK", "MSVC", "M261",
                                        "M263", "I420", "IV32",     "IV41", "IV50",
                                        "IYUV", "MPG4", "MP42",     "DIVX", "CUSTOM"};

// A missing handler counts as a wrong format, since no reader recognised the file; results not
// named here become access errors.
int openError(HRESULT hr) {
  if (hr == REGDB_E_CLASSNOTREG || hr == AVIERR_BADFORMAT) return ZQ_ERR_FORMAT;
  if (hr == AVIERR_FILEOPEN) return ZQ_ERR_OPEN;
  return ZQ_ERR_ACCESS;
}

// Returns literals, so the text needs no freeing, and the default keeps the result from ever being
// null.
const char* resultText(HRESULT hr) {
  switch (hr) {
  case REGDB_E_CLASSNOTREG: return "no AVI file handler for the file";
  case AVIERR_UNSUPPORTED: return "not supported";
  case AVIERR_BADFORMAT: return "not an AVI file of a known layout";
  case AVIERR_MEMORY: return "out of memory";
  case AVIERR_BADFLAGS:
  case AVIERR_BADPARAM: return "an argument out of range";
  case AVIERR_BADSIZE: return "a size out of range";
  case AVIERR_BADHANDLE: return "not an open file or stream";
  case AVIERR_FILEREAD: return "the file cannot be read";
  case AVIERR_FILEWRITE: return "the file cannot be written";
  case AVIERR_FILEOPEN: return "the file cannot be opened";
  case AVIERR_COMPRESSOR: return "the compressor failed";
  case AVIERR_NOCOMPRESSOR: return "no such compressor";
  case AVIERR_READONLY: return "the file is open for reading only";
  case AVIERR_NODATA: return "no such data in the file";
  case AVIERR_BUFFERTOOSMALL: return "a buffer too small";
  case AVIERR_CANTCOMPRESS: return "the compressor cannot compress this";
  default: return "an error of the AVI library";
  }
}

// Writes at most 9 bytes, for "CINEPACK" and its zero. The comparisons are case-sensitive, and an
// unknown handler is spelled out from its low byte up, so the code made of M, S, V, C reads
// "MSVC".
void handlerName(DWORD handler, char* out) {
  if (handler == mmioFOURCC('D', 'I', 'B', ' ')) {
    std::strcpy(out, "NONE");
  } else if (handler == mmioFOURCC('M', 'R', 'L', 'E')) {
    std::strcpy(out, "RLE");
  } else if (handler == mmioFOURCC('c', 'v', 'i', 'd')) {
    std::strcpy(out, "CINEPACK");
  } else {
    for (int i = 0; i < 4; ++i)
      out[i] = char(handler >> (8 * i));
    out[4] = 0;
  }
}
} // namespace

int zqAviFail(int code, const char* what, HRESULT hr) {
  return zqFailDetail(code, what, resultText(hr));
}

// Gives null when memory runs out.
ZqFileFormat* zqFormatAviCreate() {
  return new (std::nothrow) ZqFormatAvi;
}

ZqFormatAvi::ZqFormatAvi()
    : ZqFileFormat("AVI", "Windows Audio-Video Interleaved RIFF", "*.avi;", kAviCompressions,
                   int(sizeof kAviCompressions / sizeof kAviCompressions[0]), 1) {}

int ZqFormatAvi::Open(const char* file_name) {
  AVIFileInit();
  // Cleared so that a cause read after a failure cannot be left over from an earlier call.
  errno = 0;
  HRESULT hr = AVIFileOpenA(&avi_file, file_name, OF_READ, nullptr);
  if (hr != AVIERR_OK) {
    // Saved first, because the clean-up calls below may change errno.
    int cause = errno;
    avi_file = nullptr;
    AVIFileExit();
    if (hr == AVIERR_FILEOPEN) return zqFailErrno(ZQ_ERR_OPEN, "the file cannot be opened", cause);
    return zqAviFail(openError(hr), "not an AVI file", hr);
  }
  hr = AVIFileGetStream(avi_file, &stream, streamtypeVIDEO, 0);
  if (hr != AVIERR_OK) {
    // Close releases a stream that is not null, so no leftover value may stay here.
    stream = nullptr;
    // The file goes before AVIFileExit, which must come last.
    AVIFileRelease(avi_file);
    avi_file = nullptr;
    AVIFileExit();
    return zqAviFail(hr == AVIERR_NODATA ? ZQ_ERR_DATA : ZQ_ERR_ACCESS, "no video stream", hr);
  }
  AVISTREAMINFOA info;
  // Zeroed so that fields the call does not fill read as no images, no rate and an empty handler
  // name.
  std::memset(&info, 0, sizeof info);
  AVIStreamInfoA(stream, &info, sizeof info);
  // The length counts the frames the file really holds; a zero scale gives
  // no rate rather than a division by zero.
  image_count = info.dwLength > 0x7FFFFFFFu ? 0x7FFFFFFF : int(info.dwLength);
  // Rate over scale is frames a second: 30000 / 1001 gives about 29.97.
  frame_rate = info.dwScale ? float(info.dwRate) / float(info.dwScale) : 0.0f;
  handlerName(info.fccHandler, compression);
  // The object can be opened again, so the state of an earlier file is reset; no decoder is opened
  // yet.
  get_frame = nullptr;
  compressing = 0;
  dib = nullptr;
  next_frame = 0;
  return ZQ_ERR_NONE;
}

// OF_CREATE empties a file that already exists.
int ZqFormatAvi::New(const char* file_name) {
  AVIFileInit();
  errno = 0;
  HRESULT hr = AVIFileOpenA(&avi_file, file_name, OF_WRITE | OF_CREATE, nullptr);
  if (hr != AVIERR_OK) {
    int cause = errno;
    avi_file = nullptr;
    AVIFileExit();
    // Only a failure to open the file carries the system's cause; other results are described by
    // the AVI library's code.
    if (hr == AVIERR_FILEOPEN) return zqFailErrno(ZQ_ERR_OPEN, "the file cannot be created", cause);
    return zqAviFail(openError(hr), "the AVI file cannot be created", hr);
  }
  stream = nullptr;
  get_frame = nullptr;
  dib = nullptr;
  compressing = 0;
  return ZQ_ERR_NONE;
}

// Releases from the inside out: the compression sequence before its compressor, the frame decoder
// before its stream, the stream before the file. Each member is cleared as it goes, so a second
// call does nothing.
void ZqFormatAvi::Close() {
  if (dib) zqDibDestroy(dib);
  dib = nullptr;
  if (compressing) {
    ICSeqCompressFrameEnd(&compvars);
    ICCompressorFree(&compvars);
    compressing = 0;
  }
  if (get_frame) AVIStreamGetFrameClose(get_frame);
  get_frame = nullptr;
  if (stream) AVIStreamRelease(stream);
  stream = nullptr;
  if (avi_file) {
    AVIFileRelease(avi_file);
    // Called only when a file was held, which matches the one AVIFileInit of a successful Open or
    // New; failed ones have already made this call.
    AVIFileExit();
  }
  avi_file = nullptr;
}

void* ZqFormatAvi::Handle() {
  return avi_file;
}

// The compression name is not examined here; only the colour space and data type decide.
int ZqFormatAvi::CanWriteImage(const char*, int color_mode, int data_type) {
  // The colour space is the low byte; flags such as packing lie above it and do not matter here.
  int space = color_mode & 0xFF;
  if (space == ZQ_CMYK || space == ZQ_YCBCR || space == ZQ_LAB || space == ZQ_LUV ||
      space == ZQ_XYZ)
    return zqFail(ZQ_ERR_DATA, "colour mode the format cannot store");
  return data_type == ZQ_BYTE ? ZQ_ERR_NONE
                              : zqFail(ZQ_ERR_DATA, "data type the format cannot store");
}
