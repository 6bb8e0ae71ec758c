// The AVI format's registration, opening, creation and closing. Each open
// or new file holds one initialisation of the AVI library, released by
// Close or by a failed Open or New.
#include "imaging/formats/avi_format.h"

#include "imaging/zq_format_factories.h"

#include <cstring>
#include <new>

namespace {
const char* const kAviCompressions[] = {"NONE", "RLE",  "CINEPACK", "MSVC", "M261",
                                        "M263", "I420", "IV32",     "IV41", "IV50",
                                        "IYUV", "MPG4", "MP42",     "DIVX", "CUSTOM"};

int openError(HRESULT hr) {
  if (hr == REGDB_E_CLASSNOTREG || hr == AVIERR_BADFORMAT) return ZQ_ERR_FORMAT;
  if (hr == AVIERR_FILEOPEN) return ZQ_ERR_OPEN;
  return ZQ_ERR_ACCESS;
}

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

ZqFileFormat* zqFormatAviCreate() {
  return new (std::nothrow) ZqFormatAvi;
}

ZqFormatAvi::ZqFormatAvi()
    : ZqFileFormat("AVI", "Windows Audio-Video Interleaved RIFF", "*.avi;", kAviCompressions,
                   int(sizeof kAviCompressions / sizeof kAviCompressions[0]), 1) {}

int ZqFormatAvi::Open(const char* file_name) {
  AVIFileInit();
  HRESULT hr = AVIFileOpenA(&avi_file, file_name, OF_READ, nullptr);
  if (hr != AVIERR_OK) {
    avi_file = nullptr;
    AVIFileExit();
    return openError(hr);
  }
  hr = AVIFileGetStream(avi_file, &stream, streamtypeVIDEO, 0);
  if (hr != AVIERR_OK) {
    stream = nullptr;
    AVIFileRelease(avi_file);
    avi_file = nullptr;
    AVIFileExit();
    return hr == AVIERR_NODATA ? ZQ_ERR_DATA : ZQ_ERR_ACCESS;
  }
  AVISTREAMINFOA info;
  std::memset(&info, 0, sizeof info);
  AVIStreamInfoA(stream, &info, sizeof info);
  // The length counts the frames the file really holds; a zero scale gives
  // no rate rather than a division by zero.
  image_count = info.dwLength > 0x7FFFFFFFu ? 0x7FFFFFFF : int(info.dwLength);
  frame_rate = info.dwScale ? float(info.dwRate) / float(info.dwScale) : 0.0f;
  handlerName(info.fccHandler, compression);
  get_frame = nullptr;
  compressing = 0;
  dib = nullptr;
  next_frame = 0;
  return ZQ_ERR_NONE;
}

int ZqFormatAvi::New(const char* file_name) {
  AVIFileInit();
  HRESULT hr = AVIFileOpenA(&avi_file, file_name, OF_WRITE | OF_CREATE, nullptr);
  if (hr != AVIERR_OK) {
    avi_file = nullptr;
    AVIFileExit();
    return openError(hr);
  }
  stream = nullptr;
  get_frame = nullptr;
  dib = nullptr;
  compressing = 0;
  return ZQ_ERR_NONE;
}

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
    AVIFileExit();
  }
  avi_file = nullptr;
}

void* ZqFormatAvi::Handle() {
  return avi_file;
}

int ZqFormatAvi::CanWriteImage(const char*, int color_mode, int data_type) {
  int space = color_mode & 0xFF;
  if (space == ZQ_CMYK || space == ZQ_YCBCR || space == ZQ_LAB || space == ZQ_LUV ||
      space == ZQ_XYZ)
    return ZQ_ERR_DATA;
  return data_type == ZQ_BYTE ? ZQ_ERR_NONE : ZQ_ERR_DATA;
}
