// Writing RIFF AVI files: the header list once the stream's format is
// known, one chunk per frame in the movi list, and at the end the idx1
// index and every size and count that was unknown while writing. Past
// 1 GiB the file goes on as OpenDML does: the first RIFF is closed as a
// whole AVI 1.0 file (its idx1 and counts cover its own frames) and each
// further RIFF AVIX part holds a movi list ending in its standard index
// (ix00); at the close the JUNK held in the header becomes the super index
// (indx) over those and the odml list with the total frame count (dmlh).
// 32-bit sizes hold in every part.
#include "platform/vfw/avi_internal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr std::uint64_t kNoLimit = std::uint64_t(1) << 62;
std::uint64_t g_limit = kNoLimit;
constexpr std::uint64_t kRiffLimit = std::uint64_t(1) << 30;
std::uint64_t g_riff_limit = kRiffLimit;
// The JUNK held for the super index: 24 bytes of header, 16 per entry.
constexpr std::size_t kIndxData = 24 + 16 * kAviSuperEntries;
// The JUNK held for LIST odml: 'odml', the dmlh chunk header and its 248 bytes.
constexpr std::size_t kDmlhData = 248;
constexpr std::size_t kOdmlData = 4 + 8 + kDmlhData;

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
  // The first RIFF's frames: what an AVI 1.0 reader finds (OpenDML keeps
  // the whole count in dmlh and the stream header).
  aviPut32(p + 16, f->parts.empty() ? in.dwLength : f->first_riff_frames);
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
  g_limit = bytes ? bytes : kNoLimit;
}

std::uint64_t aviRiffLimit() {
  return g_riff_limit;
}

void VfwTestSetRiffLimit(std::uint64_t bytes) {
  g_riff_limit = bytes ? bytes : kRiffLimit;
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
  std::size_t strl = 4 + 8 + kStrhSize + 8 + fmt_padded + 8 + kIndxData;
  std::size_t hdrl = 4 + 8 + kAvihSize + 8 + strl + 8 + kOdmlData;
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
  // Room for the super index and the odml list, should the file grow past
  // its first RIFF; readers skip JUNK.
  f->indx_at = std::uint64_t(p - b.data());
  putId(p, aviFourcc('J', 'U', 'N', 'K'), DWORD(kIndxData));
  p += 8 + kIndxData;
  f->odml_at = std::uint64_t(p - b.data());
  putId(p, aviFourcc('J', 'U', 'N', 'K'), DWORD(kOdmlData));
  p += 8 + kOdmlData;
  f->movi_list = std::uint64_t(p - b.data());
  putId(p, aviFourcc('L', 'I', 'S', 'T'), 4);
  aviPut32(p + 8, aviFourcc('m', 'o', 'v', 'i'));
  if (!aviWriteAt(f->fp, 0, b.data(), b.size())) {
    f->failed = true;
    return AVIERR_FILEWRITE;
  }
  f->riff_at = 0;
  f->end = b.size();
  f->header_written = true;
  return AVIERR_OK;
}

namespace {

// Bytes of a part's standard index with n entries, with its header.
std::uint64_t standardIndexBytes(std::size_t n) {
  return 8 + 24 + 8 * std::uint64_t(n);
}

// Bytes that close the current part: its standard index when the file is
// (or becomes) OpenDML, and for the first RIFF its idx1.
std::uint64_t closingBytes(const AviFile* f, std::size_t frames, bool odml) {
  std::uint64_t n = odml ? standardIndexBytes(frames) : 0;
  if (f->parts.empty()) n += 8 + 16 * std::uint64_t(frames);
  return n;
}

// Ends the current part at f->end: its standard index (when odml), the
// movi list's size, the first RIFF's idx1, the RIFF's size. The part's
// frames move to the finished parts.
bool closePart(AviFile* f, AviStream* s, bool odml) {
  bool whole = true;
  const DWORD compression = aviGet32(s->format.data() + 16);
  const DWORD chunk_id =
      aviFrameId(s->number, !(compression == BI_RGB || compression == BI_BITFIELDS));
  if (odml) {
    const std::size_t n = f->part_frames.size();
    std::vector<unsigned char> ix(standardIndexBytes(n), 0);
    unsigned char* p = ix.data();
    putId(p, aviFourcc('i', 'x', char('0' + s->number / 10 % 10), char('0' + s->number % 10)),
          DWORD(ix.size() - 8));
    aviPut16(p + 8, 2); // longs per entry
    p[10] = 0;          // sub-type
    p[11] = 1;          // AVI_INDEX_OF_CHUNKS
    aviPut32(p + 12, DWORD(n));
    aviPut32(p + 16, chunk_id);
    // Offsets count from the part's RIFF; each points at a frame's data.
    const std::uint64_t base = f->riff_at;
    aviPut32(p + 20, DWORD(base));
    aviPut32(p + 24, DWORD(base >> 32));
    for (std::size_t i = 0; i < n; ++i) {
      const AviFile::Frame& fr = f->part_frames[i];
      aviPut32(p + 32 + 8 * i, DWORD(fr.header + 8 - base));
      aviPut32(p + 36 + 8 * i, fr.size | (fr.key ? 0 : 0x80000000u));
    }
    whole = aviWriteAt(f->fp, f->end, ix.data(), ix.size()) && whole;
    f->parts.push_back(AviFile::Part{f->end, DWORD(ix.size()), DWORD(n)});
    f->end += ix.size();
  }
  unsigned char v[4];
  aviPut32(v, DWORD(f->end - (f->movi_list + 8)));
  whole = aviWriteAt(f->fp, f->movi_list + 4, v, 4) && whole;
  if (f->riff_at == 0) {
    std::vector<unsigned char> idx(8 + 16 * f->index.size());
    putId(idx.data(), aviFourcc('i', 'd', 'x', '1'), DWORD(16 * f->index.size()));
    for (std::size_t i = 0; i < f->index.size(); ++i) {
      unsigned char* e = idx.data() + 8 + 16 * i;
      aviPut32(e, f->index[i].id);
      aviPut32(e + 4, f->index[i].flags);
      aviPut32(e + 8, f->index[i].offset);
      aviPut32(e + 12, f->index[i].size);
    }
    whole = aviWriteAt(f->fp, f->end, idx.data(), idx.size()) && whole;
    f->end += idx.size();
    f->first_riff_frames = DWORD(f->index.size());
  }
  aviPut32(v, DWORD(f->end - (f->riff_at + 8)));
  whole = aviWriteAt(f->fp, f->riff_at + 4, v, 4) && whole;
  f->part_frames.clear();
  return whole;
}

// Begins a RIFF AVIX part at f->end with an empty movi list.
bool openPart(AviFile* f) {
  unsigned char h[24];
  putId(h, aviFourcc('R', 'I', 'F', 'F'), 4 + 12);
  aviPut32(h + 8, aviFourcc('A', 'V', 'I', 'X'));
  putId(h + 12, aviFourcc('L', 'I', 'S', 'T'), 4);
  aviPut32(h + 20, aviFourcc('m', 'o', 'v', 'i'));
  if (!aviWriteAt(f->fp, f->end, h, sizeof h)) return false;
  f->riff_at = f->end;
  f->movi_list = f->end + 12;
  f->end += sizeof h;
  return true;
}

} // namespace

HRESULT aviAppendFrame(AviFile* f, AviStream* s, const void* data, DWORD size, DWORD flags) {
  std::uint64_t padded = std::uint64_t(size) + (size & 1);
  // A part that would pass the RIFF limit with this frame (and its index)
  // is closed first and the frame begins the next one.
  const std::size_t n = f->part_frames.size();
  if (n > 0 && f->end + 8 + padded + closingBytes(f, n + 1, true) - f->riff_at > aviRiffLimit()) {
    if (f->parts.size() + 1 >= kAviSuperEntries) return AVIERR_FILEWRITE; // the index is full
    if (!reserve(f, f->end + closingBytes(f, n, true) + 24) || !closePart(f, s, true) ||
        !openPart(f)) {
      f->failed = true;
      return AVIERR_FILEWRITE;
    }
  }
  // The file after this frame and what closes its part.
  const bool odml = !f->parts.empty();
  std::uint64_t after = f->end + 8 + padded + closingBytes(f, f->part_frames.size() + 1, odml);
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
  if (f->riff_at == 0)
    f->index.push_back(
        AviIndexRecord{id, flags & AVIIF_KEYFRAME, DWORD(f->end - (f->movi_list + 8)), size});
  f->part_frames.push_back(AviFile::Frame{f->end, size, (flags & AVIIF_KEYFRAME) != 0});
  ++f->frames_total;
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
  const bool odml = !f->parts.empty();
  // The last part's closing bytes go where its frames end, into room
  // reserved with them; bytes of a frame whose write failed lie beyond it
  // and are cut off.
  bool whole = closePart(f, s, odml);
  s->info.dwLength = f->frames_total;
  if (odml) {
    // The super index over every part, and the whole count in dmlh.
    std::vector<unsigned char> indx(8 + kIndxData, 0);
    unsigned char* p = indx.data();
    putId(p, aviFourcc('i', 'n', 'd', 'x'), DWORD(kIndxData));
    aviPut16(p + 8, 4); // longs per entry
    p[10] = 0;
    p[11] = 0; // AVI_INDEX_OF_INDEXES
    aviPut32(p + 12, DWORD(f->parts.size()));
    const DWORD compression = aviGet32(s->format.data() + 16);
    aviPut32(p + 16,
             aviFrameId(s->number, !(compression == BI_RGB || compression == BI_BITFIELDS)));
    for (std::size_t i = 0; i < f->parts.size(); ++i) {
      unsigned char* e = p + 32 + 16 * i;
      aviPut32(e, DWORD(f->parts[i].index_at));
      aviPut32(e + 4, DWORD(f->parts[i].index_at >> 32));
      aviPut32(e + 8, f->parts[i].index_size);
      aviPut32(e + 12, f->parts[i].frames);
    }
    whole = aviWriteAt(f->fp, f->indx_at, indx.data(), indx.size()) && whole;
    std::vector<unsigned char> odmlList(8 + kOdmlData, 0);
    p = odmlList.data();
    putId(p, aviFourcc('L', 'I', 'S', 'T'), DWORD(kOdmlData));
    aviPut32(p + 8, aviFourcc('o', 'd', 'm', 'l'));
    putId(p + 12, aviFourcc('d', 'm', 'l', 'h'), DWORD(kDmlhData));
    aviPut32(p + 20, f->frames_total);
    whole = aviWriteAt(f->fp, f->odml_at, odmlList.data(), odmlList.size()) && whole;
  }
  unsigned char avih[kAvihSize], strh[kStrhSize];
  fillAvih(avih, f, s);
  fillStrh(strh, f, s);
  whole = aviWriteAt(f->fp, f->avih_at, avih, kAvihSize) && whole;
  whole = aviWriteAt(f->fp, f->strh_at, strh, kStrhSize) && whole;
  int fd = fileno(f->fp);
  if (fd < 0 || ftruncate(fd, off_t(f->end)) != 0) whole = false;
  if (!whole) f->failed = true;
}
