/*
 * Creates the agent for the watermark name list. Its coordinator gets the store from the layout
 * parameters, so that picking a name can select that watermark and load its settings into the
 * model.
 */
#include "WatermarkNameListAgentFactory.h"

#include "ScreenContext.h"
#include "WatermarkDialogParameters.h"
#include "WatermarkNamelistCoordinator.h"

std::shared_ptr<ComponentAgent> WatermarkNameListAgentFactory::createComponent(
    const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) {
  return createAgent<WatermarkNameListAgentFactory>("Bad Allocation in WatermarkNameListAgentFactory::createComponent",
                                                    name, params);
}

std::shared_ptr<PickOneCoordinator> WatermarkNameListAgentFactory::createCoordinator(
    const std::u16string& name, const ScreenContext& context, const std::shared_ptr<DI::Set::Hash>& params) {
  // Model and store must belong to the same dialog run, since a pick changes both.
  return WatermarkNamelistCoordinator::create(name, context.getDataModel(), context.window,
                                              WatermarkDialogParameters::store(params));
}
