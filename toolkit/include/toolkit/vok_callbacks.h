// Callback codes and callback function types. The function registry keeps
// every function as the untyped VokFunction; whoever raises an event turns it
// back into the exact type of that event's kind before calling it, because a
// call through any other function type is undefined behaviour (in C as in
// C++). Types and constants only: nothing here is called, nothing is owned.
// Safe to include from C and C++.
#ifndef TOOLKIT_VOK_CALLBACKS_H
#define TOOLKIT_VOK_CALLBACKS_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VokElement VokElement;

// Callback codes; any other value counts as VOK_DEFAULT.
enum {
  VOK_IGNORE = -1,  // the event is refused
  VOK_DEFAULT = -2, // normal processing goes on
  VOK_CLOSE = -3,   // ends the current loop
  VOK_PASS_ON = -4  // a key callback hands the key to the parent
};

// The untyped form in which functions are registered by name.
typedef void (*VokFunction)(void);

// One type per callback kind.
typedef int (*VokIdleCb)(void);                      // "vok-idle"
typedef int (*VokElementCb)(VokElement*);            // MAP_CB, CLOSE_CB, button ACTION, timer
typedef int (*VokIntCb)(VokElement*, int);           // toggle state, key callbacks
typedef int (*VokSizeCb)(VokElement*, int, int);     // RESIZE_CB
typedef int (*VokKeypressCb)(VokElement*, int, int); // KEYPRESS_CB (code, down)
typedef int (*VokValueCb)(VokElement*, double);      // valuator value
typedef int (*VokCanvasActionCb)(VokElement*, double, double);      // canvas ACTION (repaint)
typedef int (*VokButtonCb)(VokElement*, int, int, int, int, char*); // BUTTON_CB
typedef int (*VokMotionCb)(VokElement*, int, int, char*);           // MOTION_CB
typedef int (*VokWheelCb)(VokElement*, float, int, int, char*);     // WHEEL_CB
typedef int (*VokScrollCb)(VokElement*, int, float, float);         // SCROLL_CB
typedef int (*VokTextCb)(VokElement*, int, char*);                  // text ACTION, list EDIT_CB
typedef int (*VokListActionCb)(VokElement*, char*, int, int);       // list ACTION
typedef int (*VokFileCb)(VokElement*, char*, char*);                // FILE_CB
typedef int (*VokDropFilesCb)(VokElement*, char*, int, int, int);   // DROPFILES_CB

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
// Turns a typed callback into the form it is registered in.
template <typename Fn> inline VokFunction vokFn(Fn* function) {
  return reinterpret_cast<VokFunction>(function);
}

// Turns a registered function back into the type of the event's kind.
template <typename Fn> inline Fn vokFnAs(VokFunction function) {
  return reinterpret_cast<Fn>(function);
}
#else
// C's way to the same two conversions: vokFn(f) for registering, and
// vokFnAs(Type, f) (C++: vokFnAs<Type>(f)) before calling.
#define vokFn(function) ((VokFunction)(function))
#define vokFnAs(Type, function) ((Type)(function))
#endif

#endif
