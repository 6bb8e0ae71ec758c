// The CGM context record, canvas creation (data string, descriptor, first
// picture) and the picture bookkeeping shared with flush and kill.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bivista/reason.h"
#include "cgm/cgm.h"
#include "cgm/cgm_player.h"
#include "cgm/writer/driver_state.h"
#include "cgm/writer/writer_file.h"
#include "graphics/rz.h"

namespace {

void cgmCreateCanvas(RzCanvasRecord* record, void* data);
void cgmInitTable(RzCanvasRecord* record) {
  cgmInstallSlots(&record->table);
}

// What a metafile cannot hold or the writer leaves to the library: no
// clear, polygon clip, vector text, RGBA or server images, read-back, write
// modes, world primitives, font metrics, text extents, rotation or palette.
constexpr unsigned int kCgmCaps =
    RZ_CAP_ALL &
    ~(RZ_CAP_CLEAR | RZ_CAP_CLIP_POLY | RZ_CAP_VECTOR_TEXT | RZ_CAP_IMAGE_RGBA |
      RZ_CAP_GET_IMAGE_RGB | RZ_CAP_SERVER_IMAGE | RZ_CAP_WRITE_MODE | RZ_CAP_WORLD_PRIMITIVES |
      RZ_CAP_FONT_DIM | RZ_CAP_TEXT_SIZE | RZ_CAP_TEXT_ORIENTATION | RZ_CAP_PALETTE);
static_assert(kCgmCaps == 0xF0F6CADDu);
RzContext cgmContext = {kCgmCaps, cgmCreateCanvas, cgmInitTable, cgmPlay, cgmRegisterCallback};
RzContext* cgmContextWord = &cgmContext;
CgmDriverState* current = nullptr;

const char* const fontNames[] = {"SYSTEM",
                                 "COURIER",
                                 "TIMES_ROMAN",
                                 "HELVETICA",
                                 "SYSTEM_BOLD",
                                 "COURIER_BOLD",
                                 "TIMES_ROMAN_BOLD",
                                 "HELVETICA_BOLD",
                                 "SYSTEM_ITALIC",
                                 "COURIER_ITALIC",
                                 "TIMES_ROMAN_ITALIC",
                                 "HELVETICA_ITALIC",
                                 "SYSTEM_BOLDITALIC",
                                 "COURIER_BOLDITALIC",
                                 "TIMES_ROMAN_BOLDITALIC",
                                 "HELVETICA_BOLDITALIC",
                                 nullptr};

constexpr size_t kWord = 256;

// Next blank-separated word of at most kWord - 1 characters; false at the
// end or when the word is longer (it is not cut into something else).
bool nextWord(const char** text, char* word) {
  const char* p = *text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
    ++p;
  if (!*p) return false;
  size_t n = 0;
  while (p[n] && p[n] != ' ' && p[n] != '\t' && p[n] != '\n' && p[n] != '\r' && p[n] != '\f' &&
         p[n] != '\v')
    ++n;
  *text = p + n;
  if (n >= kWord) {
    word[0] = 0;
    return true; // an over-long word: reported empty
  }
  std::memcpy(word, p, n);
  word[n] = 0;
  return true;
}

bool usable(double v) {
  return std::isfinite(v) && v > 0;
}

struct Options {
  double widthMM = 32767, heightMM = 32767, res = 1.0;
  int encoding = CGM_ENCODING_BINARY, bits = 16, sizeGiven = 0;
};

void applyWord(const char* word, Options* o) {
  double a = 0, b = 0;
  char letter = 0;
  int number = 0;
  if (std::sscanf(word, "%lgx%lg", &a, &b) == 2) {
    // Sizes must be positive and finite to make a canvas.
    if (usable(a) && usable(b)) {
      o->widthMM = a;
      o->heightMM = b;
      o->sizeGiven = 1;
    }
  } else if (std::sscanf(word, "%lg", &a) == 1) {
    if (usable(a)) o->res = a;
  } else if (word[0] == '-' && std::sscanf(word, "-%c%d", &letter, &number) >= 1) {
    if (letter == 't') o->encoding = CGM_ENCODING_TEXT;
    // Only the VDC integer precisions a reader can read.
    if (letter == 'p' && (number == 16 || number == 24 || number == 32)) o->bits = number;
  }
}

int pixels(double mm, double res, int bits) {
  // No larger than the VDC range, so every point on the canvas fits.
  const double top = std::ldexp(1.0, bits - 1) - 1.0;
  double v = std::trunc(mm * res);
  if (!(v >= 1)) v = 1;
  return static_cast<int>(v > top ? top : v);
}

void makeCanvas(RzCanvasRecord* record, void* data);

void cgmCreateCanvas(RzCanvasRecord* record, void* data) {
  makeCanvas(record, data);
  if (!record->driverData) cgmTellTheCanvasLibrary();
}

void makeCanvas(RzCanvasRecord* record, void* data) {
  bvReasonClear(BV_REASON_CGM);
  record->driverData = nullptr;
  const char* text = static_cast<const char*>(data);
  char name[kWord];
  if (!text || !nextWord(&text, name) || !name[0]) {
    bvFail(BV_REASON_CGM, -1,
           "the metafile has no name (or one of 256 characters or more) in the canvas data");
    return;
  }
  CgmDriverState* s = static_cast<CgmDriverState*>(std::calloc(1, sizeof(CgmDriverState)));
  if (!s) {
    bvFail(BV_REASON_CGM, -1, "out of memory for the metafile canvas");
    return;
  }
  s->canvas = record;
  std::memcpy(s->fileName, name, std::strlen(name) + 1);
  Options o;
  char word[kWord];
  for (int i = 0; i < 4 && nextWord(&text, word); ++i)
    applyWord(word, &o);
  if (o.bits != 16 && !o.sizeGiven) o.widthMM = o.heightMM = std::ldexp(1.0, o.bits) / 2 - 1;
  s->encoding = o.encoding;
  s->vdcBits = o.bits;
  s->firstPoint = 1;
  s->clipBoxEmpty = 1;
  s->nextPattern = 1;
  s->sizeGiven = o.sizeGiven;
  record->widthMM = o.widthMM;
  record->heightMM = o.heightMM;
  record->xRes = record->yRes = o.res;
  record->bpp = 24;
  record->width = pixels(o.widthMM, o.res, o.bits);
  record->height = pixels(o.heightMM, o.res, o.bits);

  CgmWriter* w = cgmWriterOpen(s->fileName, s->encoding, "RZ - Rzpaint, Norvane/OSTROVA");
  if (!w) { // the writer says why
    std::free(s);
    return;
  }
  s->writer = w;
  cgmWriteMfVersion(w, 1);
  cgmWriteMfDesc(w, "RZ generated");
  cgmWriteVdcType(w, 0);
  cgmWriteIntegerPrec(w, 16);
  // Binary: reals as 32-bit floats, the one form in which SCALING MODE's
  // factor reads the same whether a reader takes it at REAL PRECISION or
  // always as a float; colour indexes of 16 bits, so MAXIMUM COLOUR INDEX
  // 255 reads as 255 signed or unsigned (the colour mode is direct, no
  // other element carries an index). Clear text has neither question.
  const bool binary = s->encoding == CGM_ENCODING_BINARY;
  cgmWriteRealPrec(w, binary ? 0 : 3);
  cgmWriteIndexPrec(w, 16);
  cgmWriteColrPrec(w, 8);
  cgmWriteColrIndexPrec(w, binary ? 16 : 8);
  cgmWriteMaxColrIndex(w, 255);
  const double low[3] = {0, 0, 0}, high[3] = {1, 1, 1};
  cgmWriteColrValueExt(w, low, high);
  const int classes[1] = {-1}, ids[1] = {1};
  cgmWriteMfElemList(w, 1, classes, ids);
  cgmWriteBegMfDefaults(w);
  cgmWriteVdcIntegerPrec(w, cgmVdcWrittenBits(s));
  cgmWriteIntStyle(w, 1);
  cgmWriteEdgeVis(w, 0);
  cgmWriteEndMfDefaults(w);
  cgmWriteFontList(w, fontNames);
  cgmWriteBegPic(w, "Picture x");
  cgmPictureDescriptor(s);
  cgmWriteBegPicBody(w);
  s->last.clipOn = 0;
  s->last.clipRect[0] = s->last.clipRect[1] = 0;
  s->last.clipRect[2] = record->width;
  s->last.clipRect[3] = record->height;
  cgmPictureBodyStart(s);
  const CgmWriterColour white = {0, 1.0, 1.0, 1.0};
  cgmWriteAuxColr(w, &white);
  // A metafile that cannot even take its header (a full disk, /dev/full)
  // makes no canvas.
  if (std::fflush(w->file) != 0 || cgmWriterFailed(w)) {
    cgmWriterClose(w);
    std::free(s);
    return;
  }
  record->driverData = s;
}

} // namespace

RzContext** rzContextCgm() {
  return &cgmContextWord;
}

CgmDriverState* cgmCurrentState() {
  return current;
}
void cgmSetCurrentState(CgmDriverState* state) {
  current = state;
}

void cgmTellTheCanvasLibrary() {
  // Through the 2D library's own call: its record is its own, also when
  // the libraries are shared.
  if (const char* reason = bvReason(BV_REASON_CGM)) rzSetFailReason(reason);
}

int cgmVdcWrittenBits(const CgmDriverState* s) {
  return s->vdcBits == 24 ? 32 : s->vdcBits;
}

void cgmGrowBox(CgmDriverState* s, double x, double y) {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  float* b = s->drawBox;
  if (s->firstPoint) {
    b[0] = b[1] = fx;
    b[2] = b[3] = fy;
    s->firstPoint = 0;
    return;
  }
  if (fx < b[0]) b[0] = fx;
  if (fx > b[1]) b[1] = fx;
  if (fy < b[2]) b[2] = fy;
  if (fy > b[3]) b[3] = fy;
}

void cgmPictureDescriptor(CgmDriverState* s) {
  CgmWriter* w = s->writer;
  // Metric: millimetres per VDC unit, one VDC unit being one pixel.
  const double res = s->canvas->xRes > 0 ? s->canvas->xRes : 1.0;
  cgmWriteScaleMode(w, 1, static_cast<float>(1.0 / res));
  cgmWriteColrMode(w, 1);
  cgmWriteLineWidthMode(w, 0);
  cgmWriteMarkerSizeMode(w, 0);
  if (std::fflush(w->file) != 0) cgmWriterFail(w, errno);
  s->vdcExtPos = cgmWriterTell(w);
  if (s->encoding == CGM_ENCODING_BINARY) {
    cgmWriteVdcExt(w, 0, 0, s->canvas->width, s->canvas->height);
  } else {
    std::fprintf(w->file, "%80s\n", "");
    std::fprintf(w->file, "%80s\n", "");
  }
  // The background belongs to the picture descriptor; one set while a
  // picture is open reaches the next picture's.
  const CgmWriterColour b = cgmColourOf(s->canvas->background);
  cgmWriteBackColr(w, b.red, b.green, b.blue);
}

void cgmPictureBodyStart(CgmDriverState* s) {
  CgmWriter* w = s->writer;
  const double* c = s->last.clipRect;
  cgmWriteClipRect(w, c[0], c[1], c[2], c[3]);
  cgmWriteClip(w, s->last.clipOn);
  cgmWriteVdcIntegerPrec(w, cgmVdcWrittenBits(s));
  cgmWriteVdcRealPrec(w, 2);
}

void cgmRewriteVdcExt(CgmDriverState* s) {
  CgmWriter* w = s->writer;
  const RzCanvasRecord* r = s->canvas;
  double box[4] = {0, static_cast<double>(r->width), 0, static_cast<double>(r->height)};
  if (!s->sizeGiven) {
    const float* b = s->clipBoxEmpty ? s->drawBox : s->clipBox;
    // With nothing drawn and no clip area the canvas itself is the extent.
    if (!s->clipBoxEmpty || !s->firstPoint)
      for (int i = 0; i < 4; ++i)
        box[i] = b[i];
    // An extent needs an area: a box of one line or one point is widened
    // by a unit.
    if (box[1] <= box[0]) box[1] = box[0] + 1;
    if (box[3] <= box[2]) box[3] = box[2] + 1;
  }
  const long here = cgmWriterTell(w);
  cgmWriterSeek(w, s->vdcExtPos);
  const int column = w->column;
  w->column = 1;
  cgmWriteVdcExt(w, box[0], box[2], box[1], box[3]);
  w->column = column;
  cgmWriterSeek(w, here);
}
