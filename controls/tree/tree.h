// The tree, class "tree": named nodes in one list in display order, the
// hierarchy given by depths, with a focus node, marks, a block anchor,
// pictures per node, drag and drop of names and renaming in place.
// Applications address nodes by id, the position in the list (0 the root,
// hidden nodes counted). Main thread only.
#pragma once

#include <vector>

#include "controls/controls.h"
#include "graphics/rz.h"

// The public interface is in controls.h.
int voktreeLevels(VokElement* element);
// The id of the next node at the same depth before any shallower one, -1 for none.
int voktreeNextSibling(VokElement* element, int id);
int voktreeSetFocusById(VokElement* element, const char* id);

// ---- Shared between the tree's files ----
struct VokTreePicture {
  unsigned char index[256]; // 16 x 16, bottom row first
  long colours[256];
  long marked[256];
};

struct VokTreeNode {
  int kind; // 0 branch, 1 leaf
  int depth;
  int collapsed;
  int visible;
  int marked;
  char* name;
  int data;
  long colour;
  VokTreePicture* picture;     // own picture (IMAGE), or none
  VokTreePicture* openPicture; // own picture when expanded, or none
};

struct VokTreeData {
  std::vector<VokTreeNode*> nodes; // display order; nodes[0] is the root
  int focus;                       // ids; always name a node
  int anchor;
  int addExpanded;
  int ctrlEnabled;
  int shiftEnabled;
  VokElement* element;
  VokElement* renameField;
  int renaming; // the rename field is shown
  RzCanvas* buffer;
  RzCanvas* window;
  VokTreePicture leaf, collapsedPicture, expandedPicture;
  int bottom, right;
  int focusRow;
  int contentWidth;
  // Derived from the list, rebuilt when it changes: the number of shown
  // nodes, their ids in order and their greatest depth, and for each node
  // the first following node of smaller depth.
  bool stale;
  int shown;
  std::vector<int> shownIds;
  int shownDepth;
  std::vector<int> shallower;
  char text[64]; // getter buffer
};

namespace voktree {
VokTreeData* dataOf(VokElement* e);
// The node of an id text (empty: the focus); -1 for none.
int lookup(VokTreeData* t, const char* id);
// Visibility and the derived tables, rebuilt when stale.
void refresh(VokTreeData* t);
void changed(VokTreeData* t);
// Focus commands of VALUE; 1 when a focus exists afterwards.
int command(VokTreeData* t, const char* value, bool notify);
// VALUE set by the application: the marks cleared unless Control is
// active, the command run without callbacks, then BLOCK while Shift is.
void setValue(VokTreeData* t, const char* value);
// ADDLEAF and ADDBRANCH (kind 1 and 0) after the node of an id; DELNODE.
void addNode(VokTreeData* t, const char* id, int kind, const char* name);
void delNode(VokTreeData* t, const char* id, const char* how);
int setState(VokTreeData* t, int id, const char* state);
int selectionCb(VokTreeData* t, int id, int status);
void loadPicture(VokTreeData* t, VokTreePicture* target, const char* imageName, bool* ok);

// The class's SETATTR and GETATTR (tree_attributes.cpp).
void setAttr(VokElement* e, const char* name, const char* value);
const char* getAttr(VokElement* e, const char* name);

// Drawing and scrolling.
// A real attribute of the element, `otherwise` when unset.
double attrReal(VokElement* e, const char* name, double otherwise);
// A visible fraction (DX, DY) to divide by: unset, zero or less counts as
// everything.
double attrFraction(VokElement* e, const char* name);
void repaint(VokTreeData* t);
void scrollRowDown(VokTreeData* t);
void scrollRowUp(VokTreeData* t);
void scrollPageUp(VokTreeData* t);
void scrollPageDown(VokTreeData* t);
void scrollBottom(VokTreeData* t);
void scrollTop(VokTreeData* t);
void focusIntoView(VokTreeData* t);
int onRepaint(VokElement* e, double, double);
// MAP_CB: the window canvas and the double buffer, once the element has a window.
int onMap(VokElement* e);
int onScroll(VokElement* e, int op, float posx, float posy);

// Pointer, rename and keys.
extern int ctrlActive, shiftActive;
int onButton(VokElement* e, int button, int pressed, int x, int y, char* status);
int onMotion(VokElement* e, int x, int y, char* status);
int onKey(VokElement* e, int key);
int onText(VokElement* field, int key, char* text);
int onTextKillFocus(VokElement* field, int);
void showRename(VokTreeData* t, int nameWidth, int x, int y);
void finishRename(VokTreeData* t);
// Shows or hides the rename field's window (it has no dialog of its own).
void showField(VokTreeData* t, bool shown);
// The drag in progress forgets a tree that goes or nodes that are deleted.
void dragForget(VokTreeData* t);
void dragRemoved(VokTreeData* t, int first, int count);
void dragInserted(VokTreeData* t, int at);

// Named pictures made at open.
void makeImages();
// The 9 x 9 boxes before branches, indexed 0 empty, 1 "-", 2 "+": palette
// indices, bottom row first, and their four colours.
extern const unsigned char boxPictures[3][81];
extern const long boxPalette[4];
} // namespace voktree
