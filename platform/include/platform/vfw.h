// Video for Windows, as far as video files need it: AVI files with one
// video stream (created, written frame by frame, read back through a frame
// decoder) and the video compressors behind them. Files are RIFF AVI 1.0:
// a header list, a 'movi' list of frame chunks and an 'idx1' index, sizes
// patched when the file is released. Compressors installed: Motion JPEG
// ('MJPG'); uncompressed DIB frames need none. Decoders: DIB frames of 1,
// 4, 8, 16, 24 and 32 bits (with or without bit fields) and Motion JPEG.
#pragma once

#include "platform/gdi.h"
#include "platform/wintypes.h"

#include <cstdint>

typedef LONG HRESULT;
typedef DWORD FOURCC;

#define mmioFOURCC(a, b, c, d)                                                                     \
  ((DWORD)(BYTE)(a) | ((DWORD)(BYTE)(b) << 8) | ((DWORD)(BYTE)(c) << 16) | ((DWORD)(BYTE)(d) << 24))

#define streamtypeVIDEO mmioFOURCC('v', 'i', 'd', 's')
#define streamtypeAUDIO mmioFOURCC('a', 'u', 'd', 's')
#define ICTYPE_VIDEO mmioFOURCC('v', 'i', 'd', 'c')

// Error values, as Video for Windows reports them.
#define AVIERR_OK 0
#define MAKE_AVIERR(e) ((HRESULT)(0x80044000u + (e)))
#define AVIERR_UNSUPPORTED MAKE_AVIERR(101)
#define AVIERR_BADFORMAT MAKE_AVIERR(102)
#define AVIERR_MEMORY MAKE_AVIERR(103)
#define AVIERR_INTERNAL MAKE_AVIERR(104)
#define AVIERR_BADFLAGS MAKE_AVIERR(105)
#define AVIERR_BADPARAM MAKE_AVIERR(106)
#define AVIERR_BADSIZE MAKE_AVIERR(107)
#define AVIERR_BADHANDLE MAKE_AVIERR(108)
#define AVIERR_FILEREAD MAKE_AVIERR(109)
#define AVIERR_FILEWRITE MAKE_AVIERR(110)
#define AVIERR_FILEOPEN MAKE_AVIERR(111)
#define AVIERR_COMPRESSOR MAKE_AVIERR(112)
#define AVIERR_NOCOMPRESSOR MAKE_AVIERR(113)
#define AVIERR_READONLY MAKE_AVIERR(114)
#define AVIERR_NODATA MAKE_AVIERR(115)
#define AVIERR_BUFFERTOOSMALL MAKE_AVIERR(116)
#define AVIERR_CANTCOMPRESS MAKE_AVIERR(117)
#define AVIERR_ERROR MAKE_AVIERR(199)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154u)

// Open modes of AVIFileOpenA.
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_CREATE 0x1000

// Flags of a written frame and of index entries.
#define AVIIF_KEYFRAME 0x00000010

// The stream information record (140 bytes).
struct AVISTREAMINFOA {
  DWORD fccType;
  DWORD fccHandler;
  DWORD dwFlags;
  DWORD dwCaps;
  WORD wPriority;
  WORD wLanguage;
  DWORD dwScale;
  DWORD dwRate;
  DWORD dwStart;
  DWORD dwLength;
  DWORD dwInitialFrames;
  DWORD dwSuggestedBufferSize;
  DWORD dwQuality;
  DWORD dwSampleSize;
  RECT rcFrame;
  DWORD dwEditCount;
  DWORD dwFormatChangeCount;
  char szName[64];
};
static_assert(sizeof(AVISTREAMINFOA) == 140, "the stream information record is 140 bytes");

struct AviFile;
struct AviStream;
struct AviGetFrame;
typedef AviFile* PAVIFILE;
typedef AviStream* PAVISTREAM;
typedef AviGetFrame* PGETFRAME;

// Each successful AVIFileInit is matched by one AVIFileExit.
void AVIFileInit();
void AVIFileExit();
// The handler argument is accepted for shape and ignored (null).
HRESULT AVIFileOpenA(PAVIFILE* file, LPCSTR file_name, UINT mode, const void* handler);
// The n-th stream of a type (0: any type).
HRESULT AVIFileGetStream(PAVIFILE file, PAVISTREAM* stream, DWORD type, LONG n);
// Creates the file's one video stream; a second stream is refused.
HRESULT AVIFileCreateStreamA(PAVIFILE file, PAVISTREAM* stream, const AVISTREAMINFOA* info);
// Releases the caller's reference. A written file is completed (index and
// sizes) when its last reference goes. Returns the references left.
ULONG AVIFileRelease(PAVIFILE file);
ULONG AVIStreamRelease(PAVISTREAM stream);

HRESULT AVIStreamInfoA(PAVISTREAM stream, AVISTREAMINFOA* info, LONG size);
// With a null format, *size receives the format's size.
HRESULT AVIStreamReadFormat(PAVISTREAM stream, LONG position, LPVOID format, LONG* size);
// Before the first frame the format may be replaced at will; afterwards
// only an identical format is accepted (the file holds one format).
HRESULT AVIStreamSetFormat(PAVISTREAM stream, LONG position, LPVOID format, LONG size);
// Appends frames at the end of the stream: position must be the stream's
// length. Past 1 GiB the file goes on as OpenDML (AVI 2.0: RIFF AVIX
// parts, a super index, the dmlh total), its first RIFF still a whole AVI
// 1.0 file; a frame the disk (or the super index's 256 parts) cannot take
// is refused with AVIERR_FILEWRITE and the file stays complete and readable.
HRESULT AVIStreamWrite(PAVISTREAM stream, LONG start, LONG samples, LPVOID buffer, LONG size,
                       DWORD flags, LONG* samples_written, LONG* bytes_written);

// The decoder of a video stream. A null wanted format means the default:
// the stream's own layout for DIB frames, 24 bits for compressed frames.
PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM stream, const BITMAPINFOHEADER* wanted);
// The packed bitmap (header, palette or masks, bits) of a frame, valid
// until the next call or the close; null for a frame that cannot be read.
LPVOID AVIStreamGetFrame(PGETFRAME get_frame, LONG position);
HRESULT AVIStreamGetFrameClose(PGETFRAME get_frame);

// ---- Video compressors --------------------------------------------------

BV_DECLARE_HANDLE(HIC);

#define ICMODE_COMPRESS 1
#define ICMODE_DECOMPRESS 2
#define ICMF_COMPVARS_VALID 0x00000001
#define ICMF_CHOOSE_KEYFRAME 0x0001
#define ICMF_CHOOSE_DATARATE 0x0002
#define ICQUALITY_DEFAULT (-1)
#define ICERR_OK 0

// The compression-variables record of the sequence calls.
struct COMPVARS {
  LONG cbSize;
  DWORD dwFlags;
  HIC hic;
  DWORD fccType;
  DWORD fccHandler;
  BITMAPINFO* lpbiIn;
  BITMAPINFO* lpbiOut;
  LPVOID lpBitsOut;
  LPVOID lpBitsPrev;
  LONG lFrame;
  LONG lKey;
  LONG lDataRate;
  LONG lQ;
  LONG lKeyCount;
  LPVOID lpState;
  LONG cbState;
};
typedef COMPVARS* PCOMPVARS;

HIC ICOpen(DWORD type, DWORD handler, UINT mode);
LRESULT ICClose(HIC hic);
// Shows the compressor choice. TRUE when the user chose; then the record
// holds the handler ('DIB ' for uncompressed frames, hic null), the
// quality, the key-frame interval and the data rate, and, for a
// compressor, an open hic that ICCompressorFree closes.
BOOL ICCompressorChoose(HWND owner, UINT flags, LPVOID input_format, LPVOID data, PCOMPVARS vars,
                        LPSTR title);
void ICCompressorFree(PCOMPVARS vars);
BOOL ICSeqCompressFrameStart(PCOMPVARS vars, BITMAPINFO* input_format);
// Compresses one frame of the started sequence; null when it cannot.
LPVOID ICSeqCompressFrame(PCOMPVARS vars, UINT reserved, LPVOID bits, BOOL* key, LONG* size);
void ICSeqCompressFrameEnd(PCOMPVARS vars);

// The compressor choice dialog is supplied from above (the toolkit shows a
// real one); the layer calls it through this hook. It receives the title,
// the choose flags, the input format and the installed compressors, and
// fills the choice; it returns TRUE when chosen, FALSE when cancelled.
struct VFW_COMPRESSOR_INFO {
  DWORD fccHandler;
  const char* name;
};
struct VFW_COMPRESSOR_CHOICE {
  DWORD fccHandler; // 'DIB ' for full frames
  LONG lQ;          // quality 0..10000, or ICQUALITY_DEFAULT
  LONG lKey;        // key frame every lKey frames (0: only the first)
  LONG lDataRate;   // kilobytes per second, 0 for no limit
};
typedef BOOL (*VFW_CHOOSE_HOOK)(void* user, LPCSTR title, UINT flags, const BITMAPINFOHEADER* input,
                                const VFW_COMPRESSOR_INFO* installed, int installed_count,
                                VFW_COMPRESSOR_CHOICE* choice);
// Installs the dialog (null restores the default, which chooses full
// frames without asking).
void VfwSetChooseHook(VFW_CHOOSE_HOOK hook, void* user);

// For tests: the largest file the writer makes, in bytes (0 restores the
// normal: no limit but the disk's).
void VfwTestSetFileLimit(std::uint64_t bytes);
// For tests: the RIFF size past which the writer begins an OpenDML RIFF
// AVIX part (0 restores the normal 1 GiB).
void VfwTestSetRiffLimit(std::uint64_t bytes);
