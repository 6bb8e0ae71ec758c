// The tree's node list without pixels: sequences of attribute settings and
// the list they leave, a long random sequence against a plain model of our
// own, the getters, the focus commands with their callbacks, and ids that
// name no node.
#include <random>
#include <vector>

#include "tests/controls/tree_fixture.h"

namespace {
using ctl_test::log;
using tree_test::dump;
using tree_test::TreeTest;

// Drives the tree through its attributes and compares the one-line dump of its nodes with an
// expected text. Fixed sequences carry that text in a table; random ones get it from Model, which
// applies the same operations to a plain vector and is compared after each step. The callback
// tests build their tree first, clear the shared log, and then check which calls a setting or a
// direct voktree::command makes and what a refusal changes. Nodes are named by their position in
// the list, so an id shifts when nodes before it are added or deleted.
struct Step {
  const char* name;
  const char* value;
};
// The steps are applied in order to a new tree, and list is what dump must then give; what names
// the case in a failure.
struct Case {
  const char* what;
  std::vector<Step> steps;
  const char* list;
};

// Ids in the steps count positions at that moment. In "marked nodes from an id" three adds at 0
// leave c, b, a as nodes 1, 2, 3, since a new node goes directly after the one it is added at.
// MARKALL marks them and the root, and DELNODE2 then removes 2 and 3, so c stays with its mark.
const Case kCases[] = {
    {"new tree", {}, "B0* f0 a0"},
    {"leaves under the root come first",
     {{"ADDLEAF0", "a"}, {"ADDLEAF0", "b"}},
     "B0*|L1b|L1a f0 a0"},
    {"bare name adds at the focus", {{"ADDBRANCH", "x"}, {"ADDLEAF", "y"}}, "B0*|L1y|B1x f0 a0"},
    {"branch after a leaf is its sibling",
     {{"ADDLEAF0", "a"}, {"ADDBRANCH1", "b"}},
     "B0*|L1a|B1b f0 a0"},
    {"leaf after a branch is its first child",
     {{"ADDBRANCH0", "b"}, {"ADDLEAF1", "c"}, {"ADDLEAF1", "d"}},
     "B0*|B1b|L2d|L2c f0 a0"},
    {"no name or an empty one", {{"ADDLEAF0", ""}, {"ADDLEAF0", nullptr}}, "B0*|L1|L1 f0 a0"},
    {"ids past the list add nothing",
     {{"ADDLEAF1", "a"}, {"ADDLEAF-1", "a"}, {"ADDLEAF99999999999999999999", "a"}},
     "B0* f0 a0"},
    {"collapsed branches with ADDEXPANDED NO",
     {{"ADDEXPANDED", "NO"}, {"ADDBRANCH0", "b"}, {"ADDEXPANDED", "maybe"}, {"ADDLEAF1", "c"}},
     "B0*|B1b-|L2c- f0 a0"},
    {"focus and anchor stay on their nodes",
     {{"ADDLEAF0", "a"}, {"VALUE", "1"}, {"STARTING", "1"}, {"ADDLEAF0", "b"}},
     "B0|L1b|L1a* f2 a2"},
    {"delete a leaf",
     {{"ADDLEAF0", "a"}, {"ADDLEAF0", "b"}, {"DELNODE1", "SELECTED"}},
     "B0*|L1a f0 a0"},
    {"delete a branch with its subtree",
     {{"ADDLEAF0", "z"}, {"ADDBRANCH0", "b"}, {"ADDLEAF1", "c"}, {"DELNODE1", "SELECTED"}},
     "B0*|L1z f0 a0"},
    {"the root stays", {{"ADDLEAF0", "a"}, {"DELNODE0", "SELECTED"}}, "B0*|L1a f0 a0"},
    {"children of the root; focus and anchor move up",
     {{"ADDLEAF0", "a"},
      {"ADDBRANCH0", "b"},
      {"VALUE", "2"},
      {"STARTING", "2"},
      {"DELNODE0", "CHILDREN"}},
     "B0 f0 a0"},
    {"children of a leaf: nothing", {{"ADDLEAF0", "a"}, {"DELNODE1", "CHILDREN"}}, "B0*|L1a f0 a0"},
    {"deleting the focus moves it to the node before",
     {{"ADDLEAF0", "a"}, {"ADDLEAF0", "b"}, {"VALUE", "2"}, {"DELNODE2", "SELECTED"}},
     "B0|L1b f1 a0"},
    {"marked nodes from the start",
     {{"ADDLEAF0", "a"},
      {"ADDBRANCH0", "b"},
      {"ADDLEAF1", "c"},
      {"MARKED1", "YES"},
      {"MARKED3", "YES"},
      {"DELNODE", "MARKED"}},
     "B0* f0 a0"},
    {"marked nodes from an id",
     {{"ADDLEAF0", "a"},
      {"ADDLEAF0", "b"},
      {"ADDLEAF0", "c"},
      {"VALUE", "MARKALL"},
      {"DELNODE2", "MARKED"}},
     "B0*|L1c* f0 a0"},
    {"an unknown delete", {{"ADDLEAF0", "a"}, {"DELNODE1", "ALL"}}, "B0*|L1a f0 a0"},
    {"MARKED without callbacks; other words change nothing",
     {{"ADDLEAF0", "a"}, {"MARKED1", "YES"}, {"MARKED0", "NO"}, {"MARKED1", "no"}},
     "B0|L1a* f0 a0"},
    {"STATE of a branch and of a leaf",
     {{"ADDLEAF0", "a"}, {"STATE0", "COLLAPSED"}, {"STATE1", "COLLAPSED"}, {"STATE1", "EXPANDED"}},
     "B0*-|L1a f0 a0"},
    {"STATE words are exact", {{"STATE", "collapsed"}}, "B0* f0 a0"},
    {"VALUE ids; one past the list changes nothing but the marks",
     {{"ADDLEAF0", "a"}, {"ADDLEAF0", "b"}, {"VALUE", "2"}, {"VALUE", "3"}},
     "B0|L1b|L1a f2 a0"},
    {"VALUE NEXT stops at the last shown node",
     {{"ADDLEAF0", "a"},
      {"ADDLEAF0", "b"},
      {"VALUE", "NEXT"},
      {"VALUE", "NEXT"},
      {"VALUE", "NEXT"}},
     "B0|L1b|L1a f2 a0"},
    {"NEXT skips hidden nodes",
     {{"ADDLEAF0", "z"},
      {"ADDBRANCH0", "b"},
      {"ADDLEAF1", "c"},
      {"STATE1", "COLLAPSED"},
      {"VALUE", "1"},
      {"VALUE", "NEXT"}},
     "B0|B1b-|L2c|L1z* f3 a0"},
    {"PREVIOUS and ROOT",
     {{"ADDLEAF0", "a"}, {"ADDLEAF0", "b"}, {"VALUE", "LAST"}, {"VALUE", "PREVIOUS"}},
     "B0|L1b*|L1a f1 a0"},
    {"LAST may be hidden",
     {{"ADDBRANCH0", "b"}, {"ADDLEAF1", "c"}, {"STATE1", "COLLAPSED"}, {"VALUE", "LAST"}},
     "B0|B1b-|L2c* f2 a0"},
    {"BLOCK marks from the anchor",
     {{"ADDLEAF0", "a"},
      {"ADDLEAF0", "b"},
      {"ADDLEAF0", "c"},
      {"VALUE", "2"},
      {"STARTING", "3"},
      {"VALUE", "BLOCK"}},
     "B0|L1c|L1b*|L1a* f2 a3"},
    {"INVERT of an id keeps the other marks",
     {{"ADDLEAF0", "a"}, {"VALUE", "INVERT1"}, {"VALUE", "INVERT"}, {"VALUE", "INVERT7"}},
     "B0|L1a* f0 a0"},
    {"INVERTALL keeps the marks to invert them",
     {{"ADDLEAF0", "a"}, {"VALUE", "INVERTALL"}},
     "B0|L1a* f0 a0"},
    {"CLEARALL", {{"ADDLEAF0", "a"}, {"VALUE", "MARKALL"}, {"VALUE", "CLEARALL"}}, "B0|L1a f0 a0"},
    {"STARTING of no node keeps the anchor",
     {{"ADDLEAF0", "a"}, {"STARTING", "1"}, {"STARTING", "5"}},
     "B0*|L1a f0 a1"},
    {"NAME sets, NAME99 and the empty text",
     {{"ADDLEAF0", "a"}, {"NAME", "root"}, {"NAME1", "x"}, {"NAME99", "y"}, {"NAME0", ""}},
     "B0*|L1x f0 a0"},
    {"DEPTH moves a node", {{"ADDLEAF0", "a"}, {"DEPTH1", "3"}, {"DEPTH1", "-2"}}, "B0*|L3a f0 a0"},
};

TEST_F(TreeTest, SequencesLeaveTheirLists) {
  for (const Case& c : kCases) {
    // A new tree for each case, because nodes, marks and ADDEXPANDED would carry over. The member
    // is assigned again so that TearDown destroys the last one.
    VokDestroy(tree);
    tree = VokCreateTree();
    for (const Step& s : c.steps)
      set(s.name, s.value);
    EXPECT_EQ(dump(tree), c.list) << c.what;
  }
}

TEST_F(TreeTest, Getters) {
  set("ADDBRANCH0", "b");
  set("ADDLEAF1", "c");
  set("ADDLEAF2", "d");
  set("COLOR2", "10 20 30");
  EXPECT_EQ(get("COLOR2"), "10 20 30");
  // A node without a colour of its own answers black, while an id past the list answers null,
  // which get writes as "(null)".
  EXPECT_EQ(get("COLOR1"), "0 0 0");
  EXPECT_EQ(get("COLOR9"), "(null)");
  EXPECT_EQ(get("KIND1"), "BRANCH");
  EXPECT_EQ(get("KIND3"), "LEAF");
  EXPECT_EQ(get("KIND4"), "(null)");
  // The list is root 0, b 1, c 2, d 3. d was added at the leaf c and so became its sibling, which
  // makes b the parent of both.
  EXPECT_EQ(get("PARENT3"), "1");
  EXPECT_EQ(get("PARENT1"), "0");
  EXPECT_EQ(get("PARENT0"), "(null)");
  EXPECT_EQ(get("DEPTH3"), "2");
  // DEPTH answers "-1" for an id that names no node, unlike KIND, NAME and COLOR, which answer
  // null.
  EXPECT_EQ(get("DEPTH4"), "-1");
  // Without an id the name is that of the focus, here the root, whose name is empty and not null.
  EXPECT_EQ(get("NAME"), "");
  EXPECT_EQ(get("NAME1"), "b");
  EXPECT_EQ(get("NAME12"), "(null)");
  EXPECT_EQ(get("CTRL"), "NO");
  set("CTRL", "YES");
  set("SHIFT", "yes");
  EXPECT_EQ(get("CTRL"), "YES");
  // The words are matched exactly, so "yes" does not switch SHIFT on.
  EXPECT_EQ(get("SHIFT"), "NO");
  // Node attributes are answered from the nodes, never from the table.
  set("MARKED1", "YES");
  EXPECT_EQ(VokGetAttributeLocal(tree, "MARKED1"), nullptr);
  // The depths here are 0, 1 and 2, and the answer is the greatest depth, not the three levels
  // counted.
  EXPECT_EQ(voktreeLevels(tree), 2);
  EXPECT_EQ(voktreeNextSibling(tree, 2), 3);
  EXPECT_EQ(voktreeNextSibling(tree, 3), -1);
  // An id that names no node gives the same -1 as a last sibling.
  EXPECT_EQ(voktreeNextSibling(tree, 9), -1);
}

// Which values the element's table keeps: none of the node families (also
// for an id that names no node) nor of the commands; the plain settings
// stay. A plain name that begins like a family (IMAGELEAF, STARTING) is
// still itself.
TEST_F(TreeTest, WhatTheTableKeeps) {
  // kept tells whether the value must be found in the element's own table afterwards. The rows run
  // in order on one tree, so their effects on node 1 add up. KIND1 and PARENT1 are kept although
  // their getters answer from the nodes.
  struct Row {
    const char* name;
    const char* value;
    bool kept;
  } rows[] = {
      {"NAME1", "x", false},
      {"NAMEX", "x", false},
      {"COLOR1", "1 2 3", false},
      {"MARKED1", "YES", false},
      {"DEPTH1", "2", false},
      {"STATE1", "COLLAPSED", false},
      {"IMAGE1", "IMGPAPER", false},
      {"IMAGEEXPANDED1", "IMGBLANK", false},
      {"DELNODE9", "SELECTED", false},
      {"ADDLEAF9", "z", false},
      {"ADDBRANCH9", "z", false},
      {"REDRAW", "YES", false},
      {"REPAINT", "YES", false},
      {"SELECTION", "1:2", false},
      {"ADDEXPANDED", "YES", true},
      {"VALUE", "0", true},
      {"STARTING", "0", true},
      {"IMAGELEAF", "IMGPAPER", true},
      {"IMAGEBRANCHCOLLAPSED", "IMGBLANK", true},
      {"IMAGEBRANCHEXPANDED", "IMGBLANK", true},
      {"CTRL", "NO", true},
      {"SHIFT", "NO", true},
      {"CARET", "2", true},
      {"KIND1", "x", true},
      {"PARENT1", "x", true},
      {"SOMETHINGELSE", "x", true},
  };
  set("ADDLEAF0", "a");
  for (const Row& r : rows) {
    set(r.name, r.value);
    const char* local = VokGetAttributeLocal(tree, r.name);
    if (r.kept)
      EXPECT_STREQ(local, r.value) << r.name;
    else
      EXPECT_EQ(local, nullptr) << r.name;
  }
  // Node 1 has no "*" although MARKED1 was set: the later VALUE 0 clears the marks and marks the
  // root.
  EXPECT_EQ(dump(tree), "B0*|L2x- f0 a0") << "NAME1, DEPTH1 and STATE1 reached node 1";
}

TEST_F(TreeTest, NodeData) {
  set("ADDLEAF0", "a");
  set("ADDLEAF0", "b");
  EXPECT_EQ(VokTreeSetNodeData(tree, 2, 77), 1);
  // The list has nodes 0 to 2, so 3 is the first id past it; setting there returns 0 and reading
  // below gives 0.
  EXPECT_EQ(VokTreeSetNodeData(tree, 3, 1), 0);
  EXPECT_EQ(VokTreeSetNodeData(tree, -1, 1), 0);
  EXPECT_EQ(VokTreeGetNodeData(tree, 2), 77);
  EXPECT_EQ(VokTreeGetNodeData(tree, 3), 0);
  EXPECT_EQ(VokTreeFindNodeData(tree, 77), 2);
  EXPECT_EQ(VokTreeFindNodeData(tree, 5), -1);
  // The value follows its node when nodes are added before it.
  set("ADDLEAF0", "c");
  // c goes in as node 1 and pushes a, which holds 77, from 2 to 3.
  EXPECT_EQ(VokTreeFindNodeData(tree, 77), 3);
}

TEST_F(TreeTest, FocusById) {
  set("ADDLEAF0", "a");
  // Unlike a VALUE setting, this moves the focus and leaves the marks alone. It returns 1 when the
  // id names a node and 0 otherwise; a null id also returns 1, with the focus then on the root.
  EXPECT_EQ(voktreeSetFocusById(tree, "1"), 1);
  EXPECT_EQ(get("VALUE"), "1");
  EXPECT_EQ(get("MARKED1"), "NO"); // nothing is marked
  EXPECT_EQ(voktreeSetFocusById(tree, "2"), 0);
  EXPECT_EQ(voktreeSetFocusById(tree, nullptr), 1);
  EXPECT_EQ(get("VALUE"), "0");
}

TEST_F(TreeTest, IdNameHelpersAreBounded) {
  VokSetAttributeIdCopy(tree, "NAME", 0, "root");
  EXPECT_STREQ(VokGetAttributeId(tree, "NAME", 0), "root");
  VokSetAttributeIdFormat(tree, "COLOR", 0, "%d %d %d", 1, 2, 3);
  EXPECT_STREQ(VokGetAttributeId(tree, "COLOR", 0), "1 2 3");
  EXPECT_EQ(VokGetAttributeIdInt(tree, "DEPTH", 0), 0);
  // A name that cannot hold its id is neither set nor read.
  const std::string longName(60, 'X');
  VokSetAttributeIdCopy(tree, longName.c_str(), 1, "v");
  EXPECT_EQ(VokGetAttributeId(tree, longName.c_str(), 1), nullptr);
  // If the long name had been cut to fit instead of refused, the value would sit under a shorter
  // run of X, so one such name is looked up as well.
  EXPECT_EQ(VokGetAttribute(tree, (longName.substr(0, 51)).c_str()), nullptr);
  // A value longer than the format buffer is not cut short.
  const std::string big(40000, 'a');
  VokSetAttributeIdFormat(tree, "NAME", 0, "%s", big.c_str());
  // The oversized value is dropped whole, so the name set at the start of the test is still there.
  EXPECT_STREQ(VokGetAttributeId(tree, "NAME", 0), "root");
}

TEST_F(TreeTest, SelectionCallbacks) {
  callbacks();
  set("ADDLEAF0", "a");
  set("ADDLEAF0", "b");
  log().clear();
  // From the application: no callback, except BLOCK for newly marked nodes.
  set("VALUE", "MARKALL");
  EXPECT_TRUE(log().empty());
  set("VALUE", "0");
  set("STARTING", "2");
  // Cleared again so that the log holds only what BLOCK causes.
  log().clear();
  // The marks are cleared first without callbacks.
  set("VALUE", "BLOCK");
  // The anchor is 2 and the focus 0, yet the calls run upward from the lower id. The root is
  // reported although VALUE 0 had marked it, because its mark was cleared first. The second number
  // is 1 for marking and 0 for unmarking.
  EXPECT_EQ(log(), (std::vector<std::string>{"sel 0 1", "sel 1 1", "sel 2 1"}));
  // A refusal keeps the mark as it was.
  tree_test::selectionAnswer = VOK_IGNORE;
  set("MARKED1", "NO");
  set("VALUE", "BLOCK");
  // BLOCK clears the marks without asking and then asks to mark; the refusal leaves node 1 as the
  // clearing left it.
  EXPECT_EQ(get("MARKED1"), "NO");
}

TEST_F(TreeTest, NotifiedCommandsAskBeforeMarking) {
  callbacks();
  set("ADDLEAF0", "a");
  set("ADDLEAF0", "b");
  VokTreeData* t = voktree::dataOf(tree);
  log().clear();
  // The third argument turns the selection callbacks on; the same word set through VALUE makes no
  // call.
  voktree::command(t, "NEXT", true);
  // A new tree has its root marked, so the step from 0 to 1 first asks to unmark 0 and then to
  // mark 1.
  EXPECT_EQ(log(), (std::vector<std::string>{"sel 0 0", "sel 1 1"}));
  tree_test::selectionAnswer = VOK_IGNORE;
  log().clear();
  voktree::command(t, "NEXT", true);
  // The focus moves; node 1 keeps its mark and node 2 stays unmarked.
  EXPECT_EQ(dump(tree), "B0|L1b*|L1a f2 a0");
  // Both calls are made although the first is refused: each mark is asked for on its own.
  EXPECT_EQ(log(), (std::vector<std::string>{"sel 1 0", "sel 2 1"}));
  tree_test::selectionAnswer = VOK_DEFAULT;
  voktree::command(t, "INVERTALL", true);
  // The marks before were node 1 only, so inverting marks 0 and 2 and unmarks 1. The focus stays
  // on 2.
  EXPECT_EQ(dump(tree), "B0*|L1b|L1a* f2 a0");
}

TEST_F(TreeTest, BranchCallbacksMayRefuse) {
  callbacks();
  set("ADDBRANCH0", "b");
  set("ADDLEAF1", "c");
  log().clear();
  tree_test::branchAnswer = VOK_IGNORE;
  set("STATE1", "COLLAPSED");
  EXPECT_EQ(get("STATE1"), "EXPANDED");
  tree_test::branchAnswer = VOK_DEFAULT;
  set("STATE1", "COLLAPSED");
  EXPECT_EQ(get("STATE1"), "COLLAPSED");
  set("STATE1", "COLLAPSED"); // no call for a branch already closed
  set("STATE2", "COLLAPSED"); // nor for a leaf
  set("STATE1", "EXPANDED");
  // The first close was refused and the second accepted; a refused call is still logged.
  EXPECT_EQ(log(), (std::vector<std::string>{"close 1", "close 1", "open 1"}));
}

// A callback that deletes nodes while the tree walks its marks.
int deletingSelection(VokElement* e, int, int) {
  // Empties the list below the root during the call, so the ids that the caller's walk still has
  // ahead name no node.
  VokSetAttribute(e, "DELNODE0", "CHILDREN");
  return VOK_DEFAULT;
}

TEST_F(TreeTest, CallbackDeletingNodesMidWalk) {
  for (int i = 0; i < 5; i++)
    set("ADDLEAF0", "n");
  set("VALUE", "MARKALL");
  VokRegisterFunction("t_delsel", vokFn(deletingSelection));
  set("SELECTION_CB", "t_delsel");
  // Six nodes are marked when the walk starts and one is left after a callback. The walk has to
  // measure the list again after each call; the root still loses its mark, since the callback does
  // not refuse.
  voktree::command(voktree::dataOf(tree), "CLEARALL", true);
  EXPECT_EQ(dump(tree), "B0 f0 a0");
}

// ---- Random sequences against a plain model ----
struct Model {
  // The depth alone gives the structure: a node's subtree is the run of deeper nodes directly
  // after it.
  struct N {
    bool branch;
    int depth;
    std::string name;
    bool marked = false, collapsed = false;
  };
  // The root is in the list from the start and del never removes it, so n is never empty and focus
  // and anchor always have a node to fall back to.
  std::vector<N> n{{true, 0, ""}};
  int focus = 0, anchor = 0;
  bool addExpanded = true;

  // An empty text means the focus, and a number outside the list gives -1, which callers must
  // check before indexing. With three nodes "2" gives 2 and "3" gives -1.
  int id(const std::string& s) const {
    if (s.empty()) return focus;
    const long v = strtol(s.c_str(), nullptr, 10);
    return v >= 0 && v < (long)n.size() ? (int)v : -1;
  }
  // Looks for a collapsed node above i without storing parents: j is above i when the nodes from j
  // + 1 to i are all deeper than j. With depths 0 1 2 1 and node 1 collapsed, node 2 is hidden,
  // but node 3 is shown because its depth is not greater than 1.
  bool visible(int i) const {
    if (i == 0) return true;
    if (n[0].collapsed && n[i].depth > 0) return false;
    for (int j = i - 1; j >= 1; j--) {
      // j hides i when it is collapsed and every node after it up to i is deeper.
      bool deeper = true;
      for (int k = j + 1; k <= i; k++)
        deeper = deeper && n[k].depth > n[j].depth;
      if (n[j].collapsed && n[j].depth >= 1 && deeper) return false;
    }
    return true;
  }
  // One past the last node of i's subtree. With depths 0 1 2 1, end(1) is 3 and end(0) is 4.
  int end(int i) const {
    int j = i + 1;
    while (j < (int)n.size() && n[j].depth > n[i].depth)
      j++;
    return j;
  }
  // Removes the nodes from a up to but not including b; a must be at least 1, so that a - 1 is a
  // node.
  void remove(int a, int b) {
    n.erase(n.begin() + a, n.begin() + b);
    // A position past the range moves down by its length, one inside it goes to the node before
    // the range, and one before it stays. After remove(2, 4), 5 becomes 3, 3 becomes 1 and 1
    // stays. An empty range changes nothing.
    for (int* p : {&focus, &anchor})
      *p = *p >= b ? *p - (b - a) : *p >= a ? a - 1 : *p;
  }
  void add(const std::string& ref, bool branch, const std::string& name) {
    const int r = id(ref);
    if (r < 0) return;
    // Added at a branch the node becomes its first child, added at a leaf its next sibling; either
    // way it goes in directly after r.
    N node{branch, n[r].branch ? n[r].depth + 1 : n[r].depth, name};
    // Leaves take the flag too, as the "-" behind a leaf in the fixed cases shows.
    node.collapsed = !addExpanded;
    n.insert(n.begin() + r + 1, node);
    // Node r itself does not move, so only positions after it go up by one.
    if (focus > r) focus++;
    if (anchor > r) anchor++;
  }
  void del(const std::string& ref, const std::string& how) {
    const int i = id(ref);
    if (i < 0) return;
    if (how == "SELECTED" && i > 0) remove(i, n[i].branch ? end(i) : i + 1);
    if (how == "CHILDREN" && n[i].branch) remove(i + 1, end(i));
    if (how == "MARKED") {
      // Without an id the walk starts at node 1 and not at the focus; the root is skipped even
      // when marked. After a removal j stays, because the next node has moved into its place. A
      // marked branch takes its unmarked subtree with it.
      for (int j = ref.empty() ? 1 : std::max(i, 1); j < (int)n.size();)
        if (n[j].marked)
          remove(j, n[j].branch ? end(j) : j + 1);
        else
          j++;
    }
  }
  void select(int i) {
    if (i >= 0) n[i].marked = true;
  }
  void value(const std::string& v) {
    // The marks go before the command is looked at, so an id past the list, or NEXT at the last
    // shown node, still leaves the tree with no marks. Only words beginning with INVERT need the
    // old marks.
    if (v.rfind("INVERT", 0) != 0)
      for (N& x : n)
        x.marked = false;
    const int count = (int)n.size();
    if (v == "ROOT") {
      focus = 0;
      select(0);
    } else if (v == "LAST") {
      // The last node is taken even when a collapsed branch hides it, unlike the steps of NEXT and
      // PREVIOUS.
      focus = count - 1;
      select(focus);
    } else if (v == "NEXT") {
      // Stops at the first shown node after the focus. When there is none the focus stays,
      // unmarked.
      for (int j = focus + 1; j < count; j++)
        if (visible(j)) {
          focus = j;
          select(j);
          break;
        }
    } else if (v == "PREVIOUS") {
      for (int j = focus - 1; j >= 0; j--)
        if (visible(j)) {
          focus = j;
          select(j);
          break;
        }
    } else if (v == "MARKALL") {
      for (N& x : n)
        x.marked = true;
    } else if (v == "INVERTALL") {
      // Has to be tested before the INVERT prefix below, which would also match this word and read
      // "ALL" as an id.
      for (N& x : n)
        x.marked = !x.marked;
    } else if (v == "CLEARALL") {
    } else if (v == "BLOCK") {
      // The anchor may lie on either side of the focus; both ends are marked.
      for (int j = std::min(anchor, focus); j <= std::max(anchor, focus); j++)
        n[j].marked = true;
    } else if (v.rfind("INVERT", 0) == 0) {
      // The text after the six letters is the id: "INVERT7" means node 7, and plain "INVERT"
      // leaves an empty text, which means the focus.
      const int i = id(v.substr(6));
      if (i >= 0) n[i].marked = !n[i].marked;
    } else {
      // What is left is an id. An empty value gives the focus, which stays where it is and becomes
      // the only marked node.
      const int i = id(v);
      if (i >= 0) {
        focus = i;
        select(i);
      }
    }
  }
  // Must write the same format as tree_test::dump, since the two texts are compared as they are; a
  // change to one needs the same change in the other.
  std::string dump() const {
    std::string s;
    for (size_t i = 0; i < n.size(); i++) {
      if (i) s += "|";
      s += n[i].branch ? 'B' : 'L';
      s += std::to_string(n[i].depth) + n[i].name;
      if (n[i].marked) s += "*";
      if (n[i].collapsed) s += "-";
    }
    return s + " f" + std::to_string(focus) + " a" + std::to_string(anchor);
  }
};

TEST_F(TreeTest, RandomSequencesAgreeWithAPlainModel) {
  // The fixed seed makes a failure repeatable. mt19937 gives the same numbers with any standard
  // library, which the standard distributions do not promise, so ranges are taken with %.
  std::mt19937 rng(20261216);
  for (int round = 0; round < 4; round++) {
    VokDestroy(tree);
    tree = VokCreateTree();
    Model m;
    // A new tree has its root marked, but Model's nodes start unmarked.
    m.n[0].marked = true;
    auto pick = [&](int extra) -> std::string {
      // Zero gives the empty id, and the rest give 0 up to extra - 1 past the end. With three
      // nodes and extra 2, k runs from 0 to 5, so the ids are "", 0, 1, 2, 3 and 4, and the last
      // two name no node.
      const int k = (int)(rng() % (m.n.size() + extra + 1));
      return k == 0 ? std::string() : std::to_string(k - 1);
    };
    std::vector<std::string> history;
    for (int step = 0; step < 600; step++) {
      // Of 100 values 30 add, 10 delete, 12 mark, 12 open or close, 28 set VALUE, 4 move the
      // anchor and 4 change ADDEXPANDED. Adds outnumber deletes so that there are nodes to work
      // on.
      const int op = (int)(rng() % 100);
      std::string name, value, id = pick(2);
      if (op < 30) {
        const bool branch = rng() % 2;
        value = "n" + std::to_string(step);
        name = (branch ? "ADDBRANCH" : "ADDLEAF") + id;
        m.add(id, branch, value);
      } else if (op < 40) {
        static const char* const how[] = {"SELECTED", "CHILDREN", "MARKED"};
        value = how[rng() % 3];
        name = "DELNODE" + id;
        m.del(id, value);
      } else if (op < 52) {
        value = rng() % 2 ? "YES" : "NO";
        name = "MARKED" + id;
        const int i = m.id(id);
        // Can be set directly, because these trees have no callback that could refuse it.
        if (i >= 0) m.n[i].marked = value == "YES";
      } else if (op < 64) {
        value = rng() % 2 ? "COLLAPSED" : "EXPANDED";
        name = "STATE" + id;
        const int i = m.id(id);
        if (i >= 0) m.n[i].collapsed = value == "COLLAPSED";
      } else if (op < 92) {
        static const char* const words[] = {"ROOT",    "LAST",     "NEXT",      "PREVIOUS", "BLOCK",
                                            "MARKALL", "CLEARALL", "INVERTALL", "INVERT"};
        // 0 to 8 pick a word and 9 to 11 a plain id. Word 8 is INVERT, which gets the id appended
        // and, when that is empty, inverts the focus.
        const int w = (int)(rng() % 12);
        value = w < 9 ? std::string(words[w]) : id;
        if (w == 8) value += id;
        name = "VALUE";
        m.value(value);
      } else if (op < 96) {
        name = "STARTING";
        value = id;
        // An id that names no node leaves the anchor where it was.
        if (m.id(id) >= 0) m.anchor = m.id(id);
      } else {
        name = "ADDEXPANDED";
        value = rng() % 2 ? "YES" : "NO";
        m.addExpanded = value == "YES";
      }
      set(name.c_str(), value.c_str());
      history.push_back(name + "=" + value);
      // The test stops at the first difference, since the steps after it would start from two
      // different lists.
      ASSERT_EQ(dump(tree), m.dump()) << "after step " << step << ": " << history.back();
    }
  }
}

} // namespace
