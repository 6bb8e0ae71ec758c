// X key symbols to the layer's virtual keys.
#pragma once

// The virtual key of an unshifted X key symbol, or 0 for a key the layer
// does not know.
int bvX11VirtualKey(unsigned long keysym);
