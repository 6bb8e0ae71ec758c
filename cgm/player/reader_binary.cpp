// The binary element reader: one call reads one element (header, long form,
// every partition joined, padding), reports progress, hands it to its
// handler by class and id, and skips what the handler left. No partition
// may demand more bytes than the file still holds, so a hostile length ends
// the play before any buffer grows.
#include <cstdio>
#include <cstdlib>

#include "cgm/player/elements.h"
#include "cgm/player/reader_binary.h"

namespace {

int readWord(FILE* f, uint32_t* word) {
  const int hi = getc_unlocked(f);
  if (hi == EOF) return 1;
  const int lo = getc_unlocked(f);
  if (lo == EOF) return 1;
  *word = (static_cast<uint32_t>(hi) << 8) | static_cast<uint32_t>(lo);
  return 0;
}

// Bytes left in the file behind the current position.
int64_t bytesLeft() {
  const long pos = ftell(cgmPlayer.file);
  if (pos < 0) return 0;
  return static_cast<int64_t>(cgmPlayer.fileSize) - pos;
}

// Reads one partition of len bytes behind the data already held, and its
// padding byte when len is odd.
int readPartition(int64_t len) {
  CgmPlayer& p = cgmPlayer;
  if (len == 0) return 0;
  const int64_t need = static_cast<int64_t>(p.paramLength) + len;
  if (need > p.paramCapacity && len > bytesLeft()) return 1;
  if (cgmBinReserve(need)) return 1;
  if (fread(p.params + p.paramLength, 1, static_cast<size_t>(len), p.file) !=
      static_cast<size_t>(len))
    return 1;
  p.paramLength = static_cast<int32_t>(need);
  if ((len & 1) && getc_unlocked(p.file) == EOF) return 1;
  return 0;
}

} // namespace

int cgmBinReserve(int64_t need) {
  CgmPlayer& p = cgmPlayer;
  if (need <= p.paramCapacity) return 0;
  if (need > INT32_MAX) return 1;
  int64_t capacity = static_cast<int64_t>(p.paramCapacity) * 2;
  if (capacity < need) capacity = need;
  if (capacity > INT32_MAX) capacity = INT32_MAX;
  void* grown = std::realloc(p.params, static_cast<size_t>(capacity));
  if (!grown) return 1;
  p.params = static_cast<unsigned char*>(grown);
  p.paramCapacity = static_cast<int32_t>(capacity);
  return 0;
}

int cgmBinReadElement() {
  CgmPlayer& p = cgmPlayer;
  if (p.paramPos != p.paramLength) return 1;
  p.paramPos = 0;
  p.paramLength = 0;
  uint32_t header;
  if (readWord(p.file, &header)) return 1;
  const int cls = static_cast<int>(header >> 12);
  const int id = static_cast<int>((header >> 5) & 0x7F);
  uint32_t len = header & 0x1F;
  bool more = false;
  if (len == 31) {
    uint32_t word;
    if (readWord(p.file, &word)) return 1;
    more = (word & 0x8000) != 0;
    len = word & 0x7FFF;
  }
  if (len != 0) {
    if (readPartition(len)) return 1;
    while (more) {
      uint32_t word;
      if (readWord(p.file, &word)) return 1;
      more = (word & 0x8000) != 0;
      if (readPartition(word & 0x7FFF)) return 1;
    }
  }
  cgmReportProgress();
  if (cgmDispatch(cls, id)) return 1;
  // A handler that read past the end keeps paramPos there, which the next
  // call notices.
  if (p.paramPos < p.paramLength) p.paramPos = p.paramLength;
  return 0;
}

int cgmDispatch(int cls, int id) {
  const CgmElement* e = cgmElementByCode(cls, id);
  if (!e || !e->run) {
    cgmBinSkipRest();
    return 0;
  }
  const int result = e->run(*e, cgmBinarySource);
  if (result == -1) {
    cgmPlayer.stopped = 1;
    return 1;
  }
  if (result != 0) {
    char what[64];
    std::snprintf(what, sizeof what, "the element of class %d, id %d, could not be read", cls, id);
    cgmPlayBroken(what);
    cgmBinSkipRest();
  }
  return 0;
}

void cgmBinSkipRest() {
  cgmPlayer.paramPos = cgmPlayer.paramLength;
}

int cgmReportProgress() {
  if (cgmPlayer.fileSize <= 0) return 0;
  const long pos = ftell(cgmPlayer.file);
  if (pos < 0) return 0;
  cgmCallProgress(pos * 100.0 / static_cast<double>(cgmPlayer.fileSize));
  return 0;
}
