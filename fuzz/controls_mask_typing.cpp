// Typing into masked text fields: the first bytes choose a mask (a pattern
// of a short list, an integer or a real range, with or without autofill and
// case), the rest are keystrokes (a character or Backspace or Delete, at a
// caret position) applied as the text element would apply them, then handed
// to the mask's edit callback with the text before the keystroke in VALUE
// and SELECTION; refused edits are undone, accepted ones kept.
#include <cstddef>
#include <cstdint>
#include <string>

#include "controls/controls.h"
#include "platform/testing.h"
#include "toolkit/vok_driver.h"
#include "toolkit/win/driver.h"

namespace {

const char* const patterns[] = {"/d/d:/d/d", "[+/-]?/d+",   "(ab|abc)*x", "/w+@/w+/./l+",
                                "a?b?c?d?",  "{/d+}-{/l+}", "[^a-f]+",    "(/d/d/d/.)+/d"};

int noteAction(VokElement*, int, char*) {
  return VOK_DEFAULT;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  bvTestReset();
  vokDriverInstall(nullptr);
  if (VokOpen() != 0) return 0;
  VokControlsOpen();
  VokRegisterFunction("f_action", vokFn(noteAction));
  VokElement* text = VokCreateText("f_action");
  const uint8_t kind = data[0], flags = data[1];
  const int autofill = flags & 1, casei = (flags >> 1) & 1;
  if (kind % 3 == 0)
    VokMaskSet(text, patterns[(kind / 3) % (sizeof patterns / sizeof *patterns)], autofill, casei);
  else if (kind % 3 == 1)
    VokMaskSetInt(text, autofill, (int8_t)flags * 1000, (int8_t)kind * 977);
  else
    VokMaskSetFloat(text, autofill, (int8_t)flags * 0.37f, (int8_t)kind * 1e6f);
  auto action = vokFnAs<VokTextCb>(VokFindFunction("vokmaskACTION"));
  std::string value;
  for (size_t i = 2; i + 1 < size; i += 2) {
    const uint8_t c = data[i];
    size_t caret = value.empty() ? 0 : data[i + 1] % (value.size() + 1);
    std::string next = value;
    int key = c;
    if (c == 1) {
      key = K_BS;
      if (caret == 0) continue;
      next.erase(caret - 1, 1);
    } else if (c == 2) {
      key = K_DEL;
      if (caret >= value.size()) continue;
      next.erase(caret, 1);
    } else {
      next.insert(caret, 1, (char)(c ? c : 'x'));
    }
    VokSetAttributeRawCopy(text, "VALUE", value.c_str());
    const std::string sel = std::to_string(caret + 1) + ":" + std::to_string(caret + 1);
    VokSetAttributeRawCopy(text, "SELECTION", sel.c_str());
    std::string passed = next;
    const int r = action(text, key, passed.data());
    if (r == VOK_DEFAULT) {
      const char* after = VokGetAttribute(text, "VALUE");
      value = after && value != after ? after : next;
    }
  }
  VokSetAttributeRawCopy(text, "VALUE", value.c_str());
  int n;
  double d;
  VokMaskCheck(text);
  VokMaskGetInt(text, &n);
  VokMaskGetDouble(text, &d);
  VokDestroy(text);
  VokControlsClose();
  VokClose();
  return 0;
}
