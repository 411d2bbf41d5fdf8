// A screen's data model as the scripts' Tesk.CapsDB sees it: a script's
// values go through the same model as the sheet's controls.
#pragma once
#include <memory>

#include "ScriptScreen.h"

class DataModel;

class ModelScriptValues : public ScriptValueModel {
 public:
  ModelScriptValues(std::shared_ptr<DataModel> model, HWND screen) : model_(std::move(model)), screen_(screen) {}
  std::vector<std::u16string> featureNames() override;
  std::vector<std::u16string> optionNames() override;
  std::shared_ptr<const CdbItemRecord> item(const std::u16string& name) override;
  std::u16string modelName() override;
  void rememberOriginalValue(const std::u16string& name) override;
  // An accepted value with notify marks the sheet changed.
  bool setValue(const std::u16string& name, const std::u16string& value, bool notify) override;

 private:
  std::shared_ptr<DataModel> model_;
  HWND screen_;
};
