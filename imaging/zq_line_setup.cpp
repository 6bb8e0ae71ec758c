// Conversion check and line buffer sizing for the line transfer.
#include "imaging/zq_line.h"
#include "imaging/zq_reason.h"

#include <climits>
#include <cstdlib>
#include <cstring>

static bool singleComponent(int space) {
  return space == ZQ_MAP || space == ZQ_GRAY || space == ZQ_BINARY;
}

int zqFileCheckConversion(const ZqFile* file) {
  int um = file->user_color_mode, fm = file->file_color_mode;
  int ut = file->user_data_type, ft = file->file_data_type;
  int us = um & 0xFF, fs = fm & 0xFF;
  if (ut == ft && (um & 0x3FF) == (fm & 0x3FF)) return 1;
  if (us != fs && zqColorModeDepth(fm & ~ZQ_ALPHA) > 1 && !(fm & ZQ_PACKED)) return 0;
  if (file->is_new) return ut == ft && us == fs;
  if (ut != ft && ut != ZQ_BYTE) return 0;
  if (us != fs) {
    // A colour-space change is defined only towards RGB bytes, from a file
    // of one component (gray, palette, black and white) or from the
    // spaces that convert to RGB; cfloat has no colour to convert.
    if (us != ZQ_RGB || ut != ZQ_BYTE || ft == ZQ_CFLOAT) return 0;
    if (!singleComponent(fs) && !(fm & ZQ_PACKED)) return 0;
  }
  return 1;
}

int zqFileLineBufferInit(ZqFile* file) {
  std::int64_t line = zqImageLineSize(file->width, file->file_color_mode, file->file_data_type);
  std::int64_t need = line + (file->line_extra > 0 ? file->line_extra : 0);
  if (file->type_switch && (file->file_data_type == ZQ_FLOAT || file->file_data_type == ZQ_CFLOAT))
    need += line;
  if (line <= 0 || need > INT_MAX / 2) return zqFail(ZQ_ERR_DATA, "line beyond the size limit");
  file->line_size = int(line);
  if (need > file->line_capacity) {
    auto* grown = static_cast<unsigned char*>(std::realloc(file->line_buffer, std::size_t(need)));
    if (!grown) return zqFail(ZQ_ERR_ACCESS, "out of memory for the line buffer");
    std::memset(grown + file->line_capacity, 0, std::size_t(need - file->line_capacity));
    file->line_buffer = grown;
    file->line_capacity = int(need);
  }
  return ZQ_ERR_NONE;
}

int zqFileLineBufferCount(const ZqFile* file) {
  int fm = file->file_color_mode;
  if (fm & ZQ_PACKED) return file->height;
  int depth = zqColorModeDepth(fm);
  if ((fm & ZQ_ALPHA) && !(file->user_color_mode & ZQ_ALPHA)) depth--;
  return file->height * depth;
}

void zqFileLineBufferInc(const ZqFile* file, int* line, int* plane) {
  ++*line;
  if (!(file->file_color_mode & ZQ_PACKED) && *line >= file->height) {
    *line = 0;
    ++*plane;
  }
}
