// The behaviour of one watermark feature: it keeps its definition's current
// value consistent with the store's current watermark, with the other
// features and with the paper. Subclasses override single steps.
#pragma once

#include <memory>
#include <new>
#include <string>

#include "FeatureContext.h"
#include "WatermarkFeatureDef.h"

class WatermarkFeatureSet;
class WatermarkStore;

class WatermarkFeature {
 public:
  WatermarkFeature(WatermarkFeatureDefRef definition, std::shared_ptr<WatermarkStore> store)
      : definition_(std::move(definition)), store_(std::move(store)) {}
  virtual ~WatermarkFeature() = default;

  virtual std::u16string getName() const;
  // Whether getName gives the name, without a copy of it.
  bool isNamed(const std::u16string& name) const { return definition_ && definition_->name == name; }
  virtual bool setValue(const std::u16string& value, WatermarkFeatureSet& set);
  // The plain value change, never touching another feature.
  virtual bool setValueDirect(const std::u16string& value);
  virtual std::u16string getValue() const;
  virtual WatermarkFeatureDefRef getDefinition() const { return definition_; }
  // Context, then the editing or idle synchronisation, then the constraint.
  virtual bool update(bool editing, WatermarkFeatureSet& set, const PluginValueAccessRef& valueAccess);
  virtual void refresh() {}
  virtual void syncEditing(WatermarkFeatureSet& /*set*/, const FeatureContext& /*context*/) {}
  virtual void syncIdle(WatermarkFeatureSet& set, const FeatureContext& context);
  virtual bool isConstrained(const FeatureContext& context);
  // The store's current watermark's value of this feature, when it has one.
  virtual void reloadFromStore(WatermarkFeatureSet& set, const FeatureContext& context);
  virtual FeatureContext buildContext(WatermarkFeatureSet& set, const PluginValueAccessRef& valueAccess) const;
  virtual std::shared_ptr<WatermarkFeature> findFeature(WatermarkFeatureSet& set, const std::u16string& name) const;

 protected:
  // A value set from outside (the host's sheet, the document's settings)
  // after the first idle sync is the document's own: it is kept over the
  // store's while it differs from the chosen watermark's and that watermark
  // stays chosen. Defaults set before the first sync follow the store.
  void noteSetValue() { setSinceSync_ = synced_; }
  // For an idle sync: whether the value is the document's own, to be kept.
  bool keepsOwnValue();
  // For an idle sync: makes the watermark chosen in the list the store's
  // current one first, so that a choice brings its settings in the same
  // pass whatever the order the features are synchronised in.
  void followChosenWatermark(WatermarkFeatureSet& set, const FeatureContext& context);

  WatermarkFeatureDefRef definition_;
  std::shared_ptr<WatermarkStore> store_;

 private:
  bool synced_ = false;
  bool setSinceSync_ = false;
  bool own_ = false;
  std::u16string ownEntry_;  // the chosen watermark the own value was set over
};

using WatermarkFeatureRef = std::shared_ptr<WatermarkFeature>;

class WatermarkSimpleFeature : public WatermarkFeature {
 public:
  using WatermarkFeature::WatermarkFeature;
};

// Falls back to its default when its value is none of its options.
class WatermarkPickOneFeature : public WatermarkFeature {
 public:
  using WatermarkFeature::WatermarkFeature;
  void refresh() override;
};

// The factory rule of every feature class: out of memory is raised, any
// other failure gives an empty reference.
template <typename Feature, typename... Extra>
std::shared_ptr<WatermarkFeature> MakeWatermarkFeature(WatermarkFeatureDefRef definition,
                                                       std::shared_ptr<WatermarkStore> store, Extra&&... extra) {
  try {
    return std::make_shared<Feature>(std::move(definition), std::move(store), std::forward<Extra>(extra)...);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    return nullptr;
  }
}
