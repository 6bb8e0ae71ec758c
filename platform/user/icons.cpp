// Icons and cursors with pictures: CreateIconIndirect copies the bitmaps
// into one transparent-or-opaque picture, kept by handle until
// DestroyIcon; the shared application icon gets a drawn picture of its
// own. Pictures are shared and never change, so a reader keeps using one
// after the icon is gone.
#include "platform/user/icons.h"

#include <mutex>
#include <unordered_map>

#include "platform/gdi/gdi_internal.h"
#include "platform/handles.h"
#include "platform/messages.h"
#include "platform/user.h"
#include "platform/user/wm_state.h"

namespace {

std::mutex iconMutex; // the tables below only
std::unordered_map<HICON, std::shared_ptr<const BvIconImage>> pictures;
std::unordered_map<HICON, bool> made; // by CreateIconIndirect: DestroyIcon frees them
int marker;
// Larger icons are refused: no tray or frame shows them.
constexpr int kLargest = 1024;

// The generic application window: a frame with a blue caption.
std::shared_ptr<const BvIconImage> applicationPicture() {
  auto p = std::make_shared<BvIconImage>();
  p->width = p->height = 32;
  p->argb.assign(32 * 32, 0);
  for (int y = 3; y < 29; ++y)
    for (int x = 2; x < 30; ++x) {
      const bool edge = x == 2 || x == 29 || y == 3 || y == 28;
      const bool caption = y >= 4 && y < 9;
      p->argb[static_cast<std::size_t>(y) * 32 + x] = edge      ? 0xFF000000u
                                                      : caption ? 0xFF000080u
                                                                : 0xFFFFFFFFu;
    }
  return p;
}

// The picture the two bitmaps make; false when they do not make one.
bool pictureOf(const ICONINFO& info, BvIconImage* out) {
  BV_GDI_LOCK;
  const auto* mask = bvgdi::lookup<bvgdi::Bitmap>(info.hbmMask, BvHandleKind::Bitmap);
  const auto* colour =
      info.hbmColor ? bvgdi::lookup<bvgdi::Bitmap>(info.hbmColor, BvHandleKind::Bitmap) : nullptr;
  if (!mask || (info.hbmColor && !colour)) return false;
  const int w = mask->width, h = colour ? mask->height : mask->height / 2;
  if (w <= 0 || h <= 0 || w > kLargest || h > kLargest) return false;
  if (colour && (colour->width != w || colour->height != h)) return false;
  out->width = w;
  out->height = h;
  out->argb.assign(static_cast<std::size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * w + x;
      const bool transparent = (mask->px[at] & 0xFFFFFF) != 0;
      std::uint32_t c;
      if (colour) {
        c = colour->px[at] & 0xFFFFFF;
      } else {
        c = (mask->px[static_cast<std::size_t>(y + h) * w + x] & 0xFFFFFF) ? 0xFFFFFF : 0;
      }
      // A set mask bit over a coloured pixel inverts the screen, which a
      // picture cannot show: it stays transparent.
      out->argb[at] = transparent ? 0 : (0xFF000000u | c);
    }
  return true;
}

} // namespace

HICON CreateIconIndirect(PICONINFO info) {
  if (!info) return nullptr;
  auto picture = std::make_shared<BvIconImage>();
  if (!pictureOf(*info, picture.get())) return nullptr;
  std::lock_guard<std::mutex> l(iconMutex);
  HICON icon = static_cast<HICON>(
      bvHandleNew(info->fIcon ? BvHandleKind::Icon : BvHandleKind::Cursor, &marker));
  pictures[icon] = std::move(picture);
  made[icon] = true;
  return icon;
}

BOOL DestroyIcon(HICON icon) {
  std::lock_guard<std::mutex> l(iconMutex);
  auto it = made.find(icon);
  if (it == made.end()) return FALSE;
  made.erase(it);
  pictures.erase(icon);
  bvHandleFree(icon);
  return TRUE;
}

std::shared_ptr<const BvIconImage> bvIconImage(HICON icon) {
  std::lock_guard<std::mutex> l(iconMutex);
  auto it = pictures.find(icon);
  return it == pictures.end() ? nullptr : it->second;
}

void bvIconRegisterShared(HICON icon) {
  std::lock_guard<std::mutex> l(iconMutex);
  if (!pictures.count(icon)) pictures[icon] = applicationPicture();
}

LRESULT bvWindowIconMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  bool top;
  HICON before;
  {
    bvwm::Lock g(bvwm::state().lock);
    bvwm::Window* w = bvwm::find(hwnd);
    if (!w) return 0;
    if (msg == WM_GETICON) {
      if (wp == ICON_SMALL || wp == ICON_BIG) return reinterpret_cast<LRESULT>(w->icons[wp]);
      if (wp == 2) // ICON_SMALL2
        return reinterpret_cast<LRESULT>(w->icons[ICON_SMALL] ? w->icons[ICON_SMALL]
                                                              : w->icons[ICON_BIG]);
      return 0;
    }
    if (wp != ICON_SMALL && wp != ICON_BIG) return 0;
    before = w->icons[wp];
    w->icons[wp] = reinterpret_cast<HICON>(lp);
    top = !w->parent;
  }
  if (top) bvwm::screenWindowChanged(hwnd);
  return reinterpret_cast<LRESULT>(before);
}
