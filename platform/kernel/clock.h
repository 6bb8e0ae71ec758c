// The layer's millisecond clock: real time since the process began, or a
// fake clock that only moves when a test advances it.
#pragma once

#include "platform/wintypes.h"

DWORD bvClockNow();
void bvClockSetFake(bool fake, DWORD start);
bool bvClockIsFake();
void bvClockAdvance(DWORD ms);
