// The display's pixels. Surfaces hold 0x00RRGGBB words; a 24-bit true
// colour server in this machine's byte order takes them as they are (and
// may share them), any other true colour visual (16-bit, 15-bit, 30-bit,
// 32-bit with alpha) gets them converted at the put. Colour-mapped and grey
// visuals are refused with the reason.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/screen/x11_state.h"

namespace bvx11 {
namespace {

// The bits of a pixel a channel's mask covers: (shift, width).
void maskBits(unsigned long mask, int* shift, int* width) {
  *shift = mask ? std::countr_zero(mask) : 0;
  *width = std::popcount(mask);
}

// The bits per pixel the server uses for images of `depth`, or 0.
int bitsPerPixel(Display* d, int depth) {
  int n = 0, bits = 0;
  XPixmapFormatValues* f = XListPixmapFormats(d, &n);
  for (int i = 0; f && i < n; ++i)
    if (f[i].depth == depth) bits = f[i].bits_per_pixel;
  if (f) XFree(f);
  return bits;
}

const char* className(int c) {
  switch (c) {
  case TrueColor: return "true colour";
  case DirectColor: return "direct colour";
  case PseudoColor:
  case StaticColor: return "colour-mapped";
  default: return "grey";
  }
}

} // namespace

bool pixelFormat(Display* d, Visual* v, int depth, PixelFormat* out, std::string* why) {
  *out = PixelFormat{};
  int rs, rw, gs, gw, bs, bw;
  maskBits(v->red_mask, &rs, &rw);
  maskBits(v->green_mask, &gs, &gw);
  maskBits(v->blue_mask, &bs, &bw);
  const int bpp = bitsPerPixel(d, depth);
  // Masks must be runs of bits: a channel is one number in the pixel.
  auto run = [](unsigned long m, int s, int w) {
    return w > 0 && w <= 16 && (m >> s) == (1ul << w) - 1;
  };
  const bool served = v->c_class == TrueColor && run(v->red_mask, rs, rw) &&
                      run(v->green_mask, gs, gw) && run(v->blue_mask, bs, bw) && bpp >= depth &&
                      bpp <= 32;
  if (!served) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "its default visual is %d-bit %s; the windows need a true colour visual", depth,
                  className(v->c_class));
    *why = text;
    return false;
  }
  const bool native = std::endian::native == std::endian::little;
  out->same = depth == 24 && bpp == 32 && v->red_mask == 0xFF0000 && v->green_mask == 0x00FF00 &&
              v->blue_mask == 0x0000FF && ImageByteOrder(d) == (native ? LSBFirst : MSBFirst);
  out->bitsPerPixel = bpp;
  // Bits of the depth no channel uses (a 32-bit visual's alpha) are set: an
  // opaque window under a compositor.
  const unsigned long all = depth >= 32 ? 0xFFFFFFFFul : (1ul << depth) - 1;
  out->rest = all & ~(v->red_mask | v->green_mask | v->blue_mask);
  auto fill = [](unsigned long* table, int shift, int width) {
    for (unsigned c = 0; c < 256; ++c) {
      // 8 bits to `width`: the top bits when narrower, repeated when wider.
      const unsigned long value =
          width <= 8 ? c >> (8 - width) : (c << (width - 8)) | (c >> (16 - width));
      table[c] = value << shift;
    }
  };
  fill(out->red, rs, rw);
  fill(out->green, gs, gw);
  fill(out->blue, bs, bw);
  return true;
}

unsigned long pixelOf(const PixelFormat& f, std::uint32_t rgb) {
  if (f.same) return rgb & 0xFFFFFF;
  return f.red[(rgb >> 16) & 0xFF] | f.green[(rgb >> 8) & 0xFF] | f.blue[rgb & 0xFF] | f.rest;
}

namespace {

// An image of w x h pixels of the screen's visual, its bytes ours, written
// in this machine's order (Xlib swaps for a server of the other); null when
// it cannot be made.
XImage* blankImage(X11& x, int w, int h) {
  XImage* image = XCreateImage(x.display, x.visual, static_cast<unsigned>(x.depth), ZPixmap, 0,
                               nullptr, static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
  if (!image) return nullptr;
  image->data = static_cast<char*>(
      std::malloc(static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(h)));
  if (!image->data) {
    XDestroyImage(image);
    return nullptr;
  }
  image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  return image;
}

// Each pixel as a square of `scale`: pixel doubling, sharp as the layer drew
// it (no smoothing).
XImage* scaledImage(X11& x, const std::uint32_t* pixels, int stride, const RECT& r, int scale) {
  const int w = (r.right - r.left) * scale, h = (r.bottom - r.top) * scale;
  if (w <= 0 || h <= 0) return nullptr;
  XImage* image = blankImage(x, w, h);
  if (!image) return nullptr;
  const PixelFormat& f = x.format;
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* src =
        pixels + static_cast<std::size_t>(r.top + y / scale) * stride + r.left;
    char* row = image->data + static_cast<std::size_t>(y) * image->bytes_per_line;
    if (image->bits_per_pixel == 32) {
      auto* dst = reinterpret_cast<std::uint32_t*>(row);
      for (int i = 0; i < w; ++i)
        dst[i] = static_cast<std::uint32_t>(pixelOf(f, src[i / scale]));
    } else {
      for (int i = 0; i < w; ++i)
        XPutPixel(image, i, y, pixelOf(f, src[i / scale]));
    }
  }
  return image;
}

} // namespace

XImage* convertedImage(X11& x, const std::uint32_t* pixels, int stride, const RECT& r, int scale) {
  if (scale > 1) return scaledImage(x, pixels, stride, r, scale);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return nullptr;
  XImage* image = blankImage(x, w, h);
  if (!image) return nullptr;
  const PixelFormat& f = x.format;
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* src = pixels + static_cast<std::size_t>(r.top + y) * stride + r.left;
    char* row = image->data + static_cast<std::size_t>(y) * image->bytes_per_line;
    if (image->bits_per_pixel == 32) {
      auto* dst = reinterpret_cast<std::uint32_t*>(row);
      for (int i = 0; i < w; ++i)
        dst[i] = static_cast<std::uint32_t>(pixelOf(f, src[i]));
    } else if (image->bits_per_pixel == 16) {
      auto* dst = reinterpret_cast<std::uint16_t*>(row);
      for (int i = 0; i < w; ++i)
        dst[i] = static_cast<std::uint16_t>(pixelOf(f, src[i]));
    } else {
      for (int i = 0; i < w; ++i)
        XPutPixel(image, i, y, pixelOf(f, src[i]));
    }
  }
  return image;
}

} // namespace bvx11
