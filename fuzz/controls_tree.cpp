// Random command sequences for the tree: each command byte picks an
// attribute of the tree's own (with an id that may name no node and a
// hostile value), a press, release or motion at a point, a key, a scroll,
// a text-field event or a repaint, on a mapped tree on the headless screen.
// Callbacks answer from the input, and one of them deletes nodes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "controls/tree/tree.h"
#include "platform/testing.h"
#include "toolkit/vok_driver.h"
#include "toolkit/vok_keys.h"
#include "toolkit/win/driver.h"

namespace {

// Each name gets an entry of ids appended, so "DELNODE" and "3" make DELNODE3.
const char* const names[] = {
    "ADDLEAF",  "ADDBRANCH",   "DELNODE",   "NAME",       "COLOR",         "MARKED",     "VALUE",
    "STARTING", "DEPTH",       "STATE",     "IMAGE",      "IMAGEEXPANDED", "IMAGELEAF",  "CTRL",
    "SHIFT",    "ADDEXPANDED", "REDRAW",    "SHOWRENAME", "SHOWDRAGDROP",  "RASTERSIZE", "KIND",
    "PARENT",   "CARET",       "SELECTION", "POSY"};
// Mixes node kinds, states, marking commands, image names, sizes and numbers. They are paired with
// the names at random, so most of an attribute's values are not of the sort it expects.
const char* const values[] = {nullptr,    "",           "0",
                              "1",        "-1",         "99",
                              "YES",      "NO",         "SELECTED",
                              "CHILDREN", "MARKED",     "COLLAPSED",
                              "EXPANDED", "ROOT",       "LAST",
                              "NEXT",     "PREVIOUS",   "PGUP",
                              "PGDN",     "BLOCK",      "MARKALL",
                              "CLEARALL", "INVERTALL",  "INVERT2",
                              "IMGPAPER", "IMGBLANK",   "treeDragCursor",
                              "10 20 30", "2147483648", "1x1",
                              "300x120",  "40x400",     "0.5",
                              "1e300"};
// The empty entry leaves the name without an id. The others cover small ids that may or may not
// exist at that point, a negative one, one too large for 32 bits and one that is no number.
const char* const ids[] = {"", "0", "1", "2", "3", "5", "8", "-1", "99999999999", "x"};
const int keys[] = {K_CR,  K_F2,   K_LEFT, K_RIGHT, K_HOME, K_cHOME, K_sHOME, K_UP,  K_cUP,
                    K_sUP, K_PGUP, K_PGDN, K_END,   K_DOWN, K_cDOWN, K_sDOWN, K_cSP, 'a'};

// Shared by the main loop and the callbacks. It yields 0 when the input has run out, so a late
// callback still gets an answer.
struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t next() {
    if (!n) return 0;
    n--;
    return *p++;
  }
};
// Gives the callbacks the run's reader, as their signatures leave no room for it. It is null
// outside the main loop, and they then answer VOK_DEFAULT without reading.
Reader* input = nullptr;

// An odd byte refuses the selection. The byte comes from the same stream as the commands, so a
// callback that fires shifts the meaning of the bytes after it.
int answer(VokElement*, int, int) {
  return input && (input->next() & 1) ? VOK_IGNORE : VOK_DEFAULT;
}
// On byte 7 it deletes the children of node 0 while the tree is still inside the operation that
// called it, so the tree must not rely on nodes it looked up before the call. As 7 is odd, the
// operation is refused too.
int branchAnswer(VokElement* e, int) {
  const uint8_t b = input ? input->next() : 0;
  if (b == 7) VokSetAttribute(e, "DELNODE0", "CHILDREN");
  return b & 1 ? VOK_IGNORE : VOK_DEFAULT;
}
int any5(VokElement*, int, int, int, int) {
  return VOK_DEFAULT;
}
// Byte 9 deletes the selected node from within a rename or right-click callback, and being odd
// also returns VOK_IGNORE.
int textAnswer(VokElement* e, int, char*) {
  const uint8_t b = input ? input->next() : 0;
  if (b == 9) VokSetAttribute(e, "DELNODE", "SELECTED");
  return b & 1 ? VOK_IGNORE : VOK_DEFAULT;
}

} // namespace

// Shows a tree in a dialog, then reads the input as steps. Nodes come only from the tree's own
// creation and the ADD commands in the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bvTestReset();
  vokDriverInstall(nullptr);
  if (VokOpen() != 0) return 0;
  VokControlsOpen();
  VokRegisterFunction("f_sel", vokFn(answer));
  VokRegisterFunction("f_branch", vokFn(branchAnswer));
  VokRegisterFunction("f_drop", vokFn(any5));
  VokRegisterFunction("f_text", vokFn(textAnswer));
  VokElement* tree = VokCreateTree();
  VokSetAttribute(tree, "RASTERSIZE", "200x120");
  VokElement* dialog = VokCreateDialog(tree);
  // The callbacks are set on the dialog. Those with the same signature share a function, so
  // EXECUTELEAF_CB can delete nodes as well.
  VokSetAttribute(dialog, "SELECTION_CB", "f_sel");
  VokSetAttribute(dialog, "BRANCHOPEN_CB", "f_branch");
  VokSetAttribute(dialog, "BRANCHCLOSE_CB", "f_branch");
  VokSetAttribute(dialog, "DRAGDROP_CB", "f_drop");
  VokSetAttribute(dialog, "RENAME_CB", "f_text");
  VokSetAttribute(dialog, "RENAMENODE_CB", "f_text");
  VokSetAttribute(dialog, "RIGHTCLICK_CB", "f_text");
  VokSetAttribute(dialog, "EXECUTELEAF_CB", "f_branch");
  VokMap(dialog);
  VokShow(dialog);
  bvTestPump();
  Reader in{data, size};
  // Set only after the dialog is shown, so callbacks during mapping do not use up bytes.
  input = &in;
  // Taken once for the whole run, so the record has to stay at the same address through every
  // attribute and event below.
  VokTreeData* t = voktree::dataOf(tree);
  for (int steps = 0; in.n && steps < 300; steps++) {
    const uint8_t op = in.next();
    std::string status = "     ";
    switch (op % 8) {
    case 0:
    case 1:
    case 2: {
      std::string name = names[in.next() % (sizeof names / sizeof *names)];
      name += ids[in.next() % (sizeof ids / sizeof *ids)];
      const char* value = values[in.next() % (sizeof values / sizeof *values)];
      VokSetAttributeCopy(tree, name.c_str(), value);
      VokGetAttribute(tree, name.c_str());
      // Tests for a prefix, because the name may carry an id: RASTERSIZE3 leads to a layout as
      // well.
      if (name.rfind("RASTERSIZE", 0) == 0) {
        VokLayout(dialog);
        VokApplyPositions(dialog);
      }
      break;
    }
    case 3: {
      status[0] = in.next() & 1 ? 'S' : ' ';
      status[1] = in.next() & 1 ? 'C' : ' ';
      if (in.next() & 1) status += 'D';
      const int b = "13"[in.next() & 1];
      // x reaches 255 and y 129, both beyond the tree's initial 200x120. Whether this is a press
      // or a release is drawn apart, so a release can come with no press before it.
      const int x = in.next(), y = in.next() % 130;
      vokFnAs<VokButtonCb>(VokFindFunction("vok_tree_button"))(tree, b, in.next() & 1, x, y,
                                                               status.data());
      break;
    }
    case 4:
      vokFnAs<VokMotionCb>(VokFindFunction("vok_tree_motion"))(tree, in.next(), in.next(),
                                                               status.data());
      break;
    case 5:
      vokFnAs<VokIntCb>(VokFindFunction("vok_tree_key"))(
          tree, keys[in.next() % (sizeof keys / sizeof *keys)]);
      break;
    case 6: {
      char text[] = "renamed";
      // The rename field gets its events whether or not a rename is under way, so its handlers
      // must cope with having no node to rename.
      if (in.next() & 1)
        vokFnAs<VokTextCb>(VokFindFunction("vok_tree_textcb"))(t->renameField,
                                                               in.next() & 1 ? K_CR : K_ESC, text);
      else
        vokFnAs<VokIntCb>(VokFindFunction("vok_tree_text_killfocus"))(t->renameField, 0);
      break;
    }
    default:
      if (in.next() & 1)
        vokFnAs<VokScrollCb>(VokFindFunction("vok_tree_scroll"))(tree, in.next() % 13, 0, 0);
      else
        vokFnAs<VokCanvasActionCb>(VokFindFunction("vok_tree_repaint"))(tree, 0, 0);
      break;
    }
  }
  // Cleared before the dialog is destroyed, so callbacks fired by that answer by default. The
  // reader is also local to this run: a pointer left set would dangle when the next run maps its
  // tree.
  input = nullptr;
  VokDestroy(dialog);
  VokControlsClose();
  VokClose();
  return 0;
}
