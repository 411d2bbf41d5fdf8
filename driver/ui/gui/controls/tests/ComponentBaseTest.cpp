// What every component shares: handlers on its window's messages (also when
// added before the window exists), suppressed messages, the focus passed on
// through the container tree, rectangles, styles and moves; and the text box
// whose window the scroll bars re-create.
#include <gtest/gtest.h>

#include <string>

#include "Command.h"
#include "ControlFixture.h"
#include "DialogUnitScale.h"
#include "GuiContainer.h"
#include "MakeShared.h"
#include "PushButtonComponent.h"
#include "TextComponent.h"
#include "tesnav/Windows.h"

namespace {

// Exercises on real windows what components have in common, using push buttons, containers and a
// text box under the fixture's screen. Components are built and joined into a tree first,
// updateText then creates their windows, and the checks read the state back from those windows.
// Message handlers are commands that raise a counter in the test, so a count shows whether a
// handler ran. isSetText is the predicate that picks the message for one of them.
bool isSetText(UINT message, WPARAM, LPARAM) { return message == WM_SETTEXT; }

class ComponentBase : public ControlFixture {
 protected:
  // The command holds a reference to count, so the counter must outlive the component: the tests
  // declare it first. The binding is tied to keepAlive_, which the fixture holds until the test is
  // over.
  std::shared_ptr<CommandBinding> counter(int& count) {
    return bindCommand(makeShared(new TargetCommand([&count](const AnyRef&) { ++count; })), keepAlive_);
  }
  // Every button is 60 by 14 at x 10 and only y differs. The rectangle test relies on these
  // numbers.
  std::shared_ptr<PushButtonComponent> button(const std::u16string& name, int32_t y) {
    return PushButtonComponent::create(name, {10, y, 60, 14, 0}, screen_, {}, pool_, nullptr);
  }
  void pressReturn(HWND window) { SendMessageW(window, WM_KEYDOWN, VK_RETURN, 0); }

  std::shared_ptr<int> keepAlive_ = std::make_shared<int>(0);
};

TEST_F(ComponentBase, HandlersRunOnTheWindowAndSuppressedMessagesSkipTheControl) {
  int returns = 0;
  int setTexts = 0;
  auto text = TextComponent::create(u"note", {0, 0, 100, 40, 0}, screen_, pool_, nullptr, counter(returns), nullptr,
                                    false, u"first");
  // The handle is still null, so this press reaches no control, and the count of 1 below comes
  // from the second press alone.
  pressReturn(text->getHwnd());  // no window yet
  text->updateText();
  EXPECT_EQ(u"first", tesnav::ui::text(text->getHwnd()));
  pressReturn(text->getHwnd());
  EXPECT_EQ(1, returns);
  SendMessageW(text->getHwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(1, returns);

  text->addMessageHandler(isSetText, counter(setTexts));
  // Suppressing keeps the message from the control itself but not from the handlers: the counter
  // rises while the text stays "first".
  text->suppressMessage(WM_SETTEXT);
  SetWindowTextW(text->getHwnd(), u"second");
  EXPECT_EQ(1, setTexts);
  EXPECT_EQ(u"first", tesnav::ui::text(text->getHwnd()));
}

TEST_F(ComponentBase, TheFocusGoesToTheNextControlAndWrapsAtTheRoot) {
  auto root = GuiContainer::create(u"page", screen_);
  auto first = GuiContainer::create(u"first", screen_);
  auto second = GuiContainer::create(u"second", screen_);
  auto a = button(u"a", 0), b = button(u"b", 20), c = button(u"c", 40), d = button(u"d", 60);
  first->addChild(a);
  first->addChild(b);
  first->addChild(c);
  second->addChild(d);
  root->addChild(first);
  root->addChild(second);
  root->updateText();
  // With b disabled the focus passes from a to c. From c, the last in its container, it goes on to
  // d in the next one, and from d it wraps round to a.
  b->setDisabled();
  a->focusNext(nullptr);
  EXPECT_EQ(c->getHwnd(), GetFocus());
  c->focusNext(nullptr);
  EXPECT_EQ(d->getHwnd(), GetFocus());
  d->focusNext(nullptr);
  EXPECT_EQ(a->getHwnd(), GetFocus());
  // A disabled container refuses the focus. The root then passes over it and gives the focus to d
  // in the second container.
  first->setDisabled();
  EXPECT_FALSE(first->setFocus());
  EXPECT_TRUE(root->setFocus());
  EXPECT_EQ(d->getHwnd(), GetFocus());
}

TEST_F(ComponentBase, RectanglesStylesAndMoves) {
  auto group = GuiContainer::create(u"group", screen_);
  auto a = button(u"a", 10), b = button(u"b", 40);
  group->addChild(a);
  group->addChild(b);
  EXPECT_EQ(0, a->getRect().right);  // not shown yet
  group->updateText();
  // The group's rectangle encloses its children: a covers 10 to 24 and b 40 to 54 from top to
  // bottom, and both run from 10 to 70 across.
  RECT all = group->getRect();
  EXPECT_EQ(10, all.left);
  EXPECT_EQ(10, all.top);
  EXPECT_EQ(70, all.right);
  EXPECT_EQ(54, all.bottom);
  // A hidden child no longer counts, so the bottom falls back to that of a, 10 + 14 = 24.
  b->setHidden();
  EXPECT_EQ(24, group->getRect().bottom);

  group->moveBy(5, 7);
  RECT moved{};
  GetWindowRect(a->getHwnd(), &moved);
  // GetWindowRect answers in screen coordinates. The rectangle is converted as two points to the
  // client area of screen_, where a should now be at 10 + 5 and 10 + 7.
  MapWindowPoints(nullptr, screen_, reinterpret_cast<POINT*>(&moved), 2);
  EXPECT_EQ(15, moved.left);
  EXPECT_EQ(17, moved.top);
  EXPECT_EQ(17, a->getRect().top);

  // With false the bits are added to the style, so WS_CHILD stays. With true, further down, they
  // replace the whole style, which is why that check compares for equality.
  a->setStyle(WS_BORDER, false);
  EXPECT_TRUE(GetWindowLongPtrW(a->getHwnd(), GWL_STYLE) & WS_BORDER);
  EXPECT_TRUE(GetWindowLongPtrW(a->getHwnd(), GWL_STYLE) & WS_CHILD);
  a->clearStyle(WS_BORDER);
  EXPECT_FALSE(GetWindowLongPtrW(a->getHwnd(), GWL_STYLE) & WS_BORDER);
  a->setStyle(WS_CHILD | WS_VISIBLE, true);
  EXPECT_EQ(LONG_PTR(WS_CHILD | WS_VISIBLE), GetWindowLongPtrW(a->getHwnd(), GWL_STYLE));
}

// The text box measured in the screen's font: a text 10 pixels narrower than
// the box but taller needs a vertical bar, and the bar's width then a
// horizontal one too. The new window keeps the Enter handler and the state.
TEST_F(ComponentBase, ATextBoxWhoseScrollBarsChangeKeepsItsHandlersAndState) {
  const std::u16string tall = u"a line of text\nb\nc\nd\ne\nf\ng\nh";
  // Measuring first makes the box fit whatever font the screen has. The text has eight lines and
  // the box is half as high, so about four are visible.
  const TextExtent extent = GetTextWidth(tall, screen_, true);
  int returns = 0;
  auto text =
      TextComponent::create(u"list", {0, 0, extent.width + 10, extent.height / 2, ES_AUTOVSCROLL | ES_AUTOHSCROLL},
                            screen_, pool_, nullptr, counter(returns), nullptr, true, u"");
  text->updateText();
  text->setDisabled();
  // Kept to show that setText replaced the window: the old handle must be dead and the new one
  // different.
  HWND before = text->getHwnd();
  text->setText(tall);
  HWND after = text->getHwnd();
  ASSERT_NE(before, after);
  EXPECT_FALSE(IsWindow(before));
  const LONG_PTR style = GetWindowLongPtrW(after, GWL_STYLE);
  EXPECT_TRUE(style & WS_VSCROLL);
  EXPECT_TRUE(style & WS_HSCROLL);
  EXPECT_FALSE(IsWindowEnabled(after));
  EXPECT_EQ(tall, tesnav::ui::text(after));
  pressReturn(after);
  EXPECT_EQ(1, returns);

  // The same text needs the same bars, so the window must not be created again.
  text->setText(tall);
  EXPECT_EQ(after, text->getHwnd());
  text->setText(u"short");
  // The handle is fetched afresh, because losing the bars may replace the window once more.
  EXPECT_FALSE(GetWindowLongPtrW(text->getHwnd(), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
}

}  // namespace
