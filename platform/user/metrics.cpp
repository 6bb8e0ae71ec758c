// System metrics and colours: fixed tables in the classic 96-DPI look, so
// that every machine lays windows out to the same pixel. The frame and
// caption sizes here are the ones the layer's own frames are built from;
// under a window manager the frame metrics are those of its frames.
#include <cstring>

#include "platform/screen/screen.h"
#include "platform/user.h"
#include "platform/user/wm_state.h"

namespace {

struct Metric {
  int index;
  int value;
};

constexpr Metric kMetrics[] = {
    {SM_CXVSCROLL, 16},   {SM_CYHSCROLL, 16},    {SM_CYCAPTION, 19},
    {SM_CXBORDER, 1},     {SM_CYBORDER, 1},      {SM_CXDLGFRAME, 3},
    {SM_CYDLGFRAME, 3},   {SM_CYVTHUMB, 16},     {SM_CXHTHUMB, 16},
    {SM_CXICON, 32},      {SM_CYICON, 32},       {SM_CXCURSOR, 32},
    {SM_CYCURSOR, 32},    {SM_CYMENU, 19},       {SM_CYVSCROLL, 16},
    {SM_CXHSCROLL, 16},   {SM_CXMIN, 112},       {SM_CYMIN, 27},
    {SM_CXSIZE, 18},      {SM_CYSIZE, 18},       {SM_CXFRAME, 4},
    {SM_CYFRAME, 4},      {SM_CXMINTRACK, 112},  {SM_CYMINTRACK, 27},
    {SM_CXDOUBLECLK, 4},  {SM_CYDOUBLECLK, 4},   {SM_CXEDGE, 2},
    {SM_CYEDGE, 2},       {SM_CXSMICON, 16},     {SM_CYSMICON, 16},
    {SM_CYSMCAPTION, 15}, {SM_CXSMSIZE, 12},     {SM_CYSMSIZE, 14},
    {SM_CXMENUSIZE, 18},  {SM_CYMENUSIZE, 18},   {SM_CXMENUCHECK, 13},
    {SM_CYMENUCHECK, 13}, {SM_CMOUSEBUTTONS, 3}, {SM_MOUSEWHEELPRESENT, 1},
};

// 0x00BBGGRR, indexed by COLOR_*.
constexpr DWORD kColours[] = {
    RGB(212, 208, 200), // SCROLLBAR
    RGB(58, 110, 165),  // BACKGROUND
    RGB(10, 36, 106),   // ACTIVECAPTION
    RGB(128, 128, 128), // INACTIVECAPTION
    RGB(212, 208, 200), // MENU
    RGB(255, 255, 255), // WINDOW
    RGB(0, 0, 0),       // WINDOWFRAME
    RGB(0, 0, 0),       // MENUTEXT
    RGB(0, 0, 0),       // WINDOWTEXT
    RGB(255, 255, 255), // CAPTIONTEXT
    RGB(212, 208, 200), // ACTIVEBORDER
    RGB(212, 208, 200), // INACTIVEBORDER
    RGB(128, 128, 128), // APPWORKSPACE
    RGB(10, 36, 106),   // HIGHLIGHT
    RGB(255, 255, 255), // HIGHLIGHTTEXT
    RGB(212, 208, 200), // BTNFACE
    RGB(128, 128, 128), // BTNSHADOW
    RGB(128, 128, 128), // GRAYTEXT
    RGB(0, 0, 0),       // BTNTEXT
    RGB(212, 208, 200), // INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // BTNHIGHLIGHT
    RGB(64, 64, 64),    // 3DDKSHADOW
    RGB(212, 208, 200), // 3DLIGHT
    RGB(0, 0, 0),       // INFOTEXT
    RGB(255, 255, 225), // INFOBK
    RGB(181, 181, 181), // (unused)
    RGB(0, 0, 128),     // HOTLIGHT
    RGB(166, 202, 240), // GRADIENTACTIVECAPTION
    RGB(192, 192, 192), // GRADIENTINACTIVECAPTION
};

// The frame and caption sizes a window manager's frames amount to, for the
// layouts that add them up (two side frames, a caption and two bottom ones).
bool managerMetric(int index, int* value) {
  RECT thick, dialog;
  if (!bvwm::managerFrame(WS_OVERLAPPEDWINDOW, 0, &thick) ||
      !bvwm::managerFrame(WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, &dialog))
    return false;
  const int caption = thick.top - thick.bottom;
  switch (index) {
  case SM_CXFRAME: *value = (thick.left + thick.right) / 2; return true;
  case SM_CYFRAME: *value = thick.bottom; return true;
  case SM_CYCAPTION: *value = caption; return true;
  case SM_CXDLGFRAME: *value = (dialog.left + dialog.right) / 2; return true;
  case SM_CYDLGFRAME: *value = (dialog.top + dialog.bottom - caption) / 2; return true;
  default: return false;
  }
}

} // namespace

int bvOwnMetric(int index) {
  for (const Metric& m : kMetrics)
    if (m.index == index) return m.value;
  return 0;
}

int GetSystemMetrics(int index) {
  switch (index) {
  case SM_CXSCREEN:
  case SM_CXFULLSCREEN:
  case SM_CXMAXIMIZED: return bvScreenWidth() + (index == SM_CXMAXIMIZED ? 2 * 4 : 0);
  case SM_CYSCREEN: return bvScreenHeight();
  case SM_CYFULLSCREEN: return bvScreenHeight() - 19;
  case SM_CYMAXIMIZED: return bvScreenHeight() + 2 * 4;
  case SM_CXFRAME:
  case SM_CYFRAME:
  case SM_CYCAPTION:
  case SM_CXDLGFRAME:
  case SM_CYDLGFRAME: {
    int v;
    if (managerMetric(index, &v)) return v;
    break;
  }
  default: break;
  }
  return bvOwnMetric(index);
}

DWORD GetSysColor(int index) {
  if (index < 0 || index >= static_cast<int>(sizeof kColours / sizeof kColours[0])) return 0;
  return kColours[index];
}

BOOL SystemParametersInfoA(UINT action, UINT, LPVOID param, UINT) {
  if (action == SPI_GETWORKAREA && param) {
    // No taskbar on the virtual screen: the work area is the whole screen.
    RECT r{0, 0, bvScreenWidth(), bvScreenHeight()};
    std::memcpy(param, &r, sizeof r);
    return TRUE;
  }
  return FALSE;
}
