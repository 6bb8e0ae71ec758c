// The settings frames of the capture devices: modal dialogs over an owner,
// built from the layer's own controls. The controls frame applies each
// change to the device as it is made and shows what the device then holds;
// Cancel puts back what was changed. The format frame switches the format
// when OK is pressed. Both answer 1 once closed, 0 when they could not be
// shown or the device went away while they were open.
#pragma once

#include "platform/cameras/settings_model.h"
#include "platform/wintypes.h"

// Ids of the frames' windows (see cameras_testing.h).
enum {
  BV_SETTINGS_STATUS_ID = 999,
  BV_SETTINGS_ROW_ID = 1000, // row n: 1000 + 4 n label, + 1 control, + 2 value
  BV_SETTINGS_FORMAT_ID = 990,
  BV_SETTINGS_SIZE_ID = 991,
  BV_SETTINGS_RATE_ID = 992,
};

// (x, y) in the client area of `parent` (of the screen without one).
int bvSettingsShowControls(BvSettingsPort* port, HWND parent, int x, int y, const char* caption);
// `locked`: the device is in use and keeps its format; the page only shows it.
int bvSettingsShowFormats(BvSettingsPort* port, HWND parent, int x, int y, const char* caption,
                          bool locked);
// True when the port lists a control the controls frame can show.
bool bvSettingsHasControls(BvSettingsPort* port);

// The slider (settings_slider.cpp): a window whose horizontal scroll bar is
// the track; it tells its parent WM_HSCROLL with itself in lParam, its
// position read with GetScrollPos (SB_HORZ).
extern const char kBvSliderClass[];
bool bvSettingsRegisterSlider();
// Places the frame at (x, y) of parent, kept on the screen.
void bvSettingsPlace(HWND frame, HWND parent, int x, int y);
// The foot both frames end with, in a client area `width` wide whose
// buttons stand on `buttonsY`: the status line above (returned, null when
// any of the three could not be made) and OK and Cancel at the right.
namespace bvdlg {
struct Frame;
}
HWND bvSettingsFoot(bvdlg::Frame* f, int width, int buttonsY, int lineH);
