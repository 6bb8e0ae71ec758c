// The program's release steps, shared by the main dialog's close and the
// menu's "Exit".
#pragma once

struct VokElement;

// Closes every recording (so the files are complete), destroys both capture
// objects, frees the frame buffers, destroys the timer and releases the
// vision pipeline; returns -3, which ends the main loop.
int itfExit_cb(VokElement* element);
