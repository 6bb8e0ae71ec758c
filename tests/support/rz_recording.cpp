// The recording canvas context: a driver whose slots only log their calls.
#include "support/rz_recording.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "graphics/rz.h"

namespace {
// The recorder of the active canvas. activate() sets it and deactivate() clears it, as does
// killCanvas() for that same canvas. Slots that get no data pointer find their recorder here, so
// with no canvas active they log nothing and the setters hand back their argument.
RzRecorder* current = nullptr;

// What the void* handle of createImage() points at. It holds no pixels, only the size for the log
// and the recorder that was active at creation, so image calls are logged there even when another
// canvas has become active since.
struct RecImage {
  RzRecorder* owner;
  int w, h;
};

// The attribute names argument 2 as the format and 3 as the first value, so the compiler checks
// the LOG calls against their formats.
void say(RzRecorder* rec, const char* format, ...) __attribute__((format(printf, 2, 3)));
void say(RzRecorder* rec, const char* format, ...) {
  if (!rec) return;
  // An entry holds at most 2047 characters. vsnprintf cuts the rest, so a polygon with a very long
  // point list loses its last points and the closing bracket in the log.
  char text[2048];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  rec->log.emplace_back(text);
}
// The arguments are evaluated before say() tests for a recorder, so poly() and worldPoly() read
// their points even when no canvas is active.
#define LOG(...) say(current, __VA_ARGS__)

// What a setter slot returns: the configured reply under its name, else the value it was given.
// With reply["lineWidth"] = 3, lineWidth(7) logs 7 and returns 3.
long answer(const char* slot, long value) {
  if (!current) return value;
  auto it = current->config.reply.find(slot);
  return it == current->config.reply.end() ? value : it->second;
}

// Reads n pairs laid out x, y, x, y and joins them with blanks: {1, 2, 3, 4} with n = 2 gives "1,2
// 3,4", and n = 0 gives an empty string.
std::string pointList(const int* p, int n) {
  std::string s;
  for (int i = 0; i < n; i++) {
    char item[48];
    snprintf(item, sizeof item, "%s%d,%d", i ? " " : "", p[2 * i], p[2 * i + 1]);
    s += item;
  }
  return s;
}

// %g keeps six significant digits, so 0.1234567 appears as 0.123457. Expected log texts have to be
// written with the same rounding.
std::string pointList(const double* p, int n) {
  std::string s;
  for (int i = 0; i < n; i++) {
    char item[64];
    snprintf(item, sizeof item, "%s%g,%g", i ? " " : "", p[2 * i], p[2 * i + 1]);
    s += item;
  }
  return s;
}

// A null plane is recorded as an empty vector: the length becomes 0, so nothing is read through
// the pointer.
void keep(std::vector<unsigned char>& into, const unsigned char* from, size_t n) {
  into.assign(from, from + (from ? n : 0));
}

// The data pointer is the test's RzRecorder. The call is logged before a refusal is considered,
// and a refused creation leaves the record exactly as it came in.
void createCanvas(RzCanvasRecord* record, void* data) {
  RzRecorder* rec = (RzRecorder*)data;
  if (!rec) return;
  say(rec, "createCanvas()");
  if (rec->config.refuseCreate) return;
  record->width = rec->config.width;
  record->height = rec->config.height;
  record->xRes = rec->config.xRes;
  record->yRes = rec->config.yRes;
  // Pixels divided by pixels per millimetre: the default 100 x 80 at 4.0 gives 25 x 20 mm.
  record->widthMM = rec->config.width / rec->config.xRes;
  record->heightMM = rec->config.height / rec->config.yRes;
  record->bpp = rec->config.bpp;
  record->invertY = rec->config.invertY;
  // initTable() finds the recorder through this field, so it has to be set before that runs.
  record->driverData = rec;
}

// Slots.
void flush() {
  LOG("flush()");
}
void clear() {
  LOG("clear()");
}
// Colours are logged as at least six lower-case hexadecimal digits with leading zeros: 255 becomes
// 0000ff.
void pixel(int x, int y, long c) {
  LOG("pixel(%d,%d,%06lx)", x, y, c);
}
void mark(int x, int y) {
  LOG("mark(%d,%d)", x, y);
}
void line(int a, int b, int c, int d) {
  LOG("line(%d,%d,%d,%d)", a, b, c, d);
}
// The array needs room for n + 1 points, since the first is copied behind the last: a triangle
// writes p[6] and p[7]. Logging comes first and shows just the n points passed in.
void poly(int mode, int* p, int n) {
  LOG("poly(%d,%d:%s)", mode, n, pointList(p, n).c_str());
  p[2 * n] = p[0]; // drivers close polygons in the spare point
  p[2 * n + 1] = p[1];
}
void rect(int a, int b, int c, int d) {
  LOG("rect(%d,%d,%d,%d)", a, b, c, d);
}
void box(int a, int b, int c, int d) {
  LOG("box(%d,%d,%d,%d)", a, b, c, d);
}
void arc(int xc, int yc, int w, int h, double a1, double a2) {
  LOG("arc(%d,%d,%d,%d,%g,%g)", xc, yc, w, h, a1, a2);
}
void sector(int xc, int yc, int w, int h, double a1, double a2) {
  LOG("sector(%d,%d,%d,%d,%g,%g)", xc, yc, w, h, a1, a2);
}
void text(int x, int y, const char* t) {
  LOG("text(%d,%d,\"%s\")", x, y, t);
}
// Null outputs are skipped. With no canvas active none of them is written, so the caller's values
// stay.
void fontDim(int* mw, int* h, int* a, int* d) {
  LOG("fontDim()");
  if (!current) return;
  const int* v = current->config.fontDim;
  if (mw) *mw = v[0];
  if (h) *h = v[1];
  if (a) *a = v[2];
  if (d) *d = v[3];
}
// The width counts bytes, not glyphs: "abc" is 3 x 7 = 21 wide by default, and a two-byte UTF-8
// character counts twice. The height is the configured font height whatever the text.
void textSize(const char* t, int* w, int* h) {
  LOG("textSize(\"%s\")", t);
  if (!current) return;
  if (w) *w = (int)strlen(t) * current->config.charWidth;
  if (h) *h = current->config.fontDim[1];
}
void putImageRectRGB(int iw, int ih, const unsigned char* r, const unsigned char* g,
                     const unsigned char* b, int x, int y, int w, int h, int xmin, int xmax,
                     int ymin, int ymax) {
  LOG("putImageRectRGB(%d,%d,%d,%d,%d,%d,%d,%d,%d,%d)", iw, ih, x, y, w, h, xmin, xmax, ymin, ymax);
  if (!current) return;
  RzRecordedImage& im = current->lastImage;
  // Starting from an empty image drops planes left by an earlier put, such as an index or alpha
  // plane this call doesn't fill.
  im = RzRecordedImage();
  im.iw = iw;
  im.ih = ih;
  // Widened before multiplying, so a large image doesn't overflow int.
  const size_t n = (size_t)iw * (size_t)ih;
  keep(im.r, r, n);
  keep(im.g, g, n);
  keep(im.b, b, n);
}
void putImageRectMap(int iw, int ih, const unsigned char* index, const long* colours, int x, int y,
                     int w, int h, int xmin, int xmax, int ymin, int ymax) {
  LOG("putImageRectMap(%d,%d,%d,%d,%d,%d,%d,%d,%d,%d)", iw, ih, x, y, w, h, xmin, xmax, ymin, ymax);
  if (!current) return;
  RzRecordedImage& im = current->lastImage;
  im = RzRecordedImage();
  im.iw = iw;
  im.ih = ih;
  keep(im.index, index, (size_t)iw * (size_t)ih);
  // The table is as long as the largest index used needs.
  int top = -1;
  // The slot isn't told how long the colour table is, so the indices decide: {0, 2, 1} gives top =
  // 2 and three colours are copied. With no indices top stays -1 and the copy is empty.
  for (unsigned char i : im.index)
    top = i > top ? i : top;
  im.colours.assign(colours, colours + top + 1);
}
void scrollArea(int a, int b, int c, int d, int dx, int dy) {
  LOG("scrollArea(%d,%d,%d,%d,%d,%d)", a, b, c, d, dx, dy);
}
void vectorText(int x, int y, const char* t) {
  LOG("vectorText(%d,%d,\"%s\")", x, y, t);
}
void multiLineVectorText(int x, int y, const char* t) {
  LOG("multiLineVectorText(%d,%d,\"%s\")", x, y, t);
}
void worldMark(double x, double y) {
  LOG("worldMark(%g,%g)", x, y);
}
void worldLine(double a, double b, double c, double d) {
  LOG("worldLine(%g,%g,%g,%g)", a, b, c, d);
}
// Unlike poly(), this leaves the array as it is and needs no spare point.
void worldPoly(int mode, double* p, int n) {
  LOG("worldPoly(%d,%d:%s)", mode, n, pointList(p, n).c_str());
}
void worldRect(double a, double b, double c, double d) {
  LOG("worldRect(%g,%g,%g,%g)", a, b, c, d);
}
void worldBox(double a, double b, double c, double d) {
  LOG("worldBox(%g,%g,%g,%g)", a, b, c, d);
}
void worldArc(double a, double b, double c, double d, double e, double f) {
  LOG("worldArc(%g,%g,%g,%g,%g,%g)", a, b, c, d, e, f);
}
void worldSector(double a, double b, double c, double d, double e, double f) {
  LOG("worldSector(%g,%g,%g,%g,%g,%g)", a, b, c, d, e, f);
}
void worldText(double x, double y, const char* t) {
  LOG("worldText(%g,%g,\"%s\")", x, y, t);
}
void worldVectorText(double x, double y, const char* t) {
  LOG("worldVectorText(%g,%g,\"%s\")", x, y, t);
}
void worldMultiLineVectorText(double x, double y, const char* t) {
  LOG("worldMultiLineVectorText(%g,%g,\"%s\")", x, y, t);
}
// The log shows the mode asked for, while the return value may be the configured reply. The other
// setters that go through answer() work the same way.
int clip(int m) {
  LOG("clip(%d)", m);
  return (int)answer("clip", m);
}
// All four pointers are read, so none may be null. The values are left unchanged and the caller
// gets back the area it asked for.
void clipArea(int* a, int* b, int* c, int* d) {
  LOG("clipArea(%d,%d,%d,%d)", *a, *b, *c, *d);
}
int backOpacity(int v) {
  LOG("backOpacity(%d)", v);
  return (int)answer("backOpacity", v);
}
int writeMode(int v) {
  LOG("writeMode(%d)", v);
  return (int)answer("writeMode", v);
}
int markType(int v) {
  LOG("markType(%d)", v);
  return (int)answer("markType", v);
}
int markSize(int v) {
  LOG("markSize(%d)", v);
  return (int)answer("markSize", v);
}
int lineStyle(int v) {
  LOG("lineStyle(%d)", v);
  return (int)answer("lineStyle", v);
}
int lineWidth(int v) {
  LOG("lineWidth(%d)", v);
  return (int)answer("lineWidth", v);
}
int interiorStyle(int v) {
  LOG("interiorStyle(%d)", v);
  return (int)answer("interiorStyle", v);
}
int hatch(int v) {
  LOG("hatch(%d)", v);
  return (int)answer("hatch", v);
}
// Only the size is logged. The bits are never read, so a test can't tell two stipples of equal
// size apart from the log.
void stipple(int w, int h, const unsigned char*) {
  LOG("stipple(%d,%d)", w, h);
}
void pattern(int w, int h, const long*) {
  LOG("pattern(%d,%d)", w, h);
}
// Only the size can be overridden, and its reply key is "fontSize", not the slot name. With a
// reply of 12, a request for size 10 is logged as 10 and comes back as 12.
void font(int* t, int* s, int* z) {
  LOG("font(%d,%d,%d)", *t, *s, *z);
  // count() is asked first because operator[] would add an entry to the test's reply map.
  if (current && current->config.reply.count("fontSize"))
    *z = (int)current->config.reply["fontSize"];
}
void nativeFont(char* t) {
  LOG("nativeFont(\"%s\")", t);
}
int textAlignment(int v) {
  LOG("textAlignment(%d)", v);
  return (int)answer("textAlignment", v);
}
// The angle comes back as given; a reply entry under this name has no effect.
double textOrientation(double v) {
  LOG("textOrientation(%g)", v);
  return v;
}
// The colours themselves are not logged, only their number and the mode.
void palette(int n, const long*, int mode) {
  LOG("palette(%d,%d)", n, mode);
}
long background(long c) {
  LOG("background(%06lx)", c);
  return answer("background", c);
}
long foreground(long c) {
  LOG("foreground(%06lx)", c);
  return answer("foreground", c);
}
void putImageRectRGBA(int iw, int ih, const unsigned char* r, const unsigned char* g,
                      const unsigned char* b, const unsigned char* a, int x, int y, int w, int h,
                      int xmin, int xmax, int ymin, int ymax) {
  LOG("putImageRectRGBA(%d,%d,%d,%d,%d,%d,%d,%d,%d,%d)", iw, ih, x, y, w, h, xmin, xmax, ymin,
      ymax);
  if (!current) return;
  RzRecordedImage& im = current->lastImage;
  im = RzRecordedImage();
  im.iw = iw;
  im.ih = ih;
  const size_t n = (size_t)iw * (size_t)ih;
  keep(im.r, r, n);
  keep(im.g, g, n);
  keep(im.b, b, n);
  keep(im.a, a, n);
}
// Each plane must hold w * h bytes and is filled with one backdrop value, by default 10, 20 and
// 30. The position affects only the log.
void getImageRGB(unsigned char* r, unsigned char* g, unsigned char* b, int x, int y, int w, int h) {
  LOG("getImageRGB(%d,%d,%d,%d)", x, y, w, h);
  if (!current) return;
  const size_t n = (size_t)w * (size_t)h;
  memset(r, current->config.backdrop[0], n);
  memset(g, current->config.backdrop[1], n);
  memset(b, current->config.backdrop[2], n);
}
// Returns null when no canvas is active. Otherwise the caller owns the handle and must give it to
// killImage(), which brings liveImages back down; a count above zero at the end of a test shows an
// image still held.
void* createImage(int w, int h) {
  LOG("createImage(%d,%d)", w, h);
  if (!current) return nullptr;
  current->liveImages++;
  return new RecImage{current, w, h};
}
void getImage(void* image, int x, int y) {
  RecImage* im = (RecImage*)image;
  say(im->owner, "getImage(%dx%d,%d,%d)", im->w, im->h, x, y);
}
void putImageRect(void* image, int x, int y, int xmin, int xmax, int ymin, int ymax) {
  RecImage* im = (RecImage*)image;
  say(im->owner, "putImageRect(%dx%d,%d,%d,%d,%d,%d,%d)", im->w, im->h, x, y, xmin, xmax, ymin,
      ymax);
}
// The recorder is reached through the image, so it must outlive every image made from it. The log
// entry and the count come before the delete because both need the handle.
void killImage(void* image) {
  RecImage* im = (RecImage*)image;
  say(im->owner, "killImage(%dx%d)", im->w, im->h);
  im->owner->liveImages--;
  delete im;
}
void worldWindow(double a, double b, double c, double d) {
  LOG("worldWindow(%g,%g,%g,%g)", a, b, c, d);
}
void worldViewport(int a, int b, int c, int d) {
  LOG("worldViewport(%d,%d,%d,%d)", a, b, c, d);
}
void worldClipArea(double* a, double* b, double* c, double* d) {
  LOG("worldClipArea(%g,%g,%g,%g)", *a, *b, *c, *d);
}
// A null name is logged like an empty one, and no font is ever returned.
RzVectorFont* vectorFont(const char* f) {
  LOG("vectorFont(\"%s\")", f ? f : "");
  return nullptr;
}
void vectorTextDirection(int a, int b, int c, int d) {
  LOG("vectorTextDirection(%d,%d,%d,%d)", a, b, c, d);
}
double* vectorTextTransform(const double*) {
  LOG("vectorTextTransform()");
  return nullptr;
}
void vectorTextSize(int w, int h, const char* t) {
  LOG("vectorTextSize(%d,%d,\"%s\")", w, h, t);
}
int vectorCharSize(int s) {
  LOG("vectorCharSize(%d)", s);
  return s;
}
void worldVectorTextDirection(double a, double b, double c, double d) {
  LOG("worldVectorTextDirection(%g,%g,%g,%g)", a, b, c, d);
}
void worldVectorTextSize(double w, double h, const char* t) {
  LOG("worldVectorTextSize(%g,%g,\"%s\")", w, h, t);
}
double worldVectorCharSize(double s) {
  LOG("worldVectorCharSize(%g)", s);
  return s;
}
// Works on the recorder passed in, so the call is logged even when another canvas is active, and
// that other canvas stays active.
void killCanvas(void* data) {
  RzRecorder* rec = (RzRecorder*)data;
  say(rec, "killCanvas()");
  rec->killed = true;
  if (current == rec) current = nullptr; // no pointer to a dead canvas stays
}
int activate(void* data) {
  RzRecorder* rec = (RzRecorder*)data;
  say(rec, "activate()");
  // A refusal is logged too, and leaves whichever canvas was active before in place.
  if (rec->config.refuseActivate) return -1;
  current = rec;
  return 0;
}
// Fails only when the active canvas is set to refuse; with none active it reports success and logs
// nothing.
int update() {
  LOG("update()");
  return current && current->config.refuseUpdate ? -1 : 0;
}
void deactivate() {
  // Logged first, since LOG writes through the pointer cleared next.
  LOG("deactivate()");
  current = nullptr;
}
void worldMode(int m) {
  LOG("worldMode(%d)", m);
}

// The initialiser is positional and must follow the slot order of RzDriverTable. Several
// neighbours, such as rect and box, share a signature, so swapping them would still compile but
// log calls under the wrong name.
void initTable(RzCanvasRecord* record) {
  RzRecorder* rec = (RzRecorder*)record->driverData;
  RzDriverTable mine = {flush,
                        clear,
                        pixel,
                        mark,
                        line,
                        poly,
                        rect,
                        box,
                        arc,
                        sector,
                        text,
                        fontDim,
                        textSize,
                        putImageRectRGB,
                        putImageRectMap,
                        scrollArea,
                        vectorText,
                        multiLineVectorText,
                        worldMark,
                        worldLine,
                        worldPoly,
                        worldRect,
                        worldBox,
                        worldArc,
                        worldSector,
                        worldText,
                        worldVectorText,
                        worldMultiLineVectorText,
                        clip,
                        clipArea,
                        backOpacity,
                        writeMode,
                        markType,
                        markSize,
                        lineStyle,
                        lineWidth,
                        interiorStyle,
                        hatch,
                        stipple,
                        pattern,
                        font,
                        nativeFont,
                        textAlignment,
                        textOrientation,
                        palette,
                        background,
                        foreground,
                        putImageRectRGBA,
                        getImageRGB,
                        createImage,
                        getImage,
                        putImageRect,
                        killImage,
                        worldWindow,
                        worldViewport,
                        worldClipArea,
                        vectorFont,
                        vectorTextDirection,
                        vectorTextTransform,
                        vectorTextSize,
                        vectorCharSize,
                        worldVectorTextDirection,
                        worldVectorTextSize,
                        worldVectorCharSize,
                        killCanvas,
                        activate,
                        update,
                        deactivate,
                        worldMode};
  // Copy slot by slot so a kept default stays as the library set it.
  const size_t slot = sizeof(void (*)());
  // Bit i of keepDefault leaves slot i alone; bit 8, for instance, keeps the library's arc. Slots
  // 64 to 68, from killCanvas to worldMode, are installed whatever their bits say, because
  // tracking the active canvas depends on them.
  for (int i = 0; i < 69; i++)
    if (!rec->config.keepDefault.test(i) || i >= 64)
      memcpy((char*)&record->table + i * slot, (const char*)&mine + i * slot, slot);
}

// One context serves every test. It holds no test state itself; that lives in the recorder passed
// as creation data.
RzContext recording = {0x12345678u, createCanvas, initTable, nullptr, nullptr};
RzContext* recordingWord = &recording;
} // namespace

// The bracket is part of the comparison, so "clip" finds "clip(1)" but not "clipArea(...)".
std::vector<std::string> RzRecorder::calls(const std::string& slot) const {
  std::vector<std::string> out;
  for (const std::string& entry : log)
    if (entry.compare(0, slot.size() + 1, slot + "(") == 0) out.push_back(entry);
  return out;
}

RzContext** rzRecordingContext() {
  return &recordingWord;
}
RzRecorder* rzRecordingCurrent() {
  return current;
}
