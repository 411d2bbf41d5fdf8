// A page definition built with the session's registered types: the page's
// container holds the controls of its "Gui::" modules, in order.
#include <gtest/gtest.h>

#include "ControlIdPool.h"
#include "GuiContainer.h"
#include "LayoutRepository.h"
#include "RegisterGuiTypes.h"
#include "ScreenContext.h"
#include "StaticComponent.h"
#include "tesnav/Windows.h"
#include "windows.h"

namespace {

TEST(PageBuild, PageContainerTakesOnlyGuiModules) {
  HWND screen = CreateWindowExW(0, u"Static", u"page", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                nullptr, nullptr);
  auto pool = std::make_shared<ControlIdPool>(1000, 0x7FFF, 0xFFFF);
  auto context = std::make_shared<ScreenContext>();
  // The window is created first because the page's controls are made inside it.
  context->window = screen;
  context->controlIdPool = pool;
  LayoutRepository repository(nullptr, u"gui/layout");
  registerGuiTypes(repository);
  auto definition = repository.getDefinition(u"page", R"({"type": "Screen::PropertyPage", "modules": [
      {"type": "Gui::StaticText", "name": "first", "params": {"display_string": "One", "x": 5, "y": 6, "width": 50}},
      {"type": "Command::DevicePortal", "name": "portal"},
      {"type": "Gui::StaticText", "name": "second", "params": {"height": 0}}]})");
  ASSERT_TRUE(definition);
  // The context has to be set before build runs, as the modules are created during that call.
  definition->builder()->setParameter(makeParameter(u"context", u"ScreenContext", context));
  definition->builder()->build();
  // Static casts are not checked at run time: they rely on the page's creator having built a
  // GuiContainer.
  auto root = std::static_pointer_cast<GuiContainer>(
      std::static_pointer_cast<ScreenComponent>(getBuiltObject(definition, u"page")));
  ASSERT_TRUE(root);
  // Three modules but two children: the command module gets no place in the container. Asserted,
  // because the children are indexed below.
  ASSERT_EQ(2u, root->children().size());
  root->updateText();
  HWND first = root->children()[0]->getHwnd();
  EXPECT_EQ(u"One", tesnav::ui::text(first));
  const RECT rect = tesnav::ui::windowRect(first);
  EXPECT_EQ(22, rect.bottom - rect.top);  // no "height": 22 units, 1:1 before any sheet measured them
  // A height given as 0 is kept as 0 and not taken for a missing one, which would give 22.
  EXPECT_EQ(0, tesnav::ui::windowRect(root->children()[1]->getHwnd()).bottom -
                   tesnav::ui::windowRect(root->children()[1]->getHwnd()).top);
  // The definition and the page are let go while their parent window still exists; the window goes
  // last.
  definition->builder()->finish();
  root.reset();
  DestroyWindow(screen);
}

}  // namespace
