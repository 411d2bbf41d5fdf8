/*
 * Creates the pick-one coordinator for items whose choices are configured in the layout
 * parameters. Both public functions share one private function and differ in the store URI alone:
 * createCoordinator reads it from the parameters, while createListing does not, for items that
 * show the entries without storing a choice.
 */
#include "ConfiguredChoice.h"

#include "LayoutParams.h"
#include "PickOneConfigCoordinator.h"
#include "ScreenContext.h"

namespace ConfiguredChoice {

namespace {

std::shared_ptr<PickOneConfigCoordinator> create(const std::u16string& name,
                                                 const std::shared_ptr<DI::Set::Hash>& params,
                                                 const ScreenContext& context, const std::u16string& storeUri) {
  const std::vector<std::u16string> items = LayoutParams::getTextList(params, u"items");
  const std::u16string itemsUri = LayoutParams::getText(params, u"items_uri", u"");
  const bool referWordings = LayoutParams::getBool(params, u"refer_wordings", true);
  // A list written into the parameters wins: with both items and items_uri given, the URI is read
  // but not used. It is passed on only when the list is empty.
  if (!items.empty())
    return PickOneConfigCoordinator::create(name, context.getDataModel(), context.window, context.getLocalStorage(),
                                            items, storeUri, referWordings);
  return PickOneConfigCoordinator::create(name, context.getDataModel(), context.window, context.getLocalStorage(),
                                          itemsUri, storeUri, referWordings);
}

}  // namespace

std::shared_ptr<PickOneConfigCoordinator> createCoordinator(const std::u16string& name,
                                                            const std::shared_ptr<DI::Set::Hash>& params,
                                                            const ScreenContext& context) {
  return create(name, params, context, LayoutParams::getText(params, u"store_uri", u""));
}

std::shared_ptr<PickOneConfigCoordinator> createListing(const std::u16string& name,
                                                        const std::shared_ptr<DI::Set::Hash>& params,
                                                        const ScreenContext& context) {
  // A store_uri in the parameters has no effect on a listing.
  return create(name, params, context, u"");
}

}  // namespace ConfiguredChoice
