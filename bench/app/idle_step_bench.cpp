// The program's idle step on a private Xvfb, as the program runs it: the
// main window built by the program's own code on the X11 backend, both
// virtual cameras connected and live, stage 4 (tracking, the sliders at
// 0.3 and 0.1 where a user drags them for the printed pattern), the four
// views repainted and swapped to the X server, with none or four Motion JPEG
// recordings. Beside it, the cameras' own pace: the time between two frames
// of a camera at 30 a second, the budget one step has.
//
// IdleStep_Ours/<recordings>: one step (the main thread pinned to one core),
// timed from the moment both cameras have a new frame, so the wait for the
// device stays out; counters p50_ms and p99_ms over every step measured.
// IdleStep_Camera30/<recordings>: the wait for the next frame of camera 1.
// Both sides first run 20 iterations and must each have taken a new frame in
// every one (bench_agree.h on the per-iteration "new frame" flags). Ours then
// runs 90 more steps and stops with an error unless the pipeline found the
// pattern and calibrated the camera from it in at least 80 % of them; the
// counter "tracked" is that share over the timed steps.
//
// Fps60s_Ours/<counter shown>: the program's main loop (events, the
// counter's 20 ms timer, the idle step) for 60 s, with the counter window
// hidden or shown, after 2 s of the same loop (the renderer's first draws
// compile its shaders); manual time is 60 s over the steps, counters fps
// and "dropped", the frames of camera 1 that no step took (within one, as
// the two counts start and end at different moments of a frame).
// Fps60s_Camera30/<counter shown>: the frames camera 1 delivered in those
// 60 s, the same way. The 60 s run is made once, by whichever of the pair
// (or of its warm-up calls) comes first, the repetitions running in any
// order; the others report it.
//
// bench_app --layout prints where a user clicks in the main window
// (connect buttons, the File menu and its Exit item), relative to the
// window's corner, for bench/app/soak.sh; bench_app --phases splits the
// step into its phases (see printPhases).
#include "app/app_state.h"
#include "app/camera_side.h"
#include "app/counter.h"
#include "app/digits.h"
#include "app/icons.h"
#include "app/idle_step.h"
#include "app/main_dialog.h"
#include "app/recording.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/views.h"
#include "app/window_hooks.h"
#include "bench/bench_agree.h"
#include "bench/bench_xvfb.h"
#include "controls/controls.h"
#include "imaging/capture/zq_capture.h"
#include "imaging/zq.h"
#include "platform/cameras_testing.h"
#include "platform/screen/x11_display.h"
#include "platform/user.h"
#include "platform/vfw.h"
#include "toolkit/gl/vokgl.h"
#include "toolkit/vok.h"
#include "toolkit/vok_callbacks.h"
#include "toolkit/win/driver_core.h"
#include "vision/state.h"
#include "vision/vision.h"

#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int g_listAnswer = 0;
std::deque<std::string> g_files;

int listHook(const char*, int, const char**, int, int, int) {
  return g_listAnswer;
}
int fileHook(int, const char*, const char*, const char*, const char*, char* name,
             std::size_t size) {
  if (g_files.empty()) return -1;
  std::snprintf(name, size, "%s", g_files.front().c_str());
  g_files.pop_front();
  return 1;
}
void messageHook(const char* title, const char* text) {
  std::fprintf(stderr, "bench_app: message %s: %s\n", title, text);
}
BOOL chooseMjpeg(void*, LPCSTR, UINT, const BITMAPINFOHEADER*, const VFW_COMPRESSOR_INFO*, int,
                 VFW_COMPRESSOR_CHOICE* choice) {
  choice->fccHandler = mmioFOURCC('M', 'J', 'P', 'G');
  choice->lQ = ICQUALITY_DEFAULT;
  choice->lKey = 0;
  choice->lDataRate = 0;
  return TRUE;
}

// Handles what is waiting for the window, without the idle step.
void pumpEvents() {
  VokFunction idle = VokRegisterFunction("vok-idle", nullptr);
  while (VokLoopStep(1) == 1) {
  }
  if (idle) VokRegisterFunction("vok-idle", idle);
}

struct Program {
  bool ok = false;
  pid_t xvfb = -1;
  fs::path dir;

  bool open() {
    xvfb = benchStartXvfb("1280x1024x24");
    if (xvfb < 0) return false;
    setenv("BIVISTA_DISPLAY", "x11", 1);
    setenv("BIVISTA_VIRTUAL_CAMERAS", "2", 1);
    // The model and the digit pictures are read from input/.
    if (chdir(BIVISTA_SOURCE_DIR) != 0) return false;
    dir = fs::temp_directory_path() / ("bench_app_" + std::to_string(getpid()));
    fs::create_directories(dir);
    appPrepareRenderer();
    VokOpen();
    VokControlsOpen();
    VokGlCanvasOpen();
    appInstallToolkitHooks();
    AppWindowHooks hooks = appWindowHooks();
    hooks.listDialog = listHook;
    hooks.fileDialog = fileHook;
    hooks.message = messageHook;
    appSetWindowHooks(&hooks);
    appLoadIcons();
    zqFormatAviRegister();
    VfwSetChooseHook(&chooseMjpeg, nullptr);
    appBuildMainDialog();
    appInitScene();
    appLoadDigits();
    for (int i = 0; i < 50; ++i) {
      pumpEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    g_listAnswer = 0;
    if (appConnectSide(&appLeft) != 1) return false;
    g_listAnswer = 1;
    if (appConnectSide(&appRight) != 1) return false;
    // Stage 4 with view A: the pipeline tracks the pattern, with the
    // sliders where a user sets them for the virtual cameras' printed
    // pattern (the edge threshold low, the segments' spread small).
    const int stage4[7] = {0, 0, 0, 1, 0, 1, 0};
    std::memcpy(appStageButtons, stage4, sizeof stage4);
    appSliders[0] = 0.3f;
    appSliders[1] = 0.1f;
    VokRegisterFunction("vok-idle", nullptr);
    ok = true;
    return true;
  }

  void record(bool on) {
    CameraSide* sides[4] = {&appLeft, &appRight, &appLeft, &appRight};
    for (int i = 0; i < 4; ++i) {
      const int processed = i / 2;
      const int recording = processed ? sides[i]->recordingProcessed : sides[i]->recordingRaw;
      if (on == (recording != 0)) continue;
      if (on) {
        g_files.push_back((dir / ("stream" + std::to_string(i) + ".avi")).string());
        appToggleRecording(sides[i], processed);
      } else {
        appStopRecording(sides[i], processed);
      }
    }
  }
};

Program g_program;
bool g_tried = false;

Program& program() {
  if (!g_tried) {
    g_tried = true;
    if (!g_program.open()) std::fprintf(stderr, "bench_app: the program could not be started\n");
  }
  return g_program;
}

// Waits until every camera has delivered past `since`; false after 2 s.
bool waitNewFrames(const long since[2]) {
  const auto end = Clock::now() + std::chrono::seconds(2);
  while (Clock::now() < end) {
    if (bvVirtualCameraDelivered(0) > since[0] && bvVirtualCameraDelivered(1) > since[1])
      return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

// The main thread on the core it runs on, for the scope's lifetime (this
// thread only: the cameras' and the renderer's threads go where they will).
struct PinnedToOneCore {
  cpu_set_t before;
  PinnedToOneCore() {
    sched_getaffinity(0, sizeof before, &before);
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(sched_getcpu() < 0 ? 0 : sched_getcpu(), &set);
    sched_setaffinity(0, sizeof set, &set);
  }
  ~PinnedToOneCore() { sched_setaffinity(0, sizeof before, &before); }
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// One timed step; whether it took a new frame of the left camera.
bool oneStep(double* seconds) {
  long since[2] = {bvVirtualCameraDelivered(0), bvVirtualCameraDelivered(1)};
  pumpEvents();
  waitNewFrames(since);
  std::vector<uint8_t> before(appLeft.raw, appLeft.raw + APP_FRAME_BYTES);
  const auto t0 = Clock::now();
  appIdleStep();
  *seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  return std::memcmp(before.data(), appLeft.raw, APP_FRAME_BYTES) != 0;
}

// The wait for camera 1's next frame, then the frame taken through its
// capture object (run back to back, each wait is one frame period).
bool oneCameraFrame(double* seconds, std::vector<uint8_t>* frame) {
  const long since = bvVirtualCameraDelivered(0);
  const auto t0 = Clock::now(), end = t0 + std::chrono::seconds(2);
  while (bvVirtualCameraDelivered(0) <= since && Clock::now() < end)
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  *seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  return zqCaptureFrame(appLeft.capture, frame->data(), frame->size(), ZQ_RGB | ZQ_PACKED, 0) == 1;
}

constexpr int kAgreeRuns = 20;
// Steps before timing in which the pipeline must find the pattern and the
// camera's pose on most frames, so that what is timed is tracking.
constexpr int kTrackRuns = 90;
constexpr double kTrackedAtLeast = 0.8;

// The left pipeline followed the pattern in this step and calibrated the
// camera from it.
bool tracked() {
  return vision.tracking == 1 && vision.calibrated == 1;
}

void IdleStep_Ours(benchmark::State& st) {
  Program& p = program();
  if (!p.ok) return st.SkipWithError("the program could not be started");
  p.record(st.range(0) == 4);
  PinnedToOneCore pinned;
  std::vector<uint8_t> ours(kAgreeRuns), peer(kAgreeRuns, 1);
  double s = 0;
  for (int i = 0; i < kAgreeRuns; ++i)
    ours[static_cast<size_t>(i)] = oneStep(&s) ? 1 : 0;
  if (!bvbench::agree(st, "new frame per step", ours.data(), ours.size(), peer.data(), peer.size(),
                      0))
    return;
  int found = 0;
  for (int i = 0; i < kTrackRuns; ++i) {
    oneStep(&s);
    found += tracked();
  }
  if (found < kTrackedAtLeast * kTrackRuns) {
    p.record(false);
    const std::string why = "the pipeline found the pattern's pose on only " +
                            std::to_string(found) + " of " + std::to_string(kTrackRuns) + " frames";
    return st.SkipWithError(why.c_str());
  }
  std::vector<double> steps;
  long timedTracked = 0;
  for (auto _ : st) {
    oneStep(&s);
    st.SetIterationTime(s);
    steps.push_back(s);
    timedTracked += tracked();
  }
  st.counters["p50_ms"] = percentile(steps, 0.5) * 1e3;
  st.counters["p99_ms"] = percentile(steps, 0.99) * 1e3;
  st.counters["tracked"] =
      static_cast<double>(timedTracked) / static_cast<double>(std::max<size_t>(1, steps.size()));
  p.record(false);
}

void IdleStep_Camera30(benchmark::State& st) {
  Program& p = program();
  if (!p.ok) return st.SkipWithError("the program could not be started");
  std::vector<uint8_t> frame(APP_FRAME_BYTES), got(kAgreeRuns), want(kAgreeRuns, 1);
  double s = 0;
  for (int i = 0; i < kAgreeRuns; ++i)
    got[static_cast<size_t>(i)] = oneCameraFrame(&s, &frame) ? 1 : 0;
  if (!bvbench::agree(st, "new frame per wait", got.data(), got.size(), want.data(), want.size(),
                      0))
    return;
  std::vector<double> waits;
  for (auto _ : st) {
    oneCameraFrame(&s, &frame);
    st.SetIterationTime(s);
    waits.push_back(s);
  }
  st.counters["p50_ms"] = percentile(waits, 0.5) * 1e3;
  st.counters["p99_ms"] = percentile(waits, 0.99) * 1e3;
}

// Per run (0: counter hidden, 1: counter shown): steps, camera frames,
// seconds, made once.
struct FpsRun {
  bool done = false;
  long steps = 0, cameraFrames = 0;
  double seconds = 0;
};
FpsRun g_fps[2];
long g_steps = 0;

int countedStep() {
  ++g_steps;
  return appIdleStep();
}

// The program's loop for 60 s with the counter hidden or shown; false when
// the program could not be started.
bool measureFps(int shown) {
  FpsRun& run = g_fps[shown];
  if (run.done) return true;
  Program& p = program();
  if (!p.ok) return false;
  appStartTimerThread();
  if (shown) itfShowCounter_cb(nullptr);
  // The loop runs a while first: the renderer's first draws of a process
  // compile its shaders, and a shown counter draws its first frames.
  VokRegisterFunction("vok-idle", vokFn(&appIdleStep));
  for (const auto warm = Clock::now() + std::chrono::seconds(2); Clock::now() < warm;)
    VokLoopStep(1);
  g_steps = 0;
  const long cam0 = bvVirtualCameraDelivered(0);
  VokRegisterFunction("vok-idle", vokFn(&countedStep));
  const auto t0 = Clock::now(), end = t0 + std::chrono::seconds(60);
  while (Clock::now() < end)
    VokLoopStep(1);
  VokRegisterFunction("vok-idle", nullptr);
  run.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  run.cameraFrames = bvVirtualCameraDelivered(0) - cam0;
  run.steps = g_steps;
  run.done = true;
  appStopTimerThread();
  if (shown) {
    VokHide(appCounterDialog);
    itfCounterClose_cb(nullptr);
  }
  return true;
}

// One side of the 60 s run: its time per counted event (a step of ours, a
// frame of the camera) and those events a second.
const FpsRun* fpsSide(benchmark::State& st, long FpsRun::*events, const char* name) {
  const int shown = st.range(0) ? 1 : 0;
  if (!measureFps(shown)) {
    st.SkipWithError("the program could not be started");
    return nullptr;
  }
  const FpsRun& run = g_fps[shown];
  for (auto _ : st)
    st.SetIterationTime(run.seconds / static_cast<double>(std::max(1L, run.*events)));
  st.counters["fps"] = static_cast<double>(run.*events) / run.seconds;
  st.counters[name] = static_cast<double>(run.*events);
  return &run;
}

void Fps60s_Ours(benchmark::State& st) {
  const FpsRun* run = fpsSide(st, &FpsRun::steps, "steps");
  // Frames of camera 1 that no step took.
  if (run)
    st.counters["dropped"] = static_cast<double>(std::max(0L, run->cameraFrames - run->steps));
}

void Fps60s_Camera30(benchmark::State& st) {
  fpsSide(st, &FpsRun::cameraFrames, "frames");
}

BENCHMARK(IdleStep_Ours)->Arg(0)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(IdleStep_Camera30)->Arg(0)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Fps60s_Ours)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Fps60s_Camera30)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// bench_app --phases <recordings 0|4> <steps>: where a step's time goes.
// The step is run as appIdleStep runs it, piece by piece, with a clock read
// between the pieces; the views' make current and swap are timed through
// the window hooks, the swap split into the renderer finishing the drawing
// (glFinish) and the picture handed to the window (the swap itself). Prints
// each phase's median, p99 and maximum over the steps, and for the slowest
// steps (above the steps' p95) the phase that went furthest over its own
// median: a histogram of what makes a step slow.
enum Phase {
  kPump,
  kTakeL,
  kProcessL,
  kTakeR,
  kProcessR,
  kMakeCurrent,
  kDraw,
  kFinish,
  kPresent,
  kRecord,
  kFps,
  kPhases
};
const char* const kPhaseNames[kPhases] = {
    "events (outside the step)", "frame take left",        "pipeline left",
    "frame take right",          "pipeline right",         "view make current",
    "view draw (GL calls)",      "view render (glFinish)", "view present (swap)",
    "recording appends",         "fps and status labels"};
double g_phase[kPhases];
Clock::time_point g_mark;
AppWindowHooks g_realHooks;

// Adds the time since the last mark to a phase and marks now.
void lap(Phase p) {
  const auto now = Clock::now();
  g_phase[p] += std::chrono::duration<double>(now - g_mark).count() * 1e3;
  g_mark = now;
}
int timedMakeCurrent(VokElement* canvas) {
  const int ok = g_realHooks.makeCurrent(canvas);
  lap(kMakeCurrent);
  return ok;
}
void timedSwap(VokElement* canvas) {
  lap(kDraw);
  glFinish();
  lap(kFinish);
  g_realHooks.swapBuffers(canvas);
  lap(kPresent);
}

void phasedSide(CameraSide* side, bool left) {
  if (!side->capture || appSideLostCheck(side) || !appTakeFrame(side)) return;
  lap(left ? kTakeL : kTakeR);
  if (left)
    processLeft(side->width, side->height, side->raw, appStageButtons, appSliders, side->processed,
                appStatusText);
  else
    processRight(side->width, side->height, side->raw, appStageButtons, appSliders,
                 side->processed);
  lap(left ? kProcessL : kProcessR);
  appRepaintLive(side, side->upperView);
  lap(kDraw);
  appRepaintProcessed(side, side->lowerView);
  lap(kDraw);
}

long threadFaults() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_minflt + u.ru_majflt;
}

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

int printPhases(int recordings, int steps) {
  Program& p = program();
  if (!p.ok) return 1;
  p.record(recordings == 4);
  g_realHooks = appWindowHooks();
  AppWindowHooks timed = g_realHooks;
  timed.makeCurrent = timedMakeCurrent;
  timed.swapBuffers = timedSwap;
  PinnedToOneCore pinned;
  double ignored = 0;
  for (int i = 0; i < kTrackRuns; ++i)
    oneStep(&ignored);
  appSetWindowHooks(&timed);
  std::vector<std::vector<double>> perStep; // [step][phase], then the total
  std::vector<double> faults;               // the main thread's page faults per step
  std::vector<double> cpu;                  // and its processor time (ms)
  for (int i = 0; i < steps; ++i) {
    long since[2] = {bvVirtualCameraDelivered(0), bvVirtualCameraDelivered(1)};
    std::fill(g_phase, g_phase + kPhases, 0.0);
    g_mark = Clock::now();
    pumpEvents();
    lap(kPump);
    waitNewFrames(since);
    const long faultsBefore = threadFaults();
    const double cpuBefore = threadCpuMs();
    const auto t0 = Clock::now();
    g_mark = t0;
    appCounterStepRan();
    if (appOneFrame) appCounterTick(nullptr);
    phasedSide(&appLeft, true);
    phasedSide(&appRight, false);
    appRecordStep();
    lap(kRecord);
    appFrameRateStep(timeGetTime());
    lap(kFps);
    std::vector<double> row(g_phase, g_phase + kPhases);
    row.push_back(std::chrono::duration<double>(Clock::now() - t0).count() * 1e3);
    perStep.push_back(row);
    faults.push_back(static_cast<double>(threadFaults() - faultsBefore));
    cpu.push_back(threadCpuMs() - cpuBefore);
  }
  appSetWindowHooks(&g_realHooks);
  p.record(false);
  auto column = [&](int c) {
    std::vector<double> v;
    for (const auto& r : perStep)
      v.push_back(r[static_cast<size_t>(c)]);
    return v;
  };
  std::printf("%d steps, %d recordings (ms)\n%-28s %8s %8s %8s\n", steps, recordings, "phase",
              "p50", "p99", "max");
  std::vector<double> median(kPhases + 1);
  for (int c = 0; c <= kPhases; ++c) {
    auto v = column(c);
    median[static_cast<size_t>(c)] = percentile(v, 0.5);
    std::printf("%-28s %8.2f %8.2f %8.2f\n", c == kPhases ? "whole step" : kPhaseNames[c],
                percentile(v, 0.5), percentile(v, 0.99), *std::max_element(v.begin(), v.end()));
  }
  std::printf("%-28s %8.0f %8.0f %8.0f\n", "page faults (main thread)", percentile(faults, 0.5),
              percentile(faults, 0.99), *std::max_element(faults.begin(), faults.end()));
  std::printf("%-28s %8.2f %8.2f %8.2f\n", "processor time (main thread)", percentile(cpu, 0.5),
              percentile(cpu, 0.99), *std::max_element(cpu.begin(), cpu.end()));
  const double slow = percentile(column(kPhases), 0.95);
  const bool verbose = getenv("BENCH_APP_PHASES_EACH") != nullptr;
  std::vector<int> blamed(kPhases, 0);
  std::vector<double> excess(kPhases, 0);
  int slowSteps = 0;
  for (size_t i = 0; i < perStep.size(); ++i) {
    const auto& r = perStep[i];
    if (r[kPhases] < slow) continue;
    ++slowSteps;
    int worst = kTakeL;
    for (int c = kTakeL; c < kPhases; ++c) {
      const auto cu = static_cast<size_t>(c);
      excess[cu] += r[cu] - median[cu];
      if (r[cu] - median[cu] > r[static_cast<size_t>(worst)] - median[static_cast<size_t>(worst)])
        worst = c;
    }
    ++blamed[static_cast<size_t>(worst)];
    if (verbose)
      std::printf(
          "step %4zu %7.2f ms (%.2f ms processor), %4.0f faults, most over: %s (+%.2f ms)\n", i,
          r[kPhases], cpu[i], faults[i], kPhaseNames[worst],
          r[static_cast<size_t>(worst)] - median[static_cast<size_t>(worst)]);
  }
  std::printf("\n%d steps of %.2f ms or more: the phase furthest over its median\n", slowSteps,
              slow);
  for (int c = kTakeL; c < kPhases; ++c)
    std::printf("%-28s %4d steps, mean excess %6.2f ms\n", kPhaseNames[c],
                blamed[static_cast<size_t>(c)],
                slowSteps ? excess[static_cast<size_t>(c)] / slowSteps : 0.0);
  return 0;
}

// Where a user clicks, relative to the main window's corner, from the same
// window built on the headless screen (the layout is the same code with the
// same fonts there).
int printLayout() {
  setenv("BIVISTA_DISPLAY", "headless", 1);
  setenv("BIVISTA_VIRTUAL_CAMERAS", "2", 1);
  if (chdir(BIVISTA_SOURCE_DIR) != 0) return 1;
  VokOpen();
  VokControlsOpen();
  VokGlCanvasOpen();
  AppWindowHooks hooks{};
  hooks.message = messageHook;
  appSetWindowHooks(&hooks);
  appLoadIcons();
  appBuildMainDialog();
  VokElement* dialog = VokFindByName("app_dialog");
  if (!dialog) return 1;
  HWND w = vokwinWindowOf(dialog);
  RECT outer;
  GetWindowRect(w, &outer);
  // The connect buttons: the first button of each side toolbar.
  const char* actions[2] = {"itfConnectLeft_cb", "itfConnectRight_cb"};
  for (const char* action : actions) {
    VokElement* found = nullptr;
    std::vector<VokElement*> todo = {dialog};
    while (!todo.empty() && !found) {
      VokElement* e = todo.back();
      todo.pop_back();
      const char* a = VokGetAttributeLocal(e, "ACTION");
      if (a && std::strcmp(a, action) == 0) found = e;
      for (VokElement* c = VokNextChild(e, nullptr); c; c = VokNextChild(e, c))
        todo.push_back(c);
    }
    if (!found) return 1;
    RECT r;
    GetWindowRect(vokwinWindowOf(found), &r);
    std::printf("%s %ld %ld\n", action, long((r.left + r.right) / 2 - outer.left),
                long((r.top + r.bottom) / 2 - outer.top));
  }
  POINT client{0, 0};
  ClientToScreen(w, &client);
  const int menu = GetSystemMetrics(SM_CYMENU);
  const long fx = client.x - outer.left + 14, fy = client.y - outer.top - menu / 2;
  std::printf("menuFile %ld %ld\n", fx, fy);
  std::printf("menuExit %ld %ld\n", fx + 20, fy + menu / 2 + 10);
  std::printf("window %ld %ld\n", long(outer.right - outer.left), long(outer.bottom - outer.top));
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--layout") == 0) return printLayout();
  if (argc == 4 && std::strcmp(argv[1], "--phases") == 0) {
    const int status = printPhases(std::atoi(argv[2]), std::atoi(argv[3]));
    if (status != 0) return status;
  } else {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  Program& p = g_program;
  if (p.ok) {
    itfExit_cb(nullptr);
    fs::remove_all(p.dir);
  }
  if (g_tried) {
    VokControlsClose();
    VokClose();
  }
  // The layer's display connection goes before its server does: left open,
  // its reader sees the server go and ends the process with 1.
  bvX11Close();
  if (p.xvfb > 0) {
    kill(p.xvfb, SIGTERM);
    int status;
    waitpid(p.xvfb, &status, 0);
  }
  return 0;
}
