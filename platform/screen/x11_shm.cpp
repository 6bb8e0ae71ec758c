// MIT-SHM images. A segment is marked for removal as soon as the server
// has attached it, so no segment outlives the process whatever happens
// later. An attach the server refuses (another user's server, a remote
// one that looked local) is caught by the screen's error handler (through
// bvX11ShmError) and counts as no shared memory at all.
#include "platform/screen/x11_shm.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <cstring>

namespace {

std::atomic<int> shmMajor{0};
std::atomic<bool> refused{false};

bool localConnection(Display* d) {
  sockaddr_storage a{};
  socklen_t n = sizeof a;
  return getsockname(ConnectionNumber(d), reinterpret_cast<sockaddr*>(&a), &n) == 0 &&
         a.ss_family == AF_UNIX;
}

void dropImage(BvX11Shared* s) {
  if (s->image) {
    s->image->data = nullptr; // the segment is not Xlib's to free
    XDestroyImage(s->image);
  }
  *s = BvX11Shared{};
}

} // namespace

bool bvX11ShmStart(Display* d) {
  int major = 0, event = 0, error = 0;
  if (!localConnection(d) || !XShmQueryExtension(d) ||
      !XQueryExtension(d, "MIT-SHM", &major, &event, &error))
    return false;
  shmMajor.store(major);
  return true;
}

void bvX11ShmStop() {
  shmMajor.store(0);
}

bool bvX11ShmError(const XErrorEvent* e) {
  if (!shmMajor.load() || e->request_code != shmMajor.load()) return false;
  refused.store(true);
  return true;
}

bool bvX11ShmMake(Display* d, Visual* v, int depth, int width, int height, BvX11Shared* out) {
  *out = BvX11Shared{};
  if (width <= 0 || height <= 0) return false;
  out->image = XShmCreateImage(d, v, static_cast<unsigned>(depth), ZPixmap, nullptr, &out->info,
                               static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!out->image) return false;
  const std::uint64_t bytes =
      static_cast<std::uint64_t>(out->image->bytes_per_line) * static_cast<std::uint64_t>(height);
  if (out->image->bits_per_pixel != 32 || out->image->bytes_per_line < width * 4 ||
      bytes > (1ull << 31)) {
    dropImage(out);
    return false;
  }
  out->info.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(bytes), IPC_CREAT | 0600);
  if (out->info.shmid < 0) {
    dropImage(out);
    return false;
  }
  void* at = shmat(out->info.shmid, nullptr, 0);
  if (at == reinterpret_cast<void*>(-1)) {
    shmctl(out->info.shmid, IPC_RMID, nullptr);
    dropImage(out);
    return false;
  }
  out->info.shmaddr = out->image->data = static_cast<char*>(at);
  out->info.readOnly = False;
  refused.store(false);
  const bool sent = XShmAttach(d, &out->info) != 0;
  XSync(d, False);
  shmctl(out->info.shmid, IPC_RMID, nullptr);
  if (!sent || refused.load()) {
    shmdt(out->info.shmaddr);
    dropImage(out);
    return false;
  }
  return true;
}

void bvX11ShmFree(Display* d, BvX11Shared* s) {
  if (!s->image) return;
  XShmDetach(d, &s->info);
  XSync(d, False); // the server lets go before the memory does
  shmdt(s->info.shmaddr);
  dropImage(s);
}

void bvX11ShmForget(BvX11Shared* s) {
  if (!s->image) return;
  shmdt(s->info.shmaddr);
  dropImage(s);
}

void bvX11ShmPut(Display* d, Window w, GC gc, BvX11Shared* s, const BvSurface& sf, const RECT& r,
                 int dx, int dy) {
  // The server reads the segment after the request; wait for the last put
  // to be done before writing over it.
  if (s->busy) XSync(d, False);
  const int width = r.right - r.left;
  for (LONG y = r.top; y < r.bottom; ++y)
    std::memcpy(s->image->data + static_cast<std::size_t>(y) * s->image->bytes_per_line +
                    static_cast<std::size_t>(r.left) * 4,
                sf.pixels + static_cast<std::size_t>(y) * sf.stride + r.left,
                static_cast<std::size_t>(width) * 4);
  bvX11ShmShow(d, w, gc, s->image, r, dx, dy);
  s->busy = true;
}

void bvX11ShmShow(Display* d, Window w, GC gc, XImage* image, const RECT& r, int dx, int dy) {
  XShmPutImage(d, w, gc, image, r.left, r.top, r.left - dx, r.top - dy,
               static_cast<unsigned>(r.right - r.left), static_cast<unsigned>(r.bottom - r.top),
               False);
  XFlush(d);
}
