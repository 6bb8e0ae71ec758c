// Random commands and input for the matrix: each step sets one of the
// matrix's attributes to a hostile value (shape, cells, sizes, marks, focus,
// origin, editing, colours), or hands a key, a click, a drag, a scroll-bar
// code, a focus change or a key in the editor to the matrix's handlers as
// the driver would, on the headless screen; after each step the record's
// invariants must hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "controls/controls.h"
#include "controls/matrix/matrix.h"
#include "controls/matrix/matrix_internal.h"
#include "platform/testing.h"
#include "toolkit/vok_driver.h"
#include "toolkit/win/driver.h"

namespace {

// A step picks an entry as byte % 41, so byte 41 selects NUMLIN again. Adding or moving an entry
// changes what saved inputs do.
const char* const names[] = {
    "NUMLIN",       "NUMCOL",     "ADDLIN",     "DELLIN",     "ADDCOL",  "DELCOL",     "1:1",
    "2:3",          "0:1",        "1:0",        "0:0",        "VALUE",   "WIDTH1",     "WIDTH0",
    "HEIGHT0",      "HEIGHT2",    "WIDTHDEF",   "HEIGHTDEF",  "MARKED",  "MARK_MODE",  "AREA",
    "MULTIPLE",     "FOCUS_CELL", "ORIGIN",     "EDIT_MODE",  "CARET",   "SELECTION",  "REDRAW",
    "ACTIVELIN1",   "ACTIVECOL2", "BGCOLOR1:1", "FGCOLOR*:2", "FONT2:*", "ALIGNMENT1", "ACTIVE",
    "RESIZEMATRIX", "HIDEFOCUS",  "FRAMECOLOR", "BGCOLOR",    "CURSOR",  "RASTERSIZE"};
// Names and values are drawn independently, so a count may receive "text\nwith\nlines" and a cell
// may receive nullptr. Entries that suit one attribute are hostile to the others.
const char* const values[] = {nullptr,   "",       "0",      "1",          "2",
                              "-1",      "3-2",    "1-100",  "0-0",        "2--5",
                              "99999",   "1:1",    "2:3",    "0:0",        "*:2",
                              "3:*",     "YES",    "NO",     "CELL",       "LIN",
                              "COL",     "LINCOL", "L101",   "C1",         "10101",
                              "1",       "-500",   "100000", "2147483647", "-2147483648",
                              "255 0 0", "abc",    "C2:4",   "l1",         "L",
                              "300x100", "1x1",    "0x0",    "2x400",      "text\nwith\nlines"};
// Indexed with a literal % 4 in the main loop, so the list has to keep at least four entries.
const char* const sizes[] = {"300x100", "1x1", "2x400", "900x700"};
const int keys[] = {K_UP,  K_DOWN, K_LEFT,  K_RIGHT, K_HOME,  K_END, K_PGUP,  K_PGDN,
                    K_TAB, K_sTAB, K_CR,    K_sCR,   K_ESC,   K_DEL, K_SP,    'a',
                    '7',   '.',    K_cHOME, K_cEND,  K_sDOWN, K_sUP, K_cLEFT, K_cRIGHT};

// Hands out the input byte by byte. Once it is used up, next() returns 0 without moving the
// pointer, so a step that began on the last byte still finishes, with zeros for its remaining
// choices.
struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t next() {
    if (!n) return 0;
    n--;
    return *p++;
  }
};

// Aborts when the record contradicts itself. Lines and columns share one axis type, so both go
// through the same tests.
void check(VokMatrixData* m) {
  if (!m || !m->cells) return;
  for (const VokMatrixAxis* a : {&m->lines, &m->columns}) {
    // Room for at least one entry is required even when the count is 0.
    if (a->allocated < a->count || a->allocated < 1) abort();
    // With a count of 0 no index is valid, so first and last are tested only on a non-empty axis.
    // Only first has its lower bound tested; a negative last passes.
    if (a->count > 0 && (a->last >= a->count || a->first < 0 || a->first >= a->count)) abort();
    if (a->focus < 0 || (a->count > 0 && a->focus >= a->count)) abort();
    // Summed in 64 bits, since hostile sizes near the int limit would overflow an int. Sizes of
    // 30, 20 and 20 must give a totalSize of 70.
    int64_t total = 0;
    for (int i = 0; i < a->count; i++) {
      if (a->sizes[i] < 0) abort();
      total += a->sizes[i];
    }
    if (total != a->totalSize) abort();
  }
}

} // namespace

// Builds a small titled matrix in a shown dialog, then turns the input into steps. The focus is
// set before the first step, so key handlers start on a focused matrix.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bvTestReset();
  vokDriverInstall(nullptr);
  if (VokOpen() != 0) return 0;
  VokControlsOpen();
  VokElement* matrix = VokCreateMatrix(nullptr);
  VokSetAttribute(matrix, "NUMLIN", "4");
  VokSetAttribute(matrix, "NUMCOL", "3");
  VokSetAttribute(matrix, "RASTERSIZE", "300x120");
  VokSetAttribute(matrix, "0:1", "title");
  VokSetAttribute(matrix, "1:0", "line");
  VokElement* dialog = VokCreateDialog(matrix);
  VokMap(dialog);
  VokShow(dialog);
  bvTestPump();
  VokSetFocus(matrix);
  Reader in{data, size};
  // A step takes at least three bytes (the command, x and y) while they last. The cap bounds the
  // time of a run, and bytes after step 150 are ignored.
  for (int steps = 0; in.n && steps < 150; steps++) {
    const uint8_t op = in.next();
    VokMatrixData* m = vokmatrixData(matrix);
    std::string status = "  1   ";
    // x is even and runs from 0 to 510, y from 0 to 255, so points right of and below the initial
    // 300x120 matrix occur too. Both bytes are consumed even by commands that use no position.
    const int x = in.next() * 2, y = in.next();
    // The low three bits choose the command, and three of the eight values set attributes. The
    // high bits serve as flags within a case: 0x94 is case 4 with 0x10 and 0x80 set, a press of
    // button '3' with 'S' in the status.
    switch (op % 8) {
    case 0:
    case 1:
    case 2: {
      const char* name = names[in.next() % (sizeof names / sizeof *names)];
      const char* value = values[in.next() % (sizeof values / sizeof *values)];
      // Window sizes stay within what a screen holds: the window layer is
      // not what this target probes.
      if (std::string(name) == "RASTERSIZE") value = sizes[in.next() % 4];
      VokSetAttributeCopy(matrix, name, value);
      if (std::string(name) == "RASTERSIZE") {
        VokLayout(dialog);
        VokApplyPositions(dialog);
      }
      // The value read back is dropped; the call is there to run the getter on whatever state the
      // hostile value left.
      VokGetAttribute(matrix, name);
      break;
    }
    case 3:
      vokFnAs<VokKeypressCb>(VokFindFunction("vok_matrix_tecla"))(
          matrix, keys[in.next() % (sizeof keys / sizeof *keys)], 1);
      break;
    case 4: {
      status[0] = op & 0x10 ? 'S' : ' ';
      status[1] = op & 0x20 ? 'C' : ' ';
      status[5] = op & 0x40 ? 'D' : ' ';
      auto b = vokFnAs<VokButtonCb>(VokFindFunction("vok_matrix_botao"));
      b(matrix, op & 0x80 ? '3' : '1', 1, x, y, status.data());
      vokFnAs<VokMotionCb>(VokFindFunction("vok_matrix_move"))(matrix, x / 2, y + 7, status.data());
      // The release is that of button '1' even when the press was of '3', so a release without its
      // own press is covered as well.
      b(matrix, '1', 0, x / 2, y + 7, status.data());
      break;
    }
    case 5:
      // The positions are stored before the handler runs, so it finds new ones along with a scroll
      // code from 1 to 12.
      VokSetAttribute(matrix, "POSY", op & 0x10 ? "0.999" : "0.3");
      VokSetAttribute(matrix, "POSX", op & 0x10 ? "1" : "0.5");
      vokFnAs<VokScrollCb>(VokFindFunction("vok_matrix_scrollcb"))(matrix, 1 + in.next() % 12, 0,
                                                                   0);
      break;
    case 6:
      if (m && m->editing) {
        std::string text = "typed";
        vokFnAs<VokTextCb>(VokFindFunction("vok_matrix_textcb"))(
            m->editText, keys[in.next() % (sizeof keys / sizeof *keys)], text.data());
      } else {
        // With no cell being edited in the text field the key goes to the drop-down list, or to
        // the matrix itself if there is no record.
        vokFnAs<VokIntCb>(VokFindFunction("vok_matrix_drop_tecla"))(
            m ? m->editList : matrix, keys[in.next() % (sizeof keys / sizeof *keys)]);
      }
      break;
    case 7:
      if (op & 0x10)
        vokFnAs<VokIntCb>(VokFindFunction("vok_matrix_killfocus"))(matrix, 0);
      else
        vokFnAs<VokElementCb>(VokFindFunction("vok_matrix_getfocus"))(matrix);
      // Bit 0x20 is independent of bit 0x10, so the editor can lose the focus after the matrix
      // gained or lost it, whether or not an edit is open.
      if (m && (op & 0x20))
        vokFnAs<VokIntCb>(VokFindFunction("vok_matrix_edit_killfocus"))(m->editText, 0);
      break;
    }
    // The record is looked up again, not taken from m, which was read before the step ran.
    check(vokmatrixData(matrix));
  }
  VokDestroy(dialog);
  VokControlsClose();
  VokClose();
  return 0;
}
