// The binary element reader and its parameter decoders. The reader takes one
// element per call from the open metafile into the player's parameter buffer;
// the decoders take values out of that buffer at the announced precisions.
// Every decoder answers 0 with its result written, or 1 when the parameter
// data ran out (or held no acceptable value) and the result is untouched.
#pragma once
#include <cstdint>

#include "cgm/player/player_state.h"

int cgmBinReadElement();
int cgmDispatch(int cls, int id);
void cgmBinSkipRest();
int cgmReportProgress();
// Makes room for need bytes in the parameter buffer; 1 when it cannot grow.
int cgmBinReserve(int64_t need);

int cgmBinGetByte(unsigned char* out);
int cgmBinGetS8(int32_t* out);
int cgmBinGetS16(int32_t* out);
int cgmBinGetS24(int32_t* out);
int cgmBinGetS32(int32_t* out);
int cgmBinGetU8(uint32_t* out);
int cgmBinGetU16(uint32_t* out);
int cgmBinGetU24(uint32_t* out);
int cgmBinGetU32(uint32_t* out);
int cgmBinGetFloat32(float* out);
int cgmBinGetFloat64(double* out);
int cgmBinGetFixed32(double* out);
int cgmBinGetFixed64(double* out);
int cgmBinGetInteger(int32_t* out);
int cgmBinGetIndex(int32_t* out);
int cgmBinGetColorIndex(int32_t* out);
int cgmBinGetColorComponent(int32_t* out);
int cgmBinGetRgb(CgmColour* out);
int cgmBinGetEnum(int16_t* out);
int cgmBinGetReal(double* out);
int cgmBinGetVdc(double* out);
int cgmBinGetPoint(CgmPoint* out);
int cgmBinGetColor(CgmColour* out);
int cgmBinGetString(char** out);
int cgmBinGetBits1(unsigned char* out);
int cgmBinGetBits2(unsigned char* out);
int cgmBinGetBits4(unsigned char* out);
int cgmBinGetPackedIndex(int precision, int32_t* out);
int cgmBinGetPackedComponent(int precision, int32_t* out);
int cgmBinGetPackedRgb(int precision, CgmColour* out);
int cgmBinGetPackedColor(int precision, CgmColour* out);
// Bytes one value of the code's width takes (code 0 to 3: 1 to 4 bytes).
int cgmBinBytesOfCode(int code);
