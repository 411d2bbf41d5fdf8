// The Centering button of the watermark dialog: the watermark goes back to
// the middle of the page, in inches and in millimetres alike.
#pragma once

#include "WatermarkButtonCoordinator.h"

class WatermarkCenteringCoordinator : public WatermarkButtonCoordinator {
 public:
  static std::shared_ptr<WatermarkCenteringCoordinator> create(const std::u16string& name,
                                                               std::shared_ptr<DataModel> model, HWND window,
                                                               MetaDataIF* metaData);
  WatermarkCenteringCoordinator(std::u16string name, std::shared_ptr<DataModel> model, HWND window,
                                MetaDataIF* metaData)
      : WatermarkButtonCoordinator(std::move(name), std::move(model), window, metaData, nullptr) {}

  std::u16string getClassName() override { return u"WatermarkCenteringCoordinator"; }
  void execute() override;
};
