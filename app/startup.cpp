// Start-up and shut-down. The second thread only asks for the timer: the
// toolkit's registries and elements are not locked, so the timer is made,
// named and started on the toolkit's thread, from a message the thread
// posts to a hidden window of ours. The ticks then run on that thread too.
#include "app/startup.h"

#include "app/app_state.h"
#include "app/console.h"
#include "app/counter.h"
#include "app/digits.h"
#include "app/icons.h"
#include "app/main_dialog.h"
#include "app/modal_idle.h"
#include "app/shutdown.h"
#include "app/signals.h"
#include "app/views.h"
#include "app/window_hooks.h"
#include "controls/controls.h"
#include "imaging/zq.h"
#include "platform/comdlg.h"
#include "platform/kernel.h"
#include "platform/vfw.h"
#include "platform/windows.h"
#include "toolkit/gl/vokgl.h"
#include "toolkit/vok.h"
#include "vision/vision.h"

#include <GL/gl.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Blocks up to this size come from the heap (the allocator's largest
// setting), and the heap hands its top back only past this much free.
constexpr int kHeapUpTo = 32 << 20;
constexpr int kHeapKeeps = 64 << 20;

constexpr const char* kModelPath = "input/modelo13.mdl";
constexpr const char* kRequestClass = "BivistaTimerRequest";
constexpr UINT kStartTimer = WM_APP + 0x42;
constexpr UINT kEndSignal = WM_APP + 0x43;
// The version of the extra controls library the About box names.
constexpr const char* kControlsVersion = "3.0.4";

HWND requestWindow = nullptr;
HANDLE timerThread = nullptr;
HANDLE stopEvent = nullptr;
std::atomic<bool> stopping{false};

LRESULT CALLBACK requestProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  if (message == kStartTimer) {
    if (!stopping.load()) appCreateCounterTimer();
    return 0;
  }
  if (message == kEndSignal) {
    appEndOnSignal(hwnd);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wp, lp);
}

// Message boxes, the list and file dialogs and the canvases of the toolkit.
void toolkitMessage(const char* title, const char* text) {
  VokShowMessage(title, text);
}

int toolkitList(const char* title, int count, const char** items, int initial, int columns,
                int lines) {
  return VokListDialog(1, title, count, items, initial, columns, lines, nullptr);
}

int toolkitFile(int type, const char* title, const char* filter, const char* filterInfo,
                const char* file, char* name, std::size_t size) {
  VokElement* dialog = VokCreateFileDialog();
  if (!dialog) return -1;
  VokSetAttribute(dialog, "DIALOGTYPE", type == APP_FILE_SAVE ? "SAVE" : "OPEN");
  VokSetAttributeCopy(dialog, "TITLE", title);
  VokSetAttributeCopy(dialog, "FILTER", filter);
  VokSetAttributeCopy(dialog, "FILTERINFO", filterInfo);
  VokSetAttributeCopy(dialog, "FILE", file);
  VokPopup(dialog, -4, -4);
  int status = VokGetAttributeInt(dialog, "STATUS");
  const char* value = VokGetAttribute(dialog, "VALUE");
  if (status != -1 && value && size > 0) std::snprintf(name, size, "%s", value);
  VokDestroy(dialog);
  return status;
}

int toolkitMakeCurrent(VokElement* canvas) {
  VokGlMakeCurrent(canvas);
  return VokGlIsCurrent(canvas);
}

void toolkitSwap(VokElement* canvas) {
  VokGlSwapBuffers(canvas);
}

void toolkitShowAt(VokElement* dialog, int x, int y) {
  VokShowAt(dialog, x, y);
}

const char* glText(GLenum name) {
  const GLubyte* text = glGetString(name);
  return text ? reinterpret_cast<const char*>(text) : "(no OpenGL context)";
}

// The toolkit's close leaves named elements, the toolbar images among them,
// to whoever named them.
void destroyNamedElements() {
  const char* names[256];
  int n = VokListNames(names, 256);
  std::vector<std::string> copies(names, names + n);
  // Looked up one at a time: destroying a dialog takes its named children.
  for (const std::string& name : copies)
    if (VokElement* e = VokFindByName(name.c_str())) VokDestroy(e);
}

} // namespace

void appInstallToolkitHooks() {
  AppWindowHooks hooks{};
  hooks.message = &toolkitMessage;
  hooks.listDialog = &toolkitList;
  hooks.fileDialog = &toolkitFile;
  hooks.makeCurrent = &toolkitMakeCurrent;
  hooks.swapBuffers = &toolkitSwap;
  hooks.showAt = &toolkitShowAt;
  appSetWindowHooks(&hooks);
}

void appPrepareRenderer() {
  // The views are small and drawn one after the other. A renderer that
  // splits every draw over a thread per core wakes all of them and waits
  // for the last at each clear, picture and swap; on a busy machine that
  // wait, not the drawing, makes a step long. Drawn on this thread, a
  // step is about half as long and far more even.
  setenv("LP_NUM_THREADS", "0", 0);
  // The renderer makes and frees picture-sized buffers (a few MB a step) for
  // every draw. Kept in the heap, they are reused page for page; handed back
  // to the system (mapped apart, trimmed off the heap's top, or by a trim of
  // the whole heap) each one is faulted in again at its next draw, which on a
  // virtual machine costs more than the drawing, and a whole-heap trim
  // stalled the step it ran in for tens of milliseconds. The heap then stays
  // at the size the steps need.
  mallopt(M_MMAP_THRESHOLD, kHeapUpTo);
  mallopt(M_TRIM_THRESHOLD, kHeapKeeps);
}

void appCreateCounterTimer() {
  if (appTimer) return;
  appTimer = VokCreateTimer();
  VokRegisterFunction("timer", vokFn(&appCounterTick));
  VokSetAttribute(appTimer, "TIME", "20");
  VokSetAttribute(appTimer, "RUN", "YES");
  VokSetAttribute(appTimer, "ACTION_CB", "timer");
}

DWORD WINAPI appTimerThread(void*) {
  if (requestWindow) PostMessageA(requestWindow, kStartTimer, 0, 0);
  // Nothing else to do on this thread: wait for the end, so shut-down can
  // join it and no thread outlives the libraries.
  if (stopEvent) WaitForSingleObject(stopEvent, INFINITE);
  return 0;
}

void appStartTimerThread() {
  stopping.store(false);
  WNDCLASSA wc{};
  wc.lpfnWndProc = &requestProc;
  wc.lpszClassName = kRequestClass;
  RegisterClassA(&wc);
  requestWindow =
      CreateWindowExA(0, kRequestClass, "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  timerThread = CreateThread(nullptr, 0, &appTimerThread, nullptr, 0, nullptr);
  if (!timerThread) visionPrint("CreateThread failed.");
  // From here a signal ends the program as File, Exit does.
  if (requestWindow) appEndSignalsTo(requestWindow, kEndSignal);
}

void appStopTimerThread() {
  appEndSignalsTo(nullptr, 0);
  stopping.store(true);
  if (stopEvent) SetEvent(stopEvent);
  if (timerThread) {
    WaitForSingleObject(timerThread, INFINITE);
    CloseHandle(timerThread);
    timerThread = nullptr;
  }
  if (stopEvent) CloseHandle(stopEvent);
  stopEvent = nullptr;
  if (requestWindow) DestroyWindow(requestWindow);
  requestWindow = nullptr;
  UnregisterClassA(kRequestClass, nullptr);
}

void appAboutText(char* text, unsigned long size) {
  std::snprintf(text, size,
                "Bivista\n\nLive model-based augmented reality with two cameras.\n\n"
                "Vok %s\nVok controls %s\n\nOpenGL vendor: %s\nOpenGL renderer: %s\n"
                "OpenGL version: %s",
                VokVersion(), kControlsVersion, glText(GL_VENDOR), glText(GL_RENDERER),
                glText(GL_VERSION));
}

int itfAbout_cb(VokElement*) {
  char text[1024];
  appAboutText(text, sizeof text);
  appShowMessage("About Bivista", text);
  return -2;
}

int appCheckModel(const char* path, char* text, unsigned long size) {
  int missing = 0;
  char why[128];
  appModelLoaded = visionModelReadable(path, &missing, why, sizeof why);
  appModelRefused[0] = appModelRefused[1] = 0;
  if (appModelLoaded) {
    if (size > 0) text[0] = 0;
    return 1;
  }
  if (missing)
    std::snprintf(text, size, "The line model %s cannot be read: frames will not be processed.",
                  path);
  else
    std::snprintf(text, size, "The line model %s is damaged (%s): frames will not be processed.",
                  path, why);
  return 0;
}

int appHaveDisplay() {
  const char* backend = std::getenv("BIVISTA_DISPLAY");
  if (backend && std::strcmp(backend, "headless") == 0) return 1;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::fprintf(stderr, "bivista: no display to open the window on (DISPLAY is not set); "
                         "run it under X, or on a virtual one with: xvfb-run -a scripts/run\n");
    return 0;
  }
  return 1;
}

int appMain() {
  if (!appHaveDisplay()) return 1;
  // Before any thread starts, so that the signals reach only the thread
  // that takes them.
  appWatchEndSignals();
  appPrepareRenderer();
  // A display that cannot be opened or drawn on fails the toolkit's open
  // with its reason: the program says it and ends.
  if (VokOpen() != 0) {
    const char* why = VokFailReason();
    std::fprintf(stderr, "bivista: %s\n", why ? why : "the toolkit cannot be opened");
    return 1;
  }
  VokControlsOpen();
  VokGlCanvasOpen();
  appInstallToolkitHooks();
  // Views, processing and recordings go on while a dialog is up.
  appInstallModalIdle();
  appLoadIcons();
  zqFormatAviRegister();
  // A recording's compressor is chosen in the layer's own dialog.
  VfwSetChooseHook(&ComdlgChooseCompressor, nullptr);
  appBuildMainDialog();
  appInitScene();
  char why[256];
  if (!appCheckModel(kModelPath, why, sizeof why)) appShowMessage("Error!", why);
  appLoadDigits();
  appStartTimerThread();
  VokMainLoop();
  // The loop ends through the main dialog's close, which released
  // everything; a signal whose modal dialog would not go ended it outright,
  // and the same steps (each done once) run here.
  itfExit_cb(nullptr);
  appStopTimerThread();
  appRemoveModalIdle();
  appSetWindowHooks(nullptr);
  VfwSetChooseHook(nullptr, nullptr);
  if (appCounterDialog) VokDestroy(appCounterDialog);
  appCounterDialog = appCounterCanvas = nullptr;
  destroyNamedElements();
  appFreeDigits();
  VokControlsClose();
  VokClose();
  return 0;
}
