// The four-digit counter: its value, its picture made of four digit
// pictures side by side, the tick that shows and advances it, and the
// counter window's show and close callbacks.
#pragma once

#include <cstdint>

struct VokElement;

constexpr int APP_COUNTER_WIDTH = 4 * 172;
constexpr int APP_COUNTER_HEIGHT = 256;
constexpr int APP_COUNTER_BYTES = APP_COUNTER_WIDTH * APP_COUNTER_HEIGHT * 3;

// Draws value (0..9999, with leading zeros, thousands first) into rgb, a
// bottom-up packed RGB buffer of APP_COUNTER_BYTES; 0 and rgb untouched when
// a picture it needs is not loaded.
int appCounterCompose(int value, uint8_t* rgb);
// Shows the counter on its canvas and adds one (9999 is followed by 0).
// The timer's ACTION_CB and the one-frame idle step; returns -2.
// The count always advances; the picture is drawn only when there is
// something new to see: the window is shown and the value differs from the
// one on it. In continuous mode, while the idle step runs, a tick draws
// only once a step has run since its last drawing: where a drawing costs
// more than the timer's period (a slow or instrumented build) the ticks
// would otherwise come one after another and starve the cameras' step. A
// tick that does not draw shows its value at the next one that does.
int appCounterTick(VokElement* timer);
// The counter canvas's repaint ("app_counter_repaint_cb"): the value on
// it drawn again, without advancing, so an exposed window is never blank
// while the ticks are stopped or a modal dialog is up. Returns -2.
int appCounterRepaint(VokElement* canvas, float, float);
// Told by each idle step: the next tick may draw.
void appCounterStepRan();
// The value on the counter's canvas, -1 when nothing is drawn yet.
int appCounterShownValue();
// Forgets what is on the canvas (a new start or a canvas drawn afresh).
void appCounterForgetShown();
// The show-counter button: shows the window at the top left once.
int itfShowCounter_cb(VokElement* element);
// The counter window's close: it may be shown again.
int itfCounterClose_cb(VokElement* element);
