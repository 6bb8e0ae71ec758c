// The list box and combo box messages, styles and notifications the
// dialogs send and read, by their documented values (kept under names of
// our own beside the controls' header).
#pragma once

#include "platform/wintypes.h"

namespace bvdlg {

constexpr UINT kLbAddString = 0x0180;
constexpr UINT kLbResetContent = 0x0184;
constexpr UINT kLbSetSel = 0x0185;
constexpr UINT kLbSetCurSel = 0x0186;
constexpr UINT kLbGetSel = 0x0187;
constexpr UINT kLbGetCurSel = 0x0188;
constexpr UINT kLbGetText = 0x0189;
constexpr UINT kLbGetCount = 0x018B;
constexpr UINT kCbAddString = 0x0143;
constexpr UINT kCbGetCount = 0x0146;
constexpr UINT kCbGetCurSel = 0x0147;
constexpr UINT kCbResetContent = 0x014B;
constexpr UINT kCbSetCurSel = 0x014E;

constexpr DWORD kLbsNotify = 0x0001;
constexpr DWORD kLbsNoIntegralHeight = 0x0100;
constexpr DWORD kLbsExtendedSel = 0x0800;
constexpr DWORD kCbsDropDownList = 0x0003;

constexpr WORD kLbnSelChange = 1;
constexpr WORD kLbnDblClk = 2;
constexpr WORD kCbnSelChange = 1;

}  // namespace bvdlg
