// The pattern's line model, the tracker's working buffers and the line
// geometry shared by the later stages.
#pragma once

#include <cstdint>

#include "vision/vision.h"

enum { MODEL_MAX_LINES = 16, MODEL_MIN_LINES = 7, TRACKER_SLOTS = 100 };

struct ModelIntersection {
  float x, y, spare;
};

struct LineModel {
  int lineCount;
  Segment lines[MODEL_MAX_LINES];
  ModelIntersection intersections[MODEL_MAX_LINES][MODEL_MAX_LINES];
  uint8_t relations[MODEL_MAX_LINES][MODEL_MAX_LINES]; // 0 parallel or same, 2 meet, 4 cross
  float minX, minY, maxX, maxY;
};

// Why a model file was refused; the readers' callers print it.
enum ModelReadError {
  MODEL_OK = 0,
  MODEL_MISSING,    // cannot be opened
  MODEL_BAD_COUNT,  // no count, or a count outside MODEL_MIN_LINES..MODEL_MAX_LINES
  MODEL_SHORT,      // ends before the last number
  MODEL_BAD_NUMBER, // a value that is not a finite number
  MODEL_BAD_EXTENT, // maxX not positive, so the model cannot be drawn
};
const char* modelReadErrorText(ModelReadError e);

// The tracker: the model's lines read a second time and the buffers that
// extraction and refinement share. Slot capacity is slotCapacity points.
struct Tracker {
  Segment* trackerLines;
  int trackerLineCount;
  int frameWidth, frameHeight;
  int cellWidth, cellHeight;
  int cellColumns, cellRows;
  int32_t* smoothedImage;
  int* cellLabels;
  int* labelCellCounts; // per label; wide so a long run never wraps
  float (*labelPoints[TRACKER_SLOTS])[2];
  uint8_t* labelWeights[TRACKER_SLOTS];
  int labelPointCounts[TRACKER_SLOTS];
  int slotCapacity;
};
extern Tracker tracker;

LineModel* readLineModel(const char* path, ModelReadError* why = nullptr);
void freeLineModel(LineModel** model);
void computeModelRelations(LineModel* model);
int readModelLines(int width, int height, int cellWidth, int cellHeight, const char* path,
                   ModelReadError* why = nullptr);
void freeTrackerBuffers();
void modelToCanvas(const LineModel* model, Segment out[], float width, float height);

int lineIntersection(Segment a, Segment b, float* x, float* y);
// A segment's line as A x + B y + D = 0, for a line met by many others:
// formsIntersection of two forms is lineIntersection of their segments.
struct LineForm {
  float A, B, D;
};
LineForm lineFormOf(const Segment& s);
int formsIntersection(const LineForm& a, const LineForm& b, float* x, float* y);
int segmentsCross(Segment a, Segment b);
float pointLineDistance(Segment line, float x, float y);
