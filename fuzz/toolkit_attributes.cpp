// Feeds attribute names and values to mapped elements of every type, then
// lays the dialog out again and reads every attribute of the driver's table
// back. Input: lines of "index NAME=value" (index picks the element; a
// missing "=" removes the attribute).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "toolkit/vok.h"
#include "toolkit/win/driver.h"

namespace {

// Used twice: a one-letter name in the input stands for one of the first 26 entries, and after the
// script every entry is read back from every element. Letters run from a for ACTIVE to z for
// SEPARATOR; later entries must be spelled out in the input. New names belong at the end, or the
// letters in saved inputs change meaning.
const char* const kNames[] = {"ACTIVE",
                              "BORDER",
                              "FGCOLOR",
                              "BGCOLOR",
                              "CONID",
                              "CURSOR",
                              "MENU",
                              "SIZE",
                              "TITLE",
                              "VALUE",
                              "VISIBLE",
                              "POSX",
                              "POSY",
                              "IMAGE",
                              "MASK",
                              "NC",
                              "APPEND",
                              "TIP",
                              "TABSIZE",
                              "CARET",
                              "INSERT",
                              "WINFONT",
                              "FONT",
                              "ICON",
                              "SELECTEDTEXT",
                              "SEPARATOR",
                              "TOPMOST",
                              "SELECTION",
                              "RASTERSIZE",
                              "ALIGNMENT",
                              "READONLY",
                              "FULLSCREEN",
                              "BRINGFRONT",
                              "TRAYIMAGE",
                              "TRAYTIP",
                              "TRAY",
                              "HIDETASKBAR",
                              "SHOWDROPDOWN",
                              "EXPAND",
                              "MARGIN",
                              "GAP",
                              "SHRINK",
                              "DRAWSIZE",
                              "X",
                              "Y",
                              "MULTIPLE",
                              "DROPDOWN",
                              "EDITBOX",
                              "VISIBLE_ITEMS",
                              "1",
                              "2",
                              "7"};

// Builds one dialog and returns its 19 elements in the order they were added, which is what the
// index in an input line refers to. The plain list is 0, the drop-down 1, the edit box list 2 and
// the dialog 18, since a container is added after its children. Siblings created inside one
// argument list have no fixed order between them in C++.
std::vector<VokElement*> build(VokElement** dialog) {
  std::vector<VokElement*> all;
  // Returns the element it records, so that creation calls can be nested and still be collected.
  auto add = [&all](VokElement* e) {
    all.push_back(e);
    return e;
  };
  VokElement* list = add(VokCreateList(""));
  VokSetAttribute(list, "1", "one");
  VokElement* drop = add(VokCreateList(""));
  // DROPDOWN and EDITBOX are set before the dialog is mapped, so that the three lists reach
  // mapping as different kinds of control.
  VokSetAttribute(drop, "DROPDOWN", "YES");
  VokElement* edit = add(VokCreateList(""));
  VokSetAttribute(edit, "EDITBOX", "YES");
  VokElement* a = add(VokCreateToggle("a", ""));
  VokElement* b = add(VokCreateToggle("b", ""));
  VokElement* radio = add(VokCreateRadio(add(VokCreateHbox(a, b, nullptr))));
  VokElement* z = add(VokCreateZbox(add(VokCreateLabel("z1")), add(VokCreateCanvas("")), nullptr));
  VokElement* frame = add(VokCreateFrame(
      add(VokCreateVbox(add(VokCreateButton("b", "")), add(VokCreateFill()), nullptr))));
  VokElement* box =
      add(VokCreateVbox(add(VokCreateText("")), add(VokCreateMultiline("")), list, drop, edit,
                        radio, z, frame, add(VokCreateLabel("l")), nullptr));
  *dialog = add(VokCreateDialog(box));
  return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool reset = false;
  // The platform state is reset only for the first input in the process; later inputs rely on the
  // destroy and close calls at the end.
  if (!reset) {
    bvTestReset();
    reset = true;
  }
  VokOpen();
  VokElement* dialog = nullptr;
  std::vector<VokElement*> all = build(&dialog);
  // Mapping comes before the script, so the attributes act on elements that already exist on the
  // platform rather than being merely stored for later.
  VokMap(dialog);
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t at = 0;
  int steps = 0;
  // At most 64 lines are applied, and a skipped line counts as well.
  while (at < input.size() && steps++ < 64) {
    size_t end = input.find('\n', at);
    // The last line needs no newline; at then becomes size + 1, which ends the loop.
    if (end == std::string::npos) end = input.size();
    std::string line = input.substr(at, end - at);
    at = end + 1;
    size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    // An index without digits reads as 0, and large ones wrap. The line "20 a=5" picks element 20
    // % 19 = 1, the drop-down list, and sets ACTIVE to "5".
    size_t index = static_cast<size_t>(strtoul(line.c_str(), nullptr, 10)) % all.size();
    std::string rest = line.substr(space + 1);
    size_t eq = rest.find('=');
    std::string name = rest.substr(0, eq);
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
      name = kNames[static_cast<size_t>(name[0] - 'a') % (sizeof kNames / sizeof kNames[0])];
    // "NAME" removes the attribute, whereas "NAME=" sets it to an empty text. The value points
    // into rest, which ends with this iteration, hence the copying setter.
    if (eq == std::string::npos)
      VokSetAttribute(all[index], name.c_str(), nullptr);
    else
      VokSetAttributeCopy(all[index], name.c_str(), rest.c_str() + eq + 1);
  }
  // The positions are computed first and applied second, so sizes and margins changed by the
  // script reach the mapped elements.
  VokLayout(dialog);
  VokApplyPositions(dialog);
  // The values are dropped: the reads are made for their own sake, including names that mean
  // nothing to a given element.
  for (VokElement* e : all)
    for (const char* n : kNames)
      VokGetAttribute(e, n);
  // Destroying the dialog takes its children with it, so the pointers in all are not used after
  // this; it must come before the toolkit is closed.
  VokDestroy(dialog);
  VokClose();
  return 0;
}
