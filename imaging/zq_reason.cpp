// The per-thread record of the last refusal's reason: a static text, or a
// composed one kept in the thread's own buffer.
#include "imaging/zq_reason.h"

#include "imaging/zq.h"

#include <cstdio>
#include <cstring>

namespace {
thread_local const char* t_reason = nullptr;
thread_local char t_text[256];
} // namespace

const char* zqFailReason() {
  return t_reason;
}

void zqFailClear() {
  t_reason = nullptr;
}

int zqFail(int code, const char* reason) {
  t_reason = reason;
  return code;
}

int zqFailDetail(int code, const char* reason, const char* detail) {
  if (!detail || !detail[0]) return zqFail(code, reason);
  // The detail may be the previous composed reason itself.
  char joined[sizeof t_text];
  std::snprintf(joined, sizeof joined, "%s: %s", reason, detail);
  std::snprintf(t_text, sizeof t_text, "%s", joined);
  t_reason = t_text;
  return code;
}

int zqFailErrno(int code, const char* reason, int error) {
  if (!error) return zqFail(code, reason);
  char text[128];
  // The GNU form returns the text, which need not be in the buffer.
  const char* said = strerror_r(error, text, sizeof text);
  return zqFailDetail(code, reason, said);
}

int zqFailOr(int code, const char* reason) {
  if (!t_reason) t_reason = reason;
  return code;
}

const char* zqFailText(int code) {
  if (t_reason && t_reason[0]) return t_reason;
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
