// "Gui::WatermarkPreview": the watermark dialog's preview, a picture box that
// its preview coordinator draws, in a plain group.
#pragma once

#include "AgentFactory.h"

class WatermarkPreviewAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;
};
