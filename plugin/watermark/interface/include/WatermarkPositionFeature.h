// The four position features: offsets of the watermark from the page centre,
// hundredths of an inch (wmk_positionx_inch, wmk_positiony_inch) or tenths of
// a millimetre (wmk_positionx_mm, wmk_positiony_mm). Each keeps its twin in
// the other unit in step and its range within half the current paper.
#pragma once

#include "WatermarkFeature.h"

class PluginPaperDB;

class WatermarkPositionFeature : public WatermarkSimpleFeature {
 public:
  static std::shared_ptr<WatermarkFeature> create(WatermarkFeatureDefRef definition,
                                                  std::shared_ptr<WatermarkStore> store,
                                                  std::shared_ptr<PluginPaperDB> paperDatabase, int32_t isInch,
                                                  int32_t axis, std::u16string twinName);
  WatermarkPositionFeature(WatermarkFeatureDefRef definition, std::shared_ptr<WatermarkStore> store,
                           std::shared_ptr<PluginPaperDB> paperDatabase, int32_t isInch, int32_t axis,
                           std::u16string twinName);

  // The value, and the twin's converted by 254/100 (rounded half away from
  // zero); a value that is no whole number becomes "0" and leaves the twin.
  bool setValue(const std::u16string& value, WatermarkFeatureSet& set) override;
  void syncEditing(WatermarkFeatureSet& set, const FeatureContext& context) override;
  void syncIdle(WatermarkFeatureSet& set, const FeatureContext& context) override;
  // Plus or minus half the width (x) or height (y) of the host's documentsize.
  virtual void rangeFromPaper(const FeatureContext& context);
  virtual void clampToRange();

  const std::u16string& entryName() const { return entryName_; }

 private:
  std::shared_ptr<PluginPaperDB> paperDatabase_;
  int32_t isInch_;
  int32_t axis_;
  std::u16string twinName_;
  std::u16string entryName_;
};
