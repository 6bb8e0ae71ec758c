// Everything of the platform layer that code written against Windows
// includes at once: types, kernel, messages, windows and drawing. Menus,
// controls, the common dialogs, the shell, OpenGL, video and capture have
// headers of their own.
#pragma once

#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/messages.h"
#include "platform/user.h"
#include "platform/wintypes.h"
