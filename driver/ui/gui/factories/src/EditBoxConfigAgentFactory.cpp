/*
 * Builds an edit box whose text is configured by URI and checked against limits from the
 * parameters. The coordinator receives the resource URI, the limits and the URI of the refused
 * words, while the box receives the coordinator. An adapter links the box back, and the input
 * checker is told about it if the context has one.
 */
#include "EditBoxConfigAgentFactory.h"

#include "EditBoxComponent.h"
#include "GuiContainer.h"
#include "InputChecker.h"
#include "ItemBuilders.h"
#include "LayoutParams.h"
#include "ScreenContext.h"
#include "StoredText.h"
#include "StringConfigCoordinator.h"

namespace {

// ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN.
constexpr int32_t kMultiLineStyle = 0x10C4;

}  // namespace

std::shared_ptr<ComponentAgent> EditBoxConfigAgentFactory::createComponent(
    const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<EditBoxConfigAgentFactory>("Bad Allocation in EditBoxConfigAgentFactory::createComponent", name,
                                                params);
}

void EditBoxConfigAgentFactory::build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  ItemRect rect = ItemBuilders::itemRect(params);
  // The value -1 marks a height that was not given. Giving one switches to the multi-line style
  // whatever its size: an explicit 22 is multi-line, while no height gives 22 with the style left
  // as it was.
  rect.height = LayoutParams::getInt(params, u"height", -1);
  if (rect.height == -1)
    rect.height = 22;
  else
    rect.style = kMultiLineStyle;
  const bool mask = LayoutParams::getBool(params, u"mask", false);
  std::u16string resourceUri = LayoutParams::getText(params, u"resource_uri", u"");
  // Masked text keeps its URI only if isTemporary accepts it. Otherwise the URI is cleared before
  // the coordinator sees it, so that a masked entry is not tied to a lasting place.
  if (mask && !StoredText::isTemporary(resourceUri)) resourceUri.clear();
  StringConfigCoordinator::Limits limits;
  // Without settings the text is optional, has limits of 0 and 2048 and uses the nocheck type.
  limits.charType = LayoutParams::getText(params, u"char_type", u"nocheck");
  limits.minimum = LayoutParams::getInt(params, u"min", 0);
  limits.maximum = LayoutParams::getInt(params, u"max", 2048);
  limits.required = LayoutParams::getBool(params, u"required", false);
  const std::u16string ngWordsUri = LayoutParams::getText(params, u"ng_words_uri", u"");
  auto context = ItemBuilders::screenContext(params);
  if (!context) return;
  auto group = ItemBuilders::createGroup(*this, params, name, ItemBuilders::getLabelLayout(params, name, rect), 1);
  auto coordinator = keep(StringConfigCoordinator::create(name, context->getDataModel(), context->window,
                                                          context->getLocalStorage(), resourceUri, limits, ngWordsUri));
  auto box = keep(EditBoxComponent::create(name, rect, context->window, coordinator, context->getControlIdPool(),
                                           context->metaData, mask));
  if (!group || !coordinator || !box) return;
  group->addChild(box);
  // This link comes after the null check because the coordinator is dereferenced and the adapter
  // is made from the box.
  coordinator->setControlAdapter(keep(EditBoxComponent::makeAdapter(box)));
  if (auto checker = context->getInputChecker()) checker->addComponent(keep(EditBoxComponent::makeCheckedInput(box)));
  coordinator->setWholeGui(group);
  // The balloon shows while the item is disabled; no feature picture.
  group->addChild(ItemBuilders::createBalloonIcon(*this, params, rect, 2, false, name, u""));
  setComponent(group);
}
