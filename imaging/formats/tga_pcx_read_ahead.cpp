// Read-ahead over a binary file stream for the run-length decoders.
#include "imaging/formats/tga_pcx_read_ahead.h"

#include "imaging/zq.h"
#include "imaging/zq_binfile.h"
#include "imaging/zq_reason.h"

#include <cstdlib>
#include <cstring>

ZqReadAhead::ZqReadAhead(ZqBinFile* bfile, std::size_t block)
    : bfile_(bfile), block_(block ? block : 1) {
  left_ = zqBinFileSize(bfile) - zqBinFilePosition(bfile);
  if (left_ < 0) left_ = 0;
}

ZqReadAhead::~ZqReadAhead() {
  std::free(data_);
}

bool ZqReadAhead::Refill(std::size_t n) {
  const std::size_t kept = len_ - pos_;
  if (kept && pos_) std::memmove(data_, data_ + pos_, kept);
  pos_ = 0;
  len_ = kept;
  const std::size_t want = n > block_ ? n : block_;
  if (want > capacity_) {
    auto* grown = static_cast<unsigned char*>(std::realloc(data_, want));
    if (!grown) {
      zqFail(ZQ_ERR_ACCESS, "out of memory for reading ahead");
      return false;
    }
    data_ = grown;
    capacity_ = want;
  }
  // What the stream's size still holds, up to the room left; at least the
  // bytes missing, so a stream that ends early fails on just those.
  std::size_t ahead = capacity_ - kept;
  if (std::int64_t(ahead) > left_) ahead = std::size_t(left_);
  if (ahead < n - kept) ahead = n - kept;
  const std::size_t got = zqBinFileRead(bfile_, data_ + kept, ahead, 1);
  left_ -= std::int64_t(got);
  if (left_ < 0) left_ = 0;
  len_ = kept + got;
  return len_ >= n;
}
