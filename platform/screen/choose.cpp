// Which screen the layer shows its windows on, chosen once per process from
// the environment; the backends themselves know nothing of the choice. An X
// display that is asked for and cannot be used is refused with its reason:
// the layer then stands on a screen of no area (windows are still made and
// drawn in memory), the screen's size reads 0 x 0 and each thread that asks
// for it finds the reason in its platform record. The library never ends
// its host: the program that learns of the refusal decides.
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "bivista/reason.h"
#include "platform/screen/screen.h"
#include "platform/screen/x11_display.h"
#include "platform/user.h"

// Last: Xlib defines names as macros (None, Bool) the layer's headers use.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// An X server that is starting or is busy accepting many clients can refuse
// a connection for a moment: a few tries over about two seconds before the
// program gives up on it.
constexpr int kX11Tries = 10;
constexpr auto kX11Pause = std::chrono::milliseconds(200);

// Whether a local socket at `path` (abstract when it starts with '@')
// accepts a connection; the system's error otherwise.
int connectLocal(const std::string& path) {
  int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return errno;
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::size_t n = path.size() < sizeof a.sun_path ? path.size() : sizeof a.sun_path - 1;
  std::memcpy(a.sun_path, path.data(), n);
  if (path[0] == '@') a.sun_path[0] = 0;
  socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + n);
  int error = connect(s, reinterpret_cast<sockaddr*>(&a), length) == 0 ? 0 : errno;
  close(s);
  return error;
}

// Why no connection to the display could be made, found after the layer
// gave up on it: whether anything listens there and whether the server
// lets us in.
std::string whyRefused(const char* display) {
  if (!display || !*display) return "DISPLAY is not set";
  std::string name = display;
  std::size_t colon = name.rfind(':');
  std::string number = colon == std::string::npos ? "" : name.substr(colon + 1);
  number = number.substr(0, number.find('.'));
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
    return "\"" + name + "\" is not a display name of the form [host]:number[.screen]";
  std::string host = name.substr(0, colon);
  if (host.empty() || host == "unix") {
    std::string socketPath = "/tmp/.X11-unix/X" + number;
    int error = connectLocal("@" + socketPath);
    if (error) error = connectLocal(socketPath);
    if (error) return "no X server listens at " + socketPath + " (" + std::strerror(error) + ")";
  }
  Display* d = XOpenDisplay(display);
  if (!d) {
    if (host.empty() || host == "unix")
      return "the X server refuses the connection (not authorised?)";
    return "no X server at " + host + " answers, or it refuses the connection";
  }
  XCloseDisplay(d);
  return "the connection to it could not be set up for the windows";
}

} // namespace

const BvScreenBackend* bvChooseScreen(std::string* refusal) {
  const char* asked = std::getenv("BIVISTA_DISPLAY");
  const char* display = std::getenv("DISPLAY");
  if (asked && std::strcmp(asked, "headless") == 0) return &bvHeadlessScreen();
  if (asked && std::strcmp(asked, "x11") != 0) {
    *refusal = std::string("BIVISTA_DISPLAY=\"") + asked + "\" names no screen (headless or x11)";
    return nullptr;
  }
  // The virtual screen is for tests, asked for by name; without DISPLAY a
  // program has nothing to show on and says so itself.
  if (!asked && !(display && *display)) return &bvHeadlessScreen();
  std::string why;
  for (int attempt = 0; attempt < kX11Tries && why.empty(); ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kX11Pause);
    if (const BvScreenBackend* b = bvX11Open(&why)) return b;
  }
  // A server that answered told why it cannot be drawn on; else the
  // connection is looked into.
  if (why.empty()) why = whyRefused(display);
  *refusal =
      std::string("the X display \"") + (display ? display : "") + "\" cannot be opened: " + why;
  return nullptr;
}

namespace {

struct Choice {
  const BvScreenBackend* backend = nullptr;
  std::string refusal;
};

const Choice& choice() {
  static const Choice made = [] {
    Choice c;
    c.backend = bvChooseScreen(&c.refusal);
    return c;
  }();
  return made;
}

// The screen of no area a refused choice leaves: the virtual screen's table
// (it keeps nothing and is told nothing it keeps), with no pixels to show.
BvScreenBackend refusedScreen() {
  BvScreenBackend b = bvHeadlessScreen();
  b.name = "none";
  b.width = 0;
  b.height = 0;
  return b;
}

// 0 with the refusal in the calling thread's platform record.
int refused() {
  return bvFailFormat(BV_REASON_PLATFORM, 0, "%s", choice().refusal.c_str());
}

} // namespace

const BvScreenBackend& bvScreen() {
  const Choice& c = choice();
  if (c.backend) return *c.backend;
  static const BvScreenBackend none = refusedScreen();
  return none;
}

const char* bvScreenRefusal(void) {
  return choice().backend ? nullptr : choice().refusal.c_str();
}

int bvScreenWidth() {
  return choice().backend ? choice().backend->width : refused();
}

int bvScreenHeight() {
  return choice().backend ? choice().backend->height : refused();
}

int bvScreenDefaultWidth() {
  return bvScreenWidth() / 2;
}

int bvScreenDefaultHeight() {
  return bvScreenHeight() / 2;
}
