// The records behind PAVIFILE, PAVISTREAM and PGETFRAME, and the helpers
// the AVI files' reading, writing and decoding share. A file owns its
// streams; every stream and decoder holds a reference on what it came
// from, so the release order of callers never matters.
#pragma once

#include "platform/mjpeg.h"
#include "platform/vfw.h"

#include <cstdint>
#include <cstdio>
#include <vector>

// Where one frame chunk lies: the offset of its 8-byte header, its id and
// the data size, all checked against the file when the file was opened.
struct AviChunkRef {
  std::uint64_t header;
  DWORD id;
  DWORD size;
  DWORD flags;
};

struct AviFile;

struct AviStream {
  AviFile* file = nullptr;
  int refs = 0;
  int number = 0; // the stream's position in the header list
  AVISTREAMINFOA info{};
  std::vector<unsigned char> format;
  std::vector<AviChunkRef> frames; // reading
  // OpenDML's super index in the stream header (reading), when there is one.
  std::uint64_t indx_at = 0;
  DWORD indx_size = 0;
};

// Index entry of a written frame (the idx1 record).
struct AviIndexRecord {
  DWORD id, flags, offset, size;
};

struct AviFile {
  int refs = 1;
  bool writing = false;
  std::FILE* fp = nullptr;
  std::uint64_t file_size = 0;
  std::vector<AviStream*> streams;
  // Writing.
  bool header_written = false;
  bool failed = false;
  std::uint64_t end = 0;       // where the next chunk goes
  std::uint64_t movi_list = 0; // offset of the movi LIST header
  std::uint64_t strh_at = 0;   // offset of the strh data
  std::uint64_t avih_at = 0;   // offset of the avih data
  std::uint64_t strf_at = 0;   // offset of the strf data
  DWORD largest_chunk = 0;
  std::vector<AviIndexRecord> index; // the first RIFF's frames (idx1)
  // OpenDML: past the first RIFF the file goes on in RIFF AVIX parts, each
  // with a movi list and its own standard index; a super index in the
  // stream's header (written over the JUNK held for it) lists those.
  struct Part {
    std::uint64_t index_at; // offset of the part's ix## chunk
    DWORD index_size;       // its size with the header
    DWORD frames;
  };
  struct Frame {
    std::uint64_t header; // offset of the frame chunk's header
    DWORD size;
    bool key;
  };
  std::uint64_t riff_at = 0;      // offset of the current RIFF header
  std::vector<Frame> part_frames; // the current part's frames
  std::vector<Part> parts;        // finished parts
  DWORD frames_total = 0;
  DWORD first_riff_frames = 0;
  std::uint64_t indx_at = 0; // offset of the JUNK held for the super index
  std::uint64_t odml_at = 0; // offset of the JUNK held for the odml list
  // Bytes from the start the file system holds for the file: room for
  // every frame written and for the index that follows them, taken before
  // a frame is written, so a full disk refuses a frame and never the
  // index that completes the file.
  std::uint64_t reserved = 0;
  bool reserve_unsupported = false;
};

struct AviGetFrame {
  AviStream* stream = nullptr;
  bool mjpeg = false;
  int width = 0, height = 0, bits = 0; // output layout (height signed)
  std::uint64_t line_bytes = 0, image_bytes = 0;
  int colors = 0;                    // palette entries or 3 masks
  std::vector<unsigned char> chunk;  // the frame's raw bytes
  std::vector<unsigned char> output; // header, colours, bits
  bool have_output = false;
};

constexpr DWORD aviFourcc(char a, char b, char c, char d) {
  return DWORD(BYTE(a)) | DWORD(BYTE(b)) << 8 | DWORD(BYTE(c)) << 16 | DWORD(BYTE(d)) << 24;
}

inline DWORD aviGet32(const unsigned char* p) {
  return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}
inline WORD aviGet16(const unsigned char* p) {
  return WORD(p[0] | p[1] << 8);
}
inline void aviPut32(unsigned char* p, DWORD v) {
  p[0] = BYTE(v);
  p[1] = BYTE(v >> 8);
  p[2] = BYTE(v >> 16);
  p[3] = BYTE(v >> 24);
}
inline void aviPut16(unsigned char* p, WORD v) {
  p[0] = BYTE(v);
  p[1] = BYTE(v >> 8);
}

// Positioned file access in 64 bits; false on any short transfer (errno
// then says why). Written bytes go straight to the file, never into a
// buffer that a later call could fail to flush.
bool aviReadAt(std::FILE* fp, std::uint64_t offset, void* buffer, std::size_t size);
bool aviWriteAt(std::FILE* fp, std::uint64_t offset, const void* buffer, std::size_t size);

// Reads the header list and the frame index of a file opened for reading.
HRESULT aviParseFile(AviFile* file);
// Writing side: the headers (once the format is known), a frame, and the
// completion when the file is released.
HRESULT aviWriteHeaders(AviFile* file);
HRESULT aviAppendFrame(AviFile* file, AviStream* stream, const void* data, DWORD size, DWORD flags);
void aviFinishFile(AviFile* file);
// The largest file the writer makes (no limit but the disk's, unless a
// test set one).
std::uint64_t aviFileLimit();
// The size past which the writer begins a new RIFF part (1 GiB, as common
// writers do; tests set a smaller one).
std::uint64_t aviRiffLimit();
// Entries the super index holds room for: parts a file can have.
constexpr std::size_t kAviSuperEntries = 256;

// Frame id of a stream: "NNdb" for DIB frames, "NNdc" for compressed ones.
DWORD aviFrameId(int stream_number, bool compressed);
// The stream number of a frame id ("NNdb" or "NNdc"), or -1.
int aviFrameStream(DWORD id);

// A video format the decoders accept: checked header, known layout.
bool aviFormatIsDib(const BITMAPINFOHEADER& h);
bool aviIsMjpeg(DWORD compression);
