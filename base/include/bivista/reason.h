// Why the last call of a library failed on this thread: one record per
// library, so a caller asks the library it called (zqFailReason,
// rzFailReason, ...) and a library's failure is not overwritten by another
// library it used on the way. For the libraries' own sources; not installed:
// each library's public face has its own call that reads its record.
// A reason is a static text, or a composed one copied into the thread's own
// buffer of that record (cut at 255 bytes). Nothing is printed.
// base/ is a static library inside every library: in a shared build each
// library has records of its own, so a library reads another's reason only
// through a call of that library, never through its slot here.
#pragma once

enum BvReasonSlot {
  BV_REASON_PLATFORM,
  BV_REASON_ZQ,
  BV_REASON_RZ,
  BV_REASON_VOK,
  BV_REASON_CONTROLS,
  BV_REASON_CGM,
  BV_REASON_VISION,
  BV_REASON_SLOTS
};

// The reason recorded since the last clear, or null.
const char* bvReason(BvReasonSlot slot);
// Forgets the reason; a public operation starts with it.
void bvReasonClear(BvReasonSlot slot);
// Records `reason` (a static text) and returns `code`.
int bvFail(BvReasonSlot slot, int code, const char* reason);
// Records "reason: detail", the detail copied (a dependency's message, a
// system's text); a null or empty detail records the reason alone.
int bvFailDetail(BvReasonSlot slot, int code, const char* reason, const char* detail);
// Records "reason: the system's text for errno value `error`" (the reason
// alone for 0).
int bvFailErrno(BvReasonSlot slot, int code, const char* reason, int error);
// Records a printf-style composed reason.
int bvFailFormat(BvReasonSlot slot, int code, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Records `reason` only when nothing was recorded since the last clear: a
// dependency's own words, recorded on the way, win over a general reason.
int bvFailOr(BvReasonSlot slot, int code, const char* reason);
