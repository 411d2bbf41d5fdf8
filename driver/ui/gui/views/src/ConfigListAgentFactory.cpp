/*
 * Builds the view of a settings list in one of three forms: tree, text or two-column list view.
 * The public create functions differ only in the kind they pass on; build then makes a labelled
 * group, a coordinator that holds the entries, the control and a hook around that control. The
 * coordinator writes to the hook and not to the control, which lets the same coordinator serve all
 * three forms. setComponent comes last, so a build that stops early leaves the agent without a
 * component.
 */
#include "ConfigListAgentFactory.h"

#include <new>

#include "ConfigListCoordinator.h"
#include "ConfigListHooks.h"
#include "GuiContainer.h"
#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "ListViewComponent.h"
#include "ScreenContext.h"
#include "TextComponent.h"
#include "TreeViewComponent.h"

namespace {

const char kAllocationText[] = "Bad Allocation in ConfigListAgentFactory::createTreeComponent";

// Turns a failed allocation into bad_alloc, which create passes on to its caller. If the shared
// pointer cannot allocate its counter, it deletes the hook itself.
template <class T, class... Args>
std::shared_ptr<T> makeHook(Args&&... args) {
  T* hook = new (std::nothrow) T(std::forward<Args>(args)...);
  if (!hook) throw std::bad_alloc();
  return std::shared_ptr<T>(hook);
}

}  // namespace

std::shared_ptr<ComponentAgent> ConfigListAgentFactory::create(Kind kind, const std::u16string& name,
                                                               const std::shared_ptr<DI::Set::Hash>& params) {
  auto* raw = new (std::nothrow) ConfigListAgentFactory();
  if (!raw) ThrowBadAllocation(kAllocationText);
  std::shared_ptr<ConfigListAgentFactory> factory(raw);
  factory->kind_ = kind;
  try {
    // Running out of memory is reported to the caller; any other exception is swallowed, and the
    // factory comes back with whatever was finished by then.
    factory->build(name, params);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
  return factory;
}

std::shared_ptr<ComponentAgent> ConfigListAgentFactory::createTreeComponent(
    const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  return create(Tree, name, params);
}

std::shared_ptr<ComponentAgent> ConfigListAgentFactory::createTextComponent(
    const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  return create(Text, name, params);
}

std::shared_ptr<ComponentAgent> ConfigListAgentFactory::createListViewComponent(
    const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  return create(ListView, name, params);
}

std::vector<ListColumn> ConfigListAgentFactory::listColumns(int32_t width) {
  // The second column takes the remainder, so rounding loses nothing: a width of 200 gives 66 and
  // 134.
  return {{u"item", width / 3}, {u"value", width - width / 3}};
}

void ConfigListAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  auto context = ItemBuilders::screenContext(params);
  const ItemRect rect = ItemBuilders::itemRect(params);
  const std::u16string listFileUri = LayoutParams::getText(params, u"list_file_uri", u"");
  const std::u16string item = LayoutParams::getText(params, u"item", u"");
  if (!context) return;
  // The text has no caption of its own.
  const ItemRect label = kind_ == Text ? ItemRect{} : ItemBuilders::getLabelLayout(params, name, rect);
  auto group = ItemBuilders::createGroup(*this, params, name, label, 1);
  auto coordinator =
      keep(ConfigListCoordinator::create(name, context->getDataModel(), context->window, context->metaData,
                                         context->getLocalStorage(), listFileUri, kind_ == ListView));
  if (!group || !coordinator) return;
  // A single item given in the parameters becomes the only entry. addEntry also marks the entries
  // as given, so update does not read the list file.
  if (!item.empty()) coordinator->addEntry(item, {}, 0, coordinator->defaultKey());
  std::shared_ptr<GuiComponent> view;
  std::shared_ptr<ControlHook> hook;
  if (kind_ == Tree) {
    // The control gets a weak reference to the coordinator, which therefore has to exist before
    // it.
    auto tree = keep(TreeViewComponent::create(name, rect, context->window, std::weak_ptr<Coordinator>(coordinator),
                                               context->getControlIdPool(), context->metaData));
    if (tree) hook = keep(makeHook<TreeViewHook>(tree));
    view = tree;
  } else if (kind_ == Text) {
    const ItemBuilders::ScreenKeyCommands keys = ItemBuilders::screenKeyCommands(*this, params);
    ItemRect lines = rect;
    lines.style = ES_AUTOVSCROLL | ES_AUTOHSCROLL;
    auto text = keep(TextComponent::create(name, lines, context->window, context->getControlIdPool(), context->metaData,
                                           keys.ok, keys.cancel, true, u""));
    if (text) hook = keep(makeHook<TextViewHook>(text, item.empty()));
    view = text;
  } else {
    auto list =
        keep(ListViewComponent::create(name, rect, context->window, std::weak_ptr<Coordinator>(coordinator),
                                       context->getControlIdPool(), context->metaData, context->getLocalStorage(),
                                       ListViewComponent::Details | ListViewComponent::Fixed, listColumns(rect.width)));
    if (list) hook = keep(makeHook<ListViewHook>(list));
    view = list;
  }
  // The hook is made only together with a view, so past this check it is set as well.
  if (!view) return;
  group->addChild(view);
  coordinator->setView(hook);
  setComponent(group);
}
