// The Add button of the watermark dialog: the dialog's values become a new
// user watermark, which is then shown (positions kept as the user set them).
#pragma once

#include "WatermarkButtonCoordinator.h"

class WatermarkAddCoordinator : public WatermarkButtonCoordinator {
 public:
  static std::shared_ptr<WatermarkAddCoordinator> create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                                         HWND window, MetaDataIF* metaData,
                                                         std::shared_ptr<WatermarkStore> store);
  using WatermarkButtonCoordinator::WatermarkButtonCoordinator;

  std::u16string getClassName() override { return u"WatermarkAddCoordinator"; }
  void execute() override;
  // True when the store took the values; otherwise the warning was shown.
  bool storeValues() override;

  // The warning keys (the preset flag plays no part).
  static const WatermarkRefusalKeys kRefusalKeys;
};
