// Keys as a display's keyboard layout types them: TranslateMessage gives
// the characters the layout and its input method said a key typed (a
// French key, a dead key that types nothing, a composed letter on a key of
// its own), the control characters as the keys say on every layout, and a
// character the code page cannot hold as WM_UNICHAR, which a text control
// refuses with a beep.
#include <string>
#include <vector>

#include "tests/platform/ctl_fixture.h"

namespace {

class TypedKeys : public ControlTest {
protected:
  // The character messages the focused parent got, as (message, code).
  std::vector<std::pair<UINT, WPARAM>> characters() const {
    std::vector<std::pair<UINT, WPARAM>> out;
    for (const Recorded& r : rec.log)
      if (r.hwnd == parent && (r.msg == WM_CHAR || r.msg == WM_SYSCHAR || r.msg == WM_UNICHAR))
        out.push_back({r.msg, r.wp});
    return out;
  }
  static std::string text(HWND e) {
    char buf[256] = {};
    GetWindowTextA(e, buf, sizeof buf);
    return buf;
  }
};

TEST_F(TypedKeys, TheLayoutsCharactersAreTyped) {
  using Chars = std::vector<std::pair<UINT, WPARAM>>;
  struct Case {
    const char* what;
    int vk;
    std::u32string typed;
    int modifier; // held around the key, or 0
    Chars want;
  };
  const Case cases[] = {
      {"French e acute on the 2 key", '2', U"\u00E9", 0, {{WM_CHAR, 0xE9}}},
      {"a letter of the layout", 'Q', U"a", 0, {{WM_CHAR, 'a'}}},
      {"a dead key types nothing", VK_OEM_4, U"", 0, {}},
      {"the composed letter, on no key", VK_PACKET, U"\u00EA", 0, {{WM_CHAR, 0xEA}}},
      {"two characters of one sequence", VK_PACKET, U"^x", 0, {{WM_CHAR, '^'}, {WM_CHAR, 'x'}}},
      {"beyond the code page", 'E', U"\u20AC", 0, {{WM_UNICHAR, 0x20AC}}},
      {"Enter", VK_RETURN, U"\r", 0, {{WM_CHAR, '\r'}}},
      {"Backspace", VK_BACK, U"\b", 0, {{WM_CHAR, '\b'}}},
      {"Delete types no DEL", VK_DELETE, U"\x7F", 0, {}},
      {"Control with a letter of the layout", 'A', U"\x01", VK_CONTROL, {{WM_CHAR, 0x01}}},
      {"Control with e acute types nothing", '2', U"\u00E9", VK_CONTROL, {}},
      {"Alt with a letter", 'F', U"f", VK_MENU, {{WM_SYSCHAR, 'f'}}},
  };
  SetFocus(parent);
  bvTestPump();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rec.log.clear();
    if (c.modifier) bvTestKey(c.modifier, true);
    bvTestTypedKeyPress(c.vk, c.typed);
    if (c.modifier) bvTestKey(c.modifier, false);
    bvTestPump();
    EXPECT_EQ(c.want, characters());
  }
  // A key with nothing said of what it typed (a test's, a program's own)
  // types as the US layout: Shift+2 is '@'.
  rec.log.clear();
  press('2', false, true);
  EXPECT_EQ((Chars{{WM_CHAR, '@'}}), characters());
}

TEST_F(TypedKeys, ATextControlHoldsTheCodePageAndRefusesTheRestAudibly) {
  HWND e = make("EDIT", "", WS_BORDER, 10, 10, 200, 20, 3);
  SetFocus(e);
  bvTestPump();
  for (char32_t c : std::u32string(U"caf\u00E9 \u00E7a \u00E0"))
    bvTestTypedKeyPress('A', std::u32string(1, c));
  bvTestPump();
  EXPECT_EQ("caf\xE9 \xE7"
            "a \xE0",
            text(e));
  const int beeps = bvTestBeeps();
  bvTestTypedKeyPress('E', U"\u20AC");
  bvTestTypedKeyPress('E', U"\u0103");
  bvTestPump();
  EXPECT_EQ("caf\xE9 \xE7"
            "a \xE0",
            text(e))
      << "nothing typed in its place";
  EXPECT_EQ(beeps + 2, bvTestBeeps());
  // Asked whether it takes WM_UNICHAR, it says so; a Latin-1 one is typed.
  EXPECT_EQ(TRUE, SendMessageA(e, WM_UNICHAR, UNICODE_NOCHAR, 0));
  SendMessageA(e, WM_UNICHAR, 0xFC, 0);
  EXPECT_EQ("caf\xE9 \xE7"
            "a \xE0\xFC",
            text(e));
}

} // namespace
