// A 640 x 480 window repainted and shown on a private Xvfb: the layer's
// whole repaint (erase, frame, presentation, round trip) and its
// presentation alone, beside plain Xlib putting the same pixels with
// XPutImage and with MIT-SHM.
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

#include "platform/screen/x11_display.h"
#include "platform/surface.h"
#include "platform/testing.h"
#include "platform/windows.h"

extern char** environ;

namespace {

constexpr int kW = 640, kH = 480;

pid_t startXvfb() {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  std::string fd = std::to_string(fds[1]);
  const char* argv[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen", "0",
                        "1024x768x24", "-nolisten",  "tcp",      nullptr};
  posix_spawn_file_actions_t a;
  posix_spawn_file_actions_init(&a);
  posix_spawn_file_actions_addclose(&a, fds[0]);
  posix_spawn_file_actions_addopen(&a, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawnp(&pid, "Xvfb", &a, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&a);
  close(fds[1]);
  std::string number;
  char c;
  while (rc == 0 && read(fds[0], &c, 1) == 1 && c != '\n')
    number += c;
  close(fds[0]);
  if (rc != 0 || number.empty()) return -1;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  setenv("BIVISTA_DISPLAY", "x11", 1);
  return pid;
}

void layerRepaint(benchmark::State& state) {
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
  if (state.range(0) == 0) {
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
  Display* d = XOpenDisplay(nullptr);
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
  for (auto _ : state) {
    p.pixels[0] ^= 1;
    XPutImage(p.d, p.w, DefaultGC(p.d, s), image, 0, 0, 0, 0, kW, kH);
    XSync(p.d, False);
  }
  image->data = nullptr;
  XDestroyImage(image);
}

void plainShmPutImage(benchmark::State& state) {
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
  for (auto _ : state) {
    image->data[0] ^= 1;
    XShmPutImage(p.d, p.w, DefaultGC(p.d, s), image, 0, 0, 0, 0, kW, kH, False);
    XSync(p.d, False);
  }
  XShmDetach(p.d, &info);
  XSync(p.d, False);
  shmdt(info.shmaddr);
  image->data = nullptr;
  XDestroyImage(image);
}

} // namespace

int main(int argc, char** argv) {
  pid_t server = startXvfb();
  if (server < 0) return 1;
  benchmark::Initialize(&argc, argv);
  if (bvX11Open()) {
    benchmark::RegisterBenchmark("layer_repaint_640x480", layerRepaint)
        ->Arg(0)
        ->Iterations(100)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("layer_present_640x480", layerRepaint)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("peer_xputimage_640x480", plainPutImage)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("peer_xshmputimage_640x480", plainShmPutImage)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  bvX11Close();
  kill(server, SIGTERM);
  int status;
  waitpid(server, &status, 0);
  return 0;
}
