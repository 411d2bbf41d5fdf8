/*
 * Holds the features and the paper database they share, looks features up by name and hands the
 * value access on to the database. create returns null for an empty list or a missing database.
 */
#include "WatermarkFeatureSet.h"

#include "PluginPaperDB.h"

std::shared_ptr<WatermarkFeatureSet> WatermarkFeatureSet::create(const std::vector<WatermarkFeatureRef>& features,
                                                                 std::shared_ptr<PluginPaperDB> paperDatabase) {
  if (features.empty() || !paperDatabase) return nullptr;
  return std::make_shared<WatermarkFeatureSet>(features, std::move(paperDatabase));
}

WatermarkFeatureSet::WatermarkFeatureSet(std::vector<WatermarkFeatureRef> features,
                                         std::shared_ptr<PluginPaperDB> paperDatabase)
    : features_(std::move(features)), paperDatabase_(std::move(paperDatabase)) {}

WatermarkFeatureSet::~WatermarkFeatureSet() = default;

// Null entries are skipped, and the first feature with the name wins.
WatermarkFeatureRef WatermarkFeatureSet::findFeature(const std::u16string& name) const {
  for (const WatermarkFeatureRef& feature : features_)
    if (feature && feature->isNamed(name)) return feature;
  return nullptr;
}

void WatermarkFeatureSet::setValueAccess(PluginValueAccessRef access) {
  valueAccess_ = std::move(access);
  // A null access is stored but not passed on to the paper database.
  if (valueAccess_ && paperDatabase_) paperDatabase_->setValueAccess(valueAccess_);
}
