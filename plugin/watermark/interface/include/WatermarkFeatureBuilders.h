// The twenty watermark features the plug-in offers its host, built in the
// order of the host's feature list: names, kinds, options, defaults, limits,
// priorities, constraints and where each takes its first value from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "WatermarkFeature.h"

class PluginPaperDB;
class PrinterHandle;
class WatermarkStore;

// One builder per feature: it fills a new definition, makes the feature
// object of the feature's class and keeps it.
class WatermarkFeatureBuilder {
 public:
  virtual ~WatermarkFeatureBuilder() = default;
  // Empty until build has run to its end.
  virtual WatermarkFeatureRef getFeature() const { return feature_; }
  virtual void build() = 0;

 protected:
  WatermarkFeatureRef feature_;
};

// What the builders are given.
struct WatermarkBuildInputs {
  std::shared_ptr<WatermarkStore> store;
  std::shared_ptr<PluginPaperDB> paperDatabase;
  std::u16string printerName;
  int32_t creationMode = 0;
};

// The builder of the feature at that index (0 to 19) after its build ran;
// null for another index. Out of memory is raised; any other failure
// leaves the builder without a feature.
std::shared_ptr<WatermarkFeatureBuilder> CreateWatermarkFeatureBuilder(size_t index,
                                                                       const WatermarkBuildInputs& inputs);
size_t WatermarkFeatureCount();

// The twenty features in list order (an entry may be empty when its build
// failed), or an empty list without a store or paper database.
std::vector<WatermarkFeatureRef> buildWatermarkFeatures(std::shared_ptr<WatermarkStore> store,
                                                        std::shared_ptr<PluginPaperDB> paperDatabase,
                                                        PrinterHandle* printer, int32_t creationMode);
