// Motion JPEG through libjpeg-turbo: one baseline JPEG picture per frame.
// The one decoder of the layer, for AVI frames and camera frames alike;
// camera frames often leave out the Huffman tables, and libjpeg then uses
// the standard ones. libjpeg's error exit jumps back to the frame that set
// it; no object with a destructor lives in those frames.
#include "platform/mjpeg.h"

#include "bivista/reason.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>

namespace {
struct JpegError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// libjpeg's own words go into the reason before the jump back.
void errorExit(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  bvFailDetail(BV_REASON_PLATFORM, 0, "the JPEG picture cannot be decoded", text);
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
void quiet(j_common_ptr) {}

void setupError(JpegError* e) {
  jpeg_std_error(&e->pub);
  e->pub.error_exit = errorExit;
  e->pub.output_message = quiet;
}

std::size_t memoryRow(int r, int height) {
  int rows = height < 0 ? -height : height;
  return std::size_t(height < 0 ? r : rows - 1 - r);
}
// Moves libjpeg's output into the caller's vector and frees it.
bool takeBuffer(unsigned char* buffer, unsigned long size, std::vector<unsigned char>* out) {
  try {
    out->assign(buffer, buffer + size);
  } catch (...) {
    std::free(buffer);
    return false;
  }
  std::free(buffer);
  return true;
}
} // namespace

int bvMjpegDecode(const unsigned char* data, size_t size, int width, int height,
                  unsigned char* rows, size_t stride, int topDown, int rgb) {
  // A picture larger than any file or camera buffer holds is refused before
  // libjpeg sees it.
  bvReasonClear(BV_REASON_PLATFORM);
  if (!data || !rows || width <= 0 || height <= 0 || stride < std::size_t(width) * 3u)
    return bvFail(BV_REASON_PLATFORM, 0, "no picture or no room for it");
  if (size < 4 || size > 0x7FFFFFFFu)
    return bvFailFormat(BV_REASON_PLATFORM, 0, "a JPEG picture of %zu bytes", size);
  jpeg_decompress_struct d;
  JpegError err;
  std::memset(&d, 0, sizeof d);
  setupError(&err);
  d.err = &err.pub;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&d);
    return false;
  }
  jpeg_create_decompress(&d);
  d.mem->max_memory_to_use = 64L * 1024 * 1024;
  jpeg_mem_src(&d, data, static_cast<unsigned long>(size));
  // Baseline pictures only, in a colour space that converts to RGB: a
  // progressive one is no Motion JPEG frame and would be decoded whole into
  // memory before its first row.
  const int header = jpeg_read_header(&d, TRUE);
  const char* refused = header != JPEG_HEADER_OK ? "the JPEG data holds no picture"
                        : d.progressive_mode     ? "a progressive JPEG is no Motion JPEG frame"
                        : d.jpeg_color_space != JCS_YCbCr && d.jpeg_color_space != JCS_RGB &&
                                d.jpeg_color_space != JCS_GRAYSCALE
                            ? "the JPEG picture's colours do not convert to RGB"
                            : nullptr;
  if (!refused && (d.image_width != JDIMENSION(width) || d.image_height != JDIMENSION(height))) {
    bvFailFormat(BV_REASON_PLATFORM, 0, "the JPEG picture is %u x %u, not %d x %d",
                 unsigned(d.image_width), unsigned(d.image_height), width, height);
    jpeg_destroy_decompress(&d);
    return false;
  }
  if (refused) {
    bvFail(BV_REASON_PLATFORM, 0, refused);
    jpeg_destroy_decompress(&d);
    return false;
  }
  d.out_color_space = rgb ? JCS_EXT_RGB : JCS_EXT_BGR;
  jpeg_start_decompress(&d);
  if (d.output_components != 3 || d.output_width != JDIMENSION(width) ||
      d.output_height != JDIMENSION(height)) {
    jpeg_destroy_decompress(&d);
    return bvFail(BV_REASON_PLATFORM, 0, "the JPEG picture decodes to another layout");
  }
  while (d.output_scanline < d.output_height) {
    const std::size_t r = d.output_scanline;
    JSAMPROW row = rows + (topDown ? r : std::size_t(height) - 1 - r) * stride;
    if (jpeg_read_scanlines(&d, &row, 1) != 1) {
      jpeg_destroy_decompress(&d);
      return bvFail(BV_REASON_PLATFORM, 0, "the JPEG data ends before the picture");
    }
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return true;
}

const char* bvMjpegFailReason(void) {
  return bvReason(BV_REASON_PLATFORM);
}

bool aviMjpegEncode(const unsigned char* bits, int width, int height, int bit_count, int quality,
                    std::vector<unsigned char>* out) {
  bvReasonClear(BV_REASON_PLATFORM);
  if (!bits || width <= 0 || height == 0 || (bit_count != 24 && bit_count != 32))
    return bvFail(BV_REASON_PLATFORM, 0, "no picture of 24 or 32 bits to encode");
  int rows = height < 0 ? -height : height;
  std::size_t line = (std::size_t(width) * std::size_t(bit_count) + 31) / 32 * 4;
  jpeg_compress_struct c;
  JpegError err;
  unsigned char* buffer = nullptr;
  unsigned long buffer_size = 0;
  std::memset(&c, 0, sizeof c);
  setupError(&err);
  c.err = &err.pub;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return false;
  }
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, &buffer, &buffer_size);
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(rows);
  c.input_components = bit_count / 8;
  c.in_color_space = bit_count == 24 ? JCS_EXT_BGR : JCS_EXT_BGRX;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
  // Tables fitted to each picture: smaller frames, and every reader ends
  // the scan exactly where the encoder did.
  c.optimize_coding = TRUE;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    int r = int(c.next_scanline);
    JSAMPROW row = const_cast<unsigned char*>(bits) + memoryRow(r, height) * line;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  if (!takeBuffer(buffer, buffer_size, out))
    return bvFail(BV_REASON_PLATFORM, 0, "no memory for the encoded picture");
  return true;
}
