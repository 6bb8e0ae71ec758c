// Random attributes and input for the drawn controls: each command byte
// picks a control (valuator, gauge, dial, spin box, colour bar, tabs, split
// box) and an operation, an
// attribute from the controls' own lists with a hostile value, a size for
// the next layout, or an event handed to the control's handler as the
// driver would; the toolkit and controls run on the headless screen.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "controls/controls.h"
#include "platform/testing.h"
#include "toolkit/vok_driver.h"
#include "toolkit/win/driver.h"

namespace {

// An attribute is tried on whichever control the command byte picked, so a control also gets names
// that belong to another one.
const char* const names[] = {
    "VALUE",    "MIN",       "MAX",   "STEP",     "PAGESTEP", "SHOWTICKS",   "ACTIVE",
    "TYPE",     "DENSITY",   "UNIT",  "FGCOLOR",  "BGCOLOR",  "SHOW_TEXT",   "DASHED",
    "MARGIN",   "TEXT",      "FONT",  "WIN_FONT", "SPIN_CB",  "RASTERSIZE",  "TABTYPE",
    "TABSIZE",  "DIRECTION", "COLOR", "SIZE",     "REPAINT",  "FONT_ACTIVE", "WIN_FONT_INACTIVE",
    "ALIGNMENT"};
// The numbers include infinities, a NaN and both int limits. "f_page1" is the name given below to
// the second tab page, so an attribute that expects an element's name can get one that exists.
const char* const values[] = {nullptr,      "",
                              "0",          "1",
                              "-1",         "0.5",
                              "1e300",      "-1e300",
                              "nan",        "inf",
                              "YES",        "NO",
                              "VERTICAL",   "HORIZONTAL",
                              "CIRCULAR",   "DEGREES",
                              "2147483647", "-2147483648",
                              "255 0 0",    "1x1",
                              "0x0",        "24x28",
                              "6x20",       "8x8",
                              "300x40",     "HELVETICA_NORMAL_8",
                              "abc",        "TOP",
                              "BOTTOM",     "LEFT",
                              "RIGHT",      "NORTH",
                              "SOUTH",      "WEST",
                              "EAST",       "##$$@TABSNAME0",
                              "f_page1",    "2000",
                              "40x2000",    "ACENTER"};
const int keyCodes[] = {K_UP, K_DOWN, K_LEFT, K_RIGHT, K_HOME, K_END, K_PGUP, K_PGDN, K_TAB};

// Names of registered functions, looked up at each use. A nullptr means that the table offers no
// such event for the control, and the step then does nothing unless its case has another route.
struct Handlers {
  const char *button, *wheel, *key, *focus, *unfocus, *repaint;
};
// Length of both the handler table and the controls array, and the divisor that splits a command
// byte into control and operation.
constexpr int kControls = 7;
// In the order of the controls array: valuator, gauge, dial, spin box, colour bar, tabs, split
// box. The spin box's entry is empty because its arrows are driven through their own callbacks;
// the colour bar's leaves it attributes and, if it has a MOTION_CB, motions.
const Handlers handlers[kControls] = {
    {"vokvaluator_button", "vokvaluator_wheel", "vokvaluator_keypress", "vokvaluator_getfocus",
     "vokvaluator_killfocus", "vokvaluator_repaint"},
    {nullptr, nullptr, nullptr, nullptr, nullptr, "vokgaugeredraw"},
    {"vokctldialbutton", "vokctldialwheel", "vokctldialkeypress", "vokctldialgetfocus",
     "vokctldialkillfocus", "vokctldialredraw"},
    {},
    {},
    {"voktabs_button_cb", nullptr, nullptr, "voktabs_getfocus_cb", "voktabs_killfocus_cb",
     "voktabs_repaint_cb"},
    {"voksbox_button_cb", nullptr, nullptr, nullptr, "voksbox_killfocus_cb", nullptr}};

int noteValue(VokElement*, double) {
  return VOK_DEFAULT;
}
int noteSpin(VokElement*, int) {
  return VOK_DEFAULT;
}
int noteTab(VokElement*, VokElement*, VokElement*) {
  return VOK_DEFAULT;
}
// Refuses the change of tab, so the path where the old page has to stay current is run too.
int refuseTab(VokElement*, VokElement*, VokElement*) {
  return VOK_IGNORE;
}

// A null title leaves TABTITLE unset, which gives the tabs one page without a title.
VokElement* makePage(const char* title, const char* size) {
  VokElement* c = VokCreateCanvas(nullptr);
  VokSetAttribute(c, "RASTERSIZE", size);
  if (title) VokSetAttribute(c, "TABTITLE", title);
  return c;
}

// Reads as 0 once the input is used up, so a step can ask for more bytes than are left.
struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t next() {
    if (!n) return 0;
    n--;
    return *p++;
  }
  // A signed multiple of 3 from -384 to 381, for positions on either side of a control's edges.
  // Byte 200 is -56 as int8_t and gives -168.
  int small() { return (int8_t)next() * 3; }
};

} // namespace

// Puts one of each control in a single dialog, so that a size set on one also moves its neighbours
// at the next layout. The input is then read as a series of steps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bvTestReset();
  vokDriverInstall(nullptr);
  if (VokOpen() != 0) return 0;
  VokControlsOpen();
  VokRegisterFunction("f_value", vokFn(noteValue));
  VokRegisterFunction("f_spin", vokFn(noteSpin));
  VokRegisterFunction("f_tab", vokFn(noteTab));
  VokRegisterFunction("f_refuse", vokFn(refuseTab));
  // Slot 3 is a placeholder and slots 5 and 6 start as null. They are filled below, before the box
  // takes the controls in.
  VokElement* controls[kControls] = {VokCreateValuator("HORIZONTAL"), VokCreateGauge(),
                                     VokCreateDial("CIRCULAR"), nullptr, VokCreateColorbar()};
  controls[3] = VokCreateSpinbox(VokCreateText(nullptr));
  VokElement* page0 = makePage("First", "60x30");
  VokElement* page1 = makePage("A much longer second title", "20x20");
  VokSetName("f_page1", page1);
  VokElement* page2 = makePage(nullptr, "30x30");
  VokElement* page3 = makePage("Four", "30x30");
  controls[5] = VokCreateTabs(page0, page1, page2, page3, nullptr);
  controls[6] = VokCreateSbox(makePage(nullptr, "40x40"));
  VokElement* box = VokCreateVbox(controls[0], controls[1], controls[2], controls[3], controls[4],
                                  controls[5], controls[6], nullptr);
  VokElement* dialog = VokCreateDialog(box);
  // The callbacks are set on the dialog and not on each control.
  for (const char* cb : {"BUTTON_PRESS_CB", "MOUSEMOVE_CB", "BUTTON_RELEASE_CB"})
    VokSetAttribute(dialog, cb, "f_value");
  VokSetAttribute(dialog, "SPIN_CB", "f_spin");
  // The parity of the input's length decides for the whole run whether tab changes are accepted or
  // refused, without using up a byte.
  VokSetAttribute(dialog, "TABCHANGE_CB", size & 1 ? "f_refuse" : "f_tab");
  // The split box's bar gets the split box's events.
  VokElement* bar = VokNextChild(controls[6], VokNextChild(controls[6], nullptr));
  VokMap(dialog);
  VokShow(dialog);
  bvTestPump();
  Reader in{data, size};
  // Steps take from one byte upwards, depending on the operation. The cap keeps a long input from
  // making a slow run.
  for (int steps = 0; in.n && steps < 200; steps++) {
    const uint8_t op = in.next();
    // The remainder by 7 picks the control and the quotient modulo 8 the operation. Byte 100 gives
    // 100 % 7 = 2, the dial, and 100 / 7 = 14, 14 % 8 = 6, a focus change. The 56 pairs fit in a
    // byte, so each can be reached.
    const int which = op % kControls;
    VokElement* e = controls[which];
    const Handlers* h = which != 3 ? &handlers[which] : nullptr;
    // Events for the split box go to its bar, while its attributes and layout stay with the box in
    // e.
    VokElement* target = which == 6 ? bar : e;
    std::string status = "     ";
    switch ((op / kControls) % 8) {
    case 0:
    case 1: {
      const char* name = names[in.next() % (sizeof names / sizeof *names)];
      const char* value = values[in.next() % (sizeof values / sizeof *values)];
      // Passing nullptr gives the first child, and passing a child gives the one after it. This
      // walks to the spin box's second child and then to that one's first child, an arrow, which
      // takes the attributes in place of the box.
      if (which == 3) e = VokNextChild(VokNextChild(e, VokNextChild(e, nullptr)), nullptr);
      // A new size matters only once the dialog is laid out again, so the layout is run at once
      // and later events meet the new geometry.
      if (std::string(name) == "RASTERSIZE") {
        VokSetAttribute(e, name, value);
        VokLayout(dialog);
        VokApplyPositions(dialog);
      } else {
        VokSetAttributeCopy(e, name, value);
      }
      VokGetAttribute(e, name);
      break;
    }
    case 2:
      if (h && h->button) {
        status[0] = in.next() & 1 ? 'S' : ' ';
        // The fixed '1' stands in the status whichever button is drawn below, so the two may
        // disagree.
        status[2] = '1';
        if (in.next() & 1) status += 'D'; // a double click
        const int b = "123"[in.next() % 3];
        // A scroll button of the tabs may open the menu of titles: an
        // Escape waits for it, and whatever is left is delivered after.
        if (which == 5) bvTestKeyPress(VK_ESCAPE);
        // Moves the screen's pointer too, independently of the position handed to the handler, so
        // the two can differ.
        if (which == 6) bvTestMouseMove(in.small(), in.small());
        vokFnAs<VokButtonCb>(VokFindFunction(h->button))(target, b, in.next() & 1, in.small(),
                                                         in.small(), status.data());
        if (which == 5) bvTestPump();
      } else if (which == 3) {
        // The same walk as for attributes, except that a byte chooses between the first and the
        // second arrow.
        VokElement* spin = VokNextChild(e, VokNextChild(e, nullptr));
        VokElement* arrow =
            VokNextChild(spin, in.next() & 1 ? VokNextChild(spin, nullptr) : nullptr);
        status[0] = in.next() & 1 ? 'S' : ' ';
        status[1] = in.next() & 1 ? 'C' : ' ';
        // The handler's name is read from the arrow itself, and a name that is not registered
        // skips the call. Only presses are sent, at 0,0.
        const char* handler = VokGetAttribute(arrow, "BUTTON_CB");
        if (VokFunction f = VokFindFunction(handler))
          vokFnAs<VokButtonCb>(f)(arrow, '1', 1, 0, 0, status.data());
      }
      break;
    case 3:
      if (which == 6) bvTestMouseMove(in.small(), in.small());
      // Motion has no column in the table: the name is read from the element at this moment, so a
      // control without a MOTION_CB gets no motion.
      if (const char* m = VokGetAttribute(target, "MOTION_CB")) {
        if (VokFunction f = VokFindFunction(m)) {
          status[2] = in.next() & 1 ? '1' : ' ';
          vokFnAs<VokMotionCb>(f)(target, in.small(), in.small(), status.data());
        }
      }
      break;
    case 4:
      // Dividing by 7 as a float gives fractional turns in both directions, from about -55 to 54.
      // Byte 5 becomes 15 / 7, about 2.14.
      if (h && h->wheel)
        vokFnAs<VokWheelCb>(VokFindFunction(h->wheel))(e, (float)in.small() / 7, 0, 0,
                                                       status.data());
      break;
    case 5:
      // The tabs' key callback has another signature, without a press flag, and may be called on
      // the first page instead of on the tabs.
      if (which == 5) {
        vokFnAs<VokIntCb>(VokFindFunction("voktabs_k_any_cb"))(
            in.next() & 1 ? e : page0, keyCodes[in.next() % (sizeof keyCodes / sizeof *keyCodes)]);
      } else if (h && h->key)
        vokFnAs<VokKeypressCb>(VokFindFunction(h->key))(
            e, keyCodes[in.next() % (sizeof keyCodes / sizeof *keyCodes)], in.next() & 1);
      break;
    case 6:
      // GETFOCUS_CB takes the element, KILLFOCUS_CB the element and a 0.
      if (h) {
        // The byte is consumed first, even if neither handler exists. An odd byte for a control
        // with no focus handler falls through to the loss of focus, so the split box's bar gets
        // only that.
        if ((in.next() & 1) && h->focus)
          vokFnAs<VokElementCb>(VokFindFunction(h->focus))(target);
        else if (h->unfocus)
          vokFnAs<VokIntCb>(VokFindFunction(h->unfocus))(target, 0);
      }
      break;
    default:
      if (h && h->repaint) vokFnAs<VokCanvasActionCb>(VokFindFunction(h->repaint))(e, 0, 0);
      break;
    }
  }
  // Closing runs in the reverse order of opening: the elements first, then the controls, then the
  // toolkit.
  VokDestroy(dialog);
  VokControlsClose();
  VokClose();
  return 0;
}
