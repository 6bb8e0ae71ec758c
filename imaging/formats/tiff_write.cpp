// TIFF writing: one directory per WriteImageInfo and WriteImageData pair.
#include "imaging/formats/tiff_format.h"
#include "imaging/formats/tiff_tags.h"

#include "imaging/zq_attrib.h"
#include "imaging/zq_counter.h"
#include "imaging/zq_line.h"
#include "imaging/zq_reason.h"

#include <climits>
#include <cstring>

namespace {
// Writes an image as one TIFF directory in two steps. WriteImageInfo turns the caller's colour
// mode, data type and attributes into tags, and leaves the file layout, scanline size and
// inversion flag in the object. WriteImageData relies on that state to convert and hand over the
// lines, then closes the directory, so it must follow a successful WriteImageInfo. The helpers at
// the top translate the library's constants into libtiff's.
std::uint16_t sampleFormatOf(int data_type) {
  switch (data_type) {
  case ZQ_INT: return SAMPLEFORMAT_INT;
  case ZQ_FLOAT: return SAMPLEFORMAT_IEEEFP;
  case ZQ_CFLOAT: return SAMPLEFORMAT_COMPLEXIEEEFP;
  default: return SAMPLEFORMAT_UINT;
  }
}

// 0xFFFF marks a space without a counterpart here, such as ZQ_LUV; WriteImageInfo turns it into
// ZQ_ERR_DATA.
std::uint16_t photometricOf(int space) {
  switch (space) {
  case ZQ_RGB: return PHOTOMETRIC_RGB;
  case ZQ_MAP: return PHOTOMETRIC_PALETTE;
  case ZQ_GRAY:
  case ZQ_BINARY: return PHOTOMETRIC_MINISBLACK;
  case ZQ_CMYK: return PHOTOMETRIC_SEPARATED;
  case ZQ_YCBCR: return PHOTOMETRIC_YCBCR;
  case ZQ_LAB: return PHOTOMETRIC_CIELAB;
  case ZQ_XYZ: return PHOTOMETRIC_LOGLUV;
  default: return 0xFFFF;
  }
}
} // namespace

// The order matters: compression goes first because libtiff knows a codec's own settings, such as
// the JPEG quality, only once that codec is chosen.
int ZqFormatTiff::WriteImageInfo() {
  if (!tiff) return zqFail(ZQ_ERR_ACCESS, "the file is not open");
  file_color_mode = user_color_mode;
  file_data_type = user_data_type;
  // One object can write several directories, so flags from the previous image must not carry
  // over.
  lab = invert = complex_kind = 0;
  file_pixel_bytes = kept_pixel_bytes = 0;
  int space = file_color_mode & 0xFF;
  std::uint16_t code = compression[0] ? zqTiffCompressionCode(compression)
                                      : zqTiffDefaultCompression(file_color_mode, file_data_type);
  const char* name = zqTiffCompressionName(code);
  if (!name) return zqFail(ZQ_ERR_COMPRESSION, "compression unknown to the format");
  if (!TIFFIsCODECConfigured(code))
    return zqFail(ZQ_ERR_COMPRESSION, "compression libtiff cannot handle");
  // Stores the name that belongs to the code, so a default choice becomes visible too;
  // ZQ_COMPRESSION_SIZE must have room for it.
  std::strcpy(compression, name);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, code);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(height));

  std::uint16_t photometric = photometricOf(space);
  if (photometric == 0xFFFF) return zqFail(ZQ_ERR_DATA, "colour mode the format cannot store");
  if (code == COMPRESSION_SGILOG && photometric == PHOTOMETRIC_MINISBLACK)
    photometric = PHOTOMETRIC_LOGL;
  bool jpeg_rgb = code == COMPRESSION_JPEG && space == ZQ_RGB;
  if (jpeg_rgb) photometric = PHOTOMETRIC_YCBCR;
  int count = 0;
  const auto* wanted = static_cast<const std::uint16_t*>(
      zqAttribTableGetTyped(attributes, "Photometric", ZQ_USHORT, 1, &count));
  // The attribute can only pick a variant of the interpretation already derived: min-is-white is
  // honoured for gray or binary, but ignored for RGB.
  if (wanted) {
    if (wanted[0] == PHOTOMETRIC_MASK && photometric == PHOTOMETRIC_MINISBLACK)
      photometric = PHOTOMETRIC_MASK;
    else if (wanted[0] == PHOTOMETRIC_MINISWHITE && photometric == PHOTOMETRIC_MINISBLACK) {
      photometric = PHOTOMETRIC_MINISWHITE;
      // The caller's samples keep 0 as black, so WriteImageData must complement them to match the
      // tag.
      invert = 1;
    } else if (wanted[0] == PHOTOMETRIC_ICCLAB && photometric == PHOTOMETRIC_CIELAB)
      photometric = PHOTOMETRIC_ICCLAB;
    else if (wanted[0] == PHOTOMETRIC_ITULAB && photometric == PHOTOMETRIC_CIELAB)
      photometric = PHOTOMETRIC_ITULAB;
  }
  if (photometric == PHOTOMETRIC_CIELAB) lab = 1;
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // Contiguous storage puts a pixel's samples side by side, so a mode with several values per
  // pixel must be laid out packed.
  if (zqColorModeDepth(file_color_mode) > 1) file_color_mode |= ZQ_PACKED;
  // libjpeg makes YCbCr from RGB lines itself.
  if (jpeg_rgb) TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);

  int level = 0;
  if ((code == COMPRESSION_DEFLATE || code == COMPRESSION_ADOBE_DEFLATE) &&
      zqAttribTableGetInt(attributes, "ZIPQuality", &level))
    TIFFSetField(tiff, TIFFTAG_ZIPQUALITY, level);
  if (code == COMPRESSION_JPEG && zqAttribTableGetInt(attributes, "JPEGQuality", &level))
    TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, level);

  TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  // Must agree with the orientation tag: the first line written is the top one.
  file_color_mode |= ZQ_TOPDOWN;
  TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, sampleFormatOf(file_data_type));
  // Two-byte ZQ_USHORT values give 16 bits; binary images override this with one bit per pixel.
  bits = 8 * zqDataTypeSize(file_data_type);
  if (space == ZQ_BINARY) {
    bits = 1;
    packed_bits = 1;
  }
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, std::uint16_t(bits));
  if (photometric == PHOTOMETRIC_LOGL || photometric == PHOTOMETRIC_LOGLUV)
    TIFFSetField(tiff, TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_FLOAT);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(zqColorModeDepth(file_color_mode)));
  if (file_color_mode & ZQ_ALPHA) {
    // Unless the attribute says otherwise, alpha is declared as not multiplied into the colours.
    std::uint16_t type = EXTRASAMPLE_UNASSALPHA;
    const auto* info = static_cast<const std::uint16_t*>(
        zqAttribTableGetTyped(attributes, "ExtraSampleInfo", ZQ_USHORT, 1, &count));
    if (info) type = info[0];
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &type);
  }
  if (space == ZQ_MAP) {
    std::uint16_t map[3][256];
    // libtiff reads 256 entries per channel for 8-bit samples, so those beyond palette_count must
    // be defined; they become black.
    std::memset(map, 0, sizeof map);
    for (int i = 0; i < palette_count && i < 256; ++i) {
      unsigned char r, g, b;
      zqColorDecode(&r, &g, &b, palette[i]);
      // Colormap entries are 16 bits wide: 255 becomes 65280.
      map[0][i] = std::uint16_t(r * 256);
      map[1][i] = std::uint16_t(g * 256);
      map[2][i] = std::uint16_t(b * 256);
    }
    TIFFSetField(tiff, TIFFTAG_COLORMAP, map[0], map[1], map[2]);
  }
  // Comes before the subsampling call below, so that 1 by 1 stands even if an attribute set
  // another value.
  zqTiffWriteAttributes(this);
  // Lines of YCbCr are written whole: the file must not claim subsampling.
  if (space == ZQ_YCBCR) TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, 1, 1);
  // The default strip height depends on the bytes per line, so width, bits and samples must be set
  // by now.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
  tmsize_t scan = TIFFScanlineSize(tiff);
  // Keeps the size well inside an int, with room to multiply it by up to four.
  if (scan <= 0 || scan > INT_MAX / 4) return zqFail(ZQ_ERR_DATA, "scanline beyond the size limit");
  scanline_size = int(scan);
  line_extra = scanline_size;
  return ZQ_ERR_NONE;
}

// A failed or stopped line returns before image_count rises and before the directory is written.
int ZqFormatTiff::WriteImageData(const void* data) {
  if (!tiff) return zqFail(ZQ_ERR_ACCESS, "the file is not open");
  if (line_capacity < scanline_size)
    return zqFail(ZQ_ERR_DATA, "line buffer shorter than the scanline");
  zqFailClear();
  int total = zqFileLineBufferCount(this);
  zqCounterTotal(counter, total, "Writing TIFF...");
  int line = 0, plane = 0;
  int values = zqImageLineCount(width, file_color_mode);
  for (int i = 0; i < total; ++i) {
    zqFileLineBufferWrite(this, data, line, plane);
    // Adjusts the converted line in the buffer, before inversion and before libtiff sees it.
    FixLineWrite();
    if (invert) {
      if (file_data_type == ZQ_USHORT) {
        auto* s = reinterpret_cast<std::uint16_t*>(line_buffer);
        for (int k = 0; k < values; ++k)
          s[k] = std::uint16_t(0xFFFF - s[k]);
      } else if (file_data_type == ZQ_BYTE) {
        // Packed bits are flipped by whole bytes: 10 binary pixels take (10 + 7) / 8 = 2 bytes,
        // and the 6 padding bits flip harmlessly too.
        int bytes = packed_bits ? (values * packed_bits + 7) / 8 : values;
        for (int k = 0; k < bytes; ++k)
          line_buffer[k] = (unsigned char)~line_buffer[k];
      }
    }
    if (TIFFWriteScanline(tiff, line_buffer, std::uint32_t(line), std::uint16_t(plane)) <= 0)
      return zqFailOr(ZQ_ERR_ACCESS, "libtiff took no line");
    if (!zqCounterInc(counter)) return ZQ_ERR_STOPPED;
    zqFileLineBufferInc(this, &line, &plane);
  }
  image_count++;
  // Also leaves the handle with a fresh directory, which is why WriteImageInfo sets its tags anew
  // for the next image.
  return TIFFWriteDirectory(tiff) ? ZQ_ERR_NONE
                                  : zqFailOr(ZQ_ERR_ACCESS, "libtiff cannot write the directory");
}
