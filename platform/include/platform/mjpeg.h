// Motion JPEG pictures, decoded and encoded through libjpeg-turbo: the
// platform layer's one codec, used by the AVI frames (vfw) and the capture
// conversion alike. Calls run on the caller's thread and keep no state
// between calls, so any thread may use them at once. A failure returns
// 0 and records why on the calling thread (the words of libjpeg where
// it refused): bvMjpegFailReason.
// C and C++ alike, with C linkage; the encoder into a std::vector is C++'s.
// The platform layer is inside the libraries, so nothing here is exported.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#include <vector>
extern "C" {
#endif

// Decodes one baseline JPEG picture of exactly width x height (YCbCr, RGB
// or grey; Huffman tables may be left out, as cameras do) into 3-byte
// pixels, R, G, B when rgb, else B, G, R. Row r of the picture (top first)
// goes to rows + r x stride when topDown, else to the row height - 1 - r
// (bottom row first); the caller owns rows. False, with rows possibly half
// written, when the data is broken, progressive, of another size, larger
// than 2 GiB, or needs more than 64 MiB to decode. topDown and rgb are 0 or
// 1; the result is 1 or 0.
int bvMjpegDecode(const unsigned char* data, size_t size, int width, int height,
                  unsigned char* rows, size_t stride, int topDown, int rgb);
// Why the last failed call of this thread failed, or null; valid until the
// next failure on the thread.
const char* bvMjpegFailReason(void);

#ifdef __cplusplus
}

// Encodes a DIB of 24 or 32 bits (signed height: negative is top row
// first) at quality 1..100 into *out (the caller's); false on failure.
bool aviMjpegEncode(const unsigned char* bits, int width, int height, int bit_count, int quality,
                    std::vector<unsigned char>* out);
#endif
