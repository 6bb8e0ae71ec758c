// The one handle table of the platform layer. Every handle (window, device
// context, GDI object, file, event, thread ...) is an opaque value tagged
// with its kind. Values are never reused, so a stale or foreign handle is
// recognised and the call fails instead of touching another object. Every
// call here is safe from any thread.
#pragma once

#include <cstddef>

// Scoped names cannot clash, but g++ reports these as hiding X11's Window,
// Font, Region and Cursor types in files that include both.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
enum class BvHandleKind : unsigned char {
  Window = 1,
  DeviceContext,
  Pen,
  Brush,
  Font,
  Bitmap,
  Region,
  Palette,
  Menu,
  Icon,
  Cursor,
  File,
  Event,
  Thread,
  Mutex,
  GlobalMemory,
  GlContext,
  Hook,
  Drop,
  Module,
  Other,
};
#pragma GCC diagnostic pop

// Registers obj under a new handle of the given kind; the table does not own
// obj (whoever frees the handle frees it). Null when 2^24 handles are live
// at once: the caller fails as when memory runs out.
void* bvHandleNew(BvHandleKind kind, void* obj);
// The object of a live handle of that kind, else null (a dead handle, one
// of another kind, or a value that is no handle). Takes no lock.
void* bvHandleGet(const void* handle, BvHandleKind kind);
// The kind of a live handle, or 0 cast to BvHandleKind when it is not live.
// Takes no lock.
BvHandleKind bvHandleKindOf(const void* handle);
// Forgets a live handle, which then never names anything again; returns its
// object for the caller to free, or null when it was not live.
void* bvHandleFree(const void* handle);
// Live handles of one kind, or of every kind with kind 0 (the layer's own
// lasting handles included).
std::size_t bvHandleCountLive(BvHandleKind kind);
// Forgets every handle (test reset); objects are not freed here.
void bvHandleResetAll();
