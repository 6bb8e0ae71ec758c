// libjpeg source, destination and error managers over ZqBinFile. The error
// exit keeps libjpeg's message as the reason and jumps back to the format
// operation that is running; warnings are dropped (the library prints
// nothing).
#include "imaging/formats/jpeg_format.h"

#include "imaging/zq_binfile.h"
#include "imaging/zq_reason.h"

#include <jerror.h>

namespace {
// Supplies the callbacks through which libjpeg reads, writes and reports errors. The stream
// functions hang an extended manager on the libjpeg object, and the callbacks cast the public part
// back to reach the file and buffer. Input is pulled a block at a time, output is collected and
// written when the buffer is full or the image ends. Failures end in zqJpegErrorExit, which jumps
// to the point last saved in ZqJpegError, so callers must have called setjmp before any libjpeg
// call that can fail.
constexpr std::size_t kBlock = 4096;
// The compressed data of a small picture fits one block, and a large one
// costs few writes.
constexpr std::size_t kDestBlock = 65536;

// pub must stay the first member: libjpeg keeps a pointer to it, and the callbacks cast that
// pointer back to the whole structure.
struct ZqJpegSource {
  jpeg_source_mgr pub;
  ZqBinFile* file;
  JOCTET* buffer;
  int start_of_file;
};

// pub comes first for the same cast. buffer belongs to the image pool and is valid only while one
// image is being written.
struct ZqJpegDestination {
  jpeg_destination_mgr pub;
  ZqBinFile* file;
  JOCTET* buffer;
};

// Lets the first fill tell an empty file from one that breaks off later.
void zqJpegInitSource(j_decompress_ptr cinfo) {
  reinterpret_cast<ZqJpegSource*>(cinfo->src)->start_of_file = 1;
}

boolean zqJpegFillInputBuffer(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<ZqJpegSource*>(cinfo->src);
  std::size_t n = zqBinFileRead(src->file, src->buffer, kBlock, 1);
  // An empty file is an error that does not return. A file that breaks off gets a made-up end
  // marker, FF D9, so that the decoder finishes with what it has instead of waiting for data.
  if (n == 0) {
    if (src->start_of_file) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    n = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = n;
  src->start_of_file = 0;
  return TRUE;
}

// To skip 5000 bytes with 1000 in the buffer, it drops those, loads 4096 and steps over 4000,
// leaving 96. Past the end of the file each fill still yields two bytes, so the loop ends.
void zqJpegSkipInputData(j_decompress_ptr cinfo, long count) {
  auto* src = reinterpret_cast<ZqJpegSource*>(cinfo->src);
  if (count <= 0) return;
  while (count > long(src->pub.bytes_in_buffer)) {
    count -= long(src->pub.bytes_in_buffer);
    zqJpegFillInputBuffer(cinfo);
  }
  src->pub.next_input_byte += count;
  src->pub.bytes_in_buffer -= std::size_t(count);
}

// Nothing to release: the buffer belongs to libjpeg's pool and the stream to the format object.
void zqJpegTermSource(j_decompress_ptr) {}

// Called by jpeg_start_compress. libjpeg frees the image pool when the image is finished or
// aborted, so each image gets a new buffer.
void zqJpegInitDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<ZqJpegDestination*>(cinfo->dest);
  dest->buffer = static_cast<JOCTET*>(
      (*cinfo->mem->alloc_large)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, kDestBlock));
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kDestBlock;
}

// libjpeg calls this when the buffer is full and expects all of it to be written, whatever
// free_in_buffer says at that moment.
boolean zqJpegEmptyOutputBuffer(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<ZqJpegDestination*>(cinfo->dest);
  if (zqBinFileWrite(dest->file, dest->buffer, kDestBlock, 1) != kDestBlock)
    ERREXIT(cinfo, JERR_FILE_WRITE);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kDestBlock;
  return TRUE;
}

// Writes the partly filled last block: of 70000 bytes, 65536 went out earlier and 4464 are left
// for here.
void zqJpegTermDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<ZqJpegDestination*>(cinfo->dest);
  std::size_t count = kDestBlock - dest->pub.free_in_buffer;
  if (count > 0 && zqBinFileWrite(dest->file, dest->buffer, count, 1) != count)
    ERREXIT(cinfo, JERR_FILE_WRITE);
  // Checked even if no bytes were left, so an error the stream has recorded still fails the image.
  if (zqBinFileError(dest->file)) ERREXIT(cinfo, JERR_FILE_WRITE);
}

// Must not return, since libjpeg cannot continue after a fatal error. The cast relies on pub being
// the first member of ZqJpegError.
void zqJpegErrorExit(j_common_ptr cinfo) {
  auto* error = reinterpret_cast<ZqJpegError*>(cinfo->err);
  // The stream's own failures raised above: the stream said why.
  int code = error->pub.msg_code;
  bool ours = code == JERR_INPUT_EMPTY || code == JERR_FILE_WRITE;
  // A reason already recorded by the stream is kept; otherwise libjpeg's own message is formatted
  // and stored.
  if (!ours || !zqFailReason()) {
    char text[JMSG_LENGTH_MAX];
    (*error->pub.format_message)(cinfo, text);
    zqFailDetail(ZQ_ERR_ACCESS, "libjpeg", text);
  }
  std::longjmp(error->jump, 1);
}

void zqJpegEmitMessage(j_common_ptr, int) {}
void zqJpegOutputMessage(j_common_ptr) {}
} // namespace

void zqJpegErrorSetup(ZqJpegError* error) {
  // Fills in the whole table first, so the three replacements have to come after it.
  jpeg_std_error(&error->pub);
  error->pub.error_exit = zqJpegErrorExit;
  error->pub.emit_message = zqJpegEmitMessage;
  error->pub.output_message = zqJpegOutputMessage;
}

void zqJpegStreamSrc(j_decompress_ptr cinfo, ZqBinFile* file) {
  // The permanent pool lasts until the object is destroyed, so the manager and its buffer are
  // allocated once and reused by later calls. Nothing has to free them separately.
  if (!cinfo->src) {
    auto* common = reinterpret_cast<j_common_ptr>(cinfo);
    auto* src = static_cast<ZqJpegSource*>(
        (*cinfo->mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(ZqJpegSource)));
    src->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(common, JPOOL_PERMANENT, kBlock));
    cinfo->src = &src->pub;
  }
  auto* src = reinterpret_cast<ZqJpegSource*>(cinfo->src);
  src->pub.init_source = zqJpegInitSource;
  src->pub.fill_input_buffer = zqJpegFillInputBuffer;
  src->pub.skip_input_data = zqJpegSkipInputData;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = zqJpegTermSource;
  src->file = file;
  // An empty buffer makes libjpeg call zqJpegFillInputBuffer at its first read.
  src->pub.bytes_in_buffer = 0;
  src->pub.next_input_byte = nullptr;
}

void zqJpegStreamDest(j_compress_ptr cinfo, ZqBinFile* file) {
  // Only the manager is allocated here; its buffer comes with each image in zqJpegInitDestination.
  if (!cinfo->dest) {
    cinfo->dest = static_cast<jpeg_destination_mgr*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(ZqJpegDestination)));
  }
  auto* dest = reinterpret_cast<ZqJpegDestination*>(cinfo->dest);
  dest->pub.init_destination = zqJpegInitDestination;
  dest->pub.empty_output_buffer = zqJpegEmptyOutputBuffer;
  dest->pub.term_destination = zqJpegTermDestination;
  dest->file = file;
}
