// SGI image files: 1 to 4 channels of 8- or 16-bit samples stored channel
// by channel, bottom line first, verbatim or run-length encoded; dithered
// and screen colour maps are read. Big-endian fields.
#include "imaging/zq_attrib.h"
#include "imaging/zq_binfile.h"
#include "imaging/zq_counter.h"
#include "imaging/zq_format.h"
#include "imaging/zq_format_factories.h"
#include "imaging/zq_line.h"
#include "imaging/zq_reason.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// Reads and writes SGI images through the ZqBinFileFormat interface. Open checks the signature and
// storage byte, ReadImageInfo decodes the 512-byte header into size, colour mode and attributes,
// and ReadImageData then brings in one line of one plane per transfer; writing runs New,
// WriteImageInfo and WriteImageData in the same way. With run-length storage, two tables after the
// header give the file offset and byte length of each coded line, and both directions keep the
// coded form in the line_extra bytes behind line_buffer. The info step must come before the data
// step: it makes the tables and sets bytes_per_channel and line_extra.
const char* const kSgiCompressions[] = {"NONE", "RLE"};
// What the format stores; the compressions are its own list.
constexpr ZqWritable kSgiWrites = {ZQ_WRITES(ZQ_RGB) | ZQ_WRITES(ZQ_GRAY) | ZQ_WRITES(ZQ_BINARY),
                                   ZQ_WRITES(ZQ_BYTE) | ZQ_WRITES(ZQ_USHORT)};

// Holds what the info step learns until the data step needs it. The line tables are raw heap
// blocks, so Close has to run to release them.
class ZqFormatSgi : public ZqBinFileFormat {
public:
  ZqFormatSgi()
      : ZqBinFileFormat("SGI", "Silicon Graphics Image File Format", "*.rgb;*.rgba;*.bw;*.sgi;",
                        kSgiCompressions, 2, 0) {}
  int Open(const char* file_name) override;
  int New(const char* file_name) override;
  void Close() override;
  int ReadImageInfo(int index) override;
  int ReadImageData(void* data) override;
  int WriteImageInfo() override;
  int WriteImageData(const void* data) override;
  int CanWriteImage(const char* compression, int color_mode, int data_type) override;

  // 0 for verbatim lines, 1 for run-length coded ones; Open takes it from the file, WriteImageInfo
  // from the chosen compression.
  int storage = 0;
  // 1 or 2; also the size of one unit of coded data, so run counts are in samples, not bytes.
  int bytes_per_channel = 1;
  int channels = 0;
  std::uint32_t* starts = nullptr;
  // Byte length of each coded line, not its unit count, under the same index as starts.
  std::uint32_t* lengths = nullptr;

private:
  void FreeTables();
  bool AllocTables();
  int DecodeLine(int index);
};

// Resetting both pointers lets Close and AllocTables call this repeatedly without a double free,
// since freeing null does nothing.
void ZqFormatSgi::FreeTables() {
  std::free(starts);
  std::free(lengths);
  starts = lengths = nullptr;
}

// Needs height and channels set first. Older tables are dropped before new ones are made, so
// reading the info twice leaks nothing. Entries start at zero, which WriteImageInfo writes out as
// placeholders. If one allocation fails, the other block stays owned until the next FreeTables.
bool ZqFormatSgi::AllocTables() {
  FreeTables();
  std::size_t n = std::size_t(height) * std::size_t(channels);
  starts = static_cast<std::uint32_t*>(std::calloc(n, 4));
  lengths = static_cast<std::uint32_t*>(std::calloc(n, 4));
  if (!starts || !lengths) zqFail(ZQ_ERR_ACCESS, "out of memory for the line tables");
  return starts && lengths;
}

void ZqFormatSgi::Close() {
  FreeTables();
  zqFormatCloseBinFile(this);
}

// Leaves bin_file open on success alone; the checks that fail after the open close it themselves.
int ZqFormatSgi::Open(const char* file_name) {
  bin_file = zqBinFileOpen(file_name);
  if (!bin_file) return ZQ_ERR_OPEN;
  // Must precede the first multi-byte read: the signature is compared as a big-endian number,
  // bytes 1 and 218 giving 1 * 256 + 218 = 474.
  zqBinFileByteOrder(bin_file, 1);
  std::uint16_t magic;
  unsigned char s;
  // A file too short for the signature is simply not this format, so
  // the trial of the other formats goes on.
  if (zqBinFileRead(bin_file, &magic, 1, 2) != 1 || magic != 474) {
    zqFormatCloseBinFile(this);
    return zqFail(ZQ_ERR_FORMAT, "not an SGI file");
  }
  if (zqBinFileRead(bin_file, &s, 1, 1) != 1) {
    zqFormatCloseBinFile(this);
    return ZQ_ERR_ACCESS;
  }
  if (s > 1) {
    zqFormatCloseBinFile(this);
    return zqFail(ZQ_ERR_COMPRESSION, "storage neither verbatim nor run-length");
  }
  storage = s;
  zqFileSetCompression(this, s ? "RLE" : "NONE");
  image_count = 1;
  return ZQ_ERR_NONE;
}

int ZqFormatSgi::New(const char* file_name) {
  bin_file = zqBinFileNew(file_name);
  if (!bin_file) return ZQ_ERR_OPEN;
  zqBinFileByteOrder(bin_file, 1);
  image_count = 1;
  return ZQ_ERR_NONE;
}

// Seeks to offset 3, behind the signature and storage byte that Open has read, so it does not
// depend on where the file stands. The index is ignored, as image_count is 1.
int ZqFormatSgi::ReadImageInfo(int) {
  zqBinFileSeekBegin(bin_file, 3);
  unsigned char bpc;
  std::uint16_t dims[4];
  char name[81];
  std::uint32_t map_id;
  if (zqBinFileRead(bin_file, &bpc, 1, 1) != 1 || zqBinFileRead(bin_file, dims, 4, 2) != 4)
    return ZQ_ERR_ACCESS;
  // Skips offsets 12 to 23, so that the 80-byte name is read from 24 and the colour map id from
  // 104.
  zqBinFileSeekCurrent(bin_file, 12);
  if (zqBinFileRead(bin_file, name, 80, 1) != 80 || zqBinFileRead(bin_file, &map_id, 1, 4) != 1)
    return ZQ_ERR_ACCESS;
  // The name may fill all 80 bytes without a terminator, hence the 81st byte. The attribute
  // includes its closing zero, so a name of 3 letters has count 4.
  if (name[0]) {
    name[80] = 0;
    int n = zqStrNLen(name, 80);
    name[n] = 0;
    zqAttribTableSet(attributes, "Description", ZQ_BYTE, n + 1, name);
  }
  if (bpc != 1 && bpc != 2) return zqFail(ZQ_ERR_DATA, "bytes per channel neither 1 nor 2");
  bytes_per_channel = bpc;
  file_data_type = bpc == 2 ? ZQ_USHORT : ZQ_BYTE;
  width = dims[1];
  height = dims[2];
  // A one-dimensional image is a single line whatever the stored height says, and with one or two
  // dimensions the stored channel count is not looked at.
  switch (dims[0]) {
  case 1:
    height = 1;
    channels = 1;
    break;
  case 2: channels = 1; break;
  case 3: channels = dims[3]; break;
  default: return zqFail(ZQ_ERR_DATA, "dimension");
  }
  // Each colour map id holds as many channels as its colours need.
  switch (map_id) {
  case 0:
    if (channels == 1)
      file_color_mode = ZQ_GRAY;
    else if (channels == 3)
      file_color_mode = ZQ_RGB;
    else if (channels == 4)
      file_color_mode = ZQ_RGB | ZQ_ALPHA;
    else
      return zqFail(ZQ_ERR_DATA, "channels of no known colour mode");
    break;
  case 1:
  case 2:
    if (channels != 1) return zqFail(ZQ_ERR_DATA, "colour map id with more than one channel");
    file_color_mode = map_id == 1 ? ZQ_MAP : ZQ_GRAY;
    break;
  case 3:
    if (channels != 3) return zqFail(ZQ_ERR_DATA, "screen colour map without three channels");
    file_color_mode = ZQ_RGB;
    break;
  default: return zqFail(ZQ_ERR_DATA, "colour map id");
  }
  if (map_id == 1) {
    if (bpc != 1) return zqFail(ZQ_ERR_DATA, "dithered colour map of 16-bit channels");
    // The pixel byte splits into 3 bits of red (the lowest), 3 of green and 2 of blue. The table
    // spreads eight levels over 0 to 255, and blue goes in steps of 85: index 74 is 01 001 010 in
    // binary, so red 73, green 36, blue 85.
    static const int rg[8] = {0, 36, 73, 109, 146, 182, 218, 255};
    for (int i = 0; i < 256; ++i)
      palette[i] = zqColorEncode(rg[i & 7], rg[(i >> 3) & 7], (i >> 6) * 85);
    palette_count = 256;
  }
  // Checked before the tables are sized, so AllocTables is not asked for zero entries.
  if (width <= 0 || height <= 0) return zqFail(ZQ_ERR_DATA, "width or height zero");
  zqBinFileSeekBegin(bin_file, 512);
  // All starts come first, then all lengths, each table holding height * channels 32-bit numbers.
  // The values are not checked here; DecodeLine tests a length before using it.
  if (storage) {
    if (!AllocTables()) return ZQ_ERR_ACCESS;
    std::size_t n = std::size_t(height) * std::size_t(channels);
    if (zqBinFileRead(bin_file, starts, n, 4) != n || zqBinFileRead(bin_file, lengths, n, 4) != n)
      return ZQ_ERR_ACCESS;
    // Room for the coded line: twice the line, and the few units a very
    // narrow line needs beyond that (a 1-value line takes 3 units).
    line_extra =
        2 * int(zqImageLineSize(width, file_color_mode, file_data_type)) + 4 * bytes_per_channel;
  }
  return ZQ_ERR_NONE;
}

// Expands coded units into exactly n samples, and fails rather than read past units or write past
// n. The low 7 bits of a unit are a count; bit 0x80 announces that many literals, otherwise the
// next unit is repeated. For n = 6 the units 0x82 5 6 4 7 give 5 6 7 7 7 7. It stops once n
// samples are out, so a closing zero is not required.
template <typename T> int decode(const T* in, int units, T* out, int n) {
  int done = 0, i = 0;
  while (done < n) {
    if (i >= units) return zqFail(ZQ_ERR_ACCESS, "coded line shorter than the line");
    T u = in[i++];
    int count = u & 0x7F;
    if (count == 0) return zqFail(ZQ_ERR_ACCESS, "coded line ends before the line");
    if (done + count > n) return zqFail(ZQ_ERR_ACCESS, "run past the end of the line");
    if (u & 0x80) {
      if (i + count > units) return zqFail(ZQ_ERR_ACCESS, "literal run past the coded line");
      std::memcpy(out + done, in + i, std::size_t(count) * sizeof(T));
      i += count;
    } else {
      if (i >= units) return zqFail(ZQ_ERR_ACCESS, "run value past the coded line");
      for (int k = 0; k < count; ++k)
        out[done + k] = in[i];
      ++i;
    }
    done += count;
  }
  return ZQ_ERR_NONE;
}

// Reads one coded line into the room behind line_buffer and expands it into line_buffer; the two
// must not overlap, as decode writes while it still reads. Lines are found through starts, so they
// may lie in the file in any order.
int ZqFormatSgi::DecodeLine(int index) {
  std::uint32_t length = lengths[index];
  // The encoded line must fit the room behind the line.
  if (length > std::uint32_t(line_extra) || length % bytes_per_channel)
    return zqFail(ZQ_ERR_ACCESS, "coded line length out of range");
  // Reading in units of bytes_per_channel lets the file's byte order apply to 16-bit samples; the
  // check above keeps a 2-byte unit from being split.
  std::size_t units = length / bytes_per_channel;
  unsigned char* room = line_buffer + line_size;
  zqBinFileSeekBegin(bin_file, starts[index]);
  if (zqBinFileRead(bin_file, room, units, bytes_per_channel) != units) return ZQ_ERR_ACCESS;
  if (bytes_per_channel == 2)
    return decode(reinterpret_cast<const std::uint16_t*>(room), int(units),
                  reinterpret_cast<std::uint16_t*>(line_buffer), width);
  return decode(room, int(units), line_buffer, width);
}

// For coded lines line_buffer must hold line_size + line_extra bytes. A stop by the counter
// returns at once, and lines already transferred stay in data.
int ZqFormatSgi::ReadImageData(void* data) {
  int transfers = zqFileLineBufferCount(this);
  zqCounterTotal(counter, transfers, "Reading SGI...");
  int line = 0, plane = 0;
  zqBinFileSeekBegin(bin_file, 512);
  std::size_t bytes = std::size_t(line_size);
  for (int t = 0; t < transfers; ++t) {
    if (storage) {
      int err = DecodeLine(plane * height + line);
      if (err) return err;
    } else {
      zqBinFileSeekBegin(bin_file,
                         512 + (std::int64_t(plane) * height + line) * std::int64_t(bytes));
      if (zqBinFileRead(bin_file, line_buffer, std::size_t(width), bytes_per_channel) !=
          std::size_t(width))
        return ZQ_ERR_ACCESS;
    }
    zqFileLineBufferRead(this, data, line, plane);
    if (!zqCounterInc(counter)) return ZQ_ERR_STOPPED;
    zqFileLineBufferInc(this, &line, &plane);
  }
  return ZQ_ERR_NONE;
}

// Derives the file's colour mode and data type from the user's, then writes the header and, for
// coded lines, empty tables. WriteImageData goes on from the file position left here.
int ZqFormatSgi::WriteImageInfo() {
  storage = zqStrEqual(compression, "RLE") ? 1 : 0;
  int space = user_color_mode & 0xFF;
  int dimension = 2;
  if (space == ZQ_BINARY) {
    packed_bits = -1;
    file_color_mode = ZQ_BINARY;
  } else if (space == ZQ_RGB) {
    // Alpha is carried over for RGB alone; other colour spaces lose the flag.
    file_color_mode = ZQ_RGB | (user_color_mode & ZQ_ALPHA);
    dimension = 3;
  } else {
    file_color_mode = space;
  }
  file_data_type = user_data_type;
  bytes_per_channel = file_data_type == ZQ_USHORT ? 2 : 1;
  channels = zqColorModeDepth(file_color_mode);
  if (width > 65535 || height > 65535) return zqFail(ZQ_ERR_DATA, "size the format cannot store");
  unsigned char h[512] = {};
  h[0] = 474 >> 8;
  h[1] = 474 & 0xFF;
  h[2] = (unsigned char)storage;
  h[3] = (unsigned char)bytes_per_channel;
  auto put16 = [&](int at, int v) {
    h[at] = (unsigned char)(v >> 8);
    h[at + 1] = (unsigned char)(v & 0xFF);
  };
  put16(4, dimension);
  put16(6, width);
  put16(8, height);
  put16(10, channels);
  int max = bytes_per_channel == 2 ? 65535 : 255;
  // The largest sample value is a 4-byte field at offset 16; it is 65535 at most, so the upper two
  // bytes stay zero.
  h[18] = (unsigned char)(max >> 8);
  h[19] = (unsigned char)(max & 0xFF);
  int count = 0;
  // The name field has 80 bytes and h starts as zeros, so cutting longer text to 79 bytes leaves a
  // closing zero at offset 103.
  if (const void* d = zqAttribTableGetTyped(attributes, "Description", ZQ_BYTE, 1, &count))
    std::memcpy(h + 24, d, std::size_t(count >= 80 ? 79 : count));
  if (zqBinFileWrite(bin_file, h, 512, 1) != 512) return ZQ_ERR_ACCESS;
  // The line offsets are not known yet, so zeroed tables hold their place. For height 100 and 3
  // channels they take 2 * 1200 bytes, and the first coded line starts at 512 + 2400 = 2912.
  if (storage) {
    if (!AllocTables()) return ZQ_ERR_ACCESS;
    std::size_t n = std::size_t(height) * std::size_t(channels);
    if (zqBinFileWrite(bin_file, starts, n, 4) != n || zqBinFileWrite(bin_file, lengths, n, 4) != n)
      return ZQ_ERR_ACCESS;
    line_extra =
        2 * int(zqImageLineSize(width, file_color_mode, file_data_type)) + 4 * bytes_per_channel;
  }
  return zqBinFileError(bin_file) ? ZQ_ERR_ACCESS : ZQ_ERR_NONE;
}

template <typename T> int encode(const T* in, int n, T* out) {
  int o = 0, i = 0;
  while (i < n) {
    // Literal values up to the first three equal ones; near the end of the
    // line the last one or two values are left to the run below.
    int start = i;
    // i runs two ahead so that three neighbours can be compared; an equal pair does not break a
    // literal group, as a run of two takes two units as well. Stepping back by 2 puts i on the
    // first value of the triple.
    i += 2;
    while (i < n && (in[i - 2] != in[i - 1] || in[i - 1] != in[i]))
      ++i;
    i -= 2;
    // Groups are split at 126, which keeps the count within 7 bits: 300 literals go out as 126,
    // 126 and 48.
    for (int count = i - start; count > 0;) {
      int k = count > 126 ? 126 : count;
      out[o++] = T(k | 0x80);
      std::memcpy(out + o, in + start, std::size_t(k) * sizeof(T));
      o += k;
      start += k;
      count -= k;
    }
    T value = in[i];
    start = i++;
    while (i < n && in[i] == value)
      ++i;
    for (int count = i - start; count > 0;) {
      int k = count > 126 ? 126 : count;
      out[o++] = T(k);
      out[o++] = value;
      count -= k;
    }
  }
  out[o++] = 0;
  return o;
}

int ZqFormatSgi::WriteImageData(const void* data) {
  int transfers = zqFileLineBufferCount(this);
  zqCounterTotal(counter, transfers, "Writing SGI...");
  int line = 0, plane = 0;
  for (int t = 0; t < transfers; ++t) {
    zqFileLineBufferWrite(this, data, line, plane);
    if (storage) {
      unsigned char* room = line_buffer + line_size;
      int units = bytes_per_channel == 2
                      ? encode(reinterpret_cast<const std::uint16_t*>(line_buffer), width,
                               reinterpret_cast<std::uint16_t*>(room))
                      : encode(line_buffer, width, room);
      // Taken before the write, because starts holds where the line begins, in 32 bits.
      std::int64_t at = zqBinFilePosition(bin_file);
      if (at > 0xFFFFFFFFLL) return zqFail(ZQ_ERR_DATA, "file beyond 4 GB");
      starts[plane * height + line] = std::uint32_t(at);
      lengths[plane * height + line] = std::uint32_t(units * bytes_per_channel);
      if (zqBinFileWrite(bin_file, room, std::size_t(units), bytes_per_channel) !=
          std::size_t(units))
        return ZQ_ERR_ACCESS;
    } else if (zqBinFileWrite(bin_file, line_buffer, std::size_t(width), bytes_per_channel) !=
               std::size_t(width)) {
      return ZQ_ERR_ACCESS;
    }
    if (zqBinFileError(bin_file)) return ZQ_ERR_ACCESS;
    if (!zqCounterInc(counter)) return ZQ_ERR_STOPPED;
    zqFileLineBufferInc(this, &line, &plane);
  }
  if (storage) {
    // The real tables replace the placeholders now that the offsets are known. An early return
    // above leaves the zeros in the file.
    std::size_t n = std::size_t(height) * std::size_t(channels);
    zqBinFileSeekBegin(bin_file, 512);
    if (zqBinFileWrite(bin_file, starts, n, 4) != n ||
        zqBinFileWrite(bin_file, lengths, n, 4) != n || zqBinFileError(bin_file))
      return ZQ_ERR_ACCESS;
  }
  return ZQ_ERR_NONE;
}

int ZqFormatSgi::CanWriteImage(const char* compressionName, int color_mode, int data_type) {
  return zqFormatCanWrite(this, kSgiWrites, compressionName, color_mode, data_type);
}
} // namespace

// Returns null instead of throwing when memory for the object runs out; the caller takes over the
// object.
ZqFileFormat* zqFormatSgiCreate() {
  return new (std::nothrow) ZqFormatSgi();
}
