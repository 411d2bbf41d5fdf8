/*
 * Turns print settings into a map from tray name to the modes that use the tray, and keeps two
 * generations of what the picture depends on. buildTrayModes reads each setting through the given
 * lookup and collects the pairs through addTrayMode. refresh stores a new state and hasChanged
 * compares it with the one before.
 */
#include "MachineImageSettings.h"

#include <algorithm>

#include "TableValue.h"

namespace {

const std::u16string kOn = u"on";

// A setting that is on, and the tray setting that then feeds a mode.
struct SpecialSheet {
  const char16_t* switchName;
  const char16_t* trayName;
  const std::u16string& mode;
};
const SpecialSheet kCovers[] = {
    {u"frontcover", u"frontcover_inputtray", TrayKind::FrontCover},
    {u"backcover", u"backcover_inputtray", TrayKind::BackCover},
};

}  // namespace

// A tray can serve several modes: with slip sheets and chapter pages both on "tray2", its list
// holds SlipSheet and then ChapterPages.
TrayModeMap MachineImageSettings::buildTrayModes(const ValueOf& valueOf) {
  TrayModeMap modes;
  // With slip sheets on, the Standard tray comes from transparency_inputtray and
  // standardpages_inputtray is not read.
  if (valueOf(u"slipsheet") == kOn) {
    addTrayMode(modes, valueOf(u"transparency_inputtray"), TrayKind::Standard);
    addTrayMode(modes, valueOf(u"slipsheet_inputtray"), TrayKind::SlipSheet);
  } else {
    addTrayMode(modes, valueOf(u"standardpages_inputtray"), TrayKind::Standard);
  }
  addTrayMode(modes, valueOf(u"outputtray"), TrayKind::Output);
  for (const SpecialSheet& cover : kCovers)
    if (valueOf(cover.switchName) == kOn) addTrayMode(modes, valueOf(cover.trayName), cover.mode);
  if (valueOf(u"chapterpages") == kOn) {
    const std::u16string setting = valueOf(u"chapterpages_setting");
    if (!setting.empty()) {
      TableValue table(WideStringList{u"page", u"mode", u"tray"});
      table.load(setting);
      // One row per chapter page may repeat a tray; addTrayMode keeps the mode once per tray.
      for (const std::u16string& tray : table.columnValues(u"tray")) addTrayMode(modes, tray, TrayKind::ChapterPages);
    }
  }
  return modes;
}

void MachineImageSettings::addTrayMode(TrayModeMap& trayModes, const std::u16string& trayName,
                                       const std::u16string& modeName) {
  // Returns before the lookup below, because operator[] would create an entry for a tray without
  // modes.
  if (trayName.empty() || modeName.empty()) return;
  TrayModeList& modes = trayModes[trayName];
  if (std::find(modes.begin(), modes.end(), modeName) == modes.end()) modes.push_back(modeName);
}

// Each current value must move to its previous slot before the new one is stored, or the old state
// is lost. Two refreshes with equal arguments therefore make hasChanged() false.
void MachineImageSettings::refresh(OptionValueMap optionValues, TrayModeMap trayModes, std::u16string modelName) {
  previousOptionValues_ = std::move(optionValues_);
  optionValues_ = std::move(optionValues);
  previousTrayModes_ = std::move(trayModes_);
  trayModes_ = std::move(trayModes);
  previousModelName_ = std::move(modelName_);
  modelName_ = std::move(modelName);
}

bool MachineImageSettings::hasChanged() const {
  return modelName_ != previousModelName_ || optionValues_ != previousOptionValues_ || trayModes_ != previousTrayModes_;
}
