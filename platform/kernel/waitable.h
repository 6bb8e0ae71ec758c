// Objects a thread can wait on (threads and events): one shared condition
// variable wakes every waiter, which then re-checks its own objects, so a
// wait on several objects needs no per-object bookkeeping.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/handles.h"
#include "platform/kernel.h"

namespace bvk {

struct Waitable {
  BvHandleKind kind = BvHandleKind::Event;
  bool signaled = false;
  bool manualReset = true; // threads stay signalled once ended
  int refs = 1;            // the handle, plus the running thread for threads
  // Threads only.
  LPTHREAD_START_ROUTINE start = nullptr;
  LPVOID param = nullptr;
  DWORD exitCode = STILL_ACTIVE;
  DWORD threadId = 0;
  std::thread thread;
};

std::mutex& waitLock();
std::condition_variable& waitSignal();
// Looks up a live thread or event handle; call with waitLock held.
Waitable* findWaitable(HANDLE h);
// Drops one reference; frees the object with the last. waitLock held.
void release(Waitable* w);

} // namespace bvk
