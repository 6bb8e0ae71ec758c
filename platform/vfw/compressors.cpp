// The installed video compressors (Motion JPEG), their handles, the
// sequence calls that compress one frame after another, and the compressor
// choice, which is a dialog supplied from above through a hook.
#include "platform/vfw/avi_internal.h"

#include "platform/handles.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// What an HIC from ICOpen stands for. ICOpen allocates it and registers it as a handle; ICClose
// takes it back out of the handle and deletes it.
struct Compressor {
  DWORD handler;
  UINT mode;
};

// The sequence state behind COMPVARS::lpState.
struct SeqState {
  // A copy, so each frame is read with the geometry that was checked at the start, whatever the
  // caller does with its own header.
  BITMAPINFOHEADER in;
  int quality;
  // Holds the latest encoded frame and owns the bytes that ICSeqCompressFrame hands out.
  std::vector<unsigned char> out;
};

constexpr DWORD kMjpg = aviFourcc('M', 'J', 'P', 'G');
constexpr DWORD kDib = aviFourcc('D', 'I', 'B', ' ');

const VFW_COMPRESSOR_INFO kInstalled[] = {{kMjpg, "Motion JPEG"}};

VFW_CHOOSE_HOOK g_hook = nullptr;
void* g_hook_user = nullptr;

Compressor* compressorOf(HIC hic) {
  return static_cast<Compressor*>(bvHandleGet(hic, BvHandleKind::Other));
}

// Folds ASCII letters byte by byte, so 'mjpg' matches 'MJPG': 0x6D becomes 0x4D, while digits and
// spaces stay.
DWORD upperFourcc(DWORD v) {
  DWORD r = 0;
  for (int i = 0; i < 4; ++i) {
    unsigned char c = (unsigned char)(v >> (8 * i));
    if (c >= 'a' && c <= 'z') c = (unsigned char)(c - 'a' + 'A');
    r |= DWORD(c) << (8 * i);
  }
  return r;
}

// The default choice: full frames, nothing to ask.
BOOL chooseFullFrames(void*, LPCSTR, UINT, const BITMAPINFOHEADER*, const VFW_COMPRESSOR_INFO*, int,
                      VFW_COMPRESSOR_CHOICE* choice) {
  choice->fccHandler = kDib;
  return TRUE;
}

// Start calls this before it fills the fields, so a COMPVARS must arrive with these pointers null
// or set by an earlier start. Nulling them makes a second call harmless. lpBitsOut points into the
// state's vector and is dropped with it, not freed.
void freeSequence(PCOMPVARS v) {
  delete static_cast<SeqState*>(v->lpState);
  v->lpState = nullptr;
  v->cbState = 0;
  std::free(v->lpbiOut);
  v->lpbiOut = nullptr;
  std::free(v->lpbiIn);
  v->lpbiIn = nullptr;
  v->lpBitsOut = nullptr;
  v->lpBitsPrev = nullptr;
}
} // namespace

void VfwSetChooseHook(VFW_CHOOSE_HOOK hook, void* user) {
  g_hook = hook;
  g_hook_user = hook ? user : nullptr;
}

HIC ICOpen(DWORD type, DWORD handler, UINT mode) {
  if (type != ICTYPE_VIDEO || (mode != ICMODE_COMPRESS && mode != ICMODE_DECOMPRESS))
    return nullptr;
  if (upperFourcc(handler) != kMjpg) return nullptr;
  Compressor* c = new (std::nothrow) Compressor{kMjpg, mode};
  if (!c) return nullptr;
  return static_cast<HIC>(bvHandleNew(BvHandleKind::Other, c));
}

LRESULT ICClose(HIC hic) {
  // Checked before the handle is freed, so a handle that yields no compressor returns -1 and
  // nothing is deleted.
  if (!compressorOf(hic)) return -1;
  delete static_cast<Compressor*>(bvHandleFree(hic));
  return ICERR_OK;
}

BOOL ICCompressorChoose(HWND, UINT flags, LPVOID input_format, LPVOID, PCOMPVARS v, LPSTR title) {
  if (!v || v->cbSize != LONG(sizeof(COMPVARS))) return FALSE;
  // Filled in before the hook runs, so a hook needs to set only what differs from full frames.
  VFW_COMPRESSOR_CHOICE choice{kDib, ICQUALITY_DEFAULT, 15, 0};
  VFW_CHOOSE_HOOK hook = g_hook ? g_hook : chooseFullFrames;
  if (!hook(g_hook_user, title ? title : "", flags,
            static_cast<const BITMAPINFOHEADER*>(input_format), kInstalled,
            int(sizeof kInstalled / sizeof kInstalled[0]), &choice))
    return FALSE;
  // Reached only once the hook has accepted; a refused choice leaves the caller's COMPVARS as it
  // was.
  v->dwFlags = ICMF_COMPVARS_VALID;
  v->fccType = ICTYPE_VIDEO;
  v->fccHandler = choice.fccHandler;
  v->lQ = choice.lQ;
  v->lKey = choice.lKey;
  v->lDataRate = choice.lDataRate;
  // Full frames need no compressor, so that choice leaves hic null.
  v->hic = choice.fccHandler == kDib ? nullptr
                                     : ICOpen(ICTYPE_VIDEO, choice.fccHandler, ICMODE_COMPRESS);
  return TRUE;
}

void ICCompressorFree(PCOMPVARS v) {
  if (!v) return;
  freeSequence(v);
  if (v->hic) ICClose(v->hic);
  // Cleared so that a second call does not close the handle again. The COMPVARS itself stays the
  // caller's.
  v->hic = nullptr;
  v->dwFlags = 0;
}

BOOL ICSeqCompressFrameStart(PCOMPVARS v, BITMAPINFO* input) {
  if (!v || !input || !compressorOf(v->hic)) return FALSE;
  const BITMAPINFOHEADER& in = input->bmiHeader;
  // JPEG stores width and height in 16 bits. The lower bound on biHeight also keeps its negation
  // below from overflowing.
  if (in.biSize < sizeof in || in.biCompression != BI_RGB ||
      (in.biBitCount != 24 && in.biBitCount != 32) || in.biWidth <= 0 || in.biWidth > 65535 ||
      in.biHeight == 0 || in.biHeight > 65535 || in.biHeight < -65535)
    return FALSE;
  // Comes after the checks: refused input leaves a running sequence alone, but a failed allocation
  // below has already ended it.
  freeSequence(v);
  auto* state = new (std::nothrow) SeqState;
  auto* out = static_cast<BITMAPINFO*>(std::calloc(1, sizeof(BITMAPINFO)));
  auto* in_copy = static_cast<BITMAPINFO*>(std::calloc(1, sizeof(BITMAPINFO)));
  // Any of the three may be null here; delete and free accept that, so one branch undoes every
  // partial success.
  if (!state || !out || !in_copy) {
    delete state;
    std::free(out);
    std::free(in_copy);
    return FALSE;
  }
  state->in = in;
  // lQ counts in hundredths of a percent: 7500 gives 75. A negative value, such as the default,
  // also gives 75, and aviMjpegEncode clamps the result to 1..100.
  state->quality = v->lQ < 0 ? 75 : int(v->lQ / 100);
  in_copy->bmiHeader = in;
  BITMAPINFOHEADER& o = out->bmiHeader;
  o.biSize = sizeof o;
  o.biWidth = in.biWidth;
  o.biHeight = in.biHeight;
  o.biPlanes = 1;
  o.biBitCount = 24;
  o.biCompression = kMjpg;
  // The size of the unpacked 24-bit picture without row padding: 640 x -480 gives 921600.
  o.biSizeImage =
      DWORD(std::uint64_t(in.biWidth) * DWORD(in.biHeight < 0 ? -in.biHeight : in.biHeight) * 3);
  o.biXPelsPerMeter = in.biXPelsPerMeter;
  o.biYPelsPerMeter = in.biYPelsPerMeter;
  v->lpState = state;
  v->cbState = LONG(sizeof *state);
  v->lpbiOut = out;
  v->lpbiIn = in_copy;
  v->lFrame = 0;
  v->lKeyCount = 0;
  return TRUE;
}

LPVOID ICSeqCompressFrame(PCOMPVARS v, UINT, LPVOID bits, BOOL* key, LONG* size) {
  // Cleared first, so every failing return reports no key frame and zero bytes.
  if (key) *key = FALSE;
  if (size) *size = 0;
  if (!v || !bits || !v->lpState || !compressorOf(v->hic)) return nullptr;
  auto* s = static_cast<SeqState*>(v->lpState);
  // The size goes back as a LONG, so a larger result counts as a failure.
  if (!aviMjpegEncode(static_cast<const unsigned char*>(bits), s->in.biWidth, s->in.biHeight,
                      s->in.biBitCount, s->quality, &s->out) ||
      s->out.size() > 0x7FFFFFFFu)
    return nullptr;
  // Every Motion JPEG picture stands alone.
  if (key) *key = TRUE;
  if (size) *size = LONG(s->out.size());
  ++v->lFrame;
  // The caller borrows this pointer: the next frame reuses the vector, and ending the sequence
  // frees it.
  v->lpBitsOut = s->out.data();
  return s->out.data();
}

// Leaves hic open, so another sequence can start on the same COMPVARS; ICCompressorFree closes it.
void ICSeqCompressFrameEnd(PCOMPVARS v) {
  if (v) freeSequence(v);
}
