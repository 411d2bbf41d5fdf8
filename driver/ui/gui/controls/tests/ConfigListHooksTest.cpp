// The three hooks a configuration list renders through, over real controls
// on a headless screen: the tree of paths, the indented text and the rows
// of label and value.
#include <gtest/gtest.h>

#include "ConfigListHooks.h"
#include "ControlFixture.h"
#include "ListViewComponent.h"
#include "TextComponent.h"
#include "TreeViewComponent.h"
#include "commctrl.h"
#include "tesnav/Windows.h"
#include "windows.h"

namespace {

// Feeds the same kind of node walk to three hooks and reads back what the tree, the text box and
// the list then show. A node gives the path of its parent, its own name and its wording; parent
// path and name together form the path its children refer to. A walk is opened, filled node by
// node in order and closed, and hooks are reused for several walks to see what carries over. The
// controls get their windows before a hook is attached.
struct Node {
  const char16_t* path;
  const char16_t* name;
  const char16_t* text;
};

// A walk as the configuration list makes it: the heading, a setting with its
// value, a sub-setting with its value.
const Node kWalk[] = {{u"", u"summary", u"Summary: "},
                      {u"/summary", u"duplex", u"2-Sided: "},
                      {u"/summary/duplex", u"opentoleft", u"Open to Left"},
                      {u"/summary/duplex", u"binding", u"Binding: "},
                      {u"/summary/duplex/binding", u"left", u"Left"}};

class ConfigListHooks : public ControlFixture {
 protected:
  void SetUp() override {
    // Comes before any tree or list is created, since this call registers the window classes of
    // the common controls.
    InitCommonControls();
    ControlFixture::SetUp();
  }
  // A template, so that arrays of different lengths can be passed by reference and still be looped
  // over.
  template <class Nodes>
  void walk(ControlHook& hook, const Nodes& nodes) {
    hook.beginWalk();
    for (const Node& node : nodes) hook.addNode(node.path, node.name, node.text);
    hook.endWalk();
  }
  std::shared_ptr<TreeViewComponent> tree() {
    auto view = TreeViewComponent::create(u"summary", {0, 0, 200, 100, 0}, screen_, {}, pool_, nullptr);
    view->updateText();
    return view;
  }
  std::shared_ptr<TextComponent> text() {
    auto view =
        TextComponent::create(u"summary", {0, 0, 200, 100, 0}, screen_, pool_, nullptr, nullptr, nullptr, true, u"");
    view->updateText();
    return view;
  }
  std::shared_ptr<ListViewComponent> list() {
    // The two column widths add up to the 200 of the box: 66 + 134.
    auto view = ListViewComponent::create(u"summary", {0, 0, 200, 100, 0}, screen_, {}, pool_, nullptr, nullptr,
                                          ListViewComponent::Details | ListViewComponent::Fixed,
                                          {{u"item", 66}, {u"value", 134}});
    root() = view.get();
    view->updateText();
    return view;
  }
  std::u16string cell(HWND list, int item, int column) {
    // Zeroed, so a cell that gives no text reads as an empty string.
    char16_t buffer[128] = {};
    LVITEMW text{};
    text.iSubItem = column;
    text.pszText = buffer;
    text.cchTextMax = 128;
    SendMessageW(list, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&text));
    return buffer;
  }
};

TEST_F(ConfigListHooks, TheTreeShowsEveryNodeBelowItsParentAndEachWalkStartsAfresh) {
  auto view = tree();
  TreeViewHook hook(view);
  walk(hook, kWalk);
  // The second walk has to replace the first: five items are expected, not ten.
  walk(hook, kWalk);
  EXPECT_EQ(
      (std::vector<std::u16string>{u"Summary: ", u"  2-Sided: ", u"    Open to Left", u"    Binding: ", u"      Left"}),
      tesnav::ui::items(view->getHwnd()));
}

TEST_F(ConfigListHooks, TreeItemsOfUnknownParentsGoToTheRootAndTheFirstOfAPathKeepsIt) {
  auto view = tree();
  view->insertItem(u"", u"a", u"A");
  // The parent path /a is made of the empty parent and the name a of the item before. Both b items
  // share the path /a/b, and C lands below B1, which came first.
  view->insertItem(u"/a", u"b", u"B1");
  view->insertItem(u"/a", u"b", u"B2");  // the same path: the first keeps it
  view->insertItem(u"/a/b", u"c", u"C");
  view->insertItem(u"/never", u"d", u"D");
  EXPECT_EQ((std::vector<std::u16string>{u"A", u"  B1", u"    C", u"  B2", u"D"}), tesnav::ui::items(view->getHwnd()));
  view->clearTree();
  EXPECT_TRUE(tesnav::ui::items(view->getHwnd()).empty());
}

TEST_F(ConfigListHooks, TheTextLeavesOutTheHeadingAndIndentsByDepth) {
  struct Case {
    bool indent;
    const char16_t* shown;
  };
  // Depth counts from below the heading: nodes under /summary are not indented, those under
  // /summary/duplex by two spaces, and Left, one level deeper, by four. Lines are joined by CR LF
  // with none after the last.
  for (const Case& c : {Case{true, u"2-Sided: \r\n  Open to Left\r\n  Binding: \r\n    Left"},
                        Case{false, u"2-Sided: \r\nOpen to Left\r\nBinding: \r\nLeft"}}) {
    auto view = text();
    TextViewHook hook(view, c.indent);
    walk(hook, kWalk);
    EXPECT_EQ(c.shown, tesnav::ui::text(view->getHwnd())) << c.indent;
  }
}

TEST_F(ConfigListHooks, TheTextKeepsWhatItShowsWhenAWalkBringsNothingNewOrOnlyTheHeading) {
  auto view = text();
  TextViewHook hook(view, true);
  walk(hook, kWalk);
  // Written straight to the window, past the hook. If the marker survives a walk, the hook did not
  // set the text.
  SetWindowTextW(view->getHwnd(), u"marked");
  walk(hook, kWalk);  // the same lines: not set again
  EXPECT_EQ(u"marked", tesnav::ui::text(view->getHwnd()));
  // The heading is left out of the text, so this walk yields no lines, and the box keeps its
  // content instead of going blank.
  const Node headingOnly[] = {kWalk[0]};
  walk(hook, headingOnly);
  EXPECT_EQ(u"marked", tesnav::ui::text(view->getHwnd()));
  // One different line is enough for the whole text to be set again, which also removes the
  // marker.
  const Node changed[] = {kWalk[0], kWalk[1], {u"/summary/duplex", u"off", u"1-Sided"}};
  walk(hook, changed);
  EXPECT_EQ(u"2-Sided: \r\n  1-Sided", tesnav::ui::text(view->getHwnd()));
}

TEST_F(ConfigListHooks, TheListPairsEachLabelWithTheValueAfterItAndSelectsTheFirstRow) {
  auto view = list();
  ListViewHook hook(view);
  const Node nodes[] = {{u"", u"summary", u"Summary: "},
                        {u"/summary", u"duplex", u"2-Sided: "},
                        {u"/summary/duplex", u"opentoleft", u"Open to Left"},
                        {u"/summary", u"size", u"Original Size\uFF1A more"},
                        {u"/summary/size", u"a4", u"A4"},
                        {u"/summary", u"orphan", u"Orphan: "}};  // no value: no row
  walk(hook, nodes);
  walk(hook, nodes);  // the orphan label of the last walk pairs with nothing
  LRESULT result = 0;
  // Any message will do here; the timer message only gives the list the occasion to make its
  // pending selection.
  view->onCommand(screen_, WM_TIMER, 0, 0, result);  // the selection is made at the next message
  HWND window = view->getHwnd();
  ASSERT_EQ(2, SendMessageW(window, LVM_GETITEMCOUNT, 0, 0));
  EXPECT_EQ(u"2-Sided", cell(window, 0, 0));
  EXPECT_EQ(u"Open to Left", cell(window, 0, 1));
  EXPECT_EQ(u"Original Size", cell(window, 1, 0));
  EXPECT_EQ(u"A4", cell(window, 1, 1));
  // The key of a row is the name of its label node, not that of the value.
  EXPECT_EQ(u"duplex", view->getSelectedKey());
}

TEST_F(ConfigListHooks, HooksWithoutAControlDoNothing) {
  TreeViewHook tree(nullptr);
  TextViewHook text(nullptr, true);
  ListViewHook list(nullptr);
  // There is nothing to compare: the test passes if all three walks return. The list type is
  // spelled out because the three pointers have different types.
  for (ControlHook* hook : std::initializer_list<ControlHook*>{&tree, &text, &list}) walk(*hook, kWalk);
}

}  // namespace
