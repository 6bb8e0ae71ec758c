// Pixel converters from what capture devices deliver to the grabber's
// 24-bit RGB: bytes B, G, R per pixel, rows of width x 3 bytes with no gap,
// bottom row first. Every converter checks the source size against the frame
// it describes and writes nothing when it does not hold the frame.
#pragma once

#include <cstddef>
#include <cstdint>

enum BvPixelLayout {
  BV_PIX_NONE = 0,
  BV_PIX_BGR24_BOTTOMUP, // already the grabber's layout (rows may be padded)
  BV_PIX_BGR24_TOPDOWN,  // B, G, R, top row first
  BV_PIX_RGB24_TOPDOWN,  // R, G, B, top row first
  BV_PIX_BGRX32_TOPDOWN, // B, G, R, unused, top row first
  BV_PIX_YUYV,           // Y0 U Y1 V per two pixels, top row first
  BV_PIX_MJPEG,          // one JPEG picture, Huffman tables optional
  BV_PIX_NV12,           // Y plane, then one plane of U V pairs at half size each way
  BV_PIX_NV21,           // the same with V U pairs
  BV_PIX_I420,           // Y plane, U plane, V plane; chroma at half size each way (YU12)
  BV_PIX_YV12,           // the same with the V plane before the U plane
  BV_PIX_UYVY,           // U Y0 V Y1 per two pixels, top row first
  BV_PIX_GREY,           // one byte of full-range luma per pixel (Y8), top row first
};

// Bytes the converted frame takes: width x height x 3, or 0 when the size is
// not usable (non-positive, or over 16384 on a side).
size_t bvConvertedSize(int width, int height);

// Smallest row stride of a layout at that width (0 for MJPEG or bad input).
// For the planar layouts it is the luma plane's; their chroma rows are half
// the luma stride (I420, YV12) or the luma stride (NV12, NV21), rounded up.
size_t bvMinimumStride(int layout, int width);

// Bytes a frame of that layout, size and stride (0: the minimum) needs: the
// last row without its padding, and for the planar layouts their chroma
// planes; 0 for MJPEG or bad input.
size_t bvFrameBytes(int layout, int width, int height, size_t stride);

// Converts one frame. stride is the source's bytes per row (0: the minimum);
// n the bytes the source holds; dst must hold bvConvertedSize bytes (dstSize
// is checked). Returns 1, or 0 with dst untouched (or, for a JPEG that fails
// part way, partly written) when the source is short, malformed, or of
// another size than width x height; bvCaptureFailReason (cameras.h) then
// says which, on the calling thread (the JPEG decoder's own words for a
// picture it refused).
int bvConvertFrame(int layout, const uint8_t* src, size_t n, int width, int height, size_t stride,
                   uint8_t* dst, size_t dstSize);

// The same conversion to bytes R, G, B per pixel (rows bottom first as
// above): the layout of a reader that wants packed R, G, B, in one pass.
int bvConvertFrameRgb(int layout, const uint8_t* src, size_t n, int width, int height,
                      size_t stride, uint8_t* dst, size_t dstSize);

// Converts one frame of width x height to outWidth x outHeight B, G, R
// (bottom row first): the source's centre at the output's aspect is kept
// (the sides of a wider picture, or the top and bottom of a taller one, are
// cut off, so pixels stay square and the optical centre stays the centre)
// and averaged by area down to the output size; an output as large as the
// source is bvConvertFrame. Output sizes above the kept part are refused.
// Arguments and result as bvConvertFrame; dst holds outWidth x outHeight x 3.
int bvConvertFrameScaled(int layout, const uint8_t* src, size_t n, int width, int height,
                         size_t stride, int outWidth, int outHeight, uint8_t* dst, size_t dstSize);

// The part of a width x height picture that bvConvertFrameScaled keeps for
// an output of outWidth x outHeight: its left column, bottom row and size.
void bvScaledCrop(int width, int height, int outWidth, int outHeight, int* x, int* y,
                  int* cropWidth, int* cropHeight);

// Copies 3-byte pixels with the first and third byte exchanged
// (B, G, R <-> R, G, B). src and dst must not overlap.
void bvSwapRedBlue(const uint8_t* src, uint8_t* dst, size_t pixels);

// BT.601 studio-range YCbCr to R, G, B bytes.
void bvYuvToRgb(int y, int u, int v, uint8_t* r, uint8_t* g, uint8_t* b);
