// The seven play callbacks: stored untyped, called through the exact type of
// their kind. A result of exactly 1 asks the calling handler to end the play;
// progress results are ignored. Registrations last for the process.
#include "cgm/cgm.h"
#include "cgm/cgm_player.h"
#include "cgm/player/player_state.h"

namespace {

// Keeps one function pointer per callback kind and wraps each call for the rest of the player. A
// kind without a function counts as success and leaves the caller's values untouched. The wrappers
// that can stop the play return -1 for a stop and 0 otherwise, so callers test for a negative
// result.
void (*callbacks[7])() = {};

template <typename F> F callbackOf(int kind) {
  // The type F must match the kind, because calling a function through a different type is
  // undefined behaviour.
  return reinterpret_cast<F>(callbacks[kind]);
}

int stopWhen(int result) {
  return result == 1 ? -1 : 0;
}

} // namespace

int cgmRegisterCallback(int kind, void (*function)()) {
  if (kind < CGM_SIZE_CB || kind > CGM_BEGMF_CB) return -1;
  // Registering null removes the callback, since each wrapper tests the pointer before calling.
  callbacks[kind] = function;
  return 0;
}

int cgmCallSize(int32_t width, int32_t height, double widthMM, double heightMM) {
  auto f = callbackOf<CgmSizeCallback>(CGM_SIZE_CB);
  return f ? stopWhen(f(rzContextCgm(), width, height, widthMM, heightMM)) : 0;
}

void cgmCallProgress(double percent) {
  if (auto f = callbackOf<CgmProgressCallback>(CGM_PROGRESS_CB)) f(rzContextCgm(), percent);
}

int cgmCallScaleMode(int16_t scaleMode, int16_t* mappingMode, double* metricFactor) {
  auto f = callbackOf<CgmScaleModeCallback>(CGM_SCALEMODE_CB);
  // The callback receives pointers and may change both values, so the caller has to check them
  // again afterwards.
  return f ? stopWhen(f(rzContextCgm(), scaleMode, mappingMode, metricFactor)) : 0;
}

int cgmCallVdcExt(int16_t vdcType, double* x1, double* y1, double* x2, double* y2) {
  auto f = callbackOf<CgmVdcExtCallback>(CGM_VDCEXT_CB);
  return f ? stopWhen(f(rzContextCgm(), vdcType, x1, y1, x2, y2)) : 0;
}

int cgmCallBegPic(const char* name) {
  auto f = callbackOf<CgmBegPicCallback>(CGM_BEGPIC_CB);
  // The callback gets an empty string, not null, when the picture has no name.
  return f ? stopWhen(f(rzContextCgm(), name ? name : "")) : 0;
}

int cgmCallBegPicBody() {
  auto f = callbackOf<CgmBegPicBodyCallback>(CGM_BEGPICBODY_CB);
  if (!f) return 0;
  const CgmPlayer& p = cgmPlayer;
  // The pixel densities are multiplied by the metric factor, so they depend on the scaling mode
  // set earlier.
  return stopWhen(f(rzContextCgm(), 1.0, 1.0, p.scaleX, p.scaleY, p.pxPerMmX * p.metricFactor,
                    p.pxPerMmY * p.metricFactor, p.mappingMode, p.vdcWindow.xmin, p.vdcWindow.ymin,
                    p.vdcWindow.xmax, p.vdcWindow.ymax));
}

int cgmCallBegMf(int32_t* xmin, int32_t* ymin, int32_t* xmax, int32_t* ymax) {
  auto f = callbackOf<CgmBegMfCallback>(CGM_BEGMF_CB);
  return f ? stopWhen(f(rzContextCgm(), xmin, ymin, xmax, ymax)) : 0;
}
