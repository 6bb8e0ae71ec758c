// Handle values: kind in the top byte, then a slot's generation and the
// slot's index. Looking a handle up takes no lock: the slot holds the value
// it is live under, read atomically, so a freed or foreign value simply
// does not match. Making and freeing handles take the table's mutex. A
// slot is used again under a new generation, and put aside for good when
// its generations run out, so no value is ever handed out twice.
#include "platform/handles.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

constexpr int kKindShift = 48;
constexpr int kIndexShift = 4; // values stay 16-aligned
constexpr int kIndexBits = 24;
constexpr int kGenerationShift = kIndexShift + kIndexBits;
constexpr std::uintptr_t kGenerationLimit = std::uintptr_t{1} << (kKindShift - kGenerationShift);
constexpr std::uint32_t kChunkBits = 12;
constexpr std::uint32_t kChunkSize = 1u << kChunkBits;
constexpr std::uint32_t kChunks = 1u << (kIndexBits - kChunkBits);
constexpr int kKinds = 256;

struct Slot {
  std::atomic<std::uintptr_t> value{0}; // the live handle, 0 when free
  std::atomic<void*> object{nullptr};
  std::uintptr_t generation = 0; // last one handed out; the mutex guards it
};

struct Table {
  // Lock order: platform/LOCKS.md. Readers never take it.
  std::mutex lock;
  // Chunks are made on demand and never freed, so a reader holding an
  // index may always look at its slot.
  std::array<std::atomic<Slot*>, kChunks> chunks{};
  std::uint32_t used = 0; // slots handed out at least once
  std::vector<std::uint32_t> free;
  std::array<std::size_t, kKinds> live{};
  std::size_t total = 0;
};

Table& table() {
  static Table* t = new Table; // never destroyed: handles may be freed at exit
  return *t;
}

Slot* slotAt(Table& t, std::uint32_t index) {
  Slot* chunk = t.chunks[index >> kChunkBits].load(std::memory_order_acquire);
  return chunk ? chunk + (index & (kChunkSize - 1)) : nullptr;
}

// The slot a value names, or null when the value cannot be a handle.
Slot* slotOf(Table& t, std::uintptr_t value) {
  if (value == 0 || (value & ((std::uintptr_t{1} << kIndexShift) - 1)) != 0) return nullptr;
  std::uintptr_t kind = value >> kKindShift;
  if (kind == 0 || kind >= kKinds) return nullptr;
  return slotAt(t, static_cast<std::uint32_t>((value >> kIndexShift) & ((1u << kIndexBits) - 1)));
}

} // namespace

void* bvHandleNew(BvHandleKind kind, void* obj) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  std::uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    // 2^24 slots with 2^20 generations each: more handles than a process
    // makes in its life.
    // Every slot is live: the call that wanted a handle fails.
    if (t.used == kChunks * kChunkSize) return nullptr;
    index = t.used++;
    auto& chunk = t.chunks[index >> kChunkBits];
    if (!chunk.load(std::memory_order_relaxed))
      chunk.store(new Slot[kChunkSize], std::memory_order_release);
  }
  Slot* s = slotAt(t, index);
  ++s->generation;
  std::uintptr_t value = (static_cast<std::uintptr_t>(kind) << kKindShift) |
                         (s->generation << kGenerationShift) |
                         (static_cast<std::uintptr_t>(index) << kIndexShift);
  s->object.store(obj, std::memory_order_relaxed);
  s->value.store(value, std::memory_order_release); // publishes the object
  ++t.live[static_cast<unsigned char>(kind)];
  ++t.total;
  return reinterpret_cast<void*>(value);
}

void* bvHandleGet(const void* handle, BvHandleKind kind) {
  Table& t = table();
  std::uintptr_t value = reinterpret_cast<std::uintptr_t>(handle);
  if ((value >> kKindShift) != static_cast<std::uintptr_t>(kind)) return nullptr;
  Slot* s = slotOf(t, value);
  if (!s || s->value.load(std::memory_order_acquire) != value) return nullptr;
  void* obj = s->object.load(std::memory_order_acquire);
  // Freed (and perhaps handed out again) while the object was read: the
  // value is no longer live.
  if (s->value.load(std::memory_order_acquire) != value) return nullptr;
  return obj;
}

BvHandleKind bvHandleKindOf(const void* handle) {
  Table& t = table();
  std::uintptr_t value = reinterpret_cast<std::uintptr_t>(handle);
  Slot* s = slotOf(t, value);
  if (!s || s->value.load(std::memory_order_acquire) != value) return static_cast<BvHandleKind>(0);
  return static_cast<BvHandleKind>(value >> kKindShift);
}

namespace {

// Lock held; the slot's value is live.
void* release(Table& t, Slot* s, std::uint32_t index) {
  std::uintptr_t value = s->value.load(std::memory_order_relaxed);
  void* obj = s->object.load(std::memory_order_relaxed);
  s->value.store(0, std::memory_order_release);
  s->object.store(nullptr, std::memory_order_relaxed);
  --t.live[value >> kKindShift];
  --t.total;
  if (s->generation + 1 < kGenerationLimit) t.free.push_back(index);
  return obj;
}

} // namespace

void* bvHandleFree(const void* handle) {
  Table& t = table();
  std::uintptr_t value = reinterpret_cast<std::uintptr_t>(handle);
  std::lock_guard<std::mutex> g(t.lock);
  Slot* s = slotOf(t, value);
  if (!s || s->value.load(std::memory_order_relaxed) != value) return nullptr;
  return release(t, s,
                 static_cast<std::uint32_t>((value >> kIndexShift) & ((1u << kIndexBits) - 1)));
}

std::size_t bvHandleCountLive(BvHandleKind kind) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  if (static_cast<int>(kind) == 0) return t.total;
  return t.live[static_cast<unsigned char>(kind)];
}

void bvHandleResetAll() {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  for (std::uint32_t i = 0; i < t.used; ++i) {
    Slot* s = slotAt(t, i);
    if (s->value.load(std::memory_order_relaxed) != 0) release(t, s, i);
  }
}
