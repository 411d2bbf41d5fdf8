// Shows a feature's current value, optionally under the feature's caption,
// in a read-only text control, rewritten after every value change. A secret
// (a password, a key) is never shown in clear.
#pragma once
#include <memory>
#include <string>

#include "Coordinator.h"

class GuiComponent;
class MetaDataIF;

class ValueMonitor : public Coordinator {
 public:
  static std::shared_ptr<ValueMonitor> create(const std::u16string& name, std::shared_ptr<DataModel> model,
                                              MetaDataIF* textSource, bool showItemName);
  ValueMonitor(std::u16string name, std::shared_ptr<DataModel> model, MetaDataIF* textSource, bool showItemName)
      : Coordinator(std::move(name), std::move(model), nullptr, textSource),
        textSource_(textSource),
        showItemName_(showItemName) {}

  void update() override {}
  void onNotify(int32_t, void*) override {}
  void onValueChanged() override;
  std::u16string getClassName() override { return u"ValueMonitor"; }
  virtual void setComponent(std::shared_ptr<GuiComponent> component) { component_ = std::move(component); }

  // The features whose values are shown masked.
  static bool isSecret(const std::u16string& name);
  // What is shown of a secret's value: a mask, nothing for an empty one.
  static std::u16string maskedValue(const std::u16string& value);

 private:
  MetaDataIF* textSource_;
  std::shared_ptr<GuiComponent> component_;
  std::u16string cachedValue_;
  bool showItemName_;
};
