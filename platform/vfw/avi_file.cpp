// The AVIFile calls: opening and creating files, their streams, stream
// information and format, and appending frames. No exception leaves here.
#include "platform/code_page.h"
#include "platform/vfw/avi_internal.h"

#include <atomic>
#include <cstring>
#include <new>

namespace {
std::atomic<int> g_init_count{0};

// Runs once the last reference is gone, or when opening fails. The order matters: aviFinishFile
// completes a written file through f->fp, so it must come before fclose, and the streams go last
// because the file owns them.
void fileDestroy(AviFile* f) {
  if (f->writing) {
    try {
      aviFinishFile(f);
    } catch (...) {
      // Out of memory for the index: the file keeps its frames unindexed.
    }
  }
  if (f->fp) std::fclose(f->fp);
  for (AviStream* s : f->streams)
    delete s;
  delete f;
}

// Dropping the last reference deletes f, so callers must copy out whatever they still need from it
// beforehand.
void fileUnref(AviFile* f) {
  if (--f->refs == 0) fileDestroy(f);
}

// The first four bytes are the header's own biSize. A 1064-byte format with biSize 40 (header and
// 256 colours) passes; a 40-byte buffer that claims 124 does not, since later code would look for
// colours past its end.
bool validFormatStart(const std::vector<unsigned char>& format) {
  if (format.size() < sizeof(BITMAPINFOHEADER)) return false;
  DWORD size = aviGet32(format.data());
  return size >= sizeof(BITMAPINFOHEADER) && size <= format.size();
}
} // namespace

void AVIFileInit() {
  ++g_init_count;
}

void AVIFileExit() {
  int n = g_init_count.load();
  // A failed exchange reloads n, so the test for zero is repeated on the fresh value and an Exit
  // without a matching Init leaves the count at 0.
  while (n > 0 && !g_init_count.compare_exchange_weak(n, n - 1)) {
  }
}

// On success the caller holds the one reference that AviFile starts with. On failure *out stays
// null and nothing is left to release.
HRESULT AVIFileOpenA(PAVIFILE* out, LPCSTR file_name, UINT mode, const void*) {
  if (!out) return AVIERR_BADPARAM;
  *out = nullptr;
  if (!file_name || !file_name[0]) return AVIERR_FILEOPEN;
  AviFile* f = new (std::nothrow) AviFile;
  if (!f) return AVIERR_MEMORY;
  try {
    if (mode & OF_CREATE) {
      if (!(mode & OF_WRITE)) {
        delete f;
        return AVIERR_BADFLAGS;
      }
      f->writing = true;
      f->fp = std::fopen(bvDiskName(file_name).c_str(), "wb");
    } else if (mode & OF_WRITE) {
      // Editing an existing file in place is not offered.
      delete f;
      return AVIERR_UNSUPPORTED;
    } else {
      f->fp = std::fopen(bvDiskName(file_name).c_str(), "rb");
    }
    if (!f->fp) {
      delete f;
      return AVIERR_FILEOPEN;
    }
    if (!f->writing) {
      HRESULT hr = aviParseFile(f);
      if (hr != AVIERR_OK) {
        // Parsing may already have added streams, so a plain delete of f would leak them and the
        // open handle.
        fileDestroy(f);
        return hr;
      }
    }
  } catch (...) {
    fileDestroy(f);
    return AVIERR_MEMORY;
  }
  *out = f;
  return AVIERR_OK;
}

// The n-th stream is counted among those of the wanted type, and type 0 matches every stream. With
// audio, video, video and n = 1, the audio stream is skipped uncounted and the second video stream
// is returned.
HRESULT AVIFileGetStream(PAVIFILE f, PAVISTREAM* out, DWORD type, LONG n) {
  if (!out) return AVIERR_BADPARAM;
  *out = nullptr;
  if (!f || n < 0) return AVIERR_BADPARAM;
  LONG seen = 0;
  for (AviStream* s : f->streams) {
    if (type != 0 && s->info.fccType != type) continue;
    if (seen++ != n) continue;
    // Each handle counts on both the stream and its file, the pair that AVIStreamRelease takes
    // back. The file thus outlives the caller's own release of it.
    ++s->refs;
    ++f->refs;
    *out = s;
    return AVIERR_OK;
  }
  return AVIERR_NODATA;
}

HRESULT AVIFileCreateStreamA(PAVIFILE f, PAVISTREAM* out, const AVISTREAMINFOA* info) {
  if (!out) return AVIERR_BADPARAM;
  *out = nullptr;
  if (!f || !info) return AVIERR_BADPARAM;
  if (!f->writing) return AVIERR_READONLY;
  if (info->fccType != streamtypeVIDEO || info->dwRate == 0 || info->dwScale == 0)
    return AVIERR_BADFORMAT;
  // A written file has a single stream, which must exist before the headers go out at the first
  // frame.
  if (!f->streams.empty() || f->header_written) return AVIERR_UNSUPPORTED;
  AviStream* s = new (std::nothrow) AviStream;
  if (!s) return AVIERR_MEMORY;
  try {
    f->streams.push_back(s);
  } catch (...) {
    delete s;
    return AVIERR_MEMORY;
  }
  s->file = f;
  s->refs = 1;
  s->info = *info;
  // The length counts frames written so far, whatever the caller put there; AVIStreamWrite relies
  // on it starting at 0.
  s->info.dwLength = 0;
  s->info.szName[sizeof s->info.szName - 1] = 0;
  ++f->refs;
  *out = s;
  return AVIERR_OK;
}

ULONG AVIFileRelease(PAVIFILE f) {
  if (!f) return 0;
  // Worked out before fileUnref, which may delete f.
  ULONG left = ULONG(f->refs - 1);
  fileUnref(f);
  return left;
}

// Releasing a stream usually only lowers its count: the object stays in the file's list until
// fileDestroy deletes it, so a written stream's format and length are still there when the file is
// finished.
ULONG AVIStreamRelease(PAVISTREAM s) {
  if (!s) return 0;
  AviFile* f = s->file;
  ULONG left = ULONG(--s->refs);
  // A written stream that never got a format cannot be part of the file:
  // it is forgotten, so a failed set-up leaves nothing half made.
  if (left == 0 && f->writing && !f->header_written && s->format.empty()) {
    // The entry must leave the list before the delete, or fileDestroy would delete the same stream
    // again.
    for (std::size_t i = 0; i < f->streams.size(); ++i)
      if (f->streams[i] == s) f->streams.erase(f->streams.begin() + long(i));
    delete s;
  }
  // Comes last because it may destroy the file and, with it, the stream.
  fileUnref(f);
  return left;
}

HRESULT AVIStreamInfoA(PAVISTREAM s, AVISTREAMINFOA* info, LONG size) {
  if (!s || !info || size < 0) return AVIERR_BADPARAM;
  // A caller with a smaller structure gets just the leading bytes that fit.
  std::size_t n =
      std::size_t(size) < sizeof(AVISTREAMINFOA) ? std::size_t(size) : sizeof(AVISTREAMINFOA);
  std::memcpy(info, &s->info, n);
  return AVIERR_OK;
}

// A null format asks for the size alone. For a 40-byte format, a 100-byte buffer gets 40 bytes and
// OK, while a 20-byte one gets the first 20, *size = 20 and AVIERR_BUFFERTOOSMALL.
HRESULT AVIStreamReadFormat(PAVISTREAM s, LONG, LPVOID format, LONG* size) {
  if (!s || !size) return AVIERR_BADPARAM;
  LONG have = LONG(s->format.size());
  if (!format) {
    *size = have;
    return AVIERR_OK;
  }
  if (*size < 0) return AVIERR_BADPARAM;
  LONG want = *size;
  LONG n = want < have ? want : have;
  if (n > 0) std::memcpy(format, s->format.data(), std::size_t(n));
  *size = n;
  return want < have ? AVIERR_BUFFERTOOSMALL : AVIERR_OK;
}

HRESULT AVIStreamSetFormat(PAVISTREAM s, LONG, LPVOID format, LONG size) {
  if (!s || !format || size <= 0) return AVIERR_BADPARAM;
  AviFile* f = s->file;
  if (!f->writing) return AVIERR_READONLY;
  const auto* bytes = static_cast<const unsigned char*>(format);
  try {
    std::vector<unsigned char> next(bytes, bytes + size);
    if (!validFormatStart(next)) return AVIERR_BADFORMAT;
    // The headers on disk already describe the old format, so from here on only setting the
    // identical bytes again succeeds.
    if (f->header_written) return next == s->format ? AVIERR_OK : AVIERR_UNSUPPORTED;
    s->format.swap(next);
  } catch (...) {
    return AVIERR_MEMORY;
  }
  return AVIERR_OK;
}

HRESULT AVIStreamWrite(PAVISTREAM s, LONG start, LONG samples, LPVOID buffer, LONG size,
                       DWORD flags, LONG* samples_written, LONG* bytes_written) {
  if (samples_written) *samples_written = 0;
  if (bytes_written) *bytes_written = 0;
  if (!s || samples != 1 || size < 0 || (size > 0 && !buffer)) return AVIERR_BADPARAM;
  AviFile* f = s->file;
  if (!f->writing) return AVIERR_READONLY;
  // Frames can only be appended: after three frames, start must be 3.
  if (start != LONG(s->info.dwLength)) return AVIERR_BADPARAM;
  if (s->format.empty()) return AVIERR_BADFORMAT;
  if (f->failed) return AVIERR_FILEWRITE;
  HRESULT hr = AVIERR_OK;
  try {
    // Headers wait for the first frame because they need the stream's format, which is set after
    // the stream is created.
    if (!f->header_written) hr = aviWriteHeaders(f);
    if (hr == AVIERR_OK) hr = aviAppendFrame(f, s, buffer, DWORD(size), flags);
  } catch (...) {
    hr = AVIERR_MEMORY;
  }
  if (hr != AVIERR_OK) return hr;
  // Counted only after the frame is written, so a refused frame leaves the expected start
  // unchanged.
  ++s->info.dwLength;
  if (samples_written) *samples_written = 1;
  if (bytes_written) *bytes_written = size;
  return AVIERR_OK;
}
