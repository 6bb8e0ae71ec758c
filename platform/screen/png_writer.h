// PNG files of pixel buffers (0x00RRGGBB, rows top-down, no padding).
#pragma once

#include <cstdint>
#include <vector>

bool bvWritePng(const char* path, const std::uint32_t* pixels, int width, int height);
