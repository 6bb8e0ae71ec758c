// TIFF: describing the image of one directory.
#include "imaging/formats/tiff_format.h"

#include "imaging/zq_attrib.h"
#include "imaging/zq_reason.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {
// One accepted pairing of sample format and bits, with the settings that reading it needs. For the
// complex formats 5 and 6, bits covers both halves, so 64 means two 32-bit parts.
struct TypeRow {
  std::uint16_t format;
  std::uint16_t bits;
  int data_type;
  // Bits per sample when several share a byte, else 0. FixLineRead uses it to size a line: 10
  // values of 4 bits take 5 bytes.
  int packed_bits;
  // Set to 1 where the file's samples differ from data_type in sign or width, such as signed bytes
  // or 64-bit floats.
  int type_switch;
  // Tells FixLineRead which complex integers to turn into floats: 1 for pairs of 16 bits, 2 for
  // pairs of 32 bits, 0 for none.
  int complex_kind;
};

// Sample format and bits to the library's data type. Formats 1 (unsigned)
// and 4 (void) read alike.
const TypeRow kTypes[] = {
    {1, 1, ZQ_BYTE, 1, 0, 0},    {1, 2, ZQ_BYTE, 2, 0, 0},    {1, 4, ZQ_BYTE, 4, 0, 0},
    {1, 8, ZQ_BYTE, 0, 0, 0},    {1, 16, ZQ_USHORT, 0, 0, 0}, {1, 32, ZQ_INT, 0, 1, 0},
    {2, 8, ZQ_BYTE, 0, 1, 0},    {2, 16, ZQ_USHORT, 0, 1, 0}, {2, 32, ZQ_INT, 0, 0, 0},
    {3, 32, ZQ_FLOAT, 0, 0, 0},  {3, 64, ZQ_FLOAT, 0, 1, 0},  {5, 32, ZQ_CFLOAT, 0, 0, 1},
    {5, 64, ZQ_CFLOAT, 0, 0, 2}, {6, 64, ZQ_CFLOAT, 0, 0, 0}, {6, 128, ZQ_CFLOAT, 0, 1, 0},
};

// Needs an exact match; a pairing not in the table, such as 16-bit floats, gives null and the
// image is refused.
const TypeRow* typeOf(std::uint16_t format, std::uint16_t bits) {
  if (format == 4) format = 1;
  for (const TypeRow& row : kTypes)
    if (row.format == format && row.bits == bits) return &row;
  return nullptr;
}
} // namespace

// Selects directory index and works out everything ReadImageData relies on: the layout fixes, the
// scanline size and the tile buffers. It must therefore succeed before lines are read. State of
// the previous image is dropped first, so after a failure that image is no longer described
// either.
int ZqFormatTiff::ReadImageInfo(int index) {
  // The code below only ever switches these on, so values left from another directory would alter
  // this image's lines.
  invert = complex_kind = lab = 0;
  file_pixel_bytes = kept_pixel_bytes = 0;
  line_extra = 0;
  // Besides releasing memory, this leaves tile_buffers null, which is how ReadImageData recognises
  // an image made of strips.
  FreeTiles();
  if (!tiff || index < 0) return zqFail(ZQ_ERR_ACCESS, "no such image");
  zqFailClear();
  if (!TIFFSetDirectory(tiff, tdir_t(index)))
    return zqFailOr(ZQ_ERR_ACCESS, "the image's directory cannot be read");
  zqAttribTableRemoveAll(attributes);
  // Another directory's colour map does not describe this image.
  palette_count = 256;
  // A gray ramp stands in until a colour map is found, and stays if the palette image has none.
  for (int i = 0; i < 256; ++i)
    palette[i] = zqColorEncode(i, i, i);

  // Compression is a property of each directory, so the check Open made for the first one does not
  // cover this one.
  std::uint16_t code = 1;
  TIFFGetField(tiff, TIFFTAG_COMPRESSION, &code);
  const char* name = zqTiffCompressionName(code);
  if (!name) return zqFail(ZQ_ERR_COMPRESSION, "compression unknown to the format");
  if (!TIFFIsCODECConfigured(code))
    return zqFail(ZQ_ERR_COMPRESSION, "compression libtiff cannot handle");
  std::strcpy(compression, name);

  std::uint32_t w = 0, h = 0;
  std::uint16_t photometric = 0;
  if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h) ||
      !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
    return zqFail(ZQ_ERR_FORMAT, "width, length or photometric interpretation missing");
  if (w == 0 || h == 0 || w > INT_MAX || h > INT_MAX)
    return zqFail(ZQ_ERR_DATA, "size out of range");
  width = int(w);
  height = int(h);
  zqAttribTableSet(attributes, "Photometric", ZQ_USHORT, 1, &photometric);

  int space;
  // Maps the photometric value to a colour space and notes which fixes the lines need. For
  // MINISWHITE, where 0 is white, FixLineRead inverts the samples, so a byte 0 becomes 255.
  switch (photometric) {
  case PHOTOMETRIC_MINISWHITE:
    space = ZQ_GRAY;
    invert = 1;
    break;
  case PHOTOMETRIC_MINISBLACK:
  case PHOTOMETRIC_MASK:
  case PHOTOMETRIC_LOGL: space = ZQ_GRAY; break;
  case PHOTOMETRIC_RGB: space = ZQ_RGB; break;
  case PHOTOMETRIC_PALETTE: space = ZQ_MAP; break;
  case PHOTOMETRIC_SEPARATED: space = ZQ_CMYK; break;
  case PHOTOMETRIC_YCBCR: space = ZQ_YCBCR; break;
  // CIELAB keeps a* and b* signed, unlike ICCLAB. The lab flag makes FixLineRead add 128 to bytes:
  // -1, stored as 255, becomes 127.
  case PHOTOMETRIC_CIELAB:
    space = ZQ_LAB;
    lab = 1;
    break;
  case PHOTOMETRIC_ICCLAB:
  case PHOTOMETRIC_ITULAB: space = ZQ_LAB; break;
  case PHOTOMETRIC_LOGLUV: space = ZQ_XYZ; break;
  default: return zqFail(ZQ_ERR_DATA, "photometric");
  }
  if (photometric == PHOTOMETRIC_LOGL || photometric == PHOTOMETRIC_LOGLUV) {
    if (code != COMPRESSION_SGILOG && code != COMPRESSION_SGILOG24)
      return zqFail(ZQ_ERR_DATA, "LogL or LogLuv without SGILog compression");
    // This selects the form the codec decodes to and so changes the scanline size; it has to come
    // before TIFFScanlineSize.
    TIFFSetField(tiff, TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_FLOAT);
  }
  if (space == ZQ_YCBCR) {
    if (code == COMPRESSION_JPEG) {
      // libjpeg converts to RGB; the raw YCbCr of a JPEG strip is not
      // readable line by line.
      TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
      space = ZQ_RGB;
    } else {
      std::uint16_t sub_h = 1, sub_v = 1;
      // When the tag is absent libtiff's default is 2 by 2, not the initial values here, so such a
      // file is refused as subsampled.
      TIFFGetFieldDefaulted(tiff, TIFFTAG_YCBCRSUBSAMPLING, &sub_h, &sub_v);
      if (sub_h != 1 || sub_v != 1) return zqFail(ZQ_ERR_DATA, "subsampled YCbCr");
    }
  }

  std::uint16_t bits_per_sample = 1, samples = 1, planar = PLANARCONFIG_CONTIG, format = 1;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits_per_sample);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
  if (photometric == PHOTOMETRIC_LOGL || photometric == PHOTOMETRIC_LOGLUV) {
    // Decoded as 32-bit floats.
    bits_per_sample = 32;
    format = SAMPLEFORMAT_IEEEFP;
  } else {
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
  }
  bits = bits_per_sample;
  // One-bit gray becomes ZQ_BINARY; invert is kept, so white-is-zero bitmaps are still flipped.
  if (space == ZQ_GRAY && bits_per_sample == 1) space = ZQ_BINARY;
  // The limit of 8 bits also keeps the colour map within the 256 entries of the colors array
  // below.
  if (space == ZQ_MAP && (samples != 1 || bits_per_sample > 8))
    return zqFail(ZQ_ERR_DATA, "palette of several samples or more than 8 bits");
  if (photometric == PHOTOMETRIC_MASK && (samples != 1 || bits_per_sample != 1))
    return zqFail(ZQ_ERR_DATA, "mask of other than one 1-bit sample");
  int mode = space;
  bool contiguous = planar == PLANARCONFIG_CONTIG;

  std::uint16_t extra_count = 0;
  std::uint16_t* extra_types = nullptr;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extra_count, &extra_types);
  // A single extra sample of type 0 to 2 is taken as alpha. With two or more, none is, and they
  // count as surplus samples further down.
  if (extra_count == 1 && extra_types && extra_types[0] <= 2) {
    mode |= ZQ_ALPHA;
    std::uint16_t info = extra_types[0];
    zqAttribTableSet(attributes, "ExtraSampleInfo", ZQ_USHORT, 1, &info);
  }
  if (samples < zqColorModeDepth(mode))
    return zqFail(ZQ_ERR_DATA, "fewer samples than the colour mode");
  // Only interleaved samples are packed; separate planes and single-sample images are not.
  if (contiguous && samples > 1) mode |= ZQ_PACKED;

  const TypeRow* type = typeOf(format, bits_per_sample);
  if (!type) return zqFail(ZQ_ERR_DATA, "sample format and bits of no known data type");
  file_data_type = type->data_type;
  packed_bits = type->packed_bits;
  type_switch = type->type_switch;
  complex_kind = type->complex_kind;

  // Samples beyond the colour mode (extra samples other than one alpha, or
  // more samples than the photometric needs) are dropped on reading.
  int kept = zqColorModeDepth(mode);
  // FixLineRead closes the gaps using these two sizes. Five 8-bit samples of which RGB keeps three
  // give 5 and 3 bytes; at 16 bits they give 10 and 6. Both stay 0 when nothing has to be dropped.
  if (contiguous && samples > kept) {
    // The samples are dropped by moving whole bytes, which cannot separate samples that share one.
    if (bits_per_sample < 8) return zqFail(ZQ_ERR_DATA, "extra samples of fewer than 8 bits");
    file_pixel_bytes = (bits_per_sample * samples + 7) / 8;
    kept_pixel_bytes = (bits_per_sample * kept + 7) / 8;
  }

  if (space == ZQ_MAP) {
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) && red && green && blue) {
      int n = 1 << bits_per_sample;
      unsigned int colors[256];
      // TIFF colour map entries have 16 bits and the high byte is kept, so 65535 becomes 255.
      for (int i = 0; i < n; ++i)
        colors[i] = zqColorEncode(red[i] >> 8, green[i] >> 8, blue[i] >> 8);
      zqFileSetPalette(this, colors, n);
    }
  }

  // Taken after the codec settings above, since they change it. Tiled images need it too:
  // ReadTileLine cuts the last tile's piece to it, dropping the padding on the right.
  tmsize_t scan = TIFFScanlineSize(tiff);
  if (scan <= 0 || scan > INT_MAX / 4) return zqFail(ZQ_ERR_DATA, "scanline beyond the size limit");
  scanline_size = int(scan);
  if (TIFFIsTiled(tiff)) {
    std::uint32_t tw = 0, tl = 0;
    if (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tw) ||
        !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tl) || tw == 0 || tl == 0 || tw > INT_MAX ||
        tl > INT_MAX)
      return zqFail(ZQ_ERR_DATA, "tile size out of range");
    tile_width = int(tw);
    tile_length = int(tl);
    tmsize_t row = TIFFTileRowSize(tiff), size = TIFFTileSize(tiff);
    if (row <= 0 || size <= 0 || row > INT_MAX || size > ZQ_TIFF_MAX_ALLOC)
      return zqFail(ZQ_ERR_DATA, "tile beyond the size limit");
    tile_row_size = int(row);
    // Rounds up, so a width of 1000 with tiles of 256 gives 4. The 64-bit sum cannot overflow even
    // when both values are near INT_MAX.
    int across = int((std::int64_t(width) + tile_width - 1) / tile_width);
    // All tiles of one tile row must fit the memory bound together.
    if (std::int64_t(across) * size > ZQ_TIFF_MAX_ALLOC)
      return zqFail(ZQ_ERR_DATA, "tile row beyond the memory limit");
    // Zeroed slots and a tile_count set before the loop let FreeTiles clean up after an allocation
    // that fails halfway, since freeing null does nothing.
    tile_buffers =
        static_cast<unsigned char**>(std::calloc(std::size_t(across), sizeof(unsigned char*)));
    if (!tile_buffers) return zqFail(ZQ_ERR_ACCESS, "out of memory for the tiles");
    tile_count = across;
    for (int i = 0; i < across; ++i) {
      tile_buffers[i] = static_cast<unsigned char*>(std::malloc(std::size_t(size)));
      if (!tile_buffers[i]) return zqFail(ZQ_ERR_ACCESS, "out of memory for the tiles");
    }
    // No real row or plane is -1, so the first ReadTileLine is bound to load its tiles.
    current_tile_row = current_tile_plane = -1;
  }
  // The line buffer always holds libtiff's whole scanline.
  line_extra = scanline_size;

  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
  // These are the orientations with the top side in their name; a missing tag counts as TOPLEFT.
  if (orientation == ORIENTATION_TOPLEFT || orientation == ORIENTATION_TOPRIGHT ||
      orientation == ORIENTATION_LEFTTOP || orientation == ORIENTATION_RIGHTTOP)
    mode |= ZQ_TOPDOWN;
  file_color_mode = mode;
  zqTiffReadAttributes(this);
  return ZQ_ERR_NONE;
}
