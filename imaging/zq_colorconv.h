// Per-pixel conversion of CMYK, YCbCr, Lab, Luv and XYZ to RGB, in place,
// in the file's data type. Other colour spaces leave the pixel unchanged.
#pragma once

void zqColorToRgbByte(int color_space, unsigned char* pixel);
void zqColorToRgbUShort(int color_space, unsigned short* pixel);
void zqColorToRgbInt(int color_space, int* pixel);
void zqColorToRgbFloat(int color_space, float* pixel);
