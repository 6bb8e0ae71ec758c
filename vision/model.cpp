// Line model records, the tracker's buffers and the line geometry.
// Invariant: tracker buffers either all exist with the sizes in `tracker`,
// or all are null.
#include "vision/model.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vision/model_file.h"
#include "vision/vision.h"

// Turns a line model file into two separate results: a heap LineModel with every pair of lines
// related, and the global tracker's own copy of the lines with work buffers sized for the frame.
// Both paths parse into a stack array first, so a bad file allocates nothing. The geometry rests
// on one implicit line form, from which intersections, signed distances and the crossing test are
// derived. readModelLines replaces whatever the tracker held, and freeTrackerBuffers returns it to
// all zeros.
Tracker tracker;

const char* modelReadErrorText(ModelReadError e) {
  switch (e) {
  case MODEL_OK: return "ok";
  case MODEL_MISSING: return "cannot be opened";
  case MODEL_BAD_COUNT: return "line count missing or not between 7 and 16";
  case MODEL_SHORT: return "ends before its last number";
  case MODEL_BAD_NUMBER: return "holds a value that is not a finite number";
  case MODEL_BAD_EXTENT: return "has no positive x extent";
  }
  // Reached only by a value outside the cases; having no default label lets compilers warn when an
  // enumerator is not handled.
  return "unknown error";
}

// Coefficients of A x + B y + D = 0 through both ends, left unnormalised: (A, B) is as long as the
// segment. From (0,5) to (10,5) this gives A = 0, B = -10, D = 50.
LineForm lineFormOf(const Segment& s) {
  const float A = s.y2 - s.y1;
  return LineForm{A, -(s.x2 - s.x1), (s.x2 - s.x1) * s.y1 - A * s.x1};
}

namespace {
void lineForm(const Segment& s, float* A, float* B, float* D) {
  const LineForm f = lineFormOf(s);
  *A = f.A, *B = f.B, *D = f.D;
}
} // namespace

int lineIntersection(Segment a, Segment b, float* x, float* y) {
  return formsIntersection(lineFormOf(a), lineFormOf(b), x, y);
}

// Returns 0 and leaves x and y untouched when the lines are parallel, nearly so, or undefined.
// With a as y = 5 (0, -10, 50) and b as x = 3 (10, 0, -30), den is 100, yy = 500 / 100 = 5 and xx
// = 30 / 10 = 3.
int formsIntersection(const LineForm& a, const LineForm& b, float* x, float* y) {
  const float A1 = a.A, B1 = a.B, D1 = a.D, A2 = b.A, B2 = b.B, D2 = b.D;
  if (A1 == 0 && A2 == 0) return 0;
  if (B1 == 0 && B2 == 0) return 0;
  if (A1 != 0 && A2 != 0 && B1 != 0 && B2 != 0) {
    float q1 = A1 / A2, q2 = B1 / B2;
    // Equal ratios mean equal directions. Directions (10, 10) and (20, 20.01) give about 0.49975
    // against 0.5, so they count as parallel.
    if (q2 - 0.001f < q1 && q1 < q2 + 0.001f) return 0;
  }
  // A zero-length segment has no line, and a zero denominator no point.
  if ((A1 == 0 && B1 == 0) || (A2 == 0 && B2 == 0)) return 0;
  float den = B2 * A1 - A2 * B1;
  if (den == 0) return 0;
  float yy = -(A1 * D2 - A2 * D1) / den;
  // Both A being zero was ruled out above, so one of the two lines can be solved for x without
  // dividing by zero.
  float xx = A2 != 0 ? (-D2 - yy * B2) / A2 : (-D1 - yy * B1) / A1;
  if (!std::isfinite(xx) || !std::isfinite(yy)) return 0;
  *x = xx;
  *y = yy;
  return 1;
}

// The sign tells the side of the line and flips when the segment's ends are swapped; segmentsCross
// relies on it. A zero-length segment gives 0 / 0, which is NaN.
float pointLineDistance(Segment line, float x, float y) {
  float A, B, D;
  lineForm(line, &A, &B, &D);
  return (A * x + B * y + D) / std::sqrt(A * A + B * B);
}

int segmentsCross(Segment a, Segment b) {
  float d2a = pointLineDistance(b, a.x1, a.y1), d2b = pointLineDistance(b, a.x2, a.y2);
  float d1a = pointLineDistance(a, b.x1, b.y1), d1b = pointLineDistance(a, b.x2, b.y2);
  // Each segment's ends must lie on opposite sides of the other's line. A zero product counts, so
  // segments that merely touch cross too.
  return d2a * d2b <= 0 && d1a * d1b <= 0 ? 1 : 0;
}

// Relation 4 means the segments themselves cross, 2 that only their extended lines meet, 0 no
// usable intersection. For 0 the intersections entry is not written, so check the relation before
// reading it.
void computeModelRelations(LineModel* m) {
  const int N = m->lineCount;
  if (N <= 0) return;
  // Starting from a real endpoint rather than zero keeps the origin out of the bounds when no line
  // reaches it.
  m->minX = m->maxX = m->lines[0].x1;
  m->minY = m->maxY = m->lines[0].y1;
  for (int i = 0; i < N; ++i) {
    m->relations[i][i] = 0;
    for (int j = i + 1; j < N; ++j) {
      float x, y;
      if (!lineIntersection(m->lines[i], m->lines[j], &x, &y)) {
        m->relations[i][j] = m->relations[j][i] = 0;
        continue;
      }
      m->intersections[i][j] = m->intersections[j][i] = ModelIntersection{x, y, 0};
      m->relations[i][j] = m->relations[j][i] = segmentsCross(m->lines[i], m->lines[j]) ? 4 : 2;
    }
    const Segment& s = m->lines[i];
    m->minX = std::fmin(m->minX, std::fmin(s.x1, s.x2));
    m->maxX = std::fmax(m->maxX, std::fmax(s.x1, s.x2));
    m->minY = std::fmin(m->minY, std::fmin(s.y1, s.y2));
    m->maxY = std::fmax(m->maxY, std::fmax(s.y1, s.y2));
  }
}

void freeLineModel(LineModel** model) {
  if (!model) return;
  std::free(*model);
  *model = nullptr;
}

// The caller owns the result and releases it with freeLineModel.
LineModel* readLineModel(const char* path, ModelReadError* why) {
  Segment lines[MODEL_MAX_LINES];
  int n = 0;
  ModelReadError e = parseModelFile(path, lines, &n);
  if (why) *why = e;
  if (e != MODEL_OK) return nullptr;
  LineModel* m = static_cast<LineModel*>(std::calloc(1, sizeof(LineModel)));
  if (!m) return nullptr;
  m->lineCount = n;
  for (int i = 0; i < n; ++i)
    m->lines[i] = lines[i];
  computeModelRelations(m);
  // Drawing the model divides by maxX.
  if (!(m->maxX > 0)) {
    if (why) *why = MODEL_BAD_EXTENT;
    freeLineModel(&m);
    return nullptr;
  }
  return m;
}

void freeTrackerBuffers() {
  std::free(tracker.trackerLines);
  std::free(tracker.smoothedImage);
  std::free(tracker.cellLabels);
  std::free(tracker.labelCellCounts);
  for (int k = 0; k < TRACKER_SLOTS; ++k) {
    std::free(tracker.labelPoints[k]);
    std::free(tracker.labelWeights[k]);
  }
  // Clears the sizes along with the pointers, so a repeated call frees only nulls.
  std::memset(&tracker, 0, sizeof tracker);
}

int readModelLines(int width, int height, int cellWidth, int cellHeight, const char* path,
                   ModelReadError* why) {
  // The old buffers go before any check, so a failed call leaves the tracker empty rather than
  // with its previous contents.
  freeTrackerBuffers();
  if (why) *why = MODEL_OK;
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || cellWidth <= 0 ||
      cellHeight <= 0 || cellWidth > width || cellHeight > height)
    return 0;
  Segment lines[MODEL_MAX_LINES];
  int n = 0;
  ModelReadError e = parseModelFile(path, lines, &n);
  if (why) *why = e;
  if (e != MODEL_OK) return 0;

  Tracker& t = tracker;
  t.trackerLines = static_cast<Segment*>(std::calloc(size_t(n), sizeof(Segment)));
  // Whole cells only: a width of 320 with cells 12 wide gives 26 columns and leaves 8 pixels
  // outside the grid.
  t.cellColumns = width / cellWidth;
  t.cellRows = height / cellHeight;
  const size_t cells = size_t(t.cellColumns) * size_t(t.cellRows);
  const size_t pixels = size_t(width) * size_t(height);
  const long a = long(width) * cellHeight, b = long(height) * cellWidth;
  // For 320 x 240 with 8 x 8 cells this is 2 * max(2560, 1920) = 5120. The 4096 limit above keeps
  // the result within int.
  t.slotCapacity = int(2 * (a > b ? a : b));
  t.smoothedImage = static_cast<int32_t*>(std::calloc(pixels, sizeof(int32_t)));
  t.cellLabels = static_cast<int*>(std::calloc(cells, sizeof(int)));
  // One count per possible label: at most one label per cell, plus label 0.
  t.labelCellCounts = static_cast<int*>(std::calloc(cells + 1, sizeof(int)));
  bool ok = t.trackerLines && t.smoothedImage && t.cellLabels && t.labelCellCounts;
  // Stops at the first failed allocation; the later slots are still null from the reset, so
  // freeTrackerBuffers can clean up a partial set.
  for (int k = 0; ok && k < TRACKER_SLOTS; ++k) {
    t.labelPoints[k] =
        static_cast<float(*)[2]>(std::calloc(size_t(t.slotCapacity), sizeof(float[2])));
    t.labelWeights[k] = static_cast<uint8_t*>(std::calloc(size_t(t.slotCapacity), 1));
    ok = t.labelPoints[k] && t.labelWeights[k];
  }
  if (!ok) {
    freeTrackerBuffers();
    return 0;
  }
  for (int i = 0; i < n; ++i)
    t.trackerLines[i] = lines[i];
  t.trackerLineCount = n;
  t.frameWidth = width;
  t.frameHeight = height;
  t.cellWidth = cellWidth;
  t.cellHeight = cellHeight;
  return 1;
}

// Needs maxX above zero, which readLineModel ensures. Both axes are divided by maxX: on 320 x 240
// with maxX = 200, the point (200, 100) lands at (288, 120).
void modelToCanvas(const LineModel* m, Segment out[], float width, float height) {
  for (int i = 0; i < m->lineCount; ++i) {
    const Segment& s = m->lines[i];
    out[i] = Segment{0.1f * width + 0.8f * width * s.x1 / m->maxX,
                     0.1f * height + 0.8f * height * s.y1 / m->maxX,
                     0.1f * width + 0.8f * width * s.x2 / m->maxX,
                     0.1f * height + 0.8f * height * s.y2 / m->maxX, 1};
  }
}

int visionModelReadable(const char* path, int* missing, char* why, unsigned long size) {
  ModelReadError e = MODEL_OK;
  // Runs the full load, not just the parse, so a model without positive x extent is reported as
  // well.
  LineModel* model = readLineModel(path, &e);
  if (missing) *missing = e == MODEL_MISSING;
  if (model) {
    freeLineModel(&model);
    if (why && size > 0) why[0] = 0;
    return 1;
  }
  if (why && size > 0) std::snprintf(why, size, "%s", modelReadErrorText(e));
  return 0;
}
