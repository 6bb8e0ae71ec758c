// Fuzzes the line model reader: any text must be read or refused with a
// reason, never overrun the 16-line records or leave non-finite values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vision/model.h"
#include "vision/model_file.h"

// The bytes are parsed as a line model; a refusal ends the run, and an accepted model must have a
// count in range, finite end points and a symmetric relation matrix holding only 0, 2 or 4. Any
// broken rule aborts, which the fuzzer records as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Segment lines[MODEL_MAX_LINES];
  int count = -1;
  const ModelReadError e =
      parseModelText(reinterpret_cast<const char*>(data), long(size), lines, &count);
  if (e != MODEL_OK) return 0;
  if (count < MODEL_MIN_LINES || count > MODEL_MAX_LINES) std::abort();
  LineModel* m = static_cast<LineModel*>(std::calloc(1, sizeof(LineModel)));
  m->lineCount = count;
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(lines[i].x1) || !std::isfinite(lines[i].y1) || !std::isfinite(lines[i].x2) ||
        !std::isfinite(lines[i].y2))
      std::abort();
    m->lines[i] = lines[i];
  }
  computeModelRelations(m);
  // The canvas coordinates are not checked, so this step can fail only by a crash or a sanitizer
  // report.
  if (m->maxX > 0) {
    Segment canvas[MODEL_MAX_LINES];
    modelToCanvas(m, canvas, 320, 240);
  }
  for (int i = 0; i < count; ++i)
    for (int j = 0; j < count; ++j)
      if (m->relations[i][j] != m->relations[j][i] ||
          (m->relations[i][j] != 0 && m->relations[i][j] != 2 && m->relations[i][j] != 4))
        std::abort();
  freeLineModel(&m);
  return 0;
}
