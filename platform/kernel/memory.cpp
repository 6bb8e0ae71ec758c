// Global memory blocks. Every block, fixed or movable, is reached through a
// handle of the table, so a freed or foreign handle fails instead of being
// dereferenced; GlobalLock gives the block's address and counts locks.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/handles.h"
#include "platform/kernel.h"

namespace {

struct Block {
  void* data = nullptr;
  std::size_t size = 0;
  int locks = 0;
};

std::mutex& lock() {
  // Lock order: platform/LOCKS.md.
  static std::mutex* m = new std::mutex;
  return *m;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes) {
  // A zero-byte block still gets one byte, so its address is unique.
  void* p =
      (flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* b = new Block{p, bytes, 0};
  return bvHandleNew(BvHandleKind::GlobalMemory, b);
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, std::size_t bytes, UINT flags) {
  std::lock_guard<std::mutex> g(lock());
  auto* b = static_cast<Block*>(bvHandleGet(mem, BvHandleKind::GlobalMemory));
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void* p = std::realloc(b->data, bytes ? bytes : 1);
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if ((flags & GMEM_ZEROINIT) && bytes > b->size)
    std::memset(static_cast<char*>(p) + b->size, 0, bytes - b->size);
  b->data = p;
  b->size = bytes;
  return mem;
}

LPVOID GlobalLock(HGLOBAL mem) {
  std::lock_guard<std::mutex> g(lock());
  auto* b = static_cast<Block*>(bvHandleGet(mem, BvHandleKind::GlobalMemory));
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  ++b->locks;
  return b->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
  std::lock_guard<std::mutex> g(lock());
  auto* b = static_cast<Block*>(bvHandleGet(mem, BvHandleKind::GlobalMemory));
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (b->locks > 0) --b->locks;
  // TRUE while the block stays locked, as Windows answers.
  SetLastError(ERROR_SUCCESS);
  return b->locks > 0 ? TRUE : FALSE;
}

std::size_t GlobalSize(HGLOBAL mem) {
  std::lock_guard<std::mutex> g(lock());
  auto* b = static_cast<Block*>(bvHandleGet(mem, BvHandleKind::GlobalMemory));
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return b->size;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
  std::lock_guard<std::mutex> g(lock());
  auto* b = static_cast<Block*>(bvHandleGet(mem, BvHandleKind::GlobalMemory));
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return mem; // failure is the handle itself
  }
  bvHandleFree(mem);
  std::free(b->data);
  delete b;
  return nullptr;
}
