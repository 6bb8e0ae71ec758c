// The counter's ten digit pictures: found beside the working directory or
// asked for, each 172 x 256 and kept as bottom-up packed RGB.
#pragma once

constexpr int APP_DIGIT_WIDTH = 172;
constexpr int APP_DIGIT_HEIGHT = 256;

// Loads the pictures 0 to 9 in order into appDigitImages; stops at the first
// that cannot be had. When all ten are loaded the show-counter button
// becomes active. Returns how many are loaded.
int appLoadDigits();
// Frees the pictures (for a second start in one process).
void appFreeDigits();
