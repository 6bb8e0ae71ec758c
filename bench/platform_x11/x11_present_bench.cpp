// A 640 x 480 window shown on a private Xvfb (one for each side, so that
// neither pays for what the other left in its server), each step ending with a
// round trip so the server has done it: the layer's presentation of a
// changed surface beside plain Xlib putting the same pixels with MIT-SHM
// and with XPutImage, and the layer's whole repaint (erase, presentation)
// beside plain Xlib filling its image and putting it with MIT-SHM. Before
// timing, each side's window as X shows it is read back and compared with
// the pixels it put there.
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

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_agree.h"
#include "platform/screen/x11_display.h"
#include "platform/surface.h"
#include "platform/testing.h"
#include "platform/windows.h"

extern char** environ;

namespace {

constexpr int kW = 640, kH = 480;

// The window's pixels as X shows them, 0x00RRGGBB.
std::vector<std::uint32_t> shownPixels(Display* d, Window w) {
  std::vector<std::uint32_t> out;
  XSync(d, False);
  XImage* im = XGetImage(d, w, 0, 0, kW, kH, AllPlanes, ZPixmap);
  if (!im) return out;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      out.push_back(static_cast<std::uint32_t>(XGetPixel(im, x, y)) & 0xFFFFFF);
  XDestroyImage(im);
  return out;
}

bool agreeShown(benchmark::State& st, Display* d, Window w, const std::uint32_t* pixels) {
  std::vector<std::uint32_t> shown = shownPixels(d, w);
  return bvbench::agree(st, "shown window", reinterpret_cast<const uint8_t*>(shown.data()),
                        shown.size() * 4, reinterpret_cast<const uint8_t*>(pixels),
                        static_cast<std::size_t>(kW) * kH * 4, 0);
}

// The X servers of the two sides: the layer's and plain Xlib's.
std::string g_oursDisplay, g_peerDisplay;

pid_t startXvfb() {
  pid_t pid = benchStartXvfb("1024x768x24");
  if (pid < 0) return -1;
  setenv("BIVISTA_DISPLAY", "x11", 1);
  return pid;
}

void layerRun(benchmark::State& state, bool repaint) {
  bvTestReset();
  bvTestUseRealClock();
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "BenchWindow";
  RegisterClassA(&wc);
  HWND h = CreateWindowExA(0, "BenchWindow", "Bench", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, nullptr,
                           nullptr, nullptr, nullptr);
  bvTestPump();
  bvX11Sync();
  if (!bvX11WindowOf(h)) state.SkipWithError("no X window");
  {
    InvalidateRect(h, nullptr, TRUE);
    UpdateWindow(h);
    bvX11Sync();
    std::vector<std::uint32_t> surface;
    int w = 0, hh = 0;
    Display* other = XOpenDisplay(g_oursDisplay.c_str());
    const bool ok = bvTestWindowPixels(h, false, &surface, &w, &hh) && other &&
                    agreeShown(state, other, bvX11WindowOf(h), surface.data());
    if (other) XCloseDisplay(other);
    if (!ok) {
      DestroyWindow(h);
      UnregisterClassA("BenchWindow", nullptr);
      return;
    }
  }
  if (repaint) {
    for (auto _ : state) {
      InvalidateRect(h, nullptr, TRUE);
      UpdateWindow(h);
      bvX11Sync();
    }
  } else {
    for (auto _ : state) {
      bvSurfaceChanged(h, RECT{0, 0, kW, kH});
      bvX11Sync();
    }
  }
  state.SetLabel(bvX11SharedMemory() ? "MIT-SHM" : "XPutImage");
  DestroyWindow(h);
  UnregisterClassA("BenchWindow", nullptr);
}

struct Plain {
  Display* d = XOpenDisplay(g_peerDisplay.c_str());
  Window w = 0;
  std::vector<std::uint32_t> pixels =
      std::vector<std::uint32_t>(static_cast<std::size_t>(kW) * kH, 0x336699);
  Plain() {
    w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, kW, kH, 0, 0, 0);
    XMapWindow(d, w);
    XSync(d, False);
  }
  ~Plain() { XCloseDisplay(d); }
};

void plainPutImage(benchmark::State& state) {
  Plain p;
  int s = DefaultScreen(p.d);
  XImage* image = XCreateImage(p.d, DefaultVisual(p.d, s), 24, ZPixmap, 0,
                               reinterpret_cast<char*>(p.pixels.data()), kW, kH, 32, kW * 4);
  XPutImage(p.d, p.w, DefaultGC(p.d, s), image, 0, 0, 0, 0, kW, kH);
  const bool ok = agreeShown(state, p.d, p.w, p.pixels.data());
  for (auto _ : state) {
    if (!ok) break;
    p.pixels[0] ^= 1;
    XPutImage(p.d, p.w, DefaultGC(p.d, s), image, 0, 0, 0, 0, kW, kH);
    XSync(p.d, False);
  }
  image->data = nullptr;
  XDestroyImage(image);
}

// With `fill`, each step fills the image first, as a repaint erases; with
// `flush`, the put is flushed on its own before the round trip, as a
// program that shows each put at once (and ours) does.
void plainShm(benchmark::State& state, bool fill, bool flush = false) {
  Plain p;
  int s = DefaultScreen(p.d);
  if (!XShmQueryExtension(p.d)) {
    state.SkipWithError("no MIT-SHM");
    return;
  }
  XShmSegmentInfo info{};
  XImage* image = XShmCreateImage(p.d, DefaultVisual(p.d, s), 24, ZPixmap, nullptr, &info, kW, kH);
  info.shmid =
      shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * kH, IPC_CREAT | 0600);
  info.shmaddr = image->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
  info.readOnly = False;
  XShmAttach(p.d, &info);
  XSync(p.d, False);
  shmctl(info.shmid, IPC_RMID, nullptr);
  std::memcpy(image->data, p.pixels.data(), p.pixels.size() * 4);
  XShmPutImage(p.d, p.w, DefaultGC(p.d, s), image, 0, 0, 0, 0, kW, kH, False);
  const bool ok = agreeShown(state, p.d, p.w, reinterpret_cast<std::uint32_t*>(image->data));
  auto* px = reinterpret_cast<std::uint32_t*>(image->data);
  std::uint32_t colour = 0x336699;
  for (auto _ : state) {
    if (!ok) break;
    if (fill) {
      colour ^= 1;
      std::fill(px, px + static_cast<std::size_t>(kW) * kH, colour);
    } else {
      image->data[0] ^= 1;
    }
    XShmPutImage(p.d, p.w, DefaultGC(p.d, s), image, 0, 0, 0, 0, kW, kH, False);
    if (flush) XFlush(p.d);
    XSync(p.d, False);
  }
  XShmDetach(p.d, &info);
  XSync(p.d, False);
  shmdt(info.shmaddr);
  image->data = nullptr;
  XDestroyImage(image);
}

void layerPresent(benchmark::State& state) {
  layerRun(state, false);
}
void layerRepaint(benchmark::State& state) {
  layerRun(state, true);
}
void plainShmPutImage(benchmark::State& state) {
  plainShm(state, false);
}
void plainShmRepaint(benchmark::State& state) {
  plainShm(state, true);
}
void plainShmRepaintFlushed(benchmark::State& state) {
  plainShm(state, true, true);
}

} // namespace

int main(int argc, char** argv) {
  const pid_t ours = startXvfb();
  if (ours < 0) return 1;
  g_oursDisplay = benchXvfbDisplay(ours);
  benchmark::Initialize(&argc, argv);
  const bool open = bvX11Open() != nullptr;
  const pid_t peer = open ? startXvfb() : -1;
  g_peerDisplay = benchXvfbDisplay(peer);
  if (open && peer > 0) {
    benchmark::RegisterBenchmark("BM_Present640x480_Ours", layerPresent)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Present640x480_XShmPutImage", plainShmPutImage)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Present640x480_XPutImage", plainPutImage)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Repaint640x480_Ours", layerRepaint)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Repaint640x480_XShmPutImage", plainShmRepaint)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Repaint640x480_XShmPutImageFlushed", plainShmRepaintFlushed)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  bvX11Close();
  bvbench_xvfb::stopAll();
  return 0;
}
