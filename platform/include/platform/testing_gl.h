// Test hooks of the OpenGL binding.
#pragma once

// The rendering contexts alive (for tests of what destruction releases).
int bvGlContextCount(void);
// Forgets every window format; contexts still alive are destroyed.
void bvGlReset(void);
