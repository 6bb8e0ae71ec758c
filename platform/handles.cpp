// Handle values: kind in the top byte, a serial number below it that only
// grows, so no value is ever handed out twice in one process.
#include "platform/handles.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace {

struct Table {
  // Lock order: platform/LOCKS.md.
  std::mutex lock;
  std::unordered_map<std::uintptr_t, std::pair<BvHandleKind, void*>> live;
  std::uintptr_t serial = 0;
};

Table& table() {
  static Table* t = new Table; // never destroyed: handles may be freed at exit
  return *t;
}

constexpr int kKindShift = 48;

} // namespace

void* bvHandleNew(BvHandleKind kind, void* obj) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  // Low values stay free: 0 is "no handle" and small values look like
  // ids or atoms; the serial is shifted so the value is 16-aligned too.
  std::uintptr_t value = (static_cast<std::uintptr_t>(kind) << kKindShift) | ((++t.serial) << 4);
  t.live.emplace(value, std::make_pair(kind, obj));
  return reinterpret_cast<void*>(value);
}

void* bvHandleGet(const void* handle, BvHandleKind kind) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.live.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == t.live.end() || it->second.first != kind) return nullptr;
  return it->second.second;
}

BvHandleKind bvHandleKindOf(const void* handle) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.live.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == t.live.end() ? static_cast<BvHandleKind>(0) : it->second.first;
}

void* bvHandleFree(const void* handle) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.live.find(reinterpret_cast<std::uintptr_t>(handle));
  if (it == t.live.end()) return nullptr;
  void* obj = it->second.second;
  t.live.erase(it);
  return obj;
}

std::size_t bvHandleCountLive(BvHandleKind kind) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  if (static_cast<int>(kind) == 0) return t.live.size();
  std::size_t n = 0;
  for (const auto& e : t.live)
    if (e.second.first == kind) ++n;
  return n;
}

void bvHandleResetAll() {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  t.live.clear();
}
