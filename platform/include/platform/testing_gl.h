// Test hooks of the OpenGL binding.
#pragma once

// The rendering contexts alive, of every thread (for tests of what
// destruction releases).
int bvGlContextCount(void);
// Forgets every window's pixel format; contexts still alive are destroyed
// (their handles die with them).
void bvGlReset(void);
