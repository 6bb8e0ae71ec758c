// The colour browser, class "colorbrowser": a 181 x 181 canvas with a hue
// ring around a lightness/saturation triangle of the current hue and one
// marker on each. The ring is rendered once per process; the triangle again
// at each hue change. Markers are drawn in not-xor mode, so drawing one a
// second time removes it. The browser draws straight on its window canvas,
// made as soon as the element has a window (at mapping, or at the first
// event that needs it, since the toolkit calls MAP_CB on dialogs only).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls/colour/colour.h"
#include "controls/internal.h"
#include "graphics/rz.h"
#include "toolkit/vok_class.h"

namespace {

constexpr int kSize = 181;         // canvas side
constexpr int kTri = 108;          // triangle picture side
constexpr int kTriX = 50;          // its lower-left corner
constexpr int kTriY = 36;          //
constexpr int kCentre = 90;        // ring centre (x and y)
// Used both ways: a hue divided by it gives radians for cos and sin, an atan2 result times it
// gives degrees.
constexpr float kDeg = 57.295784f; // degrees per radian
const char* const kContext = "_vok_colorbrowser_context_";
constexpr int kMagic = 1771;

// The state of one browser. The RGB bytes and the HLS values describe the same colour and are
// updated together. The marker positions tell where the markers were last drawn, which is needed
// to erase them, so they may change only after the old markers are off the canvas.
struct VokColorBrowserContext {
  int magic;
  int hueDrag;
  int triangleDrag;
  float hue;
  float lightness, saturation;
  unsigned char red, green, blue;
  int hueMarkX, hueMarkY;
  int triMarkX, triMarkY;
  // Colour planes of the triangle picture; triIndex is the same picture as palette indices and is
  // brought up to date only in low-colour mode.
  unsigned char triRed[kTri * kTri], triGreen[kTri * kTri], triBlue[kTri * kTri],
      triIndex[kTri * kTri];
  VokElement* element;
  RzCanvas* canvas;
  // Set only between begin() and end(): the canvas to give back to the caller.
  RzCanvas* savedCanvas;
};

// Process-wide: the ring pictures, the colours and the palette.
struct Shared {
  unsigned char ringRed[kSize * kSize], ringGreen[kSize * kSize], ringBlue[kSize * kSize],
      ringIndex[kSize * kSize];
  unsigned char bg[3], light[3], dark[3];
  long* palette = nullptr;
  int paletteCount = 0;
  int lowColour = 0;
};
Shared sharedData;
Shared* shared = nullptr; // set by the class's open
char rgbBuffer[32];       // RGB as read, shared by every browser

// Null for an element without a record or with one whose magic number differs, so each handler can
// be called on any element.
VokColorBrowserContext* contextOf(VokElement* e) {
  if (!e) return nullptr;
  auto* c = (VokColorBrowserContext*)(void*)VokGetAttributeLocal(e, kContext);
  return c && c->magic == kMagic ? c : nullptr;
}

int limit(int v, int lo, int hi) {
  return v < lo ? lo : v > hi ? hi : v;
}
float limitf(float v, float lo, float hi) {
  // Written as a negated comparison so that NaN, for which every comparison is false, becomes lo.
  if (!(v >= lo)) return lo;
  return v > hi ? hi : v;
}

// ---- Canvas ----

// The window canvas, made on first need once the element has a window.
RzCanvas* canvasOf(VokColorBrowserContext* c) {
  if (!c->canvas && vokctlHasWindow(c->element))
    c->canvas = rzCreateCanvas(rzContextVokCanvas(), c->element);
  return c->canvas;
}

// Activates the browser's canvas, keeping the one that was active.
bool begin(VokColorBrowserContext* c) {
  c->savedCanvas = rzActiveCanvas();
  RzCanvas* canvas = canvasOf(c);
  if (!canvas) return false;
  if (c->savedCanvas != canvas) rzActivate(canvas);
  return true;
}
void end(VokColorBrowserContext* c) {
  // If no canvas was active before, the browser's own stays active.
  if (c->savedCanvas && c->savedCanvas != c->canvas) rzActivate(c->savedCanvas);
  c->savedCanvas = nullptr;
}

// Sets its own write mode, so it is correct whatever was drawn before. Calling it again with the
// same centre restores the pixels.
void marker(int x, int y) {
  rzWriteMode(RZ_WRITE_NOT_XOR);
  rzSector(x, y, 6, 6, 0, 360);
}
void markers(const VokColorBrowserContext* c) {
  marker(c->hueMarkX, c->hueMarkY);
  marker(c->triMarkX, c->triMarkY);
}

void putPicture(int w, int h, const unsigned char* r, const unsigned char* g,
                const unsigned char* b, const unsigned char* index, int x, int y) {
  rzWriteMode(RZ_WRITE_REPLACE);
  if (shared->lowColour)
    rzPutImageRectMap(w, h, index, shared->palette, x, y, w, h, 0, w - 1, 0, h - 1);
  else
    rzPutImageRectRGB(w, h, r, g, b, x, y, w, h, 0, w - 1, 0, h - 1);
  // Leaves not-xor mode behind, the mode the markers are drawn in.
  rzWriteMode(RZ_WRITE_NOT_XOR);
}

// Expects both markers to be on the canvas. They are erased before the picture replaces the pixels
// under them and drawn again afterwards; a marker left on while the picture changed would not
// cancel out later.
void drawTriangle(const VokColorBrowserContext* c) {
  markers(c);
  putPicture(kTri, kTri, c->triRed, c->triGreen, c->triBlue, c->triIndex, kTriX, kTriY);
  markers(c);
}

// ---- Model ----

void rgbFromHls(VokColorBrowserContext* c) {
  vokcolorHlsToBytes(c->hue, c->lightness, c->saturation, &c->red, &c->green, &c->blue);
}

void hlsFromRgb(VokColorBrowserContext* c) {
  vokcolorBytesToHls(c->red, c->green, c->blue, &c->hue, &c->lightness, &c->saturation);
}

// The ring marker runs on a circle of radius 81, midway across the ring. In the triangle,
// lightness sets the height and saturation the share of the row's width, which is 108 at y 90 and
// shrinks to 0 at y 36 and 144. Pure red, with hue 0, lightness 0.5 and saturation 1, gives (171,
// 90) on the ring and (158, 90) at the triangle's tip.
void markersFromHls(VokColorBrowserContext* c) {
  c->hueMarkX = (int)(std::cos(c->hue / kDeg) * 81 + 90);
  c->hueMarkY = (int)(std::sin(c->hue / kDeg) * 81 + 90);
  c->triMarkY = (int)(c->lightness * 108 + 36);
  c->triMarkX = (int)((108 - std::abs(2 * c->triMarkY - 180)) * c->saturation + 50);
}

void renderTriangle(VokColorBrowserContext* c) {
  vokcolorDrawTriangle(kTri, kTri, c->hue, c->triRed, c->triGreen, c->triBlue);
  if (shared->lowColour)
    vokcolorToPaletteIndex(kTri, kTri, c->triRed, c->triGreen, c->triBlue, c->triIndex);
}

// The ring block under the triangle, so that the pixels outside it show
// the ring picture's background.
void triangleFromRing(VokColorBrowserContext* c) {
  for (int y = 0; y < kTri; y++) {
    // Rows of the ring picture are 181 bytes long, so the block's first byte is at 36 * 181 + 50 =
    // 6566.
    const int from = (y + kTriY) * kSize + kTriX;
    memcpy(c->triRed + y * kTri, shared->ringRed + from, kTri);
    memcpy(c->triGreen + y * kTri, shared->ringGreen + from, kTri);
    memcpy(c->triBlue + y * kTri, shared->ringBlue + from, kTri);
    memcpy(c->triIndex + y * kTri, shared->ringIndex + from, kTri);
  }
}

// A pointer on the marker circle and the hue of its direction. At the
// centre no direction exists: the marker and the hue stay where they were.
void hueFromPoint(VokColorBrowserContext* c, int* x, int* y) {
  const int dx = *x - kCentre, dy = *y - kCentre;
  if (dx == 0 && dy == 0) {
    *x = c->hueMarkX;
    *y = c->hueMarkY;
    return;
  }
  // Scales the offset to length 81, whose square is 6561. An offset of (30, 40) has length 50, so
  // k is 1.62, the rounded offset (49, 65), the marker (139, 155) and the hue about 53 degrees.
  const float k = std::sqrt(6561.0f / (float)(dx * dx + dy * dy));
  const int rx = (int)std::lround(dx * k), ry = (int)std::lround(dy * k);
  *x = kCentre + rx;
  *y = kCentre + ry;
  // The hue is taken from the rounded marker, so the two always agree. atan2 gives -180 to 180;
  // negative angles are moved up by a full turn, and the last test catches a tiny negative one
  // that rounds to exactly 360.
  float h = std::fmod(std::atan2((float)ry, (float)rx) * kDeg, 360.0f);
  if (h < 0) h += 360.0f;
  if (h >= 360.0f) h -= 360.0f;
  c->hue = h;
}

// The inverse of markersFromHls(). The point is first pulled into the triangle: x to 50 to 158,
// then y between two slanted edges that depend on that x, from 36 to 144 at x 50 down to the
// single row 90 at x 158. The point (100, 90) lies inside and gives saturation 50 / 108, about
// 0.46, and lightness 0.5.
void triangleFromPoint(VokColorBrowserContext* c, int* x, int* y) {
  *x = limit(*x, 50, 158);
  if (*y <= *x / 2 + 11) *y = *x / 2 + 11;
  if (*y >= 169 - *x / 2) *y = 169 - *x / 2;
  const int width = 108 - std::abs(2 * *y - 180);
  // The top and bottom corners have width 0; saturation is set to 1 there to avoid dividing by
  // zero.
  c->saturation = width > 0 ? limitf((float)(*x - 50) / (float)width, 0, 1) : 1.0f;
  c->lightness = limitf((float)(*y - 36) / 108.0f, 0, 1);
}

// Compares squared distances: strictly between radius 72 and radius 90, which matches the ring
// width of 18 used when the picture is drawn.
bool onRing(int x, int y) {
  const int e = (x - 90) * (x - 90) + (y - 90) * (y - 90);
  return 5184 < e && e < 8100;
}
// A little larger than the triangle itself, so a press just outside an edge still starts a drag;
// triangleFromPoint() then pulls the point inside.
bool onTriangle(int x, int y) {
  return x > 46 && x < 342 - 2 * y && x < 2 * y - 14;
}

void notify(VokColorBrowserContext* c, const char* name) {
  if (VokFunction f = vokctlCallback(c->element, name))
    vokFnAs<VokColorCb>(f)(c->element, c->red, c->green, c->blue);
}

// ---- Updates from the pointer and keys ----

void ringUpdate(VokColorBrowserContext* c, int x, int y, const char* callback, bool drawn) {
  if (drawn) marker(c->hueMarkX, c->hueMarkY);
  hueFromPoint(c, &x, &y);
  c->hueMarkX = x;
  c->hueMarkY = y;
  if (drawn) marker(x, y);
  rgbFromHls(c);
  notify(c, callback);
  renderTriangle(c);
  if (drawn) drawTriangle(c);
}

// Only lightness and saturation change here, so the triangle picture stays valid and just its
// marker is redrawn.
void triangleUpdate(VokColorBrowserContext* c, int x, int y, const char* callback, bool drawn) {
  if (drawn) marker(c->triMarkX, c->triMarkY);
  triangleFromPoint(c, &x, &y);
  c->triMarkX = x;
  c->triMarkY = y;
  if (drawn) marker(x, y);
  rgbFromHls(c);
  notify(c, callback);
}

// The pointer's y in canvas coordinates (upwards).
int canvasY(bool drawn, int y) {
  // The toolkit's conversion works on the active canvas, which exists only when drawn is true.
  // Otherwise the fixed height is used: y 0 becomes 180.
  if (drawn)
    rzUpdateYAxis(&y);
  else
    y = kSize - 1 - y;
  return y;
}

// ---- Handlers ----

int onRepaint(VokElement* e, double, double) {
  VokColorBrowserContext* c = contextOf(e);
  if (!c || !begin(c)) return VOK_DEFAULT;
  if (rzGetColorPlanes() > 15) {
    shared->lowColour = 0;
  } else {
    rzPalette(shared->paletteCount, shared->palette, 1);
    // In full-colour mode the triangle's indices are not kept up, so they are computed when the
    // canvas turns out to have few colours. The ring's were computed at open.
    if (!shared->lowColour)
      vokcolorToPaletteIndex(kTri, kTri, c->triRed, c->triGreen, c->triBlue, c->triIndex);
    shared->lowColour = 1;
  }
  rzBackground(rzEncodeColor(shared->bg[0], shared->bg[1], shared->bg[2]));
  rzClear();
  putPicture(kSize, kSize, shared->ringRed, shared->ringGreen, shared->ringBlue, shared->ringIndex,
             0, 0);
  // drawTriangle() starts by erasing the markers, so they have to be on the canvas first.
  markers(c);
  drawTriangle(c);
  end(c);
  return VOK_DEFAULT;
}

int onMap(VokElement* e) {
  if (VokColorBrowserContext* c = contextOf(e)) canvasOf(c);
  return VOK_DEFAULT;
}

// A press only starts a drag; the colour changes on motion and on release, which reports
// CHANGE_CB. Between press and release the pointer may leave the ring or triangle, since every
// point is pulled back onto it.
int onButton(VokElement* e, int button, int pressed, int x, int y, char*) {
  VokColorBrowserContext* c = contextOf(e);
  if (!c || button != '1') return VOK_DEFAULT;
  const bool drawn = begin(c);
  y = canvasY(drawn, y);
  // The ring is tested first because the two areas overlap slightly at the triangle's corners: the
  // point (47, 31) counts for both and starts a hue drag.
  if (pressed && onRing(x, y) && !c->hueDrag) {
    if (drawn) rzWriteMode(RZ_WRITE_NOT_XOR);
    c->hueDrag = 1;
  } else if (!pressed && c->hueDrag) {
    ringUpdate(c, x, y, "CHANGE_CB", drawn);
    c->hueDrag = 0;
  } else if (pressed && onTriangle(x, y) && !c->triangleDrag) {
    if (drawn) rzWriteMode(RZ_WRITE_NOT_XOR);
    c->triangleDrag = 1;
  } else if (!pressed && c->triangleDrag) {
    triangleUpdate(c, x, y, "CHANGE_CB", drawn);
    c->triangleDrag = 0;
  }
  if (drawn) end(c);
  return VOK_DEFAULT;
}

int onMotion(VokElement* e, int x, int y, char*) {
  VokColorBrowserContext* c = contextOf(e);
  if (!c || (!c->hueDrag && !c->triangleDrag)) return VOK_DEFAULT;
  const bool drawn = begin(c);
  y = canvasY(drawn, y);
  if (c->hueDrag)
    ringUpdate(c, x, y, "DRAG_CB", drawn);
  else
    triangleUpdate(c, x, y, "DRAG_CB", drawn);
  if (drawn) end(c);
  return VOK_DEFAULT;
}

// Moves the triangle marker by one pixel as if the pointer had been there, so the edges stop it in
// the same way. Up raises y and with it lightness, by 1/108 a step. Each key is a finished change
// and reports CHANGE_CB.
int onKey(VokElement* e, int key) {
  VokColorBrowserContext* c = contextOf(e);
  if (!c) return VOK_DEFAULT;
  int x = c->triMarkX, y = c->triMarkY;
  switch (key) {
  case K_UP: y++; break;
  case K_DOWN: y--; break;
  case K_LEFT: x--; break;
  case K_RIGHT: x++; break;
  default: return VOK_DEFAULT;
  }
  const bool drawn = begin(c);
  triangleUpdate(c, x, y, "CHANGE_CB", drawn);
  if (drawn) end(c);
  return VOK_DEFAULT;
}

// ---- Class methods ----

void setRgb(VokElement* e, VokColorBrowserContext* c, const char* value) {
  int r, g, b;
  // Fewer than three numbers change nothing; numbers outside 0 to 255 are cut to that range.
  if (!value || sscanf(value, "%d %d %d", &r, &g, &b) != 3) return;
  c->red = (unsigned char)limit(r, 0, 255);
  c->green = (unsigned char)limit(g, 0, 255);
  c->blue = (unsigned char)limit(b, 0, 255);
  // The bytes are kept as given and not computed back from HLS, so RGB reads back exactly what was
  // set. No callback is called.
  hlsFromRgb(c);
  renderTriangle(c);
  const bool drawn = vokctlHasWindow(e) && begin(c);
  if (drawn) {
    drawTriangle(c);
    // drawTriangle() leaves the markers at their old places; this second drawing erases them
    // before markersFromHls() moves them, and the next one shows them at the new places.
    markers(c);
  }
  markersFromHls(c);
  if (drawn) {
    markers(c);
    end(c);
  }
}

void setAttr(VokElement* e, const char* name, const char* value) {
  VokColorBrowserContext* c = contextOf(e);
  if (c && name && strcmp(name, "RGB") == 0) {
    setRgb(e, c, value);
    return;
  }
  vokDefaultSetAttr(e, name, value);
}

const char* getAttr(VokElement* e, const char* name) {
  VokColorBrowserContext* c = contextOf(e);
  if (c && name && strcmp(name, "RGB") == 0) {
    // The buffer is shared, so the text lasts until RGB is next read from any browser.
    snprintf(rgbBuffer, sizeof rgbBuffer, "%d %d %d", c->red, c->green, c->blue);
    return rgbBuffer;
  }
  return vokDefaultGetAttr(e, name);
}

void destroy(VokElement* e) {
  VokColorBrowserContext* c = contextOf(e);
  if (!c) return;
  if (c->canvas) {
    if (rzActiveCanvas() == c->canvas) rzActivate(nullptr);
    rzKillCanvas(c->canvas);
  }
  VokSetAttributeRaw(e, kContext, nullptr);
  free(c);
}

VokElement* create(VokClass*, void**) {
  // The ring picture and the background colour come from vokcolorbrowserOpen(), so no browser can
  // be made before it has run.
  if (!shared) return nullptr;
  auto* c = (VokColorBrowserContext*)calloc(1, sizeof(VokColorBrowserContext));
  if (!c) return nullptr;
  c->magic = kMagic;
  VokElement* e = VokCreateCanvas("vok_hls_repaint_cb");
  if (!e) {
    free(c);
    return nullptr;
  }
  c->element = e;
  char text[256];
  snprintf(text, sizeof text,
           "RASTERSIZE=%dx%d,\nBORDER = NO,\nEXPAND = NO,\nBUTTON_CB = vok_hls_button_cb,\n"
           "MOTION_CB = vok_hls_motion_cb,\nMAP_CB = vok_hls_map_cb,\nK_ANY = vok_hls_k_any",
           kSize, kSize);
  VokSetAttributes(e, text);
  char bg[32];
  snprintf(bg, sizeof bg, "%d %d %d", shared->bg[0], shared->bg[1], shared->bg[2]);
  VokSetAttributeCopy(e, "BGCOLOR", bg);
  VokSetAttributeRaw(e, kContext, c);
  // The other two bytes are 0 from calloc, so a new browser starts at pure red.
  c->red = 255;
  hlsFromRgb(c);
  markersFromHls(c);
  // Needed once, before the first rendering: it supplies the pixels around the triangle.
  triangleFromRing(c);
  renderTriangle(c);
  return e;
}

} // namespace

void vokcolorbrowserOpen(void) {
  if (VokClass* cls = vokClassNew("colorbrowser", nullptr)) {
    vokClassSetMethod(cls, "CREATE", vokFn(create));
    vokClassSetMethod(cls, "GETATTR", vokFn(getAttr));
    vokClassSetMethod(cls, "SETATTR", vokFn(setAttr));
    vokClassSetMethod(cls, "DESTROY", vokFn(destroy));
  }
  shared = &sharedData;
  vokcolorPaletteInit(125);
  vokcolorPaletteInfo(&shared->palette, &shared->paletteCount);
  unsigned r = 0, g = 0, b = 0;
  VokParseColor(VokGetGlobal("DLGBGCOLOR"), &r, &g, &b);
  const char* depth = VokGetGlobal("SCREENDEPTH");
  // A first guess from the screen's depth, full colour if it is unknown; onRepaint() replaces it
  // with what the canvas reports.
  shared->lowColour = depth && vokctlParseInt(depth, 24) < 16 ? 1 : 0;
  const unsigned comp[3] = {r, g, b};
  for (int i = 0; i < 3; i++) {
    // The comparison is made while the value is still unsigned, so a huge component cannot turn
    // negative in the conversion.
    const int v = limit((int)(comp[i] > 255 ? 255 : comp[i]), 0, 255);
    shared->bg[i] = (unsigned char)v;
    // Light is halfway to white and dark about two thirds of the background: 192 gives 223 and
    // 128.
    shared->light[i] = (unsigned char)((v + 255) / 2);
    shared->dark[i] = (unsigned char)(2 * (v / 3));
  }
  // The renderers use these colours, so they are set before the ring is drawn.
  vokcolorSetFrameColors(shared->bg[0], shared->bg[1], shared->bg[2], shared->light[0],
                         shared->light[1], shared->light[2], shared->dark[0], shared->dark[1],
                         shared->dark[2]);
  const long reserved[3] = {rzEncodeColor(shared->bg[0], shared->bg[1], shared->bg[2]),
                            rzEncodeColor(shared->light[0], shared->light[1], shared->light[2]),
                            rzEncodeColor(shared->dark[0], shared->dark[1], shared->dark[2])};
  // Reserved before the ring is mapped, so that its background and frame pixels get their exact
  // slots and are not dithered.
  vokcolorSetReserved(reserved, 3);
  vokcolorDrawRing(kSize, kSize, 18, shared->ringRed, shared->ringGreen, shared->ringBlue);
  vokcolorToPaletteIndex(kSize, kSize, shared->ringRed, shared->ringGreen, shared->ringBlue,
                         shared->ringIndex);

  vokctlRegister("vok_hls_repaint_cb", onRepaint);
  vokctlRegister("vok_hls_map_cb", onMap);
  vokctlRegister("vok_hls_button_cb", onButton);
  vokctlRegister("vok_hls_motion_cb", onMotion);
  vokctlRegister("vok_hls_k_any", onKey);
}

VokElement* VokCreateColorBrowser(void) {
  return vokctlMade(VokCreateByClass("colorbrowser"), "colorbrowser");
}
