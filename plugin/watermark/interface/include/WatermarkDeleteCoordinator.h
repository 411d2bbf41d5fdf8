// The Delete button of the watermark dialog: after a question, the selected
// user watermark is removed and the one that is then selected is shown,
// positions included. Presets are refused with a warning.
#pragma once

#include "WatermarkButtonCoordinator.h"

class WatermarkDeleteCoordinator : public WatermarkButtonCoordinator {
 public:
  static std::shared_ptr<WatermarkDeleteCoordinator> create(const std::u16string& name,
                                                            std::shared_ptr<DataModel> model, HWND window,
                                                            MetaDataIF* metaData,
                                                            std::shared_ptr<WatermarkStore> store);
  using WatermarkButtonCoordinator::WatermarkButtonCoordinator;

  std::u16string getClassName() override { return u"WatermarkDeleteCoordinator"; }
  void execute() override;
  virtual bool confirm();
};
