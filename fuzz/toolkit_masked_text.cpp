// Key and character sequences typed into masked text controls: the first
// line of the input is the mask, the rest drives the controls byte by byte
// (a key press, a character, a paste, a caret move, a focus change or a
// callback answer), into a text with ACTION, one without and a multiline,
// on the headless screen, with no sanitizer report, hang or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/testing.h"
#include "toolkit/vok_driver.h"
#include "toolkit/win/driver.h"
#include "toolkit/win/text_mask.h"

namespace {

int answer = VOK_DEFAULT;

int textCb(VokElement*, int, char* now) {
  if (!now) abort();
  return answer;
}

struct Record {
  VokTextMaskNode* chain;
  int state;
};

const int keys[] = {VK_LEFT,   VK_RIGHT,  VK_HOME,    VK_END,  VK_DELETE, VK_BACK,
                    VK_RETURN, VK_ESCAPE, VK_UP,      VK_DOWN, VK_PRIOR,  VK_NEXT,
                    VK_TAB,    VK_SHIFT,  VK_CONTROL, '1',     'A',       VK_SPACE};
const int answers[] = {VOK_DEFAULT, VOK_IGNORE, VOK_CLOSE, VOK_PASS_ON, 'x', '7', 0, 300};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t eol = input.find('\n');
  std::string pattern = input.substr(0, eol == std::string::npos ? input.size() : eol);
  std::string script = eol == std::string::npos ? std::string() : input.substr(eol + 1);
  if (script.size() > 400) script.resize(400);

  bvTestReset();
  vokDriverInstall(nullptr);
  if (VokOpen() != 0) return 0;
  VokRegisterFunction("text", vokFn(&textCb));
  VokElement* a = VokCreateText("text");
  VokElement* b = VokCreateText(nullptr);
  VokElement* m = VokCreateMultiline("text");
  for (VokElement* t : {a, b, m})
    VokSetAttributes(t, "RASTERSIZE=120x40");
  VokElement* d = VokCreateDialog(VokCreateVbox(a, b, m, nullptr));
  Record ra{vokTextMaskCompile(pattern.c_str()), 0}, rb{vokTextMaskCompile(pattern.c_str()), 0};
  VokShowAt(d, 10, 10);
  VokSetAttributeRaw(a, "__VOKWIN_TXTINFO__", &ra);
  VokSetAttributeRaw(b, "__VOKWIN_TXTINFO__", &rb);
  VokElement* targets[] = {a, b, m};
  HWND focus = vokwinWindowOf(a);
  SetFocus(focus);
  for (std::size_t i = 0; i < script.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(script[i]);
    unsigned op = c >> 5, arg = c & 31u;
    switch (op) {
    case 0: bvTestKeyPress(keys[arg % (sizeof keys / sizeof keys[0])]); break;
    case 1:
    case 2:
    case 3: SendMessageA(focus, WM_CHAR, static_cast<WPARAM>(c), 0); break;
    case 4: SendMessageA(focus, arg & 1 ? WM_PASTE : WM_CUT, 0, 0); break;
    case 5: SendMessageA(focus, EM_SETSEL, arg % 7, (arg >> 2) % 9); break;
    case 6:
      focus = vokwinWindowOf(targets[arg % 3]);
      SetFocus(focus);
      break;
    default: answer = answers[arg % (sizeof answers / sizeof answers[0])]; break;
    }
    VokFlushEvents();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  VokSetAttributeRaw(a, "__VOKWIN_TXTINFO__", nullptr);
  VokSetAttributeRaw(b, "__VOKWIN_TXTINFO__", nullptr);
  VokDestroy(d);
  vokTextMaskNodeFree(ra.chain);
  vokTextMaskNodeFree(rb.chain);
  VokClose();
  vokwinTextReset();
  answer = VOK_DEFAULT;
  return 0;
}
