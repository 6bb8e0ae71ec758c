// The kernel interface the V4L2 backend calls through (see capture_testing.h).
#pragma once

#include "platform/capture_testing.h"

const BvV4l2Kernel& bvV4l2Kernel();
