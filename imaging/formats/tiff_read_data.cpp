// TIFF: reading the lines of the current image, from strips or from a
// tile row held in per-tile buffers, with the fixes of the file's layout.
#include "imaging/formats/tiff_format.h"

#include "imaging/zq_counter.h"
#include "imaging/zq_line.h"
#include "imaging/zq_reason.h"

#include <cstring>

int ZqFormatTiff::ReadTileLine(int line, int plane) {
  int row = line - line % tile_length;
  if (row != current_tile_row || plane != current_tile_plane) {
    current_tile_row = row;
    current_tile_plane = plane;
    for (int i = 0; i < tile_count; ++i) {
      if (TIFFReadTile(tiff, tile_buffers[i], std::uint32_t(i) * std::uint32_t(tile_width),
                       std::uint32_t(row), 0, std::uint16_t(plane)) < 1) {
        current_tile_row = -1;
        return -1;
      }
    }
  }
  std::size_t offset = std::size_t(line - row) * std::size_t(tile_row_size);
  int at = 0;
  for (int i = 0; i < tile_count && at < scanline_size; ++i) {
    int piece = tile_row_size < scanline_size - at ? tile_row_size : scanline_size - at;
    std::memcpy(line_buffer + at, tile_buffers[i] + offset, std::size_t(piece));
    at += piece;
  }
  return 1;
}

// The file's line as the library's layout: extra samples dropped, white
// made black, complex integers as float pairs, Lab a* and b* unsigned.
void ZqFormatTiff::FixLineRead() {
  unsigned char* b = line_buffer;
  if (file_pixel_bytes) {
    for (int x = 0; x < width; ++x)
      std::memmove(b + std::size_t(x) * std::size_t(kept_pixel_bytes),
                   b + std::size_t(x) * std::size_t(file_pixel_bytes),
                   std::size_t(kept_pixel_bytes));
  }
  int values = zqImageLineCount(width, file_color_mode);
  if (invert) {
    if (file_data_type == ZQ_USHORT) {
      auto* s = reinterpret_cast<std::uint16_t*>(b);
      for (int i = 0; i < values; ++i)
        s[i] = std::uint16_t(0xFFFF - s[i]);
    } else if (file_data_type == ZQ_BYTE) {
      // Packed few-bit samples invert bit for bit.
      int bytes = packed_bits ? (values * packed_bits + 7) / 8 : values;
      for (int i = 0; i < bytes; ++i)
        b[i] = (unsigned char)~b[i];
    }
  }
  if (complex_kind == 1) {
    for (int i = 2 * values - 1; i >= 0; --i) {
      std::int16_t v;
      std::memcpy(&v, b + 2 * std::size_t(i), 2);
      float f = v;
      std::memcpy(b + 4 * std::size_t(i), &f, 4);
    }
  } else if (complex_kind == 2) {
    for (int i = 0; i < 2 * values; ++i) {
      std::int32_t v;
      std::memcpy(&v, b + 4 * std::size_t(i), 4);
      float f = float(v);
      std::memcpy(b + 4 * std::size_t(i), &f, 4);
    }
  }
  FixLineWrite();
}

// Shared by both directions: adding half the range to a* and b* turns
// signed values into the library's unsigned ones and back.
void ZqFormatTiff::FixLineWrite() {
  if (!lab || !(file_color_mode & ZQ_PACKED)) return;
  int depth = zqColorModeDepth(file_color_mode);
  if (depth < 3) return;
  if (file_data_type == ZQ_BYTE) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = line_buffer + std::size_t(x) * std::size_t(depth);
      p[1] = (unsigned char)(p[1] + 128);
      p[2] = (unsigned char)(p[2] + 128);
    }
  } else if (file_data_type == ZQ_USHORT) {
    auto* s = reinterpret_cast<std::uint16_t*>(line_buffer);
    for (int x = 0; x < width; ++x) {
      s[std::size_t(x) * std::size_t(depth) + 1] =
          std::uint16_t(s[std::size_t(x) * std::size_t(depth) + 1] + 0x8000);
      s[std::size_t(x) * std::size_t(depth) + 2] =
          std::uint16_t(s[std::size_t(x) * std::size_t(depth) + 2] + 0x8000);
    }
  }
}

int ZqFormatTiff::ReadImageData(void* data) {
  if (!tiff) return zqFail(ZQ_ERR_ACCESS, "the file is not open");
  if (line_capacity < scanline_size)
    return zqFail(ZQ_ERR_DATA, "line buffer shorter than the scanline");
  int total = zqFileLineBufferCount(this);
  zqCounterTotal(counter, total, "Reading TIFF...");
  int line = 0, plane = 0;
  zqFailClear();
  // A strip's line that needs no fixing and has the caller's layout is read
  // straight into the caller's buffer rather than copied there.
  bool in_place = !tile_buffers && !file_pixel_bytes && !invert && !complex_kind && !lab &&
                  scanline_size == line_size;
  unsigned errors = zqTiffErrorCount();
  for (int i = 0; i < total; ++i) {
    unsigned char* direct = in_place ? zqFileLineBufferDirect(this, data, line, plane) : nullptr;
    int got = tile_buffers ? ReadTileLine(line, plane)
                           : TIFFReadScanline(tiff, direct ? direct : line_buffer,
                                              std::uint32_t(line), std::uint16_t(plane));
    if (got <= 0) return zqFailOr(ZQ_ERR_ACCESS, "libtiff gave no line");
    // A codec may report broken data and still hand over the line; such a
    // line is not the image, and its message is the reason.
    if (zqTiffErrorCount() != errors) return zqFailOr(ZQ_ERR_ACCESS, "libtiff reported an error");
    if (!direct) {
      FixLineRead();
      zqFileLineBufferRead(this, data, line, plane);
    }
    if (!zqCounterInc(counter)) return ZQ_ERR_STOPPED;
    zqFileLineBufferInc(this, &line, &plane);
  }
  return ZQ_ERR_NONE;
}
