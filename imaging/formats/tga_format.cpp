// Truevision TGA: colour-mapped, true-colour and gray images, uncompressed
// or run-length encoded; the TGA 2.0 extension area maps to attributes.
// Little-endian fields.
#include "imaging/formats/tga_format.h"

#include "imaging/formats/tga_pcx_read_ahead.h"

#include "imaging/zq_attrib.h"
#include "imaging/zq_binfile.h"
#include "imaging/zq_counter.h"
#include "imaging/zq_format_factories.h"
#include "imaging/zq_line.h"
#include "imaging/zq_reason.h"

#include <cstring>
#include <new>

namespace {
// Reads and writes TGA images one line at a time. Open judges the first three bytes; ReadImageInfo
// turns the rest of the header, the title, palette and extension area into members and attributes
// and notes where the pixels start; ReadImageData seeks back there and decodes. Writing goes
// through WriteImageInfo, which emits header, title and palette, and WriteImageData, which adds
// the pixels and ends with the extension area and footer. The members pixel_depth and image_type,
// set before the pixel step, steer the line code in both directions. Colours are stored blue
// first, so they are swapped or unpacked on the way.
const char* const kTgaCompressions[] = {"NONE", "RLE"};

// Widens a stored byte to int; *v is left alone when the read fails.
bool read8(ZqBinFile* bf, int* v) {
  unsigned char c;
  if (zqBinFileRead(bf, &c, 1, 1) != 1) return false;
  *v = c;
  return true;
}

bool read16(ZqBinFile* bf, int* v) {
  std::uint16_t c;
  if (zqBinFileRead(bf, &c, 1, 2) != 1) return false;
  *v = c;
  return true;
}

// A 5-bit channel widened by repeating its top bits, so that 31 gives 255.
unsigned char widen5(unsigned int v) {
  v &= 31;
  return (unsigned char)((v << 3) | (v >> 2));
}

// Bits 10 to 14 are red, 5 to 9 green and 0 to 4 blue; widen5 masks the rest away, so the top bit
// has no effect. 0x7C00 gives 255, 0, 0.
void rgbFrom16(unsigned int p, unsigned char* out) {
  out[0] = widen5(p >> 10);
  out[1] = widen5(p >> 5);
  out[2] = widen5(p);
}
} // namespace

ZqFormatTga::ZqFormatTga()
    : ZqBinFileFormat("TGA", "Truevision Graphics Adapter File", "*.tga;*.icb;*.vst;*.tpic;",
                      kTgaCompressions, 2, 0) {}

// No magic number is looked for: a file is accepted when its image type and colour map type make
// sense together. The three bytes are kept for ReadImageInfo, which starts reading behind them.
int ZqFormatTga::Open(const char* file_name) {
  bin_file = zqBinFileOpen(file_name);
  if (!bin_file) return ZQ_ERR_OPEN;
  zqBinFileByteOrder(bin_file, 0);
  unsigned char head[3];
  // A file too short for the signature is simply not this format, so
  // the trial of the other formats goes on.
  if (zqBinFileRead(bin_file, head, 3, 1) != 3) {
    zqFormatCloseBinFile(this);
    return zqFail(ZQ_ERR_FORMAT, "not a TGA file");
  }
  id_length = head[0];
  map_type = head[1];
  image_type = head[2];
  // The bit of value 8 marks run-length coding, so types 9, 10 and 11 reduce to 1, 2 and 3.
  int t = image_type & ~8;
  // A mapped image (type 1) cannot do without a colour map, whereas types 2 and 3 may carry one.
  bool known = (t >= 1 && t <= 3) && map_type <= 1 && (t != 1 || map_type == 1);
  if (!known) {
    zqFormatCloseBinFile(this);
    return zqFail(ZQ_ERR_FORMAT, "not a TGA file of a known image and colour map type");
  }
  zqFileSetCompression(this, image_type & 8 ? "RLE" : "NONE");
  image_count = 1;
  return ZQ_ERR_NONE;
}

int ZqFormatTga::New(const char* file_name) {
  int err = zqFormatNewLittleEndian(this, file_name);
  if (!err) image_count = 1;
  return err;
}

// Reads strictly in file order, since the header gives the lengths of the title and map that come
// before the pixels. It relies on the id_length, map_type and image_type kept by Open.
int ZqFormatTga::ReadImageInfo(int) {
  zqBinFileSeekBegin(bin_file, 3);
  file_data_type = ZQ_BYTE;
  int t = image_type & ~8;
  file_color_mode = t == 1 ? ZQ_MAP : t == 2 ? (ZQ_RGB | ZQ_PACKED) : ZQ_GRAY;
  int first, length = 0, x, y, w, h, d, descriptor;
  map_entry_size = 0;
  if (map_type == 1) {
    if (!read16(bin_file, &first) || !read16(bin_file, &length) ||
        !read8(bin_file, &map_entry_size))
      return ZQ_ERR_ACCESS;
    // 15-bit entries occupy two bytes, so they are handled as 16-bit ones; the pixel depth below
    // is treated alike.
    if (map_entry_size == 15) map_entry_size = 16;
    if (map_entry_size != 16 && map_entry_size != 24 && map_entry_size != 32)
      return zqFail(ZQ_ERR_DATA, "colour map entry size");
  } else {
    // The 5 bytes describing the map are present even when there is no map.
    zqBinFileSeekCurrent(bin_file, 5);
  }
  if (!read16(bin_file, &x) || !read16(bin_file, &y) || !read16(bin_file, &w) ||
      !read16(bin_file, &h) || !read8(bin_file, &d) || !read8(bin_file, &descriptor))
    return ZQ_ERR_ACCESS;
  if (x && y) {
    std::uint16_t xs = std::uint16_t(x), ys = std::uint16_t(y);
    zqAttribTableSet(attributes, "XScreen", ZQ_USHORT, 1, &xs);
    zqAttribTableSet(attributes, "YScreen", ZQ_USHORT, 1, &ys);
  }
  width = w;
  height = h;
  if (d == 15) d = 16;
  pixel_depth = d;
  if (d > 8 && t != 2)
    return zqFail(ZQ_ERR_DATA, "pixel depth beyond 8 bits for a mapped or gray image");
  // True-colour pixels of 8 bits do not fit the packed RGB line.
  if (t == 2 && d == 8) return zqFail(ZQ_ERR_DATA, "true colour of 8 bits");
  if (d != 8 && d != 16 && d != 24 && d != 32) return zqFail(ZQ_ERR_DATA, "pixel depth");
  if (d == 32) file_color_mode |= ZQ_ALPHA;
  // Lines run from the bottom up unless this bit is set.
  if (descriptor & 0x20) file_color_mode |= ZQ_TOPDOWN;
  if (id_length) {
    // id_length comes from a single byte, so at most 255 characters and the closing zero have to
    // fit.
    char title[256];
    if (zqBinFileRead(bin_file, title, std::size_t(id_length), 1) != std::size_t(id_length))
      return ZQ_ERR_ACCESS;
    title[id_length] = 0;
    zqAttribTableSet(attributes, "Title", ZQ_BYTE, id_length + 1, title);
  }
  if (map_type == 1) {
    // The size of the full map is worked out apart from what is kept: 300 entries of 24 bits take
    // 900 bytes, of which 768 are read, and the seek to after passes over the rest.
    std::size_t bytes = (std::size_t(map_entry_size) * std::size_t(length) + 7) / 8;
    std::int64_t after = zqBinFilePosition(bin_file) + std::int64_t(bytes);
    // Entries beyond 256 cannot be indexed by 8-bit pixels: they are skipped.
    int kept = length > 256 ? 256 : length;
    int entry = map_entry_size / 8;
    unsigned char map[256 * 4];
    if (zqBinFileRead(bin_file, map, std::size_t(kept * entry), 1) != std::size_t(kept * entry))
      return ZQ_ERR_ACCESS;
    for (int i = 0; i < kept; ++i) {
      const unsigned char* e = map + i * entry;
      unsigned char rgb[3];
      // Three- and four-byte entries hold blue first; the fourth byte is not used.
      if (entry == 2)
        rgbFrom16(unsigned(e[0] | (e[1] << 8)), rgb);
      else
        rgb[0] = e[2], rgb[1] = e[1], rgb[2] = e[0];
      palette[i] = zqColorEncode(rgb[0], rgb[1], rgb[2]);
    }
    palette_count = kept;
    zqBinFileSeekBegin(bin_file, after);
  }
  data_start = zqBinFilePosition(bin_file);
  std::int64_t size = zqBinFileSize(bin_file);
  // A footer takes 26 bytes, so a shorter tail after data_start cannot hold one. Its signature is
  // the last 18 bytes of the file, and without it the extension area is not looked for.
  if (size >= data_start + 26) {
    char footer[18];
    zqBinFileSeekBegin(bin_file, size - 18);
    if (zqBinFileRead(bin_file, footer, 18, 1) == 18 &&
        std::memcmp(footer, "TRUEVISION-XFILE.", 18) == 0) {
      int err = zqTgaReadExtension(this, size);
      if (err) return err;
    }
  }
  // The footer and extension reads have moved the file, so it is put back to the first pixel.
  zqBinFileSeekBegin(bin_file, data_start);
  return zqBinFileError(bin_file) ? ZQ_ERR_ACCESS : ZQ_ERR_NONE;
}

namespace {
// One line of n pixels of S bytes from run-length packets; a packet running
// past the line end is cut there.
template <int S> int decodeLine(ZqReadAhead& in, unsigned char* out, int n) {
  int done = 0;
  while (done < n) {
    unsigned char h;
    if (!in.Byte(&h)) return ZQ_ERR_ACCESS;
    // The low 7 bits store the count less one: 0x83 repeats one pixel 4 times, while 0x02 is
    // followed by 3 separate pixels.
    int count = (h & 0x7F) + 1;
    int k = count < n - done ? count : n - done;
    unsigned char* o = out + std::size_t(done) * S;
    if (h & 0x80) {
      // Need must bring in the bytes before Data is used, and the copies are made before Skip
      // gives them up.
      if (!in.Need(S)) return ZQ_ERR_ACCESS;
      const unsigned char* pixel = in.Data();
      for (int i = 0; i < k; ++i)
        std::memcpy(o + std::size_t(i) * S, pixel, S);
      in.Skip(S);
    } else {
      std::size_t bytes = std::size_t(k) * S;
      if (!in.Need(bytes)) return ZQ_ERR_ACCESS;
      std::memcpy(o, in.Data(), bytes);
      in.Skip(bytes);
    }
    done += k;
  }
  return ZQ_ERR_NONE;
}

// Turns the pixel size into a template argument, so that the copies of a repeated pixel have a
// fixed length. The default case stands for 4 bytes, as ReadImageInfo admits depths of 8, 16, 24
// and 32 alone.
int decodeLine(ZqReadAhead& in, unsigned char* out, int n, int s) {
  switch (s) {
  case 1: return decodeLine<1>(in, out, n);
  case 2: return decodeLine<2>(in, out, n);
  case 3: return decodeLine<3>(in, out, n);
  default: return decodeLine<4>(in, out, n);
  }
}

// Stored pixels of s bytes into the file's layout: 16-bit pixels widened to
// red, green, blue (from the last pixel back, so in may be out), blue and
// red exchanged in deeper ones.
void storedToLayout(const unsigned char* in, unsigned char* out, int width, int s) {
  if (s == 2) {
    // With in equal to out, pixel x writes bytes 3x to 3x + 2 while the pixels still unread end at
    // byte 2x - 1, so none is overwritten early.
    for (int x = width - 1; x >= 0; --x)
      rgbFrom16(unsigned(in[2 * x] | (in[2 * x + 1] << 8)), out + 3 * x);
  } else if (s >= 3) {
    zqLineSwapRedBlue(in, out, width, s);
  } else if (in != out) {
    std::memcpy(out, in, std::size_t(width));
  }
}
} // namespace

// Seeks to data_start itself and then reads forward, so lines reach data in file order. On a stop
// or a short file it returns at once, with the earlier lines already delivered.
int ZqFormatTga::ReadImageData(void* data) {
  zqCounterTotal(counter, height, "Reading TGA...");
  zqBinFileSeekBegin(bin_file, data_start);
  int s = pixel_depth / 8;
  std::size_t stored = std::size_t(width) * s;
  bool rle = (image_type & 8) != 0;
  // Whole stored lines a block, so that uncompressed lines are taken from
  // it where they lie.
  std::size_t lines = stored && stored < 65536 ? 65536 / stored : 1;
  // Stored lines of 3000 bytes give blocks of 21 lines, 63000 bytes; a line of 65536 bytes or more
  // makes a block by itself. Coded lines have no fixed length, so they use plain 65536-byte
  // blocks.
  ZqReadAhead in(bin_file, rle ? 65536 : lines * stored);
  for (int line = 0; line < height; ++line) {
    // A line whose transfer would be a plain copy is converted straight
    // into the caller's buffer.
    unsigned char* direct = zqFileLineBufferDirect(this, data, line, 0);
    unsigned char* out = direct ? direct : line_buffer;
    const unsigned char* pixels;
    if (rle) {
      // One-byte pixels need no conversion and are decoded where they end up; storedToLayout then
      // finds in equal to out and copies nothing. Deeper pixels are decoded into line_buffer and
      // reordered from there.
      unsigned char* decoded = s == 1 ? out : line_buffer;
      int err = decodeLine(in, decoded, width, s);
      if (err) return err;
      pixels = decoded;
    } else {
      if (!in.Need(stored)) return ZQ_ERR_ACCESS;
      // pixels points into the read-ahead block and is still used after Skip, so the conversion
      // below has to finish before the next Need.
      pixels = in.Data();
      in.Skip(stored);
    }
    storedToLayout(pixels, out, width, s);
    // A direct line already lies in data in its final form; the others still need the general
    // transfer.
    if (!direct) zqFileLineBufferRead(this, data, line, 0);
    if (!zqCounterInc(counter)) return ZQ_ERR_STOPPED;
  }
  return ZQ_ERR_NONE;
}

// Chooses between 24-bit colour, 8-bit mapped and 8-bit gray, with binary images stored as gray.
// Header, title and palette follow in that order, which leaves the file where WriteImageData puts
// the pixels.
int ZqFormatTga::WriteImageInfo() {
  file_data_type = ZQ_BYTE;
  int space = user_color_mode & 0xFF;
  map_type = 0;
  if (space == ZQ_RGB) {
    file_color_mode = ZQ_RGB | ZQ_PACKED;
    pixel_depth = 24;
    image_type = 2;
  } else if (space == ZQ_MAP) {
    file_color_mode = ZQ_MAP;
    pixel_depth = 8;
    map_type = 1;
    image_type = 1;
  } else {
    file_color_mode = space == ZQ_BINARY ? ZQ_BINARY : ZQ_GRAY;
    if (space == ZQ_BINARY) packed_bits = -1;
    pixel_depth = 8;
    image_type = 3;
  }
  if (width > 65535 || height > 65535) return zqFail(ZQ_ERR_DATA, "size the format cannot store");
  if (zqStrEqual(compression, "RLE")) {
    image_type += 8;
    line_extra += pixel_depth * width * 2;
  }
  int title_count = 0;
  const void* title = zqAttribTableGetTyped(attributes, "Title", ZQ_BYTE, 1, &title_count);
  // The length has to fit one byte. A title of up to 255 bytes is stored whole; one of 300 is
  // stored as 255, made of 254 copied bytes and a zero left in text.
  int id = title ? (title_count < 256 ? title_count : 255) : 0;
  int entries = map_type ? palette_count : 0;
  int xs = 0, ys = 0, count;
  if (const void* v = zqAttribTableGetTyped(attributes, "XScreen", ZQ_USHORT, 1, &count))
    xs = *static_cast<const std::uint16_t*>(v);
  if (const void* v = zqAttribTableGetTyped(attributes, "YScreen", ZQ_USHORT, 1, &count))
    ys = *static_cast<const std::uint16_t*>(v);
  // Bytes left at zero count too: 3 and 4 start the map at entry 0, and 17 lacks the top-down bit
  // that ReadImageInfo tests, so the bottom line comes first.
  unsigned char h[18] = {};
  h[0] = (unsigned char)id;
  h[1] = (unsigned char)map_type;
  h[2] = (unsigned char)image_type;
  // Two bytes are needed because a full palette of 256 entries is stored as 0 and 1.
  h[5] = (unsigned char)(entries & 0xFF);
  h[6] = (unsigned char)(entries >> 8);
  h[7] = map_type ? 24 : 0;
  h[8] = (unsigned char)(xs & 0xFF), h[9] = (unsigned char)(xs >> 8);
  h[10] = (unsigned char)(ys & 0xFF), h[11] = (unsigned char)(ys >> 8);
  h[12] = (unsigned char)(width & 0xFF), h[13] = (unsigned char)(width >> 8);
  h[14] = (unsigned char)(height & 0xFF), h[15] = (unsigned char)(height >> 8);
  h[16] = (unsigned char)pixel_depth;
  if (zqBinFileWrite(bin_file, h, 18, 1) != 18) return ZQ_ERR_ACCESS;
  if (id) {
    unsigned char text[255] = {};
    std::memcpy(text, title, std::size_t(title_count < 256 ? title_count : 254));
    if (zqBinFileWrite(bin_file, text, std::size_t(id), 1) != std::size_t(id)) return ZQ_ERR_ACCESS;
  }
  if (entries) {
    // Room for 256 entries of 3 bytes; palette_count must not exceed that.
    unsigned char map[768];
    // The red pointer goes to the third byte of an entry, since the file wants blue, green, red.
    for (int i = 0; i < entries; ++i)
      zqColorDecode(&map[3 * i + 2], &map[3 * i + 1], &map[3 * i], palette[i]);
    if (zqBinFileWrite(bin_file, map, std::size_t(entries) * 3, 1) != std::size_t(entries) * 3)
      return ZQ_ERR_ACCESS;
  }
  return zqBinFileError(bin_file) ? ZQ_ERR_ACCESS : ZQ_ERR_NONE;
}

// Codes one line of n pixels of s bytes and returns the number of bytes written. With s = 1 the
// line A A A B C C becomes 0x82 A, 0x00 B, 0x81 C. out must have room for n * s + n bytes, which
// covers a header for each pixel.
int zqTgaEncodeLine(const unsigned char* in, int n, int s, unsigned char* out) {
  int o = 0;
  auto same = [&](int a, int b) {
    return std::memcmp(in + std::size_t(a) * s, in + std::size_t(b) * s, std::size_t(s)) == 0;
  };
  for (int b = 0; b < n;) {
    // A run stops at 128 pixels, the largest count that fits 7 bits when stored less one; a longer
    // one goes on in a new packet.
    int run = 1;
    while (b + run < n && run < 128 && same(b, b + run))
      ++run;
    if (run >= 2) {
      out[o++] = (unsigned char)((run - 1) | 0x80);
      std::memcpy(out + o, in + std::size_t(b) * s, std::size_t(s));
      o += s;
      b += run;
      continue;
    }
    int count = 1;
    // A pixel joins the literal packet if it differs from its successor, which leaves equal pairs
    // to the run code. The last pixel has no successor and gets its own packet: A B C gives 0x01 A
    // B, then 0x00 C.
    while (count < 128 && b + count + 1 < n && !same(b + count, b + count + 1))
      ++count;
    out[o++] = (unsigned char)(count - 1);
    std::memcpy(out + o, in + std::size_t(b) * s, std::size_t(count) * s);
    o += count * s;
    b += count;
  }
  return o;
}

int ZqFormatTga::WriteImageData(const void* data) {
  zqCounterTotal(counter, height, "Writing TGA...");
  int s = pixel_depth / 8;
  std::size_t stored = std::size_t(width) * s;
  bool rle = (image_type & 8) != 0;
  ZqBinFileBlock block(bin_file);
  for (int line = 0; line < height; ++line) {
    // A caller's line of the file's layout is reordered straight from its
    // buffer (or into the output, when stored as it is) without a copy first.
    const unsigned char* source = s >= 3 ? zqFileLineBufferSource(this, data, line, 0) : nullptr;
    // A coded line takes at most one header byte per pixel more.
    unsigned char* out = block.Reserve(rle ? stored + std::size_t(width) : stored);
    if (!out) return ZQ_ERR_ACCESS;
    // Coded lines need their reordered pixels in line_buffer, where the encoder reads them; plain
    // lines end up in the reserved output.
    unsigned char* pixels = rle ? line_buffer : out;
    if (source) {
      zqLineSwapRedBlue(source, pixels, width, s);
    } else {
      zqFileLineBufferWrite(this, data, line, 0);
      if (s >= 3) zqLineSwapRedBlue(line_buffer, line_buffer, width, s);
      if (!rle) std::memcpy(out, line_buffer, stored);
    }
    // Reserve asked for the worst case, while Commit counts what the line really took.
    block.Commit(rle ? std::size_t(zqTgaEncodeLine(line_buffer, width, s, out)) : stored);
    if (!zqCounterInc(counter)) {
      // Lines finished before the stop are still flushed, but no extension area or footer follows
      // them.
      block.Flush();
      return ZQ_ERR_STOPPED;
    }
  }
  // Must come before zqTgaWriteExtension, which takes the area's offset from the file position.
  if (block.Flush()) return ZQ_ERR_ACCESS;
  return zqTgaWriteExtension(this);
}

int ZqFormatTga::CanWriteImage(const char* compressionName, int color_mode, int data_type) {
  return zqFormatCanWriteByteRle(compressionName, color_mode, data_type);
}

// Returns null when the object cannot be allocated, with no exception for the failed allocation.
ZqFileFormat* zqFormatTgaCreate() {
  return new (std::nothrow) ZqFormatTga();
}
