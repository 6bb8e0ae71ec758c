// Critical sections: recursive locks owned by one thread at a time. The
// lock lives out of line so that the record stays a plain value.
#include <mutex>

#include "platform/kernel.h"

namespace {
std::recursive_mutex* impl(LPCRITICAL_SECTION cs) {
  return cs ? static_cast<std::recursive_mutex*>(cs->impl) : nullptr;
}
} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  if (cs) cs->impl = new std::recursive_mutex;
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
  if (!cs) return;
  delete impl(cs);
  cs->impl = nullptr;
}

void EnterCriticalSection(LPCRITICAL_SECTION cs) {
  if (auto* m = impl(cs)) m->lock();
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
  auto* m = impl(cs);
  return m && m->try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
  if (auto* m = impl(cs)) m->unlock();
}
