// "Gui::NameList::Feature": the watermark dialog's list of watermark names, a
// drop-down list of the feature like any other whose coordinator also
// selects the picked watermark in the store ("watermark_store").
#pragma once

#include "ComboBoxAgentFactory.h"

class WatermarkNameListAgentFactory : public ComboBoxAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);

 protected:
  std::shared_ptr<PickOneCoordinator> createCoordinator(const std::u16string& name, const ScreenContext& context,
                                                        const std::shared_ptr<DI::Set::Hash>& params) override;
};
