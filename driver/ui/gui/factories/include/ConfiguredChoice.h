// What the factories of configured choices share: the coordinator made from
// the keys "items", "items_uri", "store_uri" and "refer_wordings".
#pragma once
#include <memory>
#include <string>

#include "DataItem.h"

class PickOneConfigCoordinator;
class ScreenContext;

namespace ConfiguredChoice {

// The given items when "items" has some; otherwise the items URI.
std::shared_ptr<PickOneConfigCoordinator> createCoordinator(const std::u16string& name,
                                                            const std::shared_ptr<DI::Set::Hash>& params,
                                                            const ScreenContext& context);
// The same entries for a list that only shows them: no choice is stored.
std::shared_ptr<PickOneConfigCoordinator> createListing(const std::u16string& name,
                                                        const std::shared_ptr<DI::Set::Hash>& params,
                                                        const ScreenContext& context);

}  // namespace ConfiguredChoice
