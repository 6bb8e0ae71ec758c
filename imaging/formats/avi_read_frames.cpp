// Reading AVI frames: the stream's format describes every frame (checked
// against the format's own size before anything is taken from it), and
// the decoder gives each frame as a packed bitmap that is checked against
// that description before its lines are copied.
#include "imaging/formats/avi_format.h"

#include "bivista/reason.h"

#include "imaging/zq_attrib.h"
#include "imaging/zq_counter.h"
#include "imaging/zq_line.h"
#include "imaging/zq_reason.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {
// Bits per pixel of the frames the decoder gives for this format: a DIB's
// own bit count, 24 for compressed frames; 0 for a bit count no bitmap has.
int decodedBits(const BITMAPINFOHEADER& h) {
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return 24;
  switch (h.biBitCount) {
  case 1:
  case 4:
  case 8:
  case 16:
  case 24:
  case 32: return h.biBitCount;
  default: return 0;
  }
}
} // namespace

int ZqFormatAvi::ReadImageInfo(int index) {
  next_frame = index;
  if (get_frame) {
    packed_bits = bits_per_pixel < 8 ? bits_per_pixel : 0;
    return ZQ_ERR_NONE;
  }
  LONG size = 0;
  if (AVIStreamReadFormat(stream, 0, nullptr, &size) != AVIERR_OK ||
      size < LONG(sizeof(BITMAPINFOHEADER)))
    return zqFail(ZQ_ERR_ACCESS, "the frame format cannot be read");
  auto* format = static_cast<unsigned char*>(std::malloc(std::size_t(size)));
  if (!format) return zqFail(ZQ_ERR_ACCESS, "out of memory for the frame format");
  LONG got = size;
  if (AVIStreamReadFormat(stream, 0, format, &got) != AVIERR_OK || got != size) {
    std::free(format);
    return zqFail(ZQ_ERR_ACCESS, "the frame format cannot be read");
  }
  BITMAPINFOHEADER h;
  std::memcpy(&h, format, sizeof h);
  int bits = decodedBits(h);
  if (h.biSize < sizeof h || h.biSize > DWORD(size) || h.biWidth <= 0 || h.biHeight == 0 ||
      h.biHeight == INT_MIN || bits == 0) {
    std::free(format);
    return zqFail(ZQ_ERR_DATA, "frame format header out of range");
  }
  width = h.biWidth;
  height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  zqAttribTableSet(attributes, "FPS", ZQ_FLOAT, 1, &frame_rate);
  file_data_type = ZQ_BYTE;
  if (bits > 8) {
    file_color_mode = ZQ_RGB | ZQ_PACKED | (bits == 32 ? ZQ_ALPHA : 0);
  } else {
    file_color_mode = ZQ_MAP;
    palette_count = 1 << bits;
    if (h.biClrUsed != 0 && h.biClrUsed < DWORD(palette_count)) palette_count = int(h.biClrUsed);
    // The palette must lie inside the format.
    if (std::uint64_t(h.biSize) + 4 * std::uint64_t(palette_count) > std::uint64_t(size)) {
      std::free(format);
      return zqFail(ZQ_ERR_DATA, "palette beyond the frame format");
    }
    const unsigned char* q = format + h.biSize;
    for (int i = 0; i < palette_count; ++i)
      palette[i] = zqColorEncode(q[4 * i + 2], q[4 * i + 1], q[4 * i]);
    if (bits < 8) packed_bits = bits;
  }
  std::free(format);
  if (h.biHeight < 0) file_color_mode |= ZQ_TOPDOWN;
  line_extra = 4;
  bits_per_pixel = bits;
  get_frame = AVIStreamGetFrameOpen(stream, nullptr);
  return get_frame ? ZQ_ERR_NONE : zqFail(ZQ_ERR_ACCESS, "no decompressor for the frames");
}

int ZqFormatAvi::ReadImageData(void* data) {
  zqCounterTotal(counter, height, "Reading AVI Frame...");
  if (!get_frame) return zqFail(ZQ_ERR_ACCESS, "no decompressor for the frames");
  LPVOID packed = AVIStreamGetFrame(get_frame, next_frame);
  if (!packed) {
    // The platform's words: the decoder's (libjpeg's) or the file's.
    const char* why = bvReason(BV_REASON_PLATFORM);
    return zqFailDetail(ZQ_ERR_ACCESS, "the frame cannot be decoded", why && *why ? why : nullptr);
  }
  ZqDib* ref = zqDibCreateReference(packed, nullptr);
  if (!ref) return zqFail(ZQ_ERR_ACCESS, "out of memory for the frame");
  // The frame must have the layout the description promised, or its lines
  // would not fit the line buffer.
  const BITMAPINFOHEADER* h = ref->header;
  LONG rows = h->biHeight < 0 ? -h->biHeight : h->biHeight;
  if (h->biWidth != width || rows != height || h->biBitCount != bits_per_pixel ||
      std::size_t(ref->line_bytes) > std::size_t(line_capacity)) {
    zqDibDestroy(ref);
    return zqFail(ZQ_ERR_ACCESS, "a frame of another layout than the stream's");
  }
  if (bits_per_pixel <= 8) {
    palette_count = ref->palette_count;
    ReadPalette(ref);
  } else if (bits_per_pixel == 16 || bits_per_pixel == 32) {
    InitMasks(ref);
  }
  for (int i = 0; i < height; ++i) {
    std::memcpy(line_buffer, ref->bits + std::size_t(i) * std::size_t(ref->line_bytes),
                std::size_t(ref->line_bytes));
    if (bits_per_pixel > 8) FixLine(bits_per_pixel);
    zqFileLineBufferRead(this, data, i, 0);
    if (!zqCounterInc(counter)) {
      zqDibDestroy(ref);
      return ZQ_ERR_STOPPED;
    }
  }
  zqDibDestroy(ref);
  ++next_frame;
  return ZQ_ERR_NONE;
}
