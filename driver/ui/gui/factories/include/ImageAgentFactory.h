// Pictures of the storage on a screen: "Gui::Image" shows one fixed picture
// ("image_name", default the item's name); "Gui::Image::Dynamic" shows the
// picture that follows a feature's value and state ("item_name", "prefix"),
// picked by an image coordinator. The picture box itself is the component:
// no group, caption or balloon.
#pragma once
#include "AgentFactory.h"

class ImageAgentFactory : public GuiAgentFactory {
 public:
  static std::shared_ptr<ComponentAgent> createComponent(const std::u16string& name,
                                                         const std::shared_ptr<DI::Set::Hash>& params);
  static std::shared_ptr<ComponentAgent> createDynamicComponent(const std::u16string& name,
                                                                const std::shared_ptr<DI::Set::Hash>& params);
  void build(const std::u16string& name, const std::shared_ptr<DI::Set::Hash>& params) override;

  bool isDynamic() const { return dynamic_; }

 private:
  bool dynamic_ = false;
};
