// X keys to the layer's virtual keys and typed characters.
#pragma once

#include <X11/Xlib.h>

#include <string>

// The virtual key of an unshifted X key symbol, or 0 for a key the layer
// does not know.
int bvX11VirtualKey(unsigned long keysym);

// The virtual key of a key X delivered: its unshifted symbol's, else its
// shifted symbol's when that is a digit (the digit row of French layouts),
// else the one of its place on the keyboard for the punctuation keys; 0
// for a key the layer does not know.
int bvX11KeyOf(XKeyEvent* e);

// The input method that turns keys into text as the user's X setup says:
// dead keys and compose sequences, or an input method server XMODIFIERS
// names. Null when none can be opened (keys then type their symbols).
XIM bvX11OpenInputMethod(Display* d);
// An input context of the method for one X window, or null.
XIC bvX11InputContext(XIM im, Window xid);

// The characters a key press typed: through the window's input context
// when it has one (the text X composed), else from the key's symbol.
std::u32string bvX11Typed(XIC ic, XKeyEvent* e);
