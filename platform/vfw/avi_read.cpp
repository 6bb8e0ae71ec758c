// Reading RIFF AVI files: a walk of the chunks in which every size is held
// against the list that contains it and the file's real length, the
// header list's streams, and for each video stream the frames found in the
// idx1 index (or, without a usable index, in the movi list itself). An
// OpenDML file (AVI 2.0) goes on past its first RIFF in RIFF AVIX parts:
// its frames come from the super index and the standard indexes it lists,
// or, without usable ones, from the first RIFF and a walk of every part's
// movi list. Only frames whose chunk lies wholly inside the file are kept,
// so the frame count a caller sees is what the file holds.
#include "platform/vfw/avi_internal.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr DWORD kRiff = aviFourcc('R', 'I', 'F', 'F');
constexpr DWORD kList = aviFourcc('L', 'I', 'S', 'T');
constexpr std::size_t kMaxFormat = 1 << 20;
constexpr std::size_t kMaxStreams = 100;

struct Chunk {
  DWORD id, size;
  std::uint64_t data;
};

// The chunk at pos inside [pos, stop); false when not even its header fits.
bool chunkAt(std::FILE* fp, std::uint64_t pos, std::uint64_t stop, Chunk* c) {
  if (pos + 8 > stop) return false;
  unsigned char h[8];
  if (!aviReadAt(fp, pos, h, 8)) return false;
  c->id = aviGet32(h);
  c->size = aviGet32(h + 4);
  c->data = pos + 8;
  return true;
}

std::uint64_t nextChunk(const Chunk& c) {
  return c.data + c.size + (c.size & 1);
}

HRESULT parseStrl(AviFile* f, std::uint64_t pos, std::uint64_t stop) {
  auto* s = new AviStream;
  s->file = f;
  s->number = int(f->streams.size());
  f->streams.push_back(s);
  Chunk c;
  while (chunkAt(f->fp, pos, stop, &c)) {
    if (c.data + c.size > stop) return AVIERR_FILEREAD;
    if (c.id == aviFourcc('s', 't', 'r', 'h')) {
      if (c.size < 48) return AVIERR_FILEREAD;
      unsigned char h[56] = {};
      if (!aviReadAt(f->fp, c.data, h, c.size < 56 ? c.size : 56)) return AVIERR_FILEREAD;
      AVISTREAMINFOA& in = s->info;
      in.fccType = aviGet32(h);
      in.fccHandler = aviGet32(h + 4);
      in.dwFlags = aviGet32(h + 8);
      in.wPriority = aviGet16(h + 12);
      in.wLanguage = aviGet16(h + 14);
      in.dwInitialFrames = aviGet32(h + 16);
      in.dwScale = aviGet32(h + 20);
      in.dwRate = aviGet32(h + 24);
      in.dwStart = aviGet32(h + 28);
      in.dwLength = aviGet32(h + 32);
      in.dwSuggestedBufferSize = aviGet32(h + 36);
      in.dwQuality = aviGet32(h + 40);
      in.dwSampleSize = aviGet32(h + 44);
      in.rcFrame.left = short(aviGet16(h + 48));
      in.rcFrame.top = short(aviGet16(h + 50));
      in.rcFrame.right = short(aviGet16(h + 52));
      in.rcFrame.bottom = short(aviGet16(h + 54));
    } else if (c.id == aviFourcc('s', 't', 'r', 'f')) {
      if (c.size > kMaxFormat) return AVIERR_FILEREAD;
      s->format.resize(c.size);
      if (c.size && !aviReadAt(f->fp, c.data, s->format.data(), c.size)) return AVIERR_FILEREAD;
    } else if (c.id == aviFourcc('i', 'n', 'd', 'x')) {
      s->indx_at = c.data;
      s->indx_size = c.size;
    } else if (c.id == aviFourcc('s', 't', 'r', 'n')) {
      std::size_t n = c.size < 63 ? c.size : 63;
      char name[64] = {};
      if (!aviReadAt(f->fp, c.data, name, n)) return AVIERR_FILEREAD;
      std::memcpy(s->info.szName, name, sizeof name);
      s->info.szName[63] = 0;
    }
    pos = nextChunk(c);
  }
  return AVIERR_OK;
}

HRESULT parseHdrl(AviFile* f, std::uint64_t pos, std::uint64_t stop) {
  Chunk c;
  while (chunkAt(f->fp, pos, stop, &c)) {
    if (c.data + c.size > stop) return AVIERR_FILEREAD;
    if (c.id == kList && c.size >= 4) {
      unsigned char t[4];
      if (!aviReadAt(f->fp, c.data, t, 4)) return AVIERR_FILEREAD;
      if (aviGet32(t) == aviFourcc('s', 't', 'r', 'l')) {
        if (f->streams.size() >= kMaxStreams) return AVIERR_FILEREAD;
        HRESULT hr = parseStrl(f, c.data + 4, c.data + c.size);
        if (hr != AVIERR_OK) return hr;
      }
    }
    pos = nextChunk(c);
  }
  return AVIERR_OK;
}

struct Movi {
  bool found = false;
  std::uint64_t fourcc = 0, end = 0;
  bool have_index = false;
  std::uint64_t index = 0, index_size = 0;
};

bool frameFits(const AviFile* f, std::uint64_t header, DWORD size) {
  return header + 8 + std::uint64_t(size) <= f->file_size;
}

// Which base the index offsets count from: the 'movi' fourcc (the usual
// form) or the start of the file. 1 when neither points at its chunk.
std::uint64_t indexBase(const AviFile* f, const Movi& m, const std::vector<unsigned char>& idx,
                        bool* ok) {
  *ok = false;
  for (std::size_t i = 0; i + 16 <= idx.size(); i += 16) {
    DWORD id = aviGet32(&idx[i]);
    if (aviFrameStream(id) < 0) continue;
    DWORD offset = aviGet32(&idx[i + 8]);
    for (std::uint64_t base : {m.fourcc, std::uint64_t(0)}) {
      unsigned char h[8];
      if (base + offset + 8 <= f->file_size && aviReadAt(f->fp, base + offset, h, 8) &&
          aviGet32(h) == id) {
        *ok = true;
        return base;
      }
    }
    return 1;
  }
  return 1;
}

void framesFromIndex(AviFile* f, const Movi& m, const std::vector<unsigned char>& idx,
                     std::uint64_t base) {
  for (std::size_t i = 0; i + 16 <= idx.size(); i += 16) {
    DWORD id = aviGet32(&idx[i]);
    int n = aviFrameStream(id);
    if (n < 0 || std::size_t(n) >= f->streams.size()) continue;
    AviStream* s = f->streams[std::size_t(n)];
    if (s->info.fccType != streamtypeVIDEO) continue;
    std::uint64_t header = base + aviGet32(&idx[i + 8]);
    DWORD size = aviGet32(&idx[i + 12]);
    if (header < m.fourcc || !frameFits(f, header, size)) continue;
    s->frames.push_back(AviChunkRef{header, id, size, aviGet32(&idx[i + 4])});
  }
}

void framesFromScan(AviFile* f, const Movi& m) {
  // The movi list, descending once into 'rec ' lists.
  std::uint64_t pos = m.fourcc + 4, stop = m.end, outer_pos = 0, outer_stop = 0;
  bool inner = false;
  for (;;) {
    Chunk c;
    if (!chunkAt(f->fp, pos, stop, &c)) {
      if (!inner) return;
      inner = false;
      pos = outer_pos;
      stop = outer_stop;
      continue;
    }
    unsigned char t[4];
    if (!inner && c.id == kList && c.size >= 4 && aviReadAt(f->fp, c.data, t, 4) &&
        aviGet32(t) == aviFourcc('r', 'e', 'c', ' ')) {
      inner = true;
      outer_pos = nextChunk(c);
      outer_stop = stop;
      pos = c.data + 4;
      stop = c.data + c.size < stop ? c.data + c.size : stop;
      continue;
    }
    if (c.data + c.size > stop) return;
    int n = aviFrameStream(c.id);
    if (n >= 0 && std::size_t(n) < f->streams.size() &&
        f->streams[std::size_t(n)]->info.fccType == streamtypeVIDEO)
      f->streams[std::size_t(n)]->frames.push_back(AviChunkRef{pos, c.id, c.size, AVIIF_KEYFRAME});
    pos = nextChunk(c);
  }
}

// The frames of a stream's standard indexes, as its super index lists
// them; false (and no frames) when the super index or any standard index
// it lists is not usable, so that the file is walked instead.
constexpr std::size_t kMaxIndexChunk = std::size_t(64) << 20;

bool framesFromSuperIndex(AviFile* f, AviStream* s) {
  if (!s->indx_at || s->indx_size < 24) return false;
  std::vector<unsigned char> sup(s->indx_size < kMaxIndexChunk ? s->indx_size : kMaxIndexChunk);
  if (!aviReadAt(f->fp, s->indx_at, sup.data(), sup.size())) return false;
  if (aviGet16(&sup[0]) != 4 || sup[3] != 0) return false; // not an index of indexes
  const std::size_t parts = aviGet32(&sup[4]);
  if (parts == 0 || parts > (sup.size() - 24) / 16) return false;
  std::vector<AviChunkRef> frames;
  for (std::size_t i = 0; i < parts; ++i) {
    const unsigned char* e = &sup[24 + 16 * i];
    const std::uint64_t at = std::uint64_t(aviGet32(e)) | std::uint64_t(aviGet32(e + 4)) << 32;
    unsigned char h[8];
    // A part cut short before its index (the disk filled): the walk finds
    // its whole frames.
    if (at > f->file_size || f->file_size - at < 8 + 24 || !aviReadAt(f->fp, at, h, 8))
      return false;
    const DWORD size = aviGet32(h + 4);
    if ((aviGet32(h) & 0xFFFF) != (aviFourcc('i', 'x', '0', '0') & 0xFFFF) || size < 24 ||
        size > kMaxIndexChunk)
      return false;
    const std::uint64_t avail = f->file_size - at - 8;
    std::vector<unsigned char> ix(size < avail ? size : std::size_t(avail));
    if (!aviReadAt(f->fp, at + 8, ix.data(), ix.size())) return false;
    if (aviGet16(&ix[0]) != 2 || ix[3] != 1) return false; // not an index of chunks
    const DWORD id = aviGet32(&ix[8]);
    const std::uint64_t base = std::uint64_t(aviGet32(&ix[12])) | std::uint64_t(aviGet32(&ix[16]))
                                                                      << 32;
    const std::size_t n = std::min<std::size_t>(aviGet32(&ix[4]), (ix.size() - 24) / 8);
    for (std::size_t k = 0; k < n; ++k) {
      const DWORD off = aviGet32(&ix[24 + 8 * k]), sz = aviGet32(&ix[28 + 8 * k]);
      const DWORD bytes = sz & 0x7FFFFFFFu;
      // The entry points at the frame's data, after its 8-byte header.
      if (base + off < 8 || base + off > f->file_size) continue;
      const std::uint64_t header = base + off - 8;
      if (!frameFits(f, header, bytes)) continue;
      frames.push_back(
          AviChunkRef{header, id, bytes, (sz & 0x80000000u) ? 0u : DWORD(AVIIF_KEYFRAME)});
    }
  }
  if (frames.empty()) return false;
  s->frames = std::move(frames);
  return true;
}

} // namespace

bool aviReadAt(std::FILE* fp, std::uint64_t offset, void* buffer, std::size_t size) {
  if (offset > std::uint64_t(INT64_MAX)) return false;
  if (fseeko(fp, off_t(offset), SEEK_SET) != 0) return false;
  return std::fread(buffer, 1, size, fp) == size;
}

HRESULT aviParseFile(AviFile* f) {
  if (fseeko(f->fp, 0, SEEK_END) != 0) return AVIERR_FILEREAD;
  off_t length = ftello(f->fp);
  if (length < 0) return AVIERR_FILEREAD;
  f->file_size = std::uint64_t(length);
  unsigned char h[12];
  if (f->file_size < 12 || !aviReadAt(f->fp, 0, h, 12) || aviGet32(h) != kRiff)
    return REGDB_E_CLASSNOTREG;
  if (aviGet32(h + 8) != aviFourcc('A', 'V', 'I', ' ')) return AVIERR_BADFORMAT;
  std::uint64_t end = 8 + std::uint64_t(aviGet32(h + 4));
  if (end > f->file_size) end = f->file_size;

  bool hdrl = false;
  Movi m;
  Chunk c;
  for (std::uint64_t pos = 12; chunkAt(f->fp, pos, end, &c); pos = nextChunk(c)) {
    std::uint64_t avail = end - c.data;
    if (c.id == kList && c.size >= 4 && avail >= 4) {
      unsigned char t[4];
      if (!aviReadAt(f->fp, c.data, t, 4)) return AVIERR_FILEREAD;
      DWORD type = aviGet32(t);
      if (type == aviFourcc('h', 'd', 'r', 'l') && !hdrl) {
        if (c.size > avail) return AVIERR_FILEREAD;
        HRESULT hr = parseHdrl(f, c.data + 4, c.data + c.size);
        if (hr != AVIERR_OK) return hr;
        hdrl = true;
      } else if (type == aviFourcc('m', 'o', 'v', 'i') && !m.found) {
        m.found = true;
        m.fourcc = c.data;
        m.end = c.size > avail ? end : c.data + c.size;
      }
    } else if (c.id == aviFourcc('i', 'd', 'x', '1') && !m.have_index) {
      m.have_index = true;
      m.index = c.data;
      m.index_size = (c.size < avail ? c.size : avail) / 16 * 16;
    }
    if (c.size > avail) break; // cut short: nothing follows
  }
  if (!hdrl || !m.found) return AVIERR_FILEREAD;

  // OpenDML parts after the first RIFF: each RIFF AVIX with its movi list.
  std::vector<Movi> parts;
  for (std::uint64_t pos = end + (end & 1); parts.size() < 100000;) {
    unsigned char r[12];
    if (pos + 12 > f->file_size || !aviReadAt(f->fp, pos, r, 12) || aviGet32(r) != kRiff ||
        aviGet32(r + 8) != aviFourcc('A', 'V', 'I', 'X'))
      break;
    std::uint64_t stop = pos + 8 + std::uint64_t(aviGet32(r + 4));
    if (stop > f->file_size) stop = f->file_size;
    for (std::uint64_t at = pos + 12; chunkAt(f->fp, at, stop, &c); at = nextChunk(c)) {
      unsigned char t[4];
      if (c.id == kList && c.size >= 4 && aviReadAt(f->fp, c.data, t, 4) &&
          aviGet32(t) == aviFourcc('m', 'o', 'v', 'i')) {
        Movi x;
        x.found = true;
        x.fourcc = c.data;
        x.end = c.data + c.size < stop ? c.data + c.size : stop;
        parts.push_back(x);
        break;
      }
    }
    pos = stop + (stop & 1);
  }

  bool super = false;
  for (AviStream* s : f->streams)
    if (s->info.fccType == streamtypeVIDEO && framesFromSuperIndex(f, s)) super = true;
  bool indexed = super;
  if (!super && m.have_index && m.index_size > 0) {
    std::vector<unsigned char> idx(m.index_size);
    if (aviReadAt(f->fp, m.index, idx.data(), idx.size())) {
      std::uint64_t base = indexBase(f, m, idx, &indexed);
      if (indexed) framesFromIndex(f, m, idx, base);
    }
  }
  if (!indexed) framesFromScan(f, m);
  if (!super)
    for (const Movi& x : parts)
      framesFromScan(f, x);
  for (AviStream* s : f->streams)
    if (s->info.fccType == streamtypeVIDEO) s->info.dwLength = DWORD(s->frames.size());
  return AVIERR_OK;
}
