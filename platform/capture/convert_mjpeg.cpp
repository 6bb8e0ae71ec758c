// Motion JPEG frames through libjpeg-turbo. Camera frames often leave out the
// Huffman tables; the decoder then uses the standard ones. libjpeg reports
// fatal errors through error_exit, which jumps back here: nothing with a
// destructor lives in the frame that calls setjmp.
#include "platform/capture/convert_mjpeg.h"
#include "platform/capture_convert.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

struct ErrorJump {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void onError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorJump*>(cinfo->err)->jump, 1);
}

void onMessage(j_common_ptr) {} // warnings stay silent

} // namespace

int bvConvertMjpeg(const uint8_t* src, size_t n, int width, int height, uint8_t* dst, bool rgb) {
  if (n < 4 || n > 0x7fffffffu) return 0;
  jpeg_decompress_struct cinfo;
  ErrorJump err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = onError;
  err.mgr.output_message = onMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, src, static_cast<unsigned long>(n));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK ||
      cinfo.image_width != static_cast<JDIMENSION>(width) ||
      cinfo.image_height != static_cast<JDIMENSION>(height)) {
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  cinfo.out_color_space = rgb ? JCS_EXT_RGB : JCS_EXT_BGR;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_width != static_cast<JDIMENSION>(width) ||
      cinfo.output_height != static_cast<JDIMENSION>(height) || cinfo.output_components != 3) {
    jpeg_destroy_decompress(&cinfo);
    return 0;
  }
  const size_t row = static_cast<size_t>(width) * 3u;
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW line = dst + row * (static_cast<size_t>(height) - 1u - cinfo.output_scanline);
    if (jpeg_read_scanlines(&cinfo, &line, 1) != 1) break;
  }
  const int whole = cinfo.output_scanline == cinfo.output_height;
  if (whole)
    jpeg_finish_decompress(&cinfo);
  else
    jpeg_abort_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return whole ? 1 : 0;
}
