// Shared declarations of the toolkit's native window driver. Everything
// here runs on the thread that opened the toolkit; the state is
// process-wide and unlocked, and VokClose resets it.
#pragma once

// One header per part of the driver, so each part's declarations live with
// the people who change them.
#include "toolkit/win/driver_attributes.h"
#include "toolkit/win/driver_controls.h"
#include "toolkit/win/driver_core.h"
