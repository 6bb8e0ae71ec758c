// The CGM player's entry points, reached through the CGM driver's context
// record: playing a metafile onto the active canvas, and its callbacks.
#pragma once

// Plays the metafile named by data into the box of the active canvas;
// returns the player's result (negative when it cannot play).
int cgmPlay(int xmin, int xmax, int ymin, int ymax, void* data);
// Stores a player callback of kind 0 to 6; 0 when stored, -1 otherwise.
int cgmRegisterCallback(int kind, void (*function)());
