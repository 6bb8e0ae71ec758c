// The kernel interface the V4L2 backend calls through (see cameras_testing.h).
#pragma once

#include "platform/cameras_testing.h"

const BvV4l2Kernel& bvV4l2Kernel();

#include <string>

// The name of a node that cannot be opened, as the system lists it, when it
// is a camera's picture node; false otherwise.
bool bvV4l2NodeName(const char* path, std::string* out);
