// Bytes of a stream read ahead in blocks, for the TGA and PCX decoders,
// which take a byte or a pixel at a time: one stream call per block rather
// than per byte. A block never reaches past the stream's size as it was when
// reading began, so the stream meets a short read only where the data really
// ends, and then fails as a read of just the missing bytes would.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZqBinFile;

class ZqReadAhead {
public:
  // Reads from the stream's current position in blocks of `block` bytes
  // (at least 1).
  ZqReadAhead(ZqBinFile* bfile, std::size_t block);
  ~ZqReadAhead();
  ZqReadAhead(const ZqReadAhead&) = delete;
  ZqReadAhead& operator=(const ZqReadAhead&) = delete;

  // Makes n bytes available at Data(); false when the stream has fewer (its
  // reason recorded) or memory runs out.
  bool Need(std::size_t n) { return len_ - pos_ >= n || Refill(n); }
  const unsigned char* Data() const { return data_ + pos_; }
  void Skip(std::size_t n) { pos_ += n; }
  bool Byte(unsigned char* c) {
    if (!Need(1)) return false;
    *c = data_[pos_++];
    return true;
  }

private:
  bool Refill(std::size_t n);

  ZqBinFile* bfile_;
  unsigned char* data_ = nullptr;
  std::size_t pos_ = 0, len_ = 0, capacity_ = 0, block_;
  std::int64_t left_; // bytes of the stream not read yet, as far as its size says
};
