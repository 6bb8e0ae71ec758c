// JPEG format operations. Each operation that calls libjpeg saves its jump
// point first; no object with a destructor lives in these frames.
#include "imaging/formats/jpeg_format.h"

#include "imaging/formats/exif.h"
#include "imaging/zq_attrib.h"
#include "imaging/zq_binfile.h"
#include "imaging/zq_counter.h"
#include "imaging/zq_format_factories.h"
#include "imaging/zq_line.h"
#include "imaging/zq_reason.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// Reads and writes single-image JPEG files through libjpeg, whose fatal errors come back by
// longjmp. Open or New creates the libjpeg object and ties it to the stream, the info methods
// exchange header and attributes and start the codec, and the data methods pass scanlines until
// the image is complete. Each operation sets error.jump again, since jumping into a method that
// has already returned is undefined. What must survive such a jump, namely the two made flags, the
// stream and exif_block, is kept in the object for Close to release.
const char* const kJpegCompressions[] = {"JPEG"};
// What the format stores; the compressions are its own list.
constexpr ZqWritable kJpegWrites = {ZQ_WRITES(ZQ_RGB) | ZQ_WRITES(ZQ_GRAY) | ZQ_WRITES(ZQ_BINARY) |
                                        ZQ_WRITES(ZQ_CMYK) | ZQ_WRITES(ZQ_YCBCR),
                                    ZQ_WRITES(ZQ_BYTE)};

// Applying it twice restores the bytes (200 becomes 55, then 200 again), so reading and writing
// share it.
void invertBytes(unsigned char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    p[i] = (unsigned char)(255 - p[i]);
}

// The negated test also catches NaN. Fractions are dropped and large values held at the 16-bit
// limit: 72.9 gives 72 and 70000 gives 65535. Converting a float outside the range of the integer
// type would be undefined.
unsigned int densityOf(float v) {
  if (!(v > 0.0f)) return 0;
  return v >= 65535.0f ? 65535u : unsigned(v);
}
} // namespace

ZqFileFormat* zqFormatJpegCreate() {
  return new (std::nothrow) ZqFormatJpeg;
}

ZqFormatJpeg::ZqFormatJpeg()
    : ZqFileFormat("JPEG", "JPEG File Interchange Format", "*.jpg;*.jpeg;*.jpe;*.jfif;*.jif;*.jfi;",
                   kJpegCompressions, 1, 0) {
  // These are plain C structures without initialisers, so they are cleared to give them a defined
  // state before Open or New sets one up.
  std::memset(&decompress, 0, sizeof decompress);
  std::memset(&compress, 0, sizeof compress);
  std::memset(&error, 0, sizeof error);
}

int ZqFormatJpeg::Open(const char* file_name) {
  bin_file = zqBinFileOpen(file_name);
  if (!bin_file) return ZQ_ERR_OPEN;
  unsigned char signature[2] = {0, 0};
  std::size_t got = zqBinFileRead(bin_file, signature, 2, 1);
  // An empty file counts as an access error. One byte, or two that are not FF D8, means another
  // format.
  if (got == 0 || (got == 2 && (signature[0] != 0xFF || signature[1] != 0xD8)) || got == 1) {
    zqBinFileClose(bin_file);
    bin_file = nullptr;
    return got == 0 ? ZQ_ERR_ACCESS : zqFail(ZQ_ERR_FORMAT, "not a JPEG file");
  }
  // libjpeg parses the signature itself, so it has to see these two bytes again.
  zqBinFileSeekBegin(bin_file, 0);
  std::strcpy(compression, "JPEG");
  image_count = 1;
  zqJpegErrorSetup(&error);
  // The error manager must be in place before the object is created, because creation can already
  // fail through it.
  decompress.err = &error.pub;
  // Any libjpeg error below lands here. jpeg_destroy_decompress copes with a partly created
  // object, and clearing the flag and the pointer keeps Close from releasing them a second time.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&decompress);
    decompress_made = false;
    zqBinFileClose(bin_file);
    bin_file = nullptr;
    return ZQ_ERR_FORMAT;
  }
  jpeg_create_decompress(&decompress);
  decompress_made = true;
  // Set after creation, which installs the memory manager with a default limit of its own.
  decompress.mem->max_memory_to_use = ZQ_JPEG_MAX_MEMORY;
  zqJpegStreamSrc(&decompress, bin_file);
  return ZQ_ERR_NONE;
}

int ZqFormatJpeg::New(const char* file_name) {
  bin_file = zqBinFileNew(file_name);
  if (!bin_file) return ZQ_ERR_OPEN;
  zqJpegErrorSetup(&error);
  compress.err = &error.pub;
  // Errors from creating the object or binding the stream land here and undo both, as in Open.
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&compress);
    compress_made = false;
    zqBinFileClose(bin_file);
    bin_file = nullptr;
    return ZQ_ERR_ACCESS;
  }
  jpeg_create_compress(&compress);
  compress_made = true;
  // Only binds the stream; libjpeg sends its first bytes after jpeg_start_compress in
  // WriteImageInfo.
  zqJpegStreamDest(&compress, bin_file);
  std::strcpy(compression, "JPEG");
  image_count = 1;
  return ZQ_ERR_NONE;
}

void ZqFormatJpeg::Close() {
  // Every resource is tested or reset here, so a second call, or one after a failed Open or New,
  // does nothing harmful.
  if (is_new && compress_made) jpeg_destroy_compress(&compress);
  if (!is_new && decompress_made) jpeg_destroy_decompress(&decompress);
  compress_made = decompress_made = false;
  // Still set only when libjpeg jumped out while the EXIF marker was being written; otherwise this
  // frees a null pointer.
  std::free(exif_block);
  exif_block = nullptr;
  if (bin_file) zqBinFileClose(bin_file);
  bin_file = nullptr;
}

void* ZqFormatJpeg::Handle() {
  return is_new ? static_cast<void*>(&compress) : static_cast<void*>(&decompress);
}

int ZqFormatJpeg::ReadImageInfo(int) {
  invert = 0;
  if (setjmp(error.jump)) return ZQ_ERR_ACCESS;
  // Markers have to be requested before the header is read, or libjpeg skips their contents. The
  // limit of 0xFFFF is above what a marker can hold, so nothing is cut.
  jpeg_save_markers(&decompress, JPEG_COM, 0xFFFF);
  jpeg_save_markers(&decompress, JPEG_APP0 + 1, 0xFFFF);
  if (jpeg_read_header(&decompress, TRUE) != JPEG_HEADER_OK)
    return zqFail(ZQ_ERR_ACCESS, "no image in the JPEG data");
  width = int(decompress.image_width);
  height = int(decompress.image_height);
  file_data_type = ZQ_BYTE;
  int space;
  switch (decompress.jpeg_color_space) {
  case JCS_GRAYSCALE: space = ZQ_GRAY; break;
  case JCS_RGB:
  case JCS_YCbCr: space = ZQ_RGB; break;
  case JCS_CMYK:
    space = ZQ_CMYK;
    // Adobe writers store CMYK inverted; deliver it as plain CMYK.
    if (decompress.saw_Adobe_marker) invert = 1;
    break;
  case JCS_YCCK:
    // libjpeg reports YCCK only if an Adobe marker announced it, so the inversion needs no test
    // for the marker here.
    space = ZQ_CMYK;
    decompress.out_color_space = JCS_CMYK;
    invert = 1;
    break;
  default: return zqFail(ZQ_ERR_DATA, "colour space");
  }
  // Stays 1 when the attribute is absent, so YCbCr files arrive as RGB unless the caller asks
  // otherwise. The output space must be chosen before jpeg_start_decompress.
  int auto_ycbcr = 1;
  zqAttribTableGetInt(attributes, "AutoYCbCr", &auto_ycbcr);
  if (auto_ycbcr == 0 && decompress.jpeg_color_space == JCS_YCbCr) {
    space = ZQ_YCBCR;
    decompress.out_color_space = JCS_YCbCr;
  }
  // libjpeg delivers lines from the top down with interleaved components; a single component needs
  // no packed flag.
  file_color_mode = space | ZQ_TOPDOWN | (zqColorModeDepth(space) > 1 ? ZQ_PACKED : 0);

  if (decompress.progressive_mode) {
    int one = 1;
    zqAttribTableSet(attributes, "Interlaced", ZQ_INT, 1, &one);
  }
  // With unit 0 the two densities give only an aspect ratio, so no resolution is reported.
  if (decompress.density_unit != 0) {
    // Four bytes are the three letters and the terminating zero.
    zqAttribTableSet(attributes, "ResolutionUnit", ZQ_BYTE, 4,
                     decompress.density_unit == 1 ? "DPI" : "DPC");
    float x = decompress.X_density, y = decompress.Y_density;
    zqAttribTableSet(attributes, "XResolution", ZQ_FLOAT, 1, &x);
    zqAttribTableSet(attributes, "YResolution", ZQ_FLOAT, 1, &y);
  }
  for (jpeg_saved_marker_ptr m = decompress.marker_list; m; m = m->next) {
    if (m->marker == JPEG_COM) {
      // Marker data has no terminator, so one byte is added; an empty comment becomes an empty
      // string. There is no libjpeg call before the free, so no jump can leak the block.
      auto* text = static_cast<char*>(std::malloc(m->data_length + 1));
      if (!text) continue;
      if (m->data_length) std::memcpy(text, m->data, m->data_length);
      text[m->data_length] = 0;
      zqAttribTableSet(attributes, "Description", ZQ_BYTE, int(m->data_length + 1), text);
      std::free(text);
    } else if (m->marker == JPEG_APP0 + 1) {
      zqJpegReadExif(m->data, m->data_length, attributes);
    }
  }
  // The size is checked before libjpeg allocates anything for the image.
  if (zqImageCheckSize(width, height, file_color_mode, file_data_type)) return ZQ_ERR_DATA;
  if (!jpeg_start_decompress(&decompress))
    return zqFail(ZQ_ERR_ACCESS, "libjpeg cannot start decoding");
  return ZQ_ERR_NONE;
}

int ZqFormatJpeg::ReadImageData(void* data) {
  if (setjmp(error.jump)) return ZQ_ERR_ACCESS;
  zqCounterTotal(counter, int(decompress.output_height), "Reading JPEG...");
  int line = 0, plane = 0;
  // invert is set only for the two CMYK cases, which have four bytes per pixel.
  std::size_t invert_bytes = std::size_t(width) * 4;
  // libjpeg advances output_scanline itself with each line it delivers.
  while (decompress.output_scanline < decompress.output_height) {
    // A line that needs no conversion is decoded straight into place.
    unsigned char* direct = invert ? nullptr : zqFileLineBufferDirect(this, data, line, plane);
    // Inverted files go through line_buffer, so that the bytes can be flipped before they are
    // converted into the caller's layout.
    JSAMPROW row = direct ? direct : line_buffer;
    if (jpeg_read_scanlines(&decompress, &row, 1) == 0)
      return zqFail(ZQ_ERR_ACCESS, "libjpeg gave no line");
    if (!direct) {
      if (invert) invertBytes(line_buffer, invert_bytes);
      zqFileLineBufferRead(this, data, line, plane);
    }
    if (!zqCounterInc(counter)) {
      // Ends this image but keeps the object, which Close destroys.
      jpeg_abort_decompress(&decompress);
      return ZQ_ERR_STOPPED;
    }
    zqFileLineBufferInc(this, &line, &plane);
  }
  jpeg_finish_decompress(&decompress);
  return ZQ_ERR_NONE;
}

int ZqFormatJpeg::WriteImageInfo() {
  int space = user_color_mode & 0xFF;
  // The low byte drops the caller's alpha, packing and direction flags. Lines go to libjpeg from
  // the top down and interleaved, and the line functions convert where the caller's layout
  // differs.
  file_color_mode = space | ZQ_TOPDOWN | (zqColorModeDepth(space) > 1 ? ZQ_PACKED : 0);
  file_data_type = ZQ_BYTE;
  compress.image_width = JDIMENSION(width);
  compress.image_height = JDIMENSION(height);
  compress.input_components = zqColorModeDepth(file_color_mode);
  switch (space) {
  case ZQ_RGB: compress.in_color_space = JCS_RGB; break;
  case ZQ_GRAY: compress.in_color_space = JCS_GRAYSCALE; break;
  // JPEG has no two-level form, so binary images are stored as grey.
  case ZQ_BINARY:
    compress.in_color_space = JCS_GRAYSCALE;
    packed_bits = -1;
    break;
  case ZQ_CMYK: compress.in_color_space = JCS_CMYK; break;
  case ZQ_YCBCR: compress.in_color_space = JCS_YCbCr; break;
  default: compress.in_color_space = JCS_UNKNOWN; break;
  }
  if (setjmp(error.jump)) return ZQ_ERR_ACCESS;
  // Derives its defaults from in_color_space and overwrites earlier settings, so it has to come
  // after the fields above and before all the options below.
  jpeg_set_defaults(&compress);
  int value = 1;
  // A value of 0 stores RGB as it is instead of converting it to YCbCr. value is shared by the
  // three lookups, so it is used only when its own lookup succeeded.
  if (zqAttribTableGetInt(attributes, "AutoYCbCr", &value) && value == 0 &&
      compress.in_color_space == JCS_RGB)
    jpeg_set_colorspace(&compress, JCS_RGB);
  // The scan script depends on the stored colour space, so this must follow the choice above.
  if (zqAttribTableGetInt(attributes, "Interlaced", &value) && value != 0)
    jpeg_simple_progression(&compress);
  // TRUE limits the quantisation tables to 8-bit entries, as baseline decoders need.
  if (zqAttribTableGetInt(attributes, "JPEGQuality", &value))
    jpeg_set_quality(&compress, value, TRUE);
  const char* unit = zqAttribTableGetText(attributes, "ResolutionUnit");
  float xres = 0, yres = 0;
  // Density is written only when the unit and both resolutions are there. Units other than "DPI"
  // are stored as dots per centimetre.
  if (unit && zqAttribTableGetFloat(attributes, "XResolution", &xres) &&
      zqAttribTableGetFloat(attributes, "YResolution", &yres)) {
    compress.density_unit = zqStrEqual(unit, "DPI") ? 1 : 2;
    compress.X_density = UINT16(densityOf(xres));
    compress.Y_density = UINT16(densityOf(yres));
  }
  // libjpeg accepts extra markers only between this call and the first scanline, so the comment
  // and the EXIF block follow here.
  jpeg_start_compress(&compress, TRUE);
  int count = 0;
  const void* text = zqAttribTableGetTyped(attributes, "Description", ZQ_BYTE, 1, &count);
  if (text) {
    const char* chars = static_cast<const char*>(text);
    // The attribute's count bounds the length. The terminator need not be stored, since
    // ReadImageInfo adds one.
    unsigned length = unsigned(zqStrNLen(chars, count));
    jpeg_write_marker(&compress, JPEG_COM, reinterpret_cast<const JOCTET*>(chars), length);
  }
  // Releases a block left behind by an earlier call that ended in a jump.
  std::free(exif_block);
  std::size_t exif_size = 0;
  exif_block = zqJpegBuildExif(attributes, &exif_size);
  if (exif_block) {
    jpeg_write_marker(&compress, JPEG_APP0 + 1, exif_block, unsigned(exif_size));
    std::free(exif_block);
    exif_block = nullptr;
  }
  return ZQ_ERR_NONE;
}

int ZqFormatJpeg::WriteImageData(const void* data) {
  if (setjmp(error.jump)) return ZQ_ERR_ACCESS;
  zqCounterTotal(counter, height, "Writing JPEG...");
  int line = 0, plane = 0;
  // CMYK lines have to be inverted, which cannot be done in the caller's constant data, so they
  // take the way through line_buffer.
  bool cmyk = (file_color_mode & 0xFF) == ZQ_CMYK;
  // Lines already in the file's layout are handed over as they are (libjpeg
  // only reads them), a row group at a time: libjpeg's work per call then
  // falls on sixteen lines instead of one.
  constexpr int kRows = 16;
  JSAMPROW rows[kRows];
  while (compress.next_scanline < compress.image_height) {
    JDIMENSION left = compress.image_height - compress.next_scanline;
    // at_line and at_plane look ahead while rows are gathered; line and plane move only for lines
    // that libjpeg has taken.
    int count = 0, at_line = line, at_plane = plane;
    // The last group is cut to what is left: 100 direct lines go out as six groups of 16 and one
    // of 4.
    while (!cmyk && count < kRows && JDIMENSION(count) < left) {
      JSAMPROW row = zqFileLineBufferDirect(this, const_cast<void*>(data), at_line, at_plane);
      if (!row) break;
      rows[count++] = row;
      zqFileLineBufferInc(this, &at_line, &at_plane);
    }
    // The next line needs conversion, so it is sent alone from line_buffer, which has room for
    // just one line at a time.
    if (count == 0) {
      zqFileLineBufferWrite(this, data, line, plane);
      // Stored inverted, with the Adobe marker libjpeg writes for CMYK, as
      // other readers expect.
      if (cmyk) invertBytes(line_buffer, std::size_t(width) * 4);
      rows[0] = line_buffer;
      count = 1;
    }
    // May take fewer lines than offered. The next pass gathers its rows from line again, so the
    // rest is offered once more.
    JDIMENSION taken = jpeg_write_scanlines(&compress, rows, JDIMENSION(count));
    if (taken == 0) return zqFail(ZQ_ERR_ACCESS, "libjpeg took no line");
    for (JDIMENSION i = 0; i < taken; ++i) {
      // Counted per line and not per group, to match the total of height set above.
      if (!zqCounterInc(counter)) {
        jpeg_abort_compress(&compress);
        return ZQ_ERR_STOPPED;
      }
      zqFileLineBufferInc(this, &line, &plane);
    }
  }
  // Flushes the remaining output, so a write error can still surface here and return through the
  // jump point above.
  jpeg_finish_compress(&compress);
  return ZQ_ERR_NONE;
}

int ZqFormatJpeg::CanWriteImage(const char* comp, int color_mode, int data_type) {
  return zqFormatCanWrite(this, kJpegWrites, comp, color_mode, data_type);
}
