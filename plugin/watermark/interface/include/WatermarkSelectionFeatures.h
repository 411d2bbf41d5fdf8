// The features that keep the choice of the stored watermark consistent:
// wmk_namelist offers the stored names, wmk_namestring follows it and
// selects that watermark in the store, wmk_print falls back to "off" when
// the chosen name is no longer listed. A preset's name in another shipped
// language stands for that preset (the document was set under that language).
// A chosen user watermark whose stored file was lost (damaged or missing)
// is first made again from the chosen values, so it stays chosen.
#pragma once

#include "WatermarkFeature.h"

class WatermarkNameListFeature : public WatermarkPickOneFeature {
 public:
  using WatermarkPickOneFeature::WatermarkPickOneFeature;
  // The options become the store's names, then the pick-one fallback.
  void refresh() override;
  // The default when wmk_namestring's value is none of the options.
  void syncIdle(WatermarkFeatureSet& set, const FeatureContext& context) override;
};

class WatermarkPrintFeature : public WatermarkPickOneFeature {
 public:
  using WatermarkPickOneFeature::WatermarkPickOneFeature;
  // The default when wmk_namelist has options and wmk_namestring is none of them.
  void syncIdle(WatermarkFeatureSet& set, const FeatureContext& context) override;
};

class WatermarkNameStringFeature : public WatermarkSimpleFeature {
 public:
  using WatermarkSimpleFeature::WatermarkSimpleFeature;
  // Takes wmk_namelist's value and selects that watermark in the store; a
  // preset's name in another language first chooses that preset in the list.
  void syncIdle(WatermarkFeatureSet& set, const FeatureContext& context) override;
};
