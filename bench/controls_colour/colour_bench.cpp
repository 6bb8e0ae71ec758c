// The colour browser beside GTK 3's GtkHSV (the same hue ring around a
// lightness/saturation triangle), both 181 x 181, each on a private Xvfb of
// its own: a
// drag once round the ring, every step moving the hue, drawing the new
// triangle and reporting the colour (ours through DRAG_CB, GtkHSV through
// "changed" after its colour is set and the widget drawn once, its frame
// clock held and its draws counted). Before timing,
// both sides show that they drew at the same size and reported one colour
// per step.
//
// And a masked text field beside std::regex: a 200-character text typed
// key by key, each key checked as the field checks it (the mask's edit
// callback with the text before the key in VALUE and SELECTION) or with
// std::regex_match of the same pattern; refused keys are dropped. Both
// sides must end with the same text and the same number of refusals.
#define GDK_DISABLE_DEPRECATION_WARNINGS
#include "bench/controls_gtk.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "bench/bench_agree.h"

namespace {

using bvbench_gtk::gtkDrawWindow;
using bvbench_gtk::gtkSettle;
using bvbench_gtk::Library;
using bvbench_gtk::settle;

constexpr int kSize = 181;
constexpr int kSteps = 72; // pointer positions of one drag round the ring

std::vector<uint8_t> two(int a, int b) {
  return {(uint8_t)(a & 0xFF), (uint8_t)(a >> 8), (uint8_t)(b & 0xFF), (uint8_t)(b >> 8)};
}

int changes = 0;
int noteColour(VokElement*, unsigned char, unsigned char, unsigned char) {
  changes++;
  return VOK_DEFAULT;
}

// The pointer on the marker circle at step i, hue i x 5 degrees from the
// right and not at its start, in the toolkit's coordinates (y down).
void ringPoint(int i, int* x, int* y) {
  const double a = (i % kSteps + 1) * (2 * M_PI / kSteps);
  *x = (int)std::lround(90 + 80 * std::cos(a));
  *y = 180 - (int)std::lround(90 + 80 * std::sin(a));
}

struct Ours {
  VokElement* dialog = nullptr;
  VokElement* browser = nullptr;
  Ours() {
    VokRegisterFunction("bench_colour", vokFn(noteColour));
    browser = VokCreateColorBrowser();
    VokSetAttribute(browser, "DRAG_CB", "bench_colour");
    dialog = VokCreateDialog(browser);
    // In the corner, away from the server's pointer at the screen's centre,
    // whose own motion events would add to the drag's.
    VokShowAt(dialog, 0, 0);
    settle();
    vokFnAs<VokCanvasActionCb>(VokFindFunction("vok_hls_repaint_cb"))(browser, 0, 0);
    settle();
  }
  ~Ours() {
    VokDestroy(dialog);
    settle();
  }
  std::vector<uint8_t> size() const {
    RECT r{};
    GetClientRect((HWND)(const void*)VokGetAttribute(browser, "WID"), &r);
    return two(r.right, r.bottom);
  }
  std::vector<uint8_t> drag() {
    char status[] = "  1  ";
    auto button = vokFnAs<VokButtonCb>(VokFindFunction("vok_hls_button_cb"));
    auto motion = vokFnAs<VokMotionCb>(VokFindFunction("vok_hls_motion_cb"));
    changes = 0;
    int x, y;
    ringPoint(kSteps - 1, &x, &y);
    button(browser, '1', 1, x, y, status);
    for (int i = 0; i < kSteps; i++) {
      ringPoint(i, &x, &y);
      motion(browser, x, y, status);
      settle();
    }
    button(browser, '1', 0, x, y, status);
    return two(changes, 0);
  }
};

struct Gtk {
  GtkWidget* window = nullptr;
  GtkWidget* hsv = nullptr;
  Gtk() {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    hsv = gtk_hsv_new();
    gtk_hsv_set_metrics(GTK_HSV(hsv), kSize, 18);
    gtk_container_add(GTK_CONTAINER(window), hsv);
    bvbench_gtk::gtkCountDraws(hsv);
    bvbench_gtk::gtkShowHeld(window);
    gtkSettle();
  }
  ~Gtk() {
    gtk_widget_destroy(window);
    gtkSettle();
  }
  // The ring's diameter, which GtkHSV's allocation exceeds by its focus
  // padding; the widget must have got at least that.
  std::vector<uint8_t> size() const {
    int size = 0, ring = 0;
    gtk_hsv_get_metrics(GTK_HSV(hsv), &size, &ring);
    if (gtk_widget_get_allocated_width(hsv) < size || gtk_widget_get_allocated_height(hsv) < size)
      return two(0, 0);
    return two(size, size);
  }
  // One synchronous draw of the widget onto its X window.
  void draw() { gtkDrawWindow(window); }
  static void counted(GtkHSV*, gpointer) { changes++; }
  std::vector<uint8_t> drag() {
    // Off every step's hue: GtkHSV reports only colours that change.
    gtk_hsv_set_color(GTK_HSV(hsv), 0.5 / kSteps, 1.0, 1.0);
    changes = 0;
    const gulong id = g_signal_connect(hsv, "changed", G_CALLBACK(counted), nullptr);
    for (int i = 0; i < kSteps; i++) {
      const double h = std::fmod((i + 1) / (double)kSteps, 1.0);
      gtk_hsv_set_color(GTK_HSV(hsv), h, 1.0, 1.0);
      draw();
      gtkSettle();
    }
    g_signal_handler_disconnect(hsv, id);
    return two(changes, 0);
  }
};

bool browserAgrees(benchmark::State& state) {
  std::vector<uint8_t> oursSize, peerSize, oursDrag, peerDrag;
  {
    Library open;
    Ours o;
    oursSize = o.size();
    oursDrag = o.drag();
  }
  {
    Gtk g;
    peerSize = g.size();
    peerDrag = g.drag();
  }
  return bvbench::agree(state, "ring diameter", oursSize.data(), oursSize.size(), peerSize.data(),
                        peerSize.size(), 0) &&
         bvbench::agree(state, "colours reported by one drag", oursDrag.data(), oursDrag.size(),
                        peerDrag.data(), peerDrag.size(), 0);
}

void BM_BrowserRingDrag181_Ours(benchmark::State& state) {
  if (!browserAgrees(state)) return;
  Library open;
  Ours o;
  o.drag();
  for (auto _ : state)
    o.drag();
  state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_BrowserRingDrag181_GtkHSV(benchmark::State& state) {
  if (!browserAgrees(state)) return;
  Gtk g;
  g.drag();
  bvbench_gtk::drawsSeen = 0;
  for (auto _ : state)
    g.drag();
  if (!bvbench_gtk::gtkDrewOnceEach(state, int(state.iterations()) * kSteps)) return;
  state.SetItemsProcessed(state.iterations() * kSteps);
}

// ---- Typing into a masked field ----

const char* const kMask = "([a-z]|[0-9]| |,)*";
const char* const kRegex = "([a-z]|[0-9]| |,)*";

// 200 keys of words, digits and commas, every 25th an upper-case letter
// that the pattern refuses.
const std::string& keys() {
  static const std::string k = [] {
    const std::string words = "the quick brown fox, 42 jumps over 7 lazy dogs, ";
    std::string t;
    for (int i = 0; t.size() < 200; i++)
      t += i % 25 == 24 ? 'X' : words[i % words.size()];
    return t;
  }();
  return k;
}

struct Typed {
  std::string text;
  int refused = 0;
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> b(text.begin(), text.end());
    b.push_back((uint8_t)refused);
    return b;
  }
};

struct MaskedField {
  VokElement* text = nullptr;
  VokTextCb action = nullptr;
  MaskedField() {
    text = VokCreateText(nullptr);
    VokMaskSet(text, kMask, 0, 0);
    action = vokFnAs<VokTextCb>(VokFindFunction("vokmaskACTION"));
  }
  ~MaskedField() { VokDestroy(text); }
  Typed type() {
    Typed t;
    std::string candidate;
    char selection[16];
    VokSetAttributeRawCopy(text, "VALUE", "");
    for (char c : keys()) {
      snprintf(selection, sizeof selection, "%zu:%zu", t.text.size() + 1, t.text.size() + 1);
      VokSetAttributeRawCopy(text, "SELECTION", selection);
      candidate = t.text;
      candidate += c;
      if (action(text, (unsigned char)c, candidate.data()) == VOK_IGNORE) {
        t.refused++;
      } else {
        t.text += c;
        VokSetAttributeRawCopy(text, "VALUE", t.text.c_str());
      }
    }
    return t;
  }
};

Typed typeRegex(const std::regex& re) {
  Typed t;
  std::string candidate;
  for (char c : keys()) {
    candidate = t.text;
    candidate += c;
    if (std::regex_match(candidate, re))
      t.text += c;
    else
      t.refused++;
  }
  return t;
}

bool typingAgrees(benchmark::State& state) {
  Typed ours;
  {
    Library open;
    MaskedField f;
    ours = f.type();
  }
  const Typed peer = typeRegex(std::regex(kRegex));
  if (ours.refused != 8) {
    state.SkipWithError("the mask did not refuse the eight upper-case keys");
    return false;
  }
  const std::vector<uint8_t> a = ours.bytes(), b = peer.bytes();
  return bvbench::agree(state, "typed text and refusals", a.data(), a.size(), b.data(), b.size(),
                        0);
}

void BM_MaskTyping200_Ours(benchmark::State& state) {
  if (!typingAgrees(state)) return;
  Library open;
  MaskedField f;
  for (auto _ : state)
    benchmark::DoNotOptimize(f.type());
  state.SetItemsProcessed(state.iterations() * (int64_t)keys().size());
}

void BM_MaskTyping200_StdRegex(benchmark::State& state) {
  if (!typingAgrees(state)) return;
  const std::regex re(kRegex);
  for (auto _ : state)
    benchmark::DoNotOptimize(typeRegex(re));
  state.SetItemsProcessed(state.iterations() * (int64_t)keys().size());
}

} // namespace

int main(int argc, char** argv) {
  if (!bvbench_gtk::start("bench_controls_colour", &argc, argv)) return 1;
  benchmark::RegisterBenchmark("BM_BrowserRingDrag181_Ours", BM_BrowserRingDrag181_Ours)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_BrowserRingDrag181_GtkHSV", BM_BrowserRingDrag181_GtkHSV)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_MaskTyping200_Ours", BM_MaskTyping200_Ours)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_MaskTyping200_StdRegex", BM_MaskTyping200_StdRegex)
      ->Unit(benchmark::kMicrosecond);
  return bvbench_gtk::runAndStop();
}
