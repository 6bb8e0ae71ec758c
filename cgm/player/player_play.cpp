// Playing a metafile: the entry points behind the CGM context, encoding
// detection, the start-of-play defaults and the element loop. The state is
// process-wide; `playing` refuses a second play while one runs (a callback
// may not start another play on the same state).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bivista/reason.h"
#include "cgm/cgm.h"
#include "cgm/cgm_player.h"
#include "cgm/player/player_internal.h"
#include "cgm/player/player_state.h"
#include "graphics/rz.h"

// Runs one play from start to finish on these two globals. cgmPlayFile tells the encoding from the
// first bytes, has cgmPlayerStart allocate the buffers and set the defaults, hands the open file
// to the player and calls the chosen reader until it answers non-zero. The flags broken, sawEnd
// and stopped, left in cgmPlayer by then, decide the result. endPlay releases everything and
// clears `playing`, which lets the next play start.
CgmPlayer cgmPlayer;
CgmAttributes cgmAttributes;

// Indexed by encoding: 1 binary, 2 clear text. Slot 0 has no reader.
int (*const cgmReaders[3])() = {nullptr, cgmBinReadElement, cgmTxtReadElement};

namespace {

constexpr int32_t kStartPoints = 500;
constexpr int32_t kStartParams = 1024;

void setPrecisionDefaults(CgmPlayer* p) {
  p->integerPrec = 1;
  p->realPrec = 2;
  p->indexPrec = 1;
  p->colourPrec = 0;
  p->colourIndexPrec = 0;
  p->vdcIntegerPrec = 1;
  p->vdcRealPrec = 2;
  p->integerMin = -32767;
  p->integerMax = 32767;
  p->realMin = -32767.0;
  p->realMax = 32767.0;
  p->realDigits = 4;
  p->indexMin = 0;
  p->indexMax = 127;
  p->colourMax = 127;
  p->colourIndexMax = 0;
  p->vdcIntegerMin = -32767;
  p->vdcIntegerMax = 32767;
  p->vdcRealMin = 0.0;
  p->vdcRealMax = 1.0;
  p->vdcRealDigits = 4;
}

// Leaves viewport, scales, buffers and file alone. asfList is dropped without being freed, so the
// previous play must have gone through endPlay first.
void setPlayerDefaults(CgmPlayer* p) {
  p->firstPicture = 1;
  p->vdcExtent[0] = {0.0, 0.0};
  p->vdcExtent[1] = {32767.0, 32767.0};
  p->vdcWindow = {0.0, 32767.0, 0.0, 32767.0};
  p->visibleBox = p->vdcWindow;
  p->pxPerMmX = p->pxPerMmY = 1.0;
  p->scaleMode = 0;
  p->metricFactor = 1.0;
  p->mappingMode = 0;
  p->vdcType = 0;
  p->colourMode = 0;
  p->lineWidthMode = p->markerSizeMode = p->edgeWidthMode = 1;
  p->colourValueMin = {0, 0, 0};
  p->colourValueMax = {255, 255, 255};
  p->backgroundColour = {0, 0, 0};
  p->auxColour = {0, 0, 0};
  p->transparency = 1;
  p->clipRect[0] = {0.0, 0.0};
  p->clipRect[1] = {32767.0, 32767.0};
  p->clipIndicator = 1;
  p->asfList = nullptr;
  p->paramLength = p->paramPos = 0;
  p->bitPos = 0;
  p->packedByte = 0;
  p->sawEnd = p->stopped = p->broken = 0;
}

// Every field is reset before the values below are set, so nothing carries over from an earlier
// play.
void setAttributeDefaults(CgmAttributes* a) {
  *a = CgmAttributes{};
  const CgmColour one = {1, 0, 0};
  a->lineIndex = a->lineType = 1;
  a->lineWidth = 1.0;
  a->lineColour = one;
  a->markerIndex = a->markerType = 1;
  a->markerSize = 1.0;
  a->markerColour = one;
  a->textIndex = a->fontIndex = 1;
  a->charExpansion = 1.0;
  a->textColour = one;
  a->charHeight = 1.0;
  a->charUp[1] = 1.0;
  a->charBase[0] = 1.0;
  a->fillIndex = 1;
  a->interiorStyle = 0;
  a->fillColour = one;
  a->hatchIndex = a->patternIndex = 1;
  a->edgeIndex = a->edgeType = 1;
  a->edgeWidth = 1.0;
  a->edgeColour = one;
  a->edgeVisibility = 0;
}

void endPlay(CgmPlayer* p) {
  // Pending text is drawn first, while the colour table and lists still exist. After a failed
  // start `playing` is still 0 and nothing is drawn.
  if (p->playing) cgmDrawPendingText();
  std::free(p->points);
  std::free(p->params);
  std::free(p->colourTable);
  // Cleared pointers make a repeated call harmless, as free accepts null.
  p->points = nullptr;
  p->params = nullptr;
  p->colourTable = nullptr;
  p->pointCapacity = p->paramCapacity = 0;
  p->maxColourIndex = 0;
  cgmFreeLists();
  if (p->file) std::fclose(p->file);
  p->file = nullptr;
  p->reader = nullptr;
  p->playing = 0;
}

} // namespace

// When this fails the old block stays valid and still belongs to the caller, so the result must
// not overwrite the only pointer to it.
void* cgmRealloc(void* pointer, size_t size) {
  return pointer ? std::realloc(pointer, size) : std::malloc(size);
}

int cgmIsBinary(const char* fileName) {
  if (!fileName) return 0;
  FILE* f = std::fopen(fileName, "rb");
  if (!f) return 0;
  // b is EOF also when a is, so one test below covers files of no bytes and of one byte.
  const int a = std::fgetc(f), b = a == EOF ? EOF : std::fgetc(f);
  std::fclose(f);
  if (b == EOF) return 0;
  const unsigned word = (unsigned)a * 256u + (unsigned)b;
  // The top four bits are the element class, the next seven its id; BEGIN METAFILE is class 0, id
  // 1. The low five bits, the parameter length, are ignored, so words 0x0020 to 0x003F pass.
  return (word >> 12) == 0 && ((word >> 5) & 127u) == 1 ? 1 : 0;
}

int cgmIsClearText(const char* fileName) {
  if (!fileName) return 0;
  FILE* f = std::fopen(fileName, "rb");
  if (!f) return 0;
  // Blanks, line ends and comments may come first; then BEGMF, whose name
  // may be written in any case, with underscores and dollars anywhere.
  int c = std::fgetc(f);
  // Each round takes one blank or one whole comment. The limit bounds the rounds; a file still
  // showing blanks after them fails the name test.
  for (long guard = 0; guard < 65536; ++guard) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
      c = std::fgetc(f);
    } else if (c == '%') {
      do
        c = std::fgetc(f);
      while (c != EOF && c != '%');
      // Steps over the closing percent sign, which would otherwise open another comment.
      if (c != EOF) c = std::fgetc(f);
    } else {
      break;
    }
  }
  char name[8];
  int n = 0;
  // Seven letters are enough to tell a longer name from BEGMF and stay within the array.
  while (c != EOF && n < 7 &&
         ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$')) {
    // Skipped characters do not count towards n: "beg_mf" is stored as BEGMF.
    if (c != '_' && c != '$') name[n++] = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
    c = std::fgetc(f);
  }
  std::fclose(f);
  // BEGMF1 is refused because a digit follows the name; the end of the file is a valid end.
  const bool nameEnds =
      !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
  return n == 5 && std::memcmp(name, "BEGMF", 5) == 0 && nameEnds ? 1 : 0;
}

void cgmPlayBroken(const char* what) {
  CgmPlayer* p = &cgmPlayer;
  // Only the first fault is reported, and none once END METAFILE has been seen. Setting the flag
  // does not end the element loop; that depends on what the reader returns.
  if (p->broken || p->sawEnd) return;
  p->broken = 1;
  const long at = p->file ? std::ftell(p->file) : -1;
  bvFailFormat(BV_REASON_CGM, 1,
               "the metafile is broken: %s before byte %ld; played as far as it goes", what, at);
}

int cgmPlayerStart(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax, int encoding) {
  CgmPlayer* p = &cgmPlayer;
  if (p->playing) return bvFail(BV_REASON_CGM, CGM_PLAY_BUSY, "a metafile is being played already");
  p->viewport = {xmin, xmax, ymin, ymax};
  // These scales remain in force if the fit at the end of the start is refused, as it is for a
  // viewport of zero width.
  p->scaleX = p->scaleY = 1.0;
  p->points = (CgmPoint*)std::malloc(sizeof(CgmPoint) * kStartPoints);
  p->params = (unsigned char*)std::malloc(kStartParams);
  p->colourTable = nullptr;
  // Any of the three may have failed; endPlay frees those that did not.
  if (!p->points || !p->params || !cgmNewColourTable(64)) {
    endPlay(p);
    return bvFail(BV_REASON_CGM, CGM_PLAY_NO_MEMORY, "out of memory for the play");
  }
  p->playing = 1;
  p->pointCapacity = kStartPoints;
  p->paramCapacity = kStartParams;
  p->encoding = encoding;
  // Other encodings get no reader, and the range test keeps the index inside the table.
  p->reader = encoding == 1 || encoding == 2 ? cgmReaders[encoding] : nullptr;
  setPrecisionDefaults(p);
  setPlayerDefaults(p);
  setAttributeDefaults(&cgmAttributes);
  rzLineWidth(1);
  // Has to come after the defaults, which would overwrite the fitted window. A refusal is not an
  // error here: the default window stays.
  cgmSetVdcExtent(p->vdcExtent[0], p->vdcExtent[1]);
  return 0;
}

void cgmPlayerStop() {
  endPlay(&cgmPlayer);
}

int cgmPlayFile(const char* fileName, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax) {
  CgmPlayer* p = &cgmPlayer;
  bvReasonClear(BV_REASON_CGM);
  if (!fileName) return bvFail(BV_REASON_CGM, CGM_PLAY_CANNOT_OPEN, "no metafile name was given");
  if (p->playing) return bvFail(BV_REASON_CGM, CGM_PLAY_BUSY, "a metafile is being played already");
  // The detectors open and close the file themselves, so the handle opened next starts at the
  // first byte.
  const int binary = cgmIsBinary(fileName);
  FILE* file = std::fopen(fileName, binary ? "rb" : "r");
  if (!file)
    return bvFailErrno(BV_REASON_CGM, CGM_PLAY_CANNOT_OPEN, "the metafile cannot be opened", errno);
  // Nothing of a file that is neither encoding is drawn: an empty file, a
  // picture of another format, a text that does not begin with BEGMF.
  if (!binary && !cgmIsClearText(fileName)) {
    std::fclose(file);
    return bvFail(BV_REASON_CGM, CGM_PLAY_NOT_METAFILE,
                  "the file is not a metafile: it begins with neither the binary nor the "
                  "clear-text BEGIN METAFILE");
  }
  const int started = cgmPlayerStart(xmin, xmax, ymin, ymax, binary ? 1 : 2);
  if (started != 0) {
    // p->file is not set yet, so endPlay could not have closed this handle.
    std::fclose(file);
    return started;
  }
  // From here the player owns the file and endPlay closes it.
  p->file = file;
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  // ftell answers -1 on failure, which is stored as size 0.
  p->fileSize = size > 0 ? size : 0;
  std::fseek(file, 0, SEEK_SET);
  while (p->reader && p->reader() == 0) {
  }
  // A stop by callback is the caller's own; otherwise the file had to end
  // with END METAFILE and hold no element that could not be read.
  int result = CGM_PLAY_DONE;
  // A stopped play counts as done even if a fault was reported before the stop.
  if (!p->stopped && (p->broken || !p->sawEnd)) {
    result = CGM_PLAY_BROKEN;
    // cgmPlayBroken has already recorded a more exact reason, which this message would replace.
    if (!p->broken)
      bvFailFormat(BV_REASON_CGM, result,
                   "the metafile is cut short: it ends at byte %ld without END METAFILE; played "
                   "as far as it goes",
                   static_cast<long>(p->fileSize));
  }
  endPlay(p);
  return result;
}

// The data pointer is taken as the file name, a null-terminated string.
int cgmPlay(int xmin, int xmax, int ymin, int ymax, void* data) {
  return cgmPlayFile((const char*)data, xmin, xmax, ymin, ymax);
}
