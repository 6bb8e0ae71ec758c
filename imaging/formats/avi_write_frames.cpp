// Writing AVI frames: the first image information sets up the bitmap, the
// compressor and the stream (all of it or nothing: a failure takes back
// what was made, so later frames fail cleanly); each image data call
// appends one frame.
#include "imaging/formats/avi_format.h"

#include "imaging/zq_attrib.h"
#include "imaging/zq_counter.h"
#include "imaging/zq_line.h"
#include "imaging/zq_reason.h"

#include <cstring>

namespace {
// Feeds pictures into one video stream through Video for Windows. WriteImageInfo builds the bitmap
// dib, the compressor state compvars and the stream on the first frame; for later frames it merely
// compares size and colour space. WriteImageData then fills dib line by line, compresses it if
// compressing is set, and writes it at position image_count. A non-null dib marks the setup as
// done, so failWriteInfo has to clear it when a step fails.
DWORD handlerOf(const char* name) {
  if (zqStrEqual(name, "RLE")) return mmioFOURCC('M', 'R', 'L', 'E');
  if (zqStrEqual(name, "CINEPACK")) return mmioFOURCC('c', 'v', 'i', 'd');
  // Another name is taken as the code itself: up to four characters, with zero bytes behind a
  // shorter one, so "AB" gives 'A', 'B', 0, 0.
  char c[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4 && name[i]; ++i)
    c[i] = name[i];
  return mmioFOURCC(c[0], c[1], c[2], c[3]);
}

// A format's own size: its header and, for palette bitmaps, the colours.
LONG formatSize(const BITMAPINFO* info) {
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // A zero biClrUsed means the full palette: 8 bits with a 40-byte header give 40 + 4 * 256 = 1064
  // bytes. Above 8 bits there is no palette to count.
  DWORD colors = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : 1u << h.biBitCount) : 0;
  // Bit fields put three 4-byte masks where the colours would be.
  if (h.biCompression == BI_BITFIELDS) colors = 3;
  return LONG(h.biSize + 4 * colors);
}
} // namespace

// Takes back a partial setup and hands code through, so callers can return its result directly. A
// started sequence must end before ICCompressorFree releases the compressor it runs on, hence the
// flag. With dib and stream null again, WriteImageData refuses frames and the next WriteImageInfo
// starts from the beginning.
int ZqFormatAvi::failWriteInfo(int code, bool sequence_started) {
  if (sequence_started) ICSeqCompressFrameEnd(&compvars);
  ICCompressorFree(&compvars);
  compressing = 0;
  if (stream) AVIStreamRelease(stream);
  stream = nullptr;
  zqDibDestroy(dib);
  dib = nullptr;
  return code;
}

int ZqFormatAvi::WriteImageInfo() {
  // The low byte holds the colour space; flags such as ZQ_ALPHA lie outside it and are tested on
  // the whole mode.
  int space = user_color_mode & 0xFF;
  if (dib) {
    int w = dib->header->biWidth, h = dib->header->biHeight;
    return w == width && h == height && space == written_space
               ? ZQ_ERR_NONE
               : zqFail(ZQ_ERR_DATA, "a frame of another size or colour space than the first");
  }
  file_data_type = ZQ_BYTE;
  int bits = 8;
  if (space == ZQ_MAP || space == ZQ_GRAY || space == ZQ_BINARY) {
    file_color_mode = space;
  } else if (user_color_mode & ZQ_ALPHA) {
    file_color_mode = ZQ_RGB | ZQ_ALPHA | ZQ_PACKED;
    bits = 32;
    // Red sits at bits 16 to 23, green at 8 to 15 and blue at 0 to 7, which in little-endian
    // memory is the blue, green, red order of a DIB.
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    shifts[0] = 16, shifts[1] = 8, shifts[2] = 0;
  } else {
    file_color_mode = ZQ_RGB | ZQ_PACKED;
    bits = 24;
  }
  line_extra = 4;
  frame_rate = 15.0f;
  zqAttribTableGetFloat(attributes, "FPS", &frame_rate);
  // The rate is stored as frames per thousand seconds in 32 bits.
  if (!(frame_rate > 0.0f && frame_rate <= 4000000.0f))
    return zqFail(ZQ_ERR_DATA, "frame rate out of range");
  // An empty compression name counts as uncompressed, like "NONE".
  compressing = compression[0] && !zqStrEqual(compression, "NONE");
  bits_per_pixel = bits;
  dib = zqDibCreate(width, height, bits);
  if (!dib) return zqFail(ZQ_ERR_ACCESS, "out of memory for the frame bitmap");

  // Cleared for uncompressed streams too: failWriteInfo passes compvars to ICCompressorFree in
  // either case, and hic has to start out null for the test below.
  std::memset(&compvars, 0, sizeof compvars);
  if (compressing) {
    compvars.cbSize = LONG(sizeof compvars);
    if (zqStrEqual(compression, "CUSTOM")) {
      char title[] = "Choose Compression";
      if (!ICCompressorChoose(nullptr, ICMF_CHOOSE_DATARATE | ICMF_CHOOSE_KEYFRAME, dib->header,
                              nullptr, &compvars, title))
        return failWriteInfo(zqFail(ZQ_ERR_COMPRESSION, "no compressor chosen"), false);
    } else {
      // DataRate is given in kilobits and lDataRate takes kilobytes per second, so the default
      // 2400 becomes 300. A quality of -1 asks for the compressor's default.
      int key = 15, rate = 300 * 8, quality = -1;
      zqAttribTableGetInt(attributes, "KeyFrameRate", &key);
      zqAttribTableGetInt(attributes, "DataRate", &rate);
      zqAttribTableGetInt(attributes, "AVIQuality", &quality);
      compvars.dwFlags = ICMF_COMPVARS_VALID;
      compvars.fccType = ICTYPE_VIDEO;
      compvars.lKey = key;
      compvars.lDataRate = rate / 8;
      compvars.lQ = quality;
      compvars.fccHandler = handlerOf(compression);
      compvars.hic = ICOpen(ICTYPE_VIDEO, compvars.fccHandler, ICMODE_COMPRESS);
    }
    // A compressor that cannot be opened is no error: compressing drops to 0 and the stream is set
    // up for plain bitmaps. The steps below must therefore test compressing, not the compression
    // name.
    if (!compvars.hic) {
      ICCompressorFree(&compvars);
      compressing = 0;
    }
  }

  AVISTREAMINFOA info;
  std::memset(&info, 0, sizeof info);
  info.fccType = streamtypeVIDEO;
  // Frames per second are dwRate / dwScale: the default rate 15 is stored as 15000 / 1000.
  info.dwScale = 1000;
  info.dwRate = DWORD(frame_rate * 1000.0f);
  info.rcFrame = RECT{0, 0, width, height};
  info.fccHandler = compressing ? compvars.fccHandler : mmioFOURCC('D', 'I', 'B', ' ');
  info.dwQuality = compressing ? DWORD(compvars.lQ) : DWORD(-1);
  HRESULT made = AVIFileCreateStreamA(avi_file, &stream, &info);
  if (made != AVIERR_OK) {
    // failWriteInfo releases a stream that is not null, so the pointer must not keep a leftover
    // value here.
    stream = nullptr;
    return failWriteInfo(zqAviFail(ZQ_ERR_ACCESS, "the video stream cannot be created", made),
                         false);
  }
  HRESULT hr;
  if (compressing) {
    if (!ICSeqCompressFrameStart(&compvars, dib->info))
      return failWriteInfo(zqFail(ZQ_ERR_COMPRESSION, "the compressor cannot start"), false);
    // The compressor's output format, with its own size.
    hr = AVIStreamSetFormat(stream, 0, compvars.lpbiOut, formatSize(compvars.lpbiOut));
  } else {
    // The colours are taken from directly behind the header: 256 of them make 40 + 1024 bytes.
    hr = AVIStreamSetFormat(stream, 0, dib->header,
                            LONG(sizeof(BITMAPINFOHEADER)) + 4 * dib->palette_count);
  }
  if (hr != AVIERR_OK)
    return failWriteInfo(zqAviFail(ZQ_ERR_ACCESS, "the stream format cannot be set", hr),
                         compressing != 0);
  // Recorded once the whole setup has succeeded, as the measure for later frames.
  written_space = space;
  return ZQ_ERR_NONE;
}

int ZqFormatAvi::WriteImageData(const void* data) {
  // No stream: the image information failed or was never written.
  if (!dib || !stream) return zqFail(ZQ_ERR_ACCESS, "no video stream to write to");
  zqCounterTotal(counter, height, "Writing AVI Frame...");
  // Uncompressed palette frames can each bring their own colours, so the format is set again from
  // this frame's position on.
  if (bits_per_pixel <= 8 && !compressing) {
    WritePalette(dib);
    if (AVIStreamSetFormat(stream, image_count, dib->header,
                           LONG(sizeof(BITMAPINFOHEADER)) + 4 * dib->palette_count) != AVIERR_OK)
      return zqFail(ZQ_ERR_ACCESS, "the frame's palette cannot be set");
  }
  // The smaller of the two lengths, so neither buffer is overrun. With a line_size of 15 and
  // line_bytes of 16, 15 bytes are copied and the last one is zeroed.
  std::size_t copy = std::size_t(line_size) < std::size_t(dib->line_bytes)
                         ? std::size_t(line_size)
                         : std::size_t(dib->line_bytes);
  for (int i = 0; i < height; ++i) {
    zqFileLineBufferWrite(this, data, i, 0);
    if (bits_per_pixel > 8) FixLine(bits_per_pixel);
    unsigned char* row = dib->bits + std::size_t(i) * std::size_t(dib->line_bytes);
    std::memcpy(row, line_buffer, copy);
    std::memset(row + copy, 0, std::size_t(dib->line_bytes) - copy);
    // A stop leaves the stream as it was, since the frame is written after the loop and
    // image_count has not moved.
    if (!zqCounterInc(counter)) return ZQ_ERR_STOPPED;
  }
  LPVOID out = dib->bits;
  LONG size = LONG(dib->image_size);
  DWORD flags = 0;
  if (compressing) {
    BOOL key = FALSE;
    // size comes back as the compressed length. The returned buffer belongs to the compression
    // sequence and is not freed here.
    out = ICSeqCompressFrame(&compvars, 0, dib->bits, &key, &size);
    // Raw bits in a compressed stream would corrupt the file for every
    // reader; the frame is refused instead.
    if (!out) return zqFail(ZQ_ERR_ACCESS, "the compressor failed on the frame");
    if (key) flags = AVIIF_KEYFRAME;
  }
  HRESULT put = AVIStreamWrite(stream, image_count, 1, out, size, flags, nullptr, nullptr);
  if (put != AVIERR_OK) return zqAviFail(ZQ_ERR_ACCESS, "the frame cannot be written", put);
  // Advanced after a successful write, so a failed frame leaves no gap in the positions.
  ++image_count;
  return ZQ_ERR_NONE;
}
