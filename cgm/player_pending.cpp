// Until the player is built, playing answers "not supported" and no
// callback is stored.
#include "cgm/cgm_player.h"

int cgmPlay(int, int, int, int, void*) { return -1; }
int cgmRegisterCallback(int, void (*)()) { return -1; }
