// The per-thread record of the last refusal's reason.
#include "imaging/zq_reason.h"

namespace {
thread_local const char* t_reason = nullptr;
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
