/*
 * Builds the view for managing shortcuts: a labelled group with a two-column list and a
 * ShortcutManager behind it. build makes the group, the manager and the list in that order and
 * gives up at the first that fails, so setComponent is reached only with all three. link relies on
 * the manager from build and hands it the buttons and edit fields under the role keys by which it
 * later enables them.
 */
#include "ShortcutManageAgentFactory.h"

#include <new>

#include "GuiContainer.h"
#include "InputChecker.h"
#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "ListNameValidator.h"
#include "ListViewComponent.h"
#include "ScreenContext.h"
#include "ShortcutManager.h"

std::shared_ptr<ComponentAgent> ShortcutManageAgentFactory::createComponent(
    const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<ShortcutManageAgentFactory>("Bad Allocation in ShortcutManageAgentFactory::createComponent", name,
                                                 params);
}

ShortcutManageAgentFactory::~ShortcutManageAgentFactory() { manager_.reset(); }

void ShortcutManageAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  const ItemRect rect = ItemBuilders::itemRect(params);
  auto context = ItemBuilders::screenContext(params);
  if (!context) return;
  auto group = ItemBuilders::createGroup(*this, params, name, ItemBuilders::getLabelLayout(params, name, rect), 1);
  if (!group) return;
  manager_ = keep(ShortcutManager::create(name, context->getDataModel(), context->window, context->metaData,
                                          context->getShortcutModel()));
  if (!manager_) return;
  // The second column takes what the division leaves, so the widths add up exactly: 301 gives 100
  // and 201.
  const std::vector<ListColumn> columns{{u"name", rect.width / 3}, {u"comment", rect.width - rect.width / 3}};
  // The list gets the manager as a weak pointer because the manager keeps the list; two strong
  // ones would hold each other alive.
  auto list = keep(ListViewComponent::create(name, rect, context->window, std::weak_ptr<Coordinator>(manager_),
                                             context->getControlIdPool(), context->metaData, context->getLocalStorage(),
                                             ListViewComponent::Details | ListViewComponent::Fixed, columns));
  if (!list) return;
  group->addChild(list);
  manager_->attachListComponent(list);
  if (auto checker = context->getInputChecker()) checker->addValidator(keep(std::make_shared<ListNameValidator>(list)));
  setComponent(group);
}

void ShortcutManageAgentFactory::link(const std::shared_ptr<DI::Set::Hash>& params) {
  try {
    if (!manager_) return;
    const struct {
      const char16_t* key;
      const char16_t* type;
      const char16_t* role;
    } references[] = {{u"up_button", u"Gui::PushButton::.*", u"up"},
                      {u"down_button", u"Gui::PushButton::.*", u"down"},
                      {u"delete_button", u"Gui::PushButton::.*", u"delete"},
                      {u"import_button", u"Gui::PushButton::.*", u"import"},
                      {u"export_button", u"Gui::PushButton::.*", u"export"},
                      {u"name_edit", u"Gui::.*", u"name"},
                      {u"comment_edit", u"Gui::.*", u"comment"}};
    // addShortcutLabel ignores a null component. An exception other than lack of memory ends the
    // loop quietly, and what was attached before it stays.
    for (const auto& reference : references)
      manager_->addShortcutLabel(reference.role,
                                 asGuiComponent(LayoutParams::getObject(params, reference.key, {}, reference.type)));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
}
