// One 640 x 480 OpenGL frame (a clear and 300 triangles) made and shown on a
// private Xvfb (one for each side), each step ending with a round trip so the server has put it:
// the toolkit's canvas (make current, draw, swap: the platform's binding
// copies the frame into the window's surface, which goes to the X window)
// beside plain OSMesa drawing the same frame into a buffer of its own that
// is copied into an MIT-SHM image and put (the same copy ours makes from the
// context's buffer to the window), straight into the MIT-SHM image (a
// floor: no copy), and into an image put with XPutImage. Before timing, each side's X window
// is read back and compared with the frame OSMesa draws alone.
#include "bench/bench_xvfb.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_agree.h"
#include "platform/screen/x11_display.h"
#include "platform/testing.h"
#include "toolkit/gl/vokgl.h"
#include "toolkit/vok_driver.h"
#include "toolkit/win/driver.h"

// After the platform headers, whose APIENTRY the GL headers then keep.
#include <GL/gl.h>
#include <GL/osmesa.h>

extern char** environ;

namespace {

constexpr int kW = 640, kH = 480;
constexpr int kColumns = 20, kRows = 15; // 300 triangles

// The frame both sides draw; `n` changes the colours from frame to frame.
void drawScene(int n) {
  glViewport(0, 0, kW, kH);
  glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const float cw = 2.0f / kColumns, ch = 2.0f / kRows;
  glBegin(GL_TRIANGLES);
  for (int i = 0; i < kColumns * kRows; ++i) {
    float x = -1.0f + static_cast<float>(i % kColumns) * cw;
    float y = -1.0f + static_cast<float>(i / kColumns) * ch;
    glColor3ub(static_cast<GLubyte>(i * 37 + n), static_cast<GLubyte>(i * 91),
               static_cast<GLubyte>(i * 13 + 2 * n));
    glVertex2f(x + 0.1f * cw, y + 0.1f * ch);
    glVertex2f(x + 0.9f * cw, y + 0.1f * ch);
    glVertex2f(x + 0.5f * cw, y + 0.9f * ch);
  }
  glEnd();
}

// A context of the canvas's default format (RGBA, 16 depth bits) drawing
// into `pixels`, rows top-down, `rowLength` pixels a row.
OSMesaContext plainContext(void* pixels, int rowLength) {
  OSMesaContext c = OSMesaCreateContextExt(OSMESA_BGRA, 16, 0, 0, nullptr);
  if (!c || !OSMesaMakeCurrent(c, pixels, GL_UNSIGNED_BYTE, kW, kH)) return nullptr;
  OSMesaPixelStore(OSMESA_Y_UP, 0);
  OSMesaPixelStore(OSMESA_ROW_LENGTH, rowLength);
  return c;
}

void dropContext(OSMesaContext c) {
  OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
  if (c) OSMesaDestroyContext(c);
}

// Frame 0 as OSMesa draws it alone, 0x00RRGGBB, rows top-down.
const std::vector<std::uint32_t>& reference() {
  static std::vector<std::uint32_t> frame = [] {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(kW) * kH, 0);
    OSMesaContext c = plainContext(px.data(), kW);
    if (c) {
      drawScene(0);
      glFinish();
    }
    dropContext(c);
    for (std::uint32_t& p : px)
      p &= 0xFFFFFF;
    return px;
  }();
  return frame;
}

// The X servers of the two sides: ours (the layer's) and plain OSMesa's.
std::string g_oursDisplay, g_peerDisplay;

// What X shows of a window's kW x kH area at (x, y), through a connection
// of its own to the window's server, 0x00RRGGBB.
std::vector<std::uint32_t> shownPixels(const std::string& display, unsigned long window, int x,
                                       int y) {
  std::vector<std::uint32_t> out;
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return out;
  XImage* im = XGetImage(d, window, x, y, kW, kH, AllPlanes, ZPixmap);
  if (im) {
    for (int row = 0; row < kH; ++row)
      for (int col = 0; col < kW; ++col)
        out.push_back(static_cast<std::uint32_t>(XGetPixel(im, col, row)) & 0xFFFFFF);
    XDestroyImage(im);
  }
  XCloseDisplay(d);
  return out;
}

bool agreeShown(benchmark::State& st, const std::string& display, unsigned long window, int x,
                int y) {
  std::vector<std::uint32_t> shown = shownPixels(display, window, x, y);
  const std::vector<std::uint32_t>& ref = reference();
  return bvbench::agree(st, "shown frame", reinterpret_cast<const uint8_t*>(shown.data()),
                        shown.size() * 4, reinterpret_cast<const uint8_t*>(ref.data()),
                        ref.size() * 4, 0);
}

void canvasSwap(benchmark::State& state) {
  bvTestReset();
  bvTestUseRealClock();
  vokDriverInstall(nullptr);
  if (VokOpen() != 0) {
    state.SkipWithError("the toolkit did not open");
    return;
  }
  VokGlCanvasOpen();
  VokElement* c = VokCreateGlCanvas(nullptr);
  VokSetAttributes(c, "RASTERSIZE=640x480, BORDER=NO, BUFFER=DOUBLE");
  VokElement* d = VokCreateDialog(c);
  VokShowAt(d, 0, 0);
  VokFlushEvents();
  bvX11Sync();
  HWND top = vokwinWindowOf(d), canvas = vokwinWindowOf(c);
  unsigned long xid = bvX11WindowOf(top);
  RECT client{}, frame{};
  GetClientRect(canvas, &client);
  GetWindowRect(top, &frame);
  POINT origin{0, 0};
  ClientToScreen(canvas, &origin);
  bool ok = true;
  if (!xid) {
    state.SkipWithError("no X window");
    ok = false;
  } else if (client.right != kW || client.bottom != kH) {
    state.SkipWithError("the canvas is not 640 x 480");
    ok = false;
  }
  if (ok) {
    VokGlMakeCurrent(c);
    drawScene(0);
    VokGlSwapBuffers(c);
    bvX11Sync();
    ok = agreeShown(state, g_oursDisplay, xid, origin.x - frame.left, origin.y - frame.top);
  }
  int n = 0;
  for (auto _ : state) {
    if (!ok) break;
    VokGlMakeCurrent(c);
    drawScene(++n);
    VokGlSwapBuffers(c);
    bvX11Sync();
  }
  VokDestroy(d);
  VokFlushEvents();
  VokClose();
}

struct PlainWindow {
  Display* d = XOpenDisplay(g_peerDisplay.c_str());
  Window w = 0;
  int screen = 0;
  PlainWindow() {
    if (!d) return;
    screen = DefaultScreen(d);
    w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, kW, kH, 0, 0, 0);
    XMapWindow(d, w);
    XSync(d, False);
  }
  ~PlainWindow() {
    if (d) XCloseDisplay(d);
  }
};

void plainPutImage(benchmark::State& state) {
  PlainWindow p;
  if (!p.d) {
    state.SkipWithError("no display");
    return;
  }
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kW) * kH, 0);
  OSMesaContext ctx = plainContext(pixels.data(), kW);
  XImage* image = XCreateImage(p.d, DefaultVisual(p.d, p.screen), 24, ZPixmap, 0,
                               reinterpret_cast<char*>(pixels.data()), kW, kH, 32, kW * 4);
  bool ok = ctx && image;
  if (ok) {
    drawScene(0);
    glFinish();
    XPutImage(p.d, p.w, DefaultGC(p.d, p.screen), image, 0, 0, 0, 0, kW, kH);
    XSync(p.d, False);
    ok = agreeShown(state, g_peerDisplay, p.w, 0, 0);
  } else {
    state.SkipWithError("no OSMesa context or image");
  }
  int n = 0;
  for (auto _ : state) {
    if (!ok) break;
    drawScene(++n);
    glFinish();
    XPutImage(p.d, p.w, DefaultGC(p.d, p.screen), image, 0, 0, 0, 0, kW, kH);
    XSync(p.d, False);
  }
  if (image) {
    image->data = nullptr;
    XDestroyImage(image);
  }
  dropContext(ctx);
}

// OSMesa draws in the shared segment itself, so nothing is copied (a floor:
// ours draws into the context's buffer and copies the frame to the window).
// With `copy`, OSMesa draws into a buffer of its own, which is copied into
// the segment before the put, as a window's frame is copied to what shows it.
void shmPutImage(benchmark::State& state, bool copy) {
  PlainWindow p;
  if (!p.d || !XShmQueryExtension(p.d)) {
    state.SkipWithError("no display with MIT-SHM");
    return;
  }
  XShmSegmentInfo info{};
  XImage* image =
      XShmCreateImage(p.d, DefaultVisual(p.d, p.screen), 24, ZPixmap, nullptr, &info, kW, kH);
  info.shmid =
      shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * kH, IPC_CREAT | 0600);
  info.shmaddr = image->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
  info.readOnly = False;
  XShmAttach(p.d, &info);
  XSync(p.d, False);
  shmctl(info.shmid, IPC_RMID, nullptr);
  const int rowLength = image->bytes_per_line / 4;
  std::vector<std::uint32_t> own(copy ? static_cast<std::size_t>(rowLength) * kH : 0);
  OSMesaContext ctx = plainContext(copy ? own.data() : static_cast<void*>(image->data), rowLength);
  auto frame = [&](int n) {
    drawScene(n);
    glFinish();
    if (copy) memcpy(image->data, own.data(), own.size() * sizeof own[0]);
    XShmPutImage(p.d, p.w, DefaultGC(p.d, p.screen), image, 0, 0, 0, 0, kW, kH, False);
    XSync(p.d, False);
  };
  bool ok = ctx != nullptr;
  if (ok) {
    frame(0);
    ok = agreeShown(state, g_peerDisplay, p.w, 0, 0);
  } else {
    state.SkipWithError("no OSMesa context");
  }
  int n = 0;
  for (auto _ : state) {
    if (!ok) break;
    frame(++n);
  }
  dropContext(ctx);
  XShmDetach(p.d, &info);
  XSync(p.d, False);
  shmdt(info.shmaddr);
  image->data = nullptr;
  XDestroyImage(image);
}

void plainShmPutImage(benchmark::State& state) {
  shmPutImage(state, false);
}

void copiedShmPutImage(benchmark::State& state) {
  shmPutImage(state, true);
}

pid_t startXvfb() {
  pid_t pid = benchStartXvfb("1024x768x24");
  if (pid < 0) return -1;
  setenv("BIVISTA_DISPLAY", "x11", 1);
  return pid;
}

} // namespace

int main(int argc, char** argv) {
  // Our server, the layer connected to it; then plain OSMesa's.
  const pid_t ours = startXvfb();
  if (ours < 0) {
    fprintf(stderr, "Xvfb (package xvfb) did not start\n");
    return 1;
  }
  g_oursDisplay = benchXvfbDisplay(ours);
  benchmark::Initialize(&argc, argv);
  const bool open = bvX11Open() != nullptr;
  const pid_t peer = open ? startXvfb() : -1;
  g_peerDisplay = benchXvfbDisplay(peer);
  if (open && peer > 0) {
    benchmark::RegisterBenchmark("BM_GlFrame640x480_Ours", canvasSwap)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_GlFrame640x480_OSMesaXShmPutImage", plainShmPutImage)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_GlFrame640x480_OSMesaCopyXShmPutImage", copiedShmPutImage)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_GlFrame640x480_OSMesaXPutImage", plainPutImage)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
  } else {
    fprintf(stderr, "no X connection to the Xvfb\n");
  }
  benchmark::Shutdown();
  bvX11Close();
  bvbench_xvfb::stopAll();
  return 0;
}
