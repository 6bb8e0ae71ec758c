// The calling thread's last error, and MulDiv.
#include <cstdint>

#include "platform/kernel.h"

namespace {
thread_local DWORD t_lastError = 0;
}

DWORD GetLastError() {
  return t_lastError;
}
void SetLastError(DWORD code) {
  t_lastError = code;
}

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  // Rounded half away from zero, in 64 bits, as Windows does; -1 on overflow.
  std::int64_t p = static_cast<std::int64_t>(number) * numerator;
  bool neg = (p < 0) != (denominator < 0);
  std::int64_t ap = p < 0 ? -p : p;
  std::int64_t ad = denominator < 0 ? -static_cast<std::int64_t>(denominator) : denominator;
  std::int64_t q = (ap + ad / 2) / ad;
  if (neg) q = -q;
  if (q > INT32_MAX || q < INT32_MIN) return -1;
  return static_cast<int>(q);
}
