/*
 * Builds the coordinator through the createCoordinator template, handing on its three arguments
 * and adding none.
 */
#include "NoValueItemCoordinator.h"

std::shared_ptr<NoValueItemCoordinator> NoValueItemCoordinator::create(const std::u16string& feature,
                                                                       std::shared_ptr<DataModel> model, HWND screen) {
  return createCoordinator<NoValueItemCoordinator>(feature, std::move(model), screen);
}
