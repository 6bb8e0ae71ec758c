// Progress counters: ten process-wide slots reporting to one callback.
// Without a callback every counter is inert (begin gives -1, steps go on).
#pragma once

// progress: -1 at a begin, 0..1000 at a step, 1001 at the last end.
// Returning 0 at a step asks the transfer to stop.
typedef int (*ZqCounterCallback)(int counter, void* user, const char* text, int progress);

int zqCounterBegin(const char* message);
void zqCounterEnd(int id);
void zqCounterTotal(int id, int total, const char* message);
int zqCounterInc(int id);
// Installs (or, with null, removes) the callback and clears the slots.
void zqCounterSetCallback(ZqCounterCallback callback, void* user);
