// Writing RIFF AVI files: the header list once the stream's format is
// known, one chunk per frame in the movi list, and at the end the idx1
// index and every size and count that was unknown while writing. A frame
// that would take the file to 2 GiB is refused, so the file stays a valid
// AVI 1.0 file whose 32-bit sizes hold.
#include "platform/vfw/avi_internal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
std::uint64_t g_limit = (std::uint64_t(1) << 31) - 1;

constexpr std::size_t kAvihSize = 56;
constexpr std::size_t kStrhSize = 56;

void putId(unsigned char* p, DWORD id, DWORD size) {
  aviPut32(p, id);
  aviPut32(p + 4, size);
}

DWORD framesPerSecondTimes(const AVISTREAMINFOA& info, std::uint64_t value) {
  // value * rate / scale, saturated.
  std::uint64_t v = info.dwScale ? value * info.dwRate / info.dwScale : 0;
  return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : DWORD(v);
}

void fillAvih(unsigned char* p, const AviFile* f, const AviStream* s) {
  std::memset(p, 0, kAvihSize);
  const AVISTREAMINFOA& in = s->info;
  std::uint64_t us = in.dwRate ? std::uint64_t(1000000) * in.dwScale / in.dwRate : 0;
  aviPut32(p + 0, us > 0xFFFFFFFFu ? 0xFFFFFFFFu : DWORD(us));
  aviPut32(p + 4, framesPerSecondTimes(in, f->largest_chunk));
  aviPut32(p + 12, 0x10); // AVIF_HASINDEX
  aviPut32(p + 16, in.dwLength);
  aviPut32(p + 24, 1);
  aviPut32(p + 28, f->largest_chunk);
  const unsigned char* h = s->format.data();
  LONG height = LONG(aviGet32(h + 8));
  aviPut32(p + 32, aviGet32(h + 4));
  aviPut32(p + 36, DWORD(height < 0 ? -std::int64_t(height) : height));
}

void fillStrh(unsigned char* p, const AviFile* f, const AviStream* s) {
  std::memset(p, 0, kStrhSize);
  const AVISTREAMINFOA& in = s->info;
  aviPut32(p + 0, in.fccType);
  aviPut32(p + 4, in.fccHandler);
  aviPut32(p + 8, in.dwFlags);
  aviPut16(p + 12, in.wPriority);
  aviPut16(p + 14, in.wLanguage);
  aviPut32(p + 16, in.dwInitialFrames);
  aviPut32(p + 20, in.dwScale);
  aviPut32(p + 24, in.dwRate);
  aviPut32(p + 28, in.dwStart);
  aviPut32(p + 32, in.dwLength);
  aviPut32(p + 36, f->largest_chunk);
  aviPut32(p + 40, in.dwQuality);
  aviPut32(p + 44, in.dwSampleSize);
  aviPut16(p + 48, WORD(in.rcFrame.left));
  aviPut16(p + 50, WORD(in.rcFrame.top));
  aviPut16(p + 52, WORD(in.rcFrame.right));
  aviPut16(p + 54, WORD(in.rcFrame.bottom));
}
// Makes the file system hold the first `bytes` of the file (its size stays
// what was written). A file system that cannot reserve is written without.
bool reserve(AviFile* f, std::uint64_t bytes) {
  if (bytes <= f->reserved || f->reserve_unsupported) return true;
  int fd = fileno(f->fp);
  if (fd < 0) return false;
  int r;
  do {
    r = fallocate(fd, FALLOC_FL_KEEP_SIZE, off_t(f->reserved), off_t(bytes - f->reserved));
  } while (r != 0 && errno == EINTR);
  if (r == 0) {
    f->reserved = bytes;
    return true;
  }
  if (errno == EOPNOTSUPP || errno == ENOSYS) {
    f->reserve_unsupported = true;
    return true;
  }
  return false;
}
} // namespace

bool aviWriteAt(std::FILE* fp, std::uint64_t offset, const void* buffer, std::size_t size) {
  if (offset > std::uint64_t(INT64_MAX) - size) return false;
  int fd = fileno(fp);
  if (fd < 0) return false;
  const char* p = static_cast<const char*>(buffer);
  while (size > 0) {
    ssize_t n = pwrite(fd, p, size, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    p += n;
    offset += std::uint64_t(n);
    size -= std::size_t(n);
  }
  return true;
}

std::uint64_t aviFileLimit() {
  return g_limit;
}

void VfwTestSetFileLimit(std::uint64_t bytes) {
  g_limit = bytes ? bytes : (std::uint64_t(1) << 31) - 1;
}

DWORD aviFrameId(int n, bool compressed) {
  return aviFourcc(char('0' + n / 10 % 10), char('0' + n % 10), 'd', compressed ? 'c' : 'b');
}

int aviFrameStream(DWORD id) {
  char a = char(id & 0xFF), b = char(id >> 8 & 0xFF), c = char(id >> 16 & 0xFF), d = char(id >> 24);
  if (a < '0' || a > '9' || b < '0' || b > '9' || c != 'd' || (d != 'b' && d != 'c')) return -1;
  return (a - '0') * 10 + (b - '0');
}

HRESULT aviWriteHeaders(AviFile* f) {
  if (f->streams.empty()) return AVIERR_NODATA;
  AviStream* s = f->streams.front();
  std::size_t fmt = s->format.size();
  std::size_t fmt_padded = fmt + (fmt & 1);
  std::size_t strl = 4 + 8 + kStrhSize + 8 + fmt_padded;
  std::size_t hdrl = 4 + 8 + kAvihSize + 8 + strl;
  std::vector<unsigned char> b(12 + 8 + hdrl + 12, 0);
  unsigned char* p = b.data();
  putId(p, aviFourcc('R', 'I', 'F', 'F'), 0);
  aviPut32(p + 8, aviFourcc('A', 'V', 'I', ' '));
  p += 12;
  putId(p, aviFourcc('L', 'I', 'S', 'T'), DWORD(hdrl));
  aviPut32(p + 8, aviFourcc('h', 'd', 'r', 'l'));
  p += 12;
  putId(p, aviFourcc('a', 'v', 'i', 'h'), kAvihSize);
  f->avih_at = std::uint64_t(p + 8 - b.data());
  fillAvih(p + 8, f, s);
  p += 8 + kAvihSize;
  putId(p, aviFourcc('L', 'I', 'S', 'T'), DWORD(strl));
  aviPut32(p + 8, aviFourcc('s', 't', 'r', 'l'));
  p += 12;
  putId(p, aviFourcc('s', 't', 'r', 'h'), kStrhSize);
  f->strh_at = std::uint64_t(p + 8 - b.data());
  fillStrh(p + 8, f, s);
  p += 8 + kStrhSize;
  putId(p, aviFourcc('s', 't', 'r', 'f'), DWORD(fmt));
  f->strf_at = std::uint64_t(p + 8 - b.data());
  std::memcpy(p + 8, s->format.data(), fmt);
  p += 8 + fmt_padded;
  f->movi_list = std::uint64_t(p - b.data());
  putId(p, aviFourcc('L', 'I', 'S', 'T'), 4);
  aviPut32(p + 8, aviFourcc('m', 'o', 'v', 'i'));
  if (!aviWriteAt(f->fp, 0, b.data(), b.size())) {
    f->failed = true;
    return AVIERR_FILEWRITE;
  }
  f->end = b.size();
  f->header_written = true;
  return AVIERR_OK;
}

HRESULT aviAppendFrame(AviFile* f, AviStream* s, const void* data, DWORD size, DWORD flags) {
  std::uint64_t padded = std::uint64_t(size) + (size & 1);
  // The file after this frame and the index that will follow it.
  std::uint64_t after = f->end + 8 + padded + 8 + 16 * (std::uint64_t(f->index.size()) + 1);
  if (after > aviFileLimit()) return AVIERR_FILEWRITE;
  if (!reserve(f, after)) {
    // Nothing of the frame is written: the file ends with the one before.
    f->failed = true;
    return AVIERR_FILEWRITE;
  }
  const unsigned char* h = s->format.data();
  DWORD compression = aviGet32(h + 16);
  bool dib = compression == BI_RGB || compression == BI_BITFIELDS;
  DWORD id = aviFrameId(s->number, !dib);
  // A DIB frame stands alone: every one is a key frame for readers that
  // seek by the index.
  if (dib) flags |= AVIIF_KEYFRAME;
  unsigned char head[8];
  putId(head, id, size);
  static const unsigned char zero = 0;
  if (!aviWriteAt(f->fp, f->end, head, 8) || (size && !aviWriteAt(f->fp, f->end + 8, data, size)) ||
      ((size & 1) && !aviWriteAt(f->fp, f->end + 8 + size, &zero, 1))) {
    // What was written is cut off again at the close: the file ends at
    // the last complete frame.
    f->failed = true;
    return AVIERR_FILEWRITE;
  }
  f->index.push_back(
      AviIndexRecord{id, flags & AVIIF_KEYFRAME, DWORD(f->end - (f->movi_list + 8)), size});
  f->end += 8 + padded;
  if (size > f->largest_chunk) f->largest_chunk = size;
  return AVIERR_OK;
}

void aviFinishFile(AviFile* f) {
  if (!f->fp) return;
  if (!f->header_written) {
    // A stream with a format and no frames still makes a valid file.
    if (f->streams.empty() || f->streams.front()->format.empty() || aviWriteHeaders(f) != AVIERR_OK)
      return;
  }
  AviStream* s = f->streams.front();
  s->info.dwLength = DWORD(f->index.size());
  std::uint64_t movi_end = f->end;
  std::vector<unsigned char> idx(8 + 16 * f->index.size());
  putId(idx.data(), aviFourcc('i', 'd', 'x', '1'), DWORD(16 * f->index.size()));
  for (std::size_t i = 0; i < f->index.size(); ++i) {
    unsigned char* e = idx.data() + 8 + 16 * i;
    aviPut32(e, f->index[i].id);
    aviPut32(e + 4, f->index[i].flags);
    aviPut32(e + 8, f->index[i].offset);
    aviPut32(e + 12, f->index[i].size);
  }
  // The index goes where the frames end, into room reserved with them;
  // bytes of a frame whose write failed lie beyond it and are cut off.
  bool whole = aviWriteAt(f->fp, movi_end, idx.data(), idx.size());
  std::uint64_t total = movi_end + idx.size();
  unsigned char v[4];
  aviPut32(v, DWORD(total - 8));
  whole = aviWriteAt(f->fp, 4, v, 4) && whole;
  aviPut32(v, DWORD(movi_end - (f->movi_list + 8)));
  whole = aviWriteAt(f->fp, f->movi_list + 4, v, 4) && whole;
  unsigned char avih[kAvihSize], strh[kStrhSize];
  fillAvih(avih, f, s);
  fillStrh(strh, f, s);
  whole = aviWriteAt(f->fp, f->avih_at, avih, kAvihSize) && whole;
  whole = aviWriteAt(f->fp, f->strh_at, strh, kStrhSize) && whole;
  int fd = fileno(f->fp);
  if (fd < 0 || ftruncate(fd, off_t(total)) != 0) whole = false;
  if (!whole) f->failed = true;
}
