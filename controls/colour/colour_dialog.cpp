// The colour selection dialog, VokGetColor: a colour browser, three masked
// fields for red, green and blue, three for hue, lightness and saturation,
// an 80 x 50 preview and OK/Cancel. The fields, the browser and the preview
// follow each other; OK hands the colour back, anything else leaves the
// caller's colour alone.
//
// Field values are set with copies: they are formatted in one buffer, and
// a stored pointer to it would change under every field at the next
// format. The lightness and saturation mask admits the "1.00" the fields
// show and takes the decimal point literally. The preview's canvas is
// killed with the dialog.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "bivista/reason.h"
#include "controls/colour/colour.h"
#include "controls/internal.h"
#include "graphics/rz.h"

namespace {

constexpr int kW = 80, kH = 50; // preview
// contextOf compares the attribute it finds with this number, so a block that does not carry it is
// turned away as if no context were there.
constexpr int kMagic = 12321;
const char* const kContext = "_vok_getcolor_context_";

// Alternatives are split by length and leading digit because a mask cannot compare numbers: 199
// matches "1/d/d", 249 the "2(0|1|2|3|4)/d" form and 255 the last one, while 256 matches none.
const char* const kRgbMask = "/d|/d/d|1/d/d|2(0|1|2|3|4)/d|25(0|1|2|3|4|5)";
// Built in the same way to stop at 359: 299 and 359 match, 360 does not.
const char* const kHueMask = "/d|/d/d|(1|2)/d/d|3(0|1|2|3|4|5)/d";
const char* const kUnitMask = "0|0/./d|0/./d/d|1|1/.0|1/.00";

// One block per open dialog, made zeroed by VokGetColor and freed there. The handlers keep the
// bytes, the hue triple, the fields and the preview planes in step. previewIndex is filled only
// while lowColour is set.
struct VokGetColorContext {
  int magic;
  int okFlag;
  float hue, lightness, saturation;
  unsigned char red, green, blue;
  unsigned char previewRed[kW * kH], previewGreen[kW * kH], previewBlue[kW * kH],
      previewIndex[kW * kH];
  VokElement *redText, *greenText, *blueText, *hueText, *lumText, *satText;
  VokElement* preview;
  VokElement* browser;
  RzCanvas* canvas;
  char textBuffer[64];
};

// Process-wide, read at the library's open.
long* palette = nullptr;
int paletteCount = 0;
// Edge colours of the preview, copied from reserved slots 1 and 2 at open.
unsigned char light[3], dark[3];
// Set by repaint once a display of 15 planes or fewer is met, and cleared by it on a deeper one.
// It outlives the dialog, so a later dialog's fillPreview computes the index plane straight away.
int lowColour = 0;

// Any element under the root finds the context by inheritance. Null comes back for a null element
// or for a tree the context is not attached to yet, and the handlers then do nothing beyond
// returning their code.
VokGetColorContext* contextOf(VokElement* e) {
  auto* c = e ? (VokGetColorContext*)(void*)VokGetAttributeInherited(e, kContext) : nullptr;
  return c && c->magic == kMagic ? c : nullptr;
}

// A language other than ENGLISH gives the Portuguese text. A null or unlisted key gives null.
const char* label(const char* key) {
  struct Label {
    const char *key, *portuguese, *english;
  };
  static const Label labels[] = {
      {"red", "Verm", "Red"},
      {"green", "Verde", "Green"},
      {"blue", "Azul", "Blue"},
      {"hue", "Matiz", "Hue"},
      {"lum", "Lum", "Lum"},
      {"ok", "Ok", "Ok"},
      {"sat", "Sat", "Sat"},
      {"cancel", "Cancelar", "Cancel"},
      {"colorsel", "Sele\xe7\xe3o de cor", "Color selection"},
  };
  const bool english = vokctlIs(VokGetLanguage(), "ENGLISH");
  for (const Label& l : labels)
    if (key && strcmp(l.key, key) == 0) return english ? l.english : l.portuguese;
  return nullptr;
}

// ---- Model ----

void hlsFromRgb(VokGetColorContext* c) {
  vokcolorBytesToHls(c->red, c->green, c->blue, &c->hue, &c->lightness, &c->saturation);
}
void rgbFromHls(VokGetColorContext* c) {
  vokcolorHlsToBytes(c->hue, c->lightness, c->saturation, &c->red, &c->green, &c->blue);
}

// Fills the planes with the current bytes, then writes the one-pixel frame over them. It draws
// nothing; callers that want the change on screen call repaint afterwards.
void fillPreview(VokGetColorContext* c) {
  for (int i = 0; i < kW * kH; i++) {
    c->previewRed[i] = c->red;
    c->previewGreen[i] = c->green;
    c->previewBlue[i] = c->blue;
  }
  auto put = [c](int i, const unsigned char* colour) {
    c->previewRed[i] = colour[0];
    c->previewGreen[i] = colour[1];
    c->previewBlue[i] = colour[2];
  };
  // The order of the three edge steps settles the corners. Pixel 3999, the end of the last row, is
  // first dark and then light from the column loop; pixel 0 is first dark and then light from the
  // final row loop.
  for (int x = 0; x < kW; x++)
    put((kH - 1) * kW + x, dark);
  for (int y = 0; y < kH; y++) {
    put(y * kW, dark);
    put(y * kW + kW - 1, light);
  }
  for (int x = 0; x < kW; x++)
    put(x, light);
  // Must come after the frame is written: the mapping gives pixels that equal a reserved colour
  // exactly that colour's own slot, which keeps the edges out of the diffusion when those colours
  // are set.
  if (lowColour)
    vokcolorToPaletteIndex(kW, kH, c->previewRed, c->previewGreen, c->previewBlue, c->previewIndex);
}

// Reached from the edits as well as from the canvas callback, so it may run before there is a
// window; it then returns with the planes ready for a later call. The canvas active on entry is
// made active again, but if there was none the preview's canvas stays active.
void repaint(VokGetColorContext* c) {
  if (!c->canvas && c->preview && vokctlHasWindow(c->preview))
    c->canvas = rzCreateCanvas(rzContextVokCanvas(), c->preview);
  if (!c->canvas) return;
  RzCanvas* previous = rzActiveCanvas();
  rzActivate(c->canvas);
  if (rzGetColorPlanes() > 15) {
    lowColour = 0;
  } else {
    rzPalette(paletteCount, palette, 1);
    // Until now the index plane has been left alone, so it is computed once here before it is
    // drawn. From then on fillPreview keeps it current.
    if (!lowColour) {
      lowColour = 1;
      fillPreview(c);
    }
  }
  if (lowColour)
    rzPutImageRectMap(kW, kH, c->previewIndex, palette, 0, 0, kW, kH, 0, kW - 1, 0, kH - 1);
  else
    rzPutImageRectRGB(kW, kH, c->previewRed, c->previewGreen, c->previewBlue, 0, 0, kW, kH, 0,
                      kW - 1, 0, kH - 1);
  if (previous && previous != c->canvas) rzActivate(previous);
}

void setValue(VokGetColorContext* c, VokElement* field, double v) {
  snprintf(c->textBuffer, sizeof c->textBuffer, "%3.2f", v);
  VokSetAttributeCopy(field, "VALUE", c->textBuffer);
}
// Writes only on a difference, so a field that already reads as v keeps its text and is not set
// again.
void setInt(VokGetColorContext* c, VokElement* field, int v) {
  if (VokGetAttributeInt(field, "VALUE") == v) return;
  snprintf(c->textBuffer, sizeof c->textBuffer, "%d", v);
  VokSetAttributeCopy(field, "VALUE", c->textBuffer);
}
// The field holds two decimals, so a value such as 1/3 differs from the 0.33 read back and is
// written again with the same text.
void setReal(VokGetColorContext* c, VokElement* field, float v) {
  if (VokGetAttributeFloat(field, "VALUE") != v) setValue(c, field, v);
}

void showRgb(VokGetColorContext* c) {
  setInt(c, c->redText, c->red);
  setInt(c, c->greenText, c->green);
  setInt(c, c->blueText, c->blue);
}
// The hue is cut to whole degrees, so 359.7 shows as 359 and stays within the hue mask.
void showHls(VokGetColorContext* c) {
  setInt(c, c->hueText, (int)c->hue);
  setReal(c, c->lumText, c->lightness);
  setReal(c, c->satText, c->saturation);
}
void setBrowser(VokGetColorContext* c) {
  snprintf(c->textBuffer, sizeof c->textBuffer, "%3d %3d %3d", c->red, c->green, c->blue);
  VokSetAttribute(c->browser, "RGB", c->textBuffer);
}

// Loads a starting colour into the model, browser, fields and planes. Drawing is left to the
// repaint callback.
void setColor(VokGetColorContext* c, unsigned char r, unsigned char g, unsigned char b) {
  c->red = r, c->green = g, c->blue = b;
  setBrowser(c);
  // Gives the fields a number first, since setInt and setReal compare with what the field reads as
  // and skip an equal value. A component of 0 thus still shows "0".
  for (VokElement* f : {c->hueText, c->redText, c->greenText, c->blueText})
    VokSetAttribute(f, "VALUE", "0");
  VokSetAttribute(c->lumText, "VALUE", "0.0");
  VokSetAttribute(c->satText, "VALUE", "0.0");
  hlsFromRgb(c);
  showRgb(c);
  showHls(c);
  fillPreview(c);
  // Cleared before the popup, so that a dialog closed without OK counts as cancelled.
  c->okFlag = 0;
}

// ---- Handlers ----

int onOk(VokElement* e) {
  if (VokGetColorContext* c = contextOf(e)) c->okFlag = 1;
  return VOK_CLOSE;
}
int onCancel(VokElement* e) {
  if (VokGetColorContext* c = contextOf(e)) c->okFlag = 0;
  return VOK_CLOSE;
}

// Takes the three values as typed and derives the bytes: 120, 0.5 and 1 give 0, 255, 0. The hue,
// lightness and saturation fields are not rewritten, because deriving them back from truncated
// bytes could alter what was typed; for a grey it would reset the hue to 0.
int onHlsEnter(VokElement* e, int) {
  VokGetColorContext* c = contextOf(e);
  if (!c) return VOK_DEFAULT;
  c->hue = VokGetAttributeFloat(c->hueText, "VALUE");
  c->lightness = VokGetAttributeFloat(c->lumText, "VALUE");
  c->saturation = VokGetAttributeFloat(c->satText, "VALUE");
  rgbFromHls(c);
  fillPreview(c);
  repaint(c);
  showRgb(c);
  setBrowser(c);
  return VOK_DEFAULT;
}

// The mirror of onHlsEnter: the bytes lead, and only the other three fields are rewritten.
int onRgbEnter(VokElement* e, int) {
  VokGetColorContext* c = contextOf(e);
  if (!c) return VOK_DEFAULT;
  auto read = [](VokElement* f) {
    const int v = VokGetAttributeInt(f, "VALUE");
    // Limited before the cast, which would otherwise wrap: 300 becomes 255, not 44.
    return (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v);
  };
  c->red = read(c->redText);
  c->green = read(c->greenText);
  c->blue = read(c->blueText);
  hlsFromRgb(c);
  fillPreview(c);
  repaint(c);
  showHls(c);
  setBrowser(c);
  return VOK_DEFAULT;
}

// Serves both dragging and the final change. It does not call setBrowser, because the browser is
// where the colour came from.
int onBrowserChange(VokElement* e, unsigned char r, unsigned char g, unsigned char b) {
  VokGetColorContext* c = contextOf(e);
  if (!c) return VOK_DEFAULT;
  c->red = r, c->green = g, c->blue = b;
  hlsFromRgb(c);
  showRgb(c);
  showHls(c);
  fillPreview(c);
  repaint(c);
  return VOK_DEFAULT;
}

int onRepaint(VokElement* e, double, double) {
  if (VokGetColorContext* c = contextOf(e)) repaint(c);
  return VOK_DEFAULT;
}

// Creates the canvas as soon as the preview has a window; repaint does the same if this has not
// happened by then.
int onMap(VokElement* e) {
  VokGetColorContext* c = contextOf(e);
  if (c && !c->canvas && vokctlHasWindow(e)) c->canvas = rzCreateCanvas(rzContextVokCanvas(), e);
  return VOK_DEFAULT;
}

// ---- Layout ----

VokElement* fill(const char* size = nullptr) {
  VokElement* f = VokCreateFill();
  if (f && size) VokSetAttribute(f, "SIZE", size);
  return f;
}

// Returns the box of label and text for the layout and hands the text itself out through out, for
// later reads and writes. The one handler runs on Enter and on loss of focus, so a typed value is
// applied either way.
VokElement* field(const char* labelKey, const char* handler, const char* mask, VokElement** out) {
  VokElement* text = VokCreateText("do_nothing");
  char attrs[160];
  snprintf(attrs, sizeof attrs, "SIZE = 34x12,K_CR = %s,KILLFOCUS_CB = %s,K_ANY = do_nothing",
           handler, handler);
  VokSetAttributes(text, attrs);
  VokMaskSet(text, mask, 0, 0);
  *out = text;
  VokElement* name = VokCreateLabel(label(labelKey));
  VokSetAttribute(name, "SIZE", "28");
  VokElement* box = VokCreateHbox(name, text, nullptr);
  VokSetAttribute(box, "ALIGNMENT", "ACENTER");
  return box;
}

// Builds the tree and records in c the elements the handlers need. The context is not attached
// here; VokGetColor does that with the root it gets back.
VokElement* layout(VokGetColorContext* c) {
  VokElement* ok = VokCreateButton(label("ok"), "vok_hls_ok_cb");
  VokSetAttribute(ok, "SIZE", "45");
  VokElement* cancel = VokCreateButton(label("cancel"), "vok_hls_cancel_cb");
  VokSetAttribute(cancel, "SIZE", "45");
  // These names must match the DEFAULTENTER and DEFAULTESC values that VokGetColor sets on the
  // dialog.
  VokSetName("VokGetColorOkButton", ok);
  VokSetName("VokGetColorCancelButton", cancel);

  c->browser = VokCreateColorBrowser();
  VokSetAttributes(c->browser, "CHANGE_CB = vok_hls_change_cb,DRAG_CB = vok_hls_drag_cb");

  c->preview = VokCreateCanvas("vok_c_repaint_cb");
  char attrs[128];
  // Fixed at the planes' own size, without border or expansion, so that one plane entry covers one
  // pixel.
  snprintf(attrs, sizeof attrs, "RASTERSIZE=%dx%d,BORDER = NO,EXPAND = NO,MAP_CB = vok_c_map_cb",
           kW, kH);
  VokSetAttributes(c->preview, attrs);

  VokElement* red = field("red", "vok_rgb_k_cr", kRgbMask, &c->redText);
  VokElement* green = field("green", "vok_rgb_k_cr", kRgbMask, &c->greenText);
  VokElement* blue = field("blue", "vok_rgb_k_cr", kRgbMask, &c->blueText);
  VokElement* hue = field("hue", "vok_hls_k_cr", kHueMask, &c->hueText);
  VokElement* lum = field("lum", "vok_hls_k_cr", kUnitMask, &c->lumText);
  VokElement* sat = field("sat", "vok_hls_k_cr", kUnitMask, &c->satText);

  VokElement* rgb = VokCreateVbox(red, fill("2"), green, fill("2"), blue, nullptr);
  VokElement* hls = VokCreateVbox(hue, fill("2"), lum, fill("2"), sat, nullptr);
  VokElement* fields = VokCreateHbox(rgb, fill("8"), hls, fill("5"), nullptr);
  VokElement* buttons = VokCreateHbox(fill(), ok, fill("5"), cancel, fill(), nullptr);
  VokElement* right = VokCreateVbox(
      fields, fill(), VokCreateHbox(fill(), c->preview, fill(), nullptr), fill(), buttons, nullptr);
  VokElement* main = VokCreateHbox(fill("5"), c->browser, fill("10"), right, nullptr);
  return VokCreateVbox(fill("5"), main, fill("5"), nullptr);
}

} // namespace

// Must run after the cube and the reserved colours are chosen: the palette count and the two edge
// colours are copied here, and later changes to them are not picked up. With the 125 cube the
// count is 129 and the reserved slots start at 125.
void vokgetcolorOpen(void) {
  vokcolorPaletteInfo(&palette, &paletteCount);
  long* reserved = nullptr;
  int count = 0;
  vokcolorReservedSlots(&reserved, &count);
  // Slots: background, light, dark.
  if (reserved) {
    rzDecodeColor(reserved[1], &light[0], &light[1], &light[2]);
    rzDecodeColor(reserved[2], &dark[0], &dark[1], &dark[2]);
  }
  // The names are the ones layout writes into the elements' attributes and must stay equal to
  // them.
  vokctlRegister("vok_hls_k_cr", onHlsEnter);
  vokctlRegister("vok_rgb_k_cr", onRgbEnter);
  vokctlRegister("vok_hls_drag_cb", onBrowserChange);
  vokctlRegister("vok_hls_change_cb", onBrowserChange);
  vokctlRegister("vok_c_repaint_cb", onRepaint);
  vokctlRegister("vok_c_map_cb", onMap);
  vokctlRegister("vok_hls_ok_cb", onOk);
  vokctlRegister("vok_hls_cancel_cb", onCancel);
}

// The three pointers carry the starting colour in and, after OK, the chosen one out. The result is
// 1 for OK and 0 for any other close; failures return what bvFail gives.
int VokGetColor(int x, int y, unsigned char* r, unsigned char* g, unsigned char* b) {
  bvReasonClear(BV_REASON_CONTROLS);
  if (!r || !g || !b) return bvFail(BV_REASON_CONTROLS, 0, "no place for the colour");
  // Zeroed memory matters: the null checks on browser, preview and canvas below and in repaint
  // rely on it.
  auto* c = (VokGetColorContext*)calloc(1, sizeof(VokGetColorContext));
  if (!c) return bvFail(BV_REASON_CONTROLS, 0, "the colour dialog cannot be made (no memory)");
  c->magic = kMagic;
  VokElement* root = layout(c);
  if (!root || !c->browser || !c->preview) {
    if (root) VokDestroy(root);
    free(c);
    // The browser's class missing is the likely cause; else memory.
    return bvFail(BV_REASON_CONTROLS, 0,
                  vokClassFind("colorbrowser")
                      ? "the colour dialog cannot be made (no memory)"
                      : "the colour dialog cannot be made (VokControlsOpen was not called)");
  }
  VokSetAttributeRaw(root, kContext, c);
  VokElement* dialog = VokCreateDialog(root);
  if (!dialog) {
    VokDestroy(root);
    free(c);
    return bvFail(BV_REASON_CONTROLS, 0, "the colour dialog cannot be made (no memory)");
  }
  VokSetAttribute(dialog, "TITLE", label("colorsel"));
  VokSetAttributes(dialog, "RESIZE = NO,MAXBOX = NO,DEFAULTENTER = VokGetColorOkButton,"
                           "DEFAULTESC = VokGetColorCancelButton");
  if (const char* parent = VokGetGlobal("PARENTDIALOG"))
    VokSetAttributeCopy(dialog, "PARENTDIALOG", parent);
  VokMap(dialog);
  setColor(c, *r, *g, *b);
  VokPopup(dialog, x, y);
  if (c->okFlag == 1) {
    *r = c->red;
    *g = c->green;
    *b = c->blue;
  }
  // Kept aside because c is freed before the return.
  const int result = c->okFlag;
  if (c->canvas) {
    // repaint can leave this canvas active, so it is released before it is killed.
    if (rzActiveCanvas() == c->canvas) rzActivate(nullptr);
    rzKillCanvas(c->canvas);
  }
  // The tree still holds the raw pointer to c, so it is destroyed before c is freed.
  VokDestroy(dialog);
  free(c);
  return result;
}
