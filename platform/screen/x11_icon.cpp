// The icon a window manager shows in a window's frame and task list:
// _NET_WM_ICON, one ARGB picture per size (the big icon, then the small
// one), from the window's WM_SETICON icons or else its class icon. Set
// again only when the icons change.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

#include "platform/screen/x11_state.h"
#include "platform/user.h"

namespace bvx11 {

void updateIcon(X11& x, Shown& sh, HICON small, HICON big) {
  if (sh.iconSet && sh.iconShown[ICON_SMALL] == small && sh.iconShown[ICON_BIG] == big) return;
  sh.iconSet = true;
  sh.iconShown[ICON_SMALL] = small;
  sh.iconShown[ICON_BIG] = big;
  // Format 32 properties are longs on the client side, whatever their size.
  std::vector<long> data;
  for (HICON h : {big, small}) {
    if (!h || (h == small && small == big && !data.empty())) continue;
    std::shared_ptr<const BvIconImage> im = bvIconImage(h);
    if (!im) continue;
    data.push_back(im->width);
    data.push_back(im->height);
    for (std::uint32_t px : im->argb)
      data.push_back(static_cast<long>(px));
  }
  if (data.empty())
    XDeleteProperty(x.display, sh.xid, x.netIcon);
  else
    XChangeProperty(x.display, sh.xid, x.netIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()),
                    static_cast<int>(data.size()));
}

} // namespace bvx11
