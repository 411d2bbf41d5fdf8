// What the machine picture is drawn for: the option values, which tray serves
// which purpose under the current settings, and the model name, each with its
// value before the latest refresh, so that the picture is rebuilt only when
// the model changes and repainted only when one of the three changed.
#pragma once
#include <functional>
#include <string>

#include "MachineImageTypes.h"

class MachineImageSettings {
 public:
  // The current value text of a setting; empty when the model lacks it.
  using ValueOf = std::function<std::u16string(const std::u16string& name)>;

  // The trays of the paper of the pages, of slip sheets, covers and chapter
  // pages, and the output tray, each with the modes that use it.
  static TrayModeMap buildTrayModes(const ValueOf& valueOf);
  // Adds the mode to the tray's list once; nothing for an empty text.
  static void addTrayMode(TrayModeMap& trayModes, const std::u16string& trayName, const std::u16string& modeName);

  // Takes the new inputs; the current ones become the previous ones.
  void refresh(OptionValueMap optionValues, TrayModeMap trayModes, std::u16string modelName);
  bool modelChanged() const { return modelName_ != previousModelName_; }
  // False only when the model name, the option values and the tray modes all equal their previous ones.
  bool hasChanged() const;

  const OptionValueMap& optionValues() const { return optionValues_; }
  const TrayModeMap& trayModes() const { return trayModes_; }
  const std::u16string& modelName() const { return modelName_; }

 private:
  OptionValueMap optionValues_;
  OptionValueMap previousOptionValues_;
  TrayModeMap trayModes_;
  TrayModeMap previousTrayModes_;
  std::u16string modelName_;
  std::u16string previousModelName_;
};
