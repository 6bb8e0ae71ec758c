// The processing toolbar's small callbacks (stage and view toggles, the two
// sliders) and the registration of every callback of the program by the
// name its element's attributes hold.
#pragma once

struct VokElement;

// Stage toggles 1 to 5 and view toggles A and B: store the state (0 or 1).
int itfButton1_cb(VokElement* element, int state);
int itfButton2_cb(VokElement* element, int state);
int itfButton3_cb(VokElement* element, int state);
int itfButton4_cb(VokElement* element, int state);
int itfButton5_cb(VokElement* element, int state);
int itfButtonA_cb(VokElement* element, int state);
int itfButtonB_cb(VokElement* element, int state);
// The sliders' MOUSEMOVE_CB: store the value, narrowed to float.
int itfVal1_cb(VokElement* element, double value);
int itfVal2_cb(VokElement* element, double value);

// Registers, under their names, the callbacks the program's elements name:
// capture, connect and configure, recording, views, toggles, sliders,
// counter, timer and exit. The five menu actions without a function stay
// unregistered.
void appRegisterCallbacks();
