// Per-canvas state of the CGM driver and the helpers its slots share.
#pragma once
#include "cgm/cgm_writer.h"
#include "graphics/rz_driver.h"

struct CgmDriverState {
  RzCanvasRecord* canvas;
  char fileName[256];
  int encoding;
  CgmWriter* writer;
  int vdcBits;
  int firstPoint;
  long vdcExtPos;
  int sizeGiven;
  int nextPattern;
  float clipBox[4];
  int clipBoxEmpty;
  float drawBox[4];
};

// The state of the active CGM canvas, none when no CGM canvas is active.
CgmDriverState* cgmCurrentState();
void cgmSetCurrentState(CgmDriverState* state);

void cgmGrowBox(CgmDriverState* s, double x, double y);
CgmWriterColour cgmColourOf(long colour);
int cgmMapMarkType(int type);
int cgmMapInteriorStyle(int style);
int cgmMapHatch(int style);
void cgmPictureDescriptor(CgmDriverState* s);
void cgmRewriteVdcExt(CgmDriverState* s);
void cgmInstallSlots(RzDriverTable* table);
