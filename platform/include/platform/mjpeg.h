// Motion JPEG pictures, decoded and encoded through libjpeg-turbo: the
// platform layer's one codec, used by the AVI frames (vfw) and the capture
// conversion alike. Calls run on the caller's thread and keep no state
// between calls, so any thread may use them at once. A failure returns
// false and records why on the calling thread (the words of libjpeg where
// it refused): bvMjpegFailReason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes one baseline JPEG picture of exactly width x height (YCbCr, RGB
// or grey; Huffman tables may be left out, as cameras do) into 3-byte
// pixels, R, G, B when rgb, else B, G, R. Row r of the picture (top first)
// goes to rows + r x stride when topDown, else to the row height - 1 - r
// (bottom row first); the caller owns rows. False, with rows possibly half
// written, when the data is broken, progressive, of another size, larger
// than 2 GiB, or needs more than 64 MiB to decode.
bool bvMjpegDecode(const unsigned char* data, std::size_t size, int width, int height,
                   unsigned char* rows, std::size_t stride, bool topDown, bool rgb);
// Encodes a DIB of 24 or 32 bits (signed height: negative is top row
// first) at quality 1..100 into *out (the caller's); false on failure.
bool aviMjpegEncode(const unsigned char* bits, int width, int height, int bit_count, int quality,
                    std::vector<unsigned char>* out);
// Why the last failed call of this thread failed, or null; valid until the
// next failure on the thread.
const char* bvMjpegFailReason();
