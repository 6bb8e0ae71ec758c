// The frame decoder of a video stream: each frame chunk becomes one packed
// bitmap (header, palette or masks, bits). DIB frames keep the stream's own
// layout; Motion JPEG frames become 24-bit BGR in the stream's row order.
// The layout is fixed when the decoder opens, from a checked format, so a
// frame never writes outside the output it was sized for.
#include "platform/vfw/avi_internal.h"

#include "bivista/reason.h"

#include <cerrno>

#include <cstring>
#include <new>

namespace {
constexpr std::int64_t kMaxSide = 1 << 16;
// Caps the picture at 1 GiB, which also lets its size fit the DWORD biSizeImage. The side limit
// alone would allow 65536 x 65536 at 32 bits, or 16 GiB.
constexpr std::uint64_t kMaxImage = std::uint64_t(1) << 30;

// Fills in the sizes that the output buffer and every later frame rely on. False means the format
// is refused, and g may then be partly filled.
bool layoutFrom(AviGetFrame* g, const std::vector<unsigned char>& fmt) {
  if (fmt.size() < sizeof(BITMAPINFOHEADER)) return false;
  BITMAPINFOHEADER h;
  std::memcpy(&h, fmt.data(), sizeof h);
  if (h.biSize < sizeof h || h.biSize > fmt.size()) return false;
  // The lower bound on the height also makes it possible to negate it below without overflow.
  if (h.biWidth <= 0 || h.biWidth > kMaxSide || h.biHeight == 0 || h.biHeight < -kMaxSide ||
      h.biHeight > kMaxSide)
    return false;
  g->width = h.biWidth;
  g->height = h.biHeight;
  if (aviIsMjpeg(h.biCompression)) {
    g->mjpeg = true;
    g->bits = 24;
    g->colors = 0;
  } else {
    if (!aviFormatIsDib(h)) return false;
    g->bits = h.biBitCount;
    if (h.biCompression == BI_BITFIELDS) {
      // Three 4-byte masks must follow the header, so a 40-byte header needs a format of at least
      // 52 bytes.
      if (fmt.size() < std::size_t(h.biSize) + 12) return false;
      g->colors = 3;
    } else if (h.biBitCount <= 8) {
      int full = 1 << h.biBitCount;
      // A count of 0, or one too large for the depth, means the full palette: at 8 bits, biClrUsed
      // 16 gives 16 colours, while 0 or 300 gives 256.
      g->colors = h.biClrUsed > 0 && h.biClrUsed < DWORD(full) ? int(h.biClrUsed) : full;
    }
  }
  std::int64_t rows = g->height < 0 ? -std::int64_t(g->height) : g->height;
  // Rows are padded to a multiple of 4 bytes. Five pixels at 24 bits are 120 bits; (120 + 31) / 32
  // gives 4 words, so 16 bytes.
  g->line_bytes = (std::uint64_t(g->width) * std::uint64_t(g->bits) + 31) / 32 * 4;
  g->image_bytes = g->line_bytes * std::uint64_t(rows);
  return g->image_bytes <= kMaxImage;
}

// Needs a layout accepted by layoutFrom and an output already sized and zeroed. The header written
// is a plain 40-byte one even when the stream's is longer, so colours always start at the same
// offset.
void fillHeader(AviGetFrame* g, const std::vector<unsigned char>& fmt) {
  BITMAPINFOHEADER src;
  std::memcpy(&src, fmt.data(), sizeof src);
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = g->width;
  h.biHeight = g->height;
  h.biPlanes = 1;
  h.biBitCount = WORD(g->bits);
  h.biCompression = g->mjpeg ? BI_RGB : src.biCompression;
  h.biSizeImage = DWORD(g->image_bytes);
  h.biXPelsPerMeter = src.biXPelsPerMeter;
  h.biYPelsPerMeter = src.biYPelsPerMeter;
  h.biClrUsed = g->bits <= 8 ? DWORD(g->colors) : 0;
  unsigned char* out = g->output.data();
  std::memcpy(out, &h, sizeof h);
  // Colours (or masks) that the format holds; missing entries stay zero.
  std::size_t want = std::size_t(g->colors) * 4;
  // Cannot wrap below zero, since layoutFrom has checked biSize against the format's size.
  std::size_t have = fmt.size() - src.biSize;
  if (want) std::memcpy(out + sizeof h, fmt.data() + src.biSize, want < have ? want : have);
}
} // namespace

// Run-length encoded bitmaps are refused because AVIStreamGetFrame copies DIB frames as they are
// and expects image_bytes of them.
bool aviFormatIsDib(const BITMAPINFOHEADER& h) {
  if (h.biCompression == BI_RGB)
    return h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 16 ||
           h.biBitCount == 24 || h.biBitCount == 32;
  if (h.biCompression == BI_BITFIELDS) return h.biBitCount == 16 || h.biBitCount == 32;
  return false;
}

bool aviIsMjpeg(DWORD c) {
  return c == aviFourcc('M', 'J', 'P', 'G') || c == aviFourcc('m', 'j', 'p', 'g');
}

// The wanted header is only compared, never converted to: width, signed height and bit depth must
// equal the stream's, or the result is null.
PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM s, const BITMAPINFOHEADER* wanted) {
  if (!s || s->file->writing || s->info.fccType != streamtypeVIDEO) return nullptr;
  AviGetFrame* g = new (std::nothrow) AviGetFrame;
  if (!g) return nullptr;
  try {
    if (!layoutFrom(g, s->format) ||
        (wanted && (wanted->biWidth != g->width || wanted->biHeight != g->height ||
                    wanted->biBitCount != g->bits))) {
      delete g;
      return nullptr;
    }
    // One buffer serves all frames. An 8-bit 320 x 240 picture takes 40 + 1024 + 76800 = 77864
    // bytes.
    g->output.assign(sizeof(BITMAPINFOHEADER) + std::size_t(g->colors) * 4 + g->image_bytes, 0);
    fillHeader(g, s->format);
  } catch (...) {
    delete g;
    return nullptr;
  }
  // References are taken after the last step that can fail, so the failure paths above need only
  // delete g.
  g->stream = s;
  ++s->refs;
  ++s->file->refs;
  return g;
}

// The result points into the decoder's own output: the next decoded frame overwrites it and
// AVIStreamGetFrameClose frees it. On failure it is null and the reason is recorded.
LPVOID AVIStreamGetFrame(PGETFRAME g, LONG position) {
  bvReasonClear(BV_REASON_PLATFORM);
  if (!g || position < 0 || std::size_t(position) >= g->stream->frames.size())
    return bvFail(BV_REASON_PLATFORM, 0, "no such frame"), nullptr;
  const AviChunkRef& ref = g->stream->frames[std::size_t(position)];
  AviFile* f = g->stream->file;
  unsigned char head[8];
  if (!aviReadAt(f->fp, ref.header, head, 8))
    return bvFailErrno(BV_REASON_PLATFORM, 0, "the frame cannot be read", errno), nullptr;
  // An idx1 or standard index entry is checked only for lying inside the file, so the chunk's real
  // header is compared before its data is used.
  if (aviGet32(head) != ref.id || aviGet32(head + 4) != ref.size)
    return bvFail(BV_REASON_PLATFORM, 0, "the frame's chunk is not where the index says"), nullptr;
  unsigned char* header = g->output.data();
  unsigned char* bits = header + sizeof(BITMAPINFOHEADER) + std::size_t(g->colors) * 4;
  // An empty chunk repeats the previous picture (a dropped frame).
  if (ref.size == 0)
    return g->have_output
               ? header
               : (bvFail(BV_REASON_PLATFORM, 0, "an empty first frame repeats no picture"),
                  nullptr);
  if (g->mjpeg) {
    try {
      // The buffer is kept between frames, so its memory is reused.
      g->chunk.resize(ref.size);
    } catch (...) {
      return bvFail(BV_REASON_PLATFORM, 0, "no memory for the frame"), nullptr;
    }
    if (!aviReadAt(f->fp, ref.header + 8, g->chunk.data(), ref.size))
      return bvFailErrno(BV_REASON_PLATFORM, 0, "the frame cannot be read", errno), nullptr;
    // A DIB of negative height is stored top row first.
    const int rows = g->height < 0 ? -g->height : g->height;
    if (!bvMjpegDecode(g->chunk.data(), ref.size, g->width, rows, bits, std::size_t(g->line_bytes),
                       g->height < 0, false))
      return nullptr; // the decoder said why
  } else {
    // A longer chunk is accepted and its extra bytes are ignored. At 5 x 2 pixels and 24 bits a
    // picture needs 32 bytes, so a chunk of 30 is refused.
    if (ref.size < g->image_bytes)
      return bvFailFormat(BV_REASON_PLATFORM, 0,
                          "the frame holds %u bytes of the %llu a picture needs",
                          unsigned(ref.size), (unsigned long long)g->image_bytes),
             nullptr;
    if (!aviReadAt(f->fp, ref.header + 8, bits, std::size_t(g->image_bytes)))
      return bvFailErrno(BV_REASON_PLATFORM, 0, "the frame cannot be read", errno), nullptr;
  }
  // Set only once a picture is complete, which is what lets a later empty chunk repeat it.
  g->have_output = true;
  return header;
}

HRESULT AVIStreamGetFrameClose(PGETFRAME g) {
  if (!g) return AVIERR_BADHANDLE;
  // Gives back both the stream and the file reference taken at opening, which may close the file
  // if the caller has released everything else.
  AVIStreamRelease(g->stream);
  delete g;
  return AVIERR_OK;
}
