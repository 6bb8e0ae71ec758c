// The program's console: one sink for the application's diagnostic lines
// and the vision pipeline's, stdout unless redirected (as tests do).
#pragma once

#include "vision/console.h"
