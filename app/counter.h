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
int appCounterTick(VokElement* timer);
// The show-counter button: shows the window at the top left once.
int itfShowCounter_cb(VokElement* element);
// The counter window's close: it may be shown again.
int itfCounterClose_cb(VokElement* element);
