// Posting work to a GLib main loop the way a GLib program does it: one
// source of the loop's context over a queue of records, ready while the
// queue holds any, its dispatch handing every queued record to a handler.
// AsyncQueue is the thread-safe post (a GAsyncQueue, each record allocated,
// the context woken when the queue was empty); a benchmark may put another
// Queue behind the same source.
#pragma once

#include <glib.h>

namespace bvbench_glib {

struct Queue {
  virtual ~Queue() = default;
  virtual bool empty() = 0;
  virtual void dispatchAll() = 0;
};

struct Source {
  GSource base;
  Queue* queue;
};

inline gboolean ready(GSource* src, gint* timeout) {
  *timeout = -1;
  return !reinterpret_cast<Source*>(src)->queue->empty();
}

inline gboolean check(GSource* src) {
  return !reinterpret_cast<Source*>(src)->queue->empty();
}

inline gboolean dispatch(GSource* src, GSourceFunc, gpointer) {
  reinterpret_cast<Source*>(src)->queue->dispatchAll();
  return G_SOURCE_CONTINUE;
}

inline GSourceFuncs funcs = {ready, check, dispatch, nullptr, nullptr, nullptr};

// The source over queue, attached to ctx (null: the default context); the
// caller destroys and unrefs it.
inline GSource* attach(Queue* queue, GMainContext* ctx, int priority = G_PRIORITY_DEFAULT) {
  GSource* src = g_source_new(&funcs, sizeof(Source));
  reinterpret_cast<Source*>(src)->queue = queue;
  g_source_set_priority(src, priority);
  g_source_attach(src, ctx);
  return src;
}

template <typename Record, typename Handler> struct AsyncQueue final : Queue {
  GAsyncQueue* queue = g_async_queue_new_full(g_free);
  GMainContext* ctx;
  Handler handle;
  AsyncQueue(GMainContext* c, Handler h) : ctx(c), handle(h) {}
  ~AsyncQueue() override { g_async_queue_unref(queue); }
  AsyncQueue(const AsyncQueue&) = delete;
  AsyncQueue& operator=(const AsyncQueue&) = delete;
  bool empty() override { return g_async_queue_length(queue) <= 0; }
  void post(const Record& r) {
    Record* record = g_new(Record, 1);
    *record = r;
    g_async_queue_lock(queue);
    const bool wake = g_async_queue_length_unlocked(queue) <= 0;
    g_async_queue_push_unlocked(queue, record);
    g_async_queue_unlock(queue);
    if (wake) g_main_context_wakeup(ctx);
  }
  void dispatchAll() override {
    while (Record* r = static_cast<Record*>(g_async_queue_try_pop(queue))) {
      handle(*r);
      g_free(r);
    }
  }
};

} // namespace bvbench_glib
