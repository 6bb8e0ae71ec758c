// The settings of a V4L2 device through the kernel interface: its controls
// as the kernel lists them (extended queries, or the older ones where the
// driver lacks them), their menus and values, setting one, and the names
// the driver gives its pixel formats.
#pragma once

#include "platform/cameras/settings_model.h"
#include "platform/cameras/v4l2_kernel.h"

#include <map>

// A BvSettingAnswer; the list stops at a bounded number of controls.
int bvV4l2ListControls(const BvV4l2Kernel& k, int fd, std::vector<BvSetting>* out);
int bvV4l2SetControl(const BvV4l2Kernel& k, int fd, uint32_t id, int32_t value);
// The driver's description of each pixel format it enumerates.
std::map<uint32_t, std::string> bvV4l2FormatNames(const BvV4l2Kernel& k, int fd);
// The kernel's UTF-8 names (at most n bytes, maybe unterminated) in Latin-1.
std::string bvV4l2Latin1(const char* s, size_t n);

// The frame intervals the driver offers at a pixel format and size: a
// discrete list as it gives it, or for a range the usual rates inside it
// (on its step) with its two ends, fastest first. Empty when it lists none.
std::vector<BvFrameRate> bvV4l2FrameRates(const BvV4l2Kernel& k, int fd, uint32_t pixfmt,
                                          uint32_t width, uint32_t height);
// The interval in use: 1, 0 when the driver cannot set one (no
// V4L2_CAP_TIMEPERFRAME) or does not say, BV_SETTING_GONE.
int bvV4l2CurrentRate(const BvV4l2Kernel& k, int fd, BvFrameRate* out);
// Sets the interval (VIDIOC_S_PARM); done when the driver took it or one
// within 1 % of it; a BvSettingAnswer.
int bvV4l2SetRate(const BvV4l2Kernel& k, int fd, const BvFrameRate& r);
