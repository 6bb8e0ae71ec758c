// The two requests the x11 screen asks its monitors with, made through
// Xlib's own request machinery (the extensions' libraries are not needed
// for two requests). Apart from the rest of the screen: Xlib's internal
// header defines what the layer's types also name.
#include "platform/screen/x11_heads.h"

#include <X11/Xlibint.h>
#include <X11/extensions/panoramiXproto.h>
#include <X11/extensions/randrproto.h>
#undef min
#undef max

#include <algorithm>

// Asks twice on the one locked connection: first whether Xinerama is active, then for its screens.
// Each request is filled in place in Xlib's output buffer, and _XReply sends it and waits for the
// answer. The result stays empty if the extension is absent, inactive or gives no reply.
std::vector<BvX11Head> bvX11XineramaHeads(Display* dpy) {
  std::vector<BvX11Head> out;
  int opcode, event, error;
  if (!XQueryExtension(dpy, "XINERAMA", &opcode, &event, &error)) return out;
  LockDisplay(dpy);
  xXineramaIsActiveReq* active;
  GetReq(XineramaIsActive, active);
  active->reqType = static_cast<CARD8>(opcode);
  active->panoramiXReqType = X_XineramaIsActive;
  xXineramaIsActiveReply activeReply;
  if (!_XReply(dpy, reinterpret_cast<xReply*>(&activeReply), 0, xTrue) || !activeReply.state) {
    UnlockDisplay(dpy);
    SyncHandle();
    return out;
  }
  xXineramaQueryScreensReq* req;
  GetReq(XineramaQueryScreens, req);
  req->reqType = static_cast<CARD8>(opcode);
  req->panoramiXReqType = X_XineramaQueryScreens;
  xXineramaQueryScreensReply reply;
  // xFalse leaves the screen list on the connection for the reads below; the fixed-size replies
  // pass xTrue, which has Xlib drop any extra data.
  if (_XReply(dpy, reinterpret_cast<xReply*>(&reply), 0, xFalse)) {
    // Each head is 8 bytes; a count the reply's length does not hold is
    // read no further than the length.
    const unsigned long n = std::min<unsigned long>(reply.number, reply.length / 2);
    for (unsigned long i = 0; i < n; ++i) {
      xXineramaScreenInfo info;
      _XRead(dpy, reinterpret_cast<char*>(&info), sz_XineramaScreenInfo);
      if (info.width && info.height)
        out.push_back(BvX11Head{info.x_org, info.y_org, info.width, info.height});
    }
    // Reply lengths count 4-byte units, and what is not read here would be taken for the start of
    // the next reply. With length 6 and number 2, 24 - 16 leaves 8 bytes to discard.
    const unsigned long left = reply.length * 4UL - n * sz_XineramaScreenInfo;
    if (left) _XEatData(dpy, left);
  }
  UnlockDisplay(dpy);
  SyncHandle();
  // Heads of zero width or height were skipped above, so they do not count towards the two.
  if (out.size() < 2) out.clear();
  return out;
}

std::vector<BvX11Head> bvX11RandrMonitors(Display* dpy) {
  std::vector<BvX11Head> out;
  int opcode, event, error;
  if (!XQueryExtension(dpy, "RANDR", &opcode, &event, &error)) return out;
  LockDisplay(dpy);
  xRRQueryVersionReq* version;
  GetReq(RRQueryVersion, version);
  version->reqType = static_cast<CARD8>(opcode);
  version->randrReqType = X_RRQueryVersion;
  version->majorVersion = 1;
  version->minorVersion = 5;
  xRRQueryVersionReply versionReply;
  // The monitors request came with RandR 1.5; an older server would answer it with an X error.
  if (!_XReply(dpy, reinterpret_cast<xReply*>(&versionReply), 0, xTrue) ||
      versionReply.majorVersion < 1 ||
      (versionReply.majorVersion == 1 && versionReply.minorVersion < 5)) {
    UnlockDisplay(dpy);
    SyncHandle();
    return out;
  }
  xRRGetMonitorsReq* req;
  GetReq(RRGetMonitors, req);
  req->reqType = static_cast<CARD8>(opcode);
  req->randrReqType = X_RRGetMonitors;
  req->window = static_cast<CARD32>(DefaultRootWindow(dpy));
  req->get_active = xTrue;
  xRRGetMonitorsReply reply;
  if (_XReply(dpy, reinterpret_cast<xReply*>(&reply), 0, xFalse)) {
    unsigned long left = reply.length * 4UL;
    // Entries vary in size: a fixed 24 bytes, then 4 per output. Two monitors with one output each
    // make 56 bytes, and left runs 56, 32, 28, 4, 0.
    for (CARD32 i = 0; i < reply.nmonitors && left >= sz_xRRMonitorInfo; ++i) {
      xRRMonitorInfo info;
      _XRead(dpy, reinterpret_cast<char*>(&info), sz_xRRMonitorInfo);
      left -= sz_xRRMonitorInfo;
      const unsigned long outputs = std::min<unsigned long>(info.noutput * 4UL, left);
      if (outputs) _XEatData(dpy, outputs);
      left -= outputs;
      // Skipped only once its outputs are consumed, so the next read starts at an entry.
      if (!info.width || !info.height) continue;
      const BvX11Head h{info.x, info.y, info.width, info.height};
      // The primary goes in front and the others keep the server's order: A, B (primary), C gives
      // B, A, C.
      out.insert(info.primary ? out.begin() : out.end(), h);
    }
    if (left) _XEatData(dpy, left);
  }
  UnlockDisplay(dpy);
  SyncHandle();
  return out;
}
