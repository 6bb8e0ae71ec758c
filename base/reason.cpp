// The per-thread reason records of every library: a static text, or a
// composed one kept in the thread's own buffer of that record.
#include "bivista/reason.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
struct Record {
  const char* reason = nullptr;
  char text[256] = {};
};
thread_local Record t_records[BV_REASON_SLOTS];

Record& record(BvReasonSlot slot) {
  unsigned i = static_cast<unsigned>(slot);
  return t_records[i < BV_REASON_SLOTS ? i : 0];
}
} // namespace

const char* bvReason(BvReasonSlot slot) {
  return record(slot).reason;
}

void bvReasonClear(BvReasonSlot slot) {
  record(slot).reason = nullptr;
}

int bvFail(BvReasonSlot slot, int code, const char* reason) {
  record(slot).reason = reason;
  return code;
}

int bvFailDetail(BvReasonSlot slot, int code, const char* reason, const char* detail) {
  if (!detail || !detail[0]) return bvFail(slot, code, reason);
  Record& r = record(slot);
  // The detail may be this record's own composed text.
  char joined[sizeof r.text];
  std::snprintf(joined, sizeof joined, "%s: %s", reason ? reason : "failed", detail);
  std::memcpy(r.text, joined, sizeof r.text);
  r.reason = r.text;
  return code;
}

int bvFailErrno(BvReasonSlot slot, int code, const char* reason, int error) {
  if (!error) return bvFail(slot, code, reason);
  char text[128];
  // The GNU form returns the text, which need not be in the buffer.
  const char* said = strerror_r(error, text, sizeof text);
  return bvFailDetail(slot, code, reason, said);
}

int bvFailFormat(BvReasonSlot slot, int code, const char* format, ...) {
  Record& r = record(slot);
  char joined[sizeof r.text];
  va_list args;
  va_start(args, format);
  std::vsnprintf(joined, sizeof joined, format, args);
  va_end(args);
  std::memcpy(r.text, joined, sizeof r.text);
  r.reason = r.text;
  return code;
}

int bvFailOr(BvReasonSlot slot, int code, const char* reason) {
  Record& r = record(slot);
  if (!r.reason) r.reason = reason;
  return code;
}
