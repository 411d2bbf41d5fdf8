// The texts the system itself shows around a driver's dialogs (the property
// sheet's and message boxes' buttons, the titles of the printer's sheets), in the user's
// interface language: Japanese under a Japanese user interface, else English.
#pragma once
#include <string>

#define TESNAV_TEXTS_API __attribute__((visibility("default")))

namespace tesnav::ui {

enum class SystemText {
  Ok,
  Cancel,
  Apply,
  Help,
  // A message box's other buttons.
  Abort,
  Retry,
  Ignore,
  Yes,
  No,
  TryAgain,
  Continue,
  // The titles of the item pages.
  DeviceSettingsPage,
  LayoutPage,
  AdvancedPage,
  // What the item page's marks on its rows mean.
  WarningMark,
  StopMark,
};

TESNAV_TEXTS_API std::u16string systemText(SystemText text);
// "<printer> Printing Preferences", as the print system titles the sheet.
TESNAV_TEXTS_API std::u16string preferencesTitle(const std::u16string& printer);
// "<name> Properties", as the system titles a sheet with PSH_PROPTITLE.
TESNAV_TEXTS_API std::u16string propertiesTitle(const std::u16string& name);

}  // namespace tesnav::ui
