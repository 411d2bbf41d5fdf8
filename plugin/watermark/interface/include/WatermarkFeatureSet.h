// Every watermark feature of one plug-in object, in the order of the host's
// feature list, with the host's value access and the paper database the
// position features ask.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "PluginValueAccess.h"
#include "WatermarkFeature.h"

class PluginPaperDB;

class WatermarkFeatureSet {
 public:
  // Empty unless there is a feature and a paper database.
  static std::shared_ptr<WatermarkFeatureSet> create(const std::vector<WatermarkFeatureRef>& features,
                                                     std::shared_ptr<PluginPaperDB> paperDatabase);
  WatermarkFeatureSet(std::vector<WatermarkFeatureRef> features, std::shared_ptr<PluginPaperDB> paperDatabase);
  virtual ~WatermarkFeatureSet();

  // The first feature of exactly that name.
  virtual WatermarkFeatureRef findFeature(const std::u16string& name) const;
  // Replaces the value access (may be empty); a given one reaches the paper database too.
  virtual void setValueAccess(PluginValueAccessRef access);

  const std::vector<WatermarkFeatureRef>& features() const { return features_; }
  const PluginValueAccessRef& valueAccess() const { return valueAccess_; }
  const std::shared_ptr<PluginPaperDB>& paperDatabase() const { return paperDatabase_; }

 private:
  std::vector<WatermarkFeatureRef> features_;
  PluginValueAccessRef valueAccess_;
  std::shared_ptr<PluginPaperDB> paperDatabase_;
};
