// Colour helpers shared by the colour browser and the colour selection
// dialog: conversions between RGB and the HLS model, renderers of the hue
// ring, the lightness/saturation triangle and two bars into 8-bit colour
// planes, and the low-colour palette (a colour cube with up to three
// reserved colours) to which colour planes are mapped by error diffusion.
//
// Colour planes are three arrays of width x height bytes, row by row, row 0
// drawn at the bottom. HLS: hue in degrees, 0 up to 360; lightness and
// saturation 0 to 1. RGB components of the conversions are 0 to 1.
//
// The palette and the frame colours are process-wide and belong to the
// user-interface thread.
#pragma once

// HLS and RGB.
void vokcolorHlsToRgb(float hue, float lightness, float saturation, float* r, float* g, float* b);
void vokcolorRgbToHls(float r, float g, float b, float* hue, float* lightness, float* saturation);
// A component of 0 to 1 as a byte: 0 below (and for NaN), 255 from 1 up,
// else cut towards 0.
unsigned char vokcolorToByte(float c);
// The same conversions for the 8-bit colours the controls show and report.
void vokcolorHlsToBytes(float hue, float lightness, float saturation, unsigned char* r,
                        unsigned char* g, unsigned char* b);
void vokcolorBytesToHls(unsigned char r, unsigned char g, unsigned char b, float* hue,
                        float* lightness, float* saturation);
// The fully saturated colour of a hue (lightness 0.5, saturation 1).
void vokcolorPureHue(float hue, float* r, float* g, float* b);
// Saturation, then lightness, applied to a pure colour.
void vokcolorTriangleColor(float lightness, float saturation, float pr, float pg, float pb,
                           float* r, float* g, float* b);

// Renderers into caller-owned colour planes of w x h bytes.
void vokcolorDrawRing(int w, int h, int ringWidth, unsigned char* r, unsigned char* g,
                      unsigned char* b);
void vokcolorDrawTriangle(int w, int h, float hue, unsigned char* r, unsigned char* g,
                          unsigned char* b);
void vokcolorSaturationBar(int w, int h, float hue, float lightness, unsigned char* r,
                           unsigned char* g, unsigned char* b);
void vokcolorLightnessBar(int w, int h, float hue, float saturation, unsigned char* r,
                          unsigned char* g, unsigned char* b);
// Rotates the segment (x1, y1)-(x2, y2) by 60 degrees anticlockwise about
// (cx, cy).
void vokcolorRotateTick(float cx, float cy, float* x1, float* y1, float* x2, float* y2);

// Frame colours used by the renderers: background, light and dark.
void vokcolorSetFrameColors(unsigned char bgR, unsigned char bgG, unsigned char bgB,
                            unsigned char lightR, unsigned char lightG, unsigned char lightB,
                            unsigned char darkR, unsigned char darkG, unsigned char darkB);

// Low-colour palette: the 125 cube for n 125, else the 216 cube.
void vokcolorPaletteInit(int n);
// The palette (cube, three reserved slots, one black slot) and the number of
// entries to hand to the canvas: 129 or 220.
void vokcolorPaletteInfo(long** palette, int* count);
// Up to three canvas colours (0x00RRGGBB) in the reserved slots.
void vokcolorSetReserved(const long* colours, int count);
void vokcolorReservedSlots(long** first, int* count);
// Maps colour planes to palette indices with error diffusion; pixels equal
// to a reserved colour get its slot.
void vokcolorToPaletteIndex(int w, int h, const unsigned char* r, const unsigned char* g,
                            const unsigned char* b, unsigned char* index);
// Quantises each plane in place to the cube's levels with the same diffusion.
void vokcolorDitherPlanes(int w, int h, unsigned char* r, unsigned char* g, unsigned char* b);
