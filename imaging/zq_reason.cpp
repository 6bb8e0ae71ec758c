// The imaging library's record of the last refusal's reason: the shared
// per-thread engine's record of this library, and the texts of the codes.
#include "imaging/zq_reason.h"

#include "bivista/reason.h"
#include "imaging/zq.h"

// Ties the library's failure calls to one record, BV_REASON_ZQ, in the shared engine. The failing
// functions pass a code and a reason to that record, and zqFailText turns the outcome into a
// message, using the recorded reason before its own fixed texts.
const char* zqFailReason(void) {
  return bvReason(BV_REASON_ZQ);
}

void zqFailClear(void) {
  bvReasonClear(BV_REASON_ZQ);
}

int zqFail(int code, const char* reason) {
  return bvFail(BV_REASON_ZQ, code, reason);
}

int zqFailDetail(int code, const char* reason, const char* detail) {
  return bvFailDetail(BV_REASON_ZQ, code, reason, detail);
}

int zqFailErrno(int code, const char* reason, int error) {
  return bvFailErrno(BV_REASON_ZQ, code, reason, error);
}

int zqFailOr(int code, const char* reason) {
  return bvFailOr(BV_REASON_ZQ, code, reason);
}

const char* zqFailText(int code) {
  const char* reason = zqFailReason();
  // A recorded reason wins whatever code is passed, even ZQ_ERR_NONE; the fixed texts serve only
  // when the record is null or empty.
  if (reason && reason[0]) return reason;
  switch (code) {
  case ZQ_ERR_NONE: return "no error";
  case ZQ_ERR_OPEN: return "the file cannot be opened or created";
  case ZQ_ERR_ACCESS: return "the file cannot be read or written";
  case ZQ_ERR_FORMAT: return "the file is not in a known format";
  case ZQ_ERR_DATA: return "the image is invalid or not supported";
  case ZQ_ERR_COMPRESSION: return "the compression is not supported";
  case ZQ_ERR_STOPPED: return "stopped by the progress callback";
  default: return "unknown error";
  }
}
