// The Update button of the watermark dialog: after a question, the selected
// user watermark takes the dialog's values (positions kept as the user set
// them).
#pragma once

#include "WatermarkButtonCoordinator.h"

class WatermarkUpdateCoordinator : public WatermarkButtonCoordinator {
 public:
  static std::shared_ptr<WatermarkUpdateCoordinator> create(const std::u16string& name,
                                                            std::shared_ptr<DataModel> model, HWND window,
                                                            MetaDataIF* metaData,
                                                            std::shared_ptr<WatermarkStore> store);
  using WatermarkButtonCoordinator::WatermarkButtonCoordinator;

  std::u16string getClassName() override { return u"WatermarkUpdateCoordinator"; }
  void execute() override;
  bool storeValues() override;
  // The question with the selected name; true on Yes.
  virtual bool confirm();

  static const WatermarkRefusalKeys kRefusalKeys;
};
