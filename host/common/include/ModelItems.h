// The items of the printer's model and the values each takes, as the
// printer interface tells them from the model's capabilities database, so
// that a job setting the model does not have is refused with the options it
// has, and a person can name an item and its options by name or by the
// label the sheet shows.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <json/json.h>

#include "SettingNames.h"
#include "windows.h"

namespace tesnav::host {
class PrinterInterface;
}

// An item of the model by its name and label, with those of its options.
struct ModelItem {
  tesnav::cli::Named named;
  std::vector<tesnav::cli::Named> options;  // empty for an item that takes text or a number
  bool deviceOption = false;                // set in the printer's properties, not the preferences
  bool secret = false;                      // its value is never shown (a password)
};

class ModelItems {
 public:
  // The items of the model of `printer`, from its printer interface; null
  // when its database cannot be opened.
  static std::unique_ptr<ModelItems> open(const tesnav::host::PrinterInterface& printerInterface, HANDLE printer);
  // The items of `names` alone, labelled by their names: enough for the
  // refusals and defaults of those items, and cheaper (no wording is read).
  static std::unique_ptr<ModelItems> openNamed(const tesnav::host::PrinterInterface& printerInterface, HANDLE printer,
                                               const std::vector<std::string>& names);

  // Empty when the model takes `value` for `item`, else the reason, naming
  // the item and its options.
  std::string refusal(const std::string& item, const std::string& value) const;
  // The model's default value of `item`; empty when it has none.
  std::string defaultValue(const std::string& item) const;
  // Every item of the model, the document's then the printer's own, with
  // the labels of the model's wording (the name where it has none).
  std::vector<ModelItem> items() const;
  // The change (item, value) by the model's names: an item or an option
  // named by its label as the sheet shows it ("Duplex", "Open to Left") is
  // taken by its name ("duplex", "opentoleft"), without regard to case; one
  // the model has no such label for stays as it was. Needs the labels
  // (open, not openNamed).
  std::pair<std::string, std::string> byName(const std::string& item, const std::string& value) const;
  // The reason the first of `changes` (item, value) is refused; empty when
  // the model takes them all.
  std::string firstRefusal(const std::vector<std::pair<std::string, std::string>>& changes) const;
  // Of `chosen` (the settings of the user's devmode), those whose value is
  // not the model's default and that `asked` does not set: what the user
  // chose in the printing preferences.
  Json::Value chosenPreferences(const Json::Value& chosen, const Json::Value& asked) const;

 private:
  ModelItems() = default;
  // Indexes the items read into items_.
  static std::unique_ptr<ModelItems> indexed(std::unique_ptr<ModelItems> items);
  // The description of `item`; null when the model has none.
  const Json::Value* find(const std::string& item) const;
  Json::Value items_;
  std::map<std::string, Json::ArrayIndex> byName_;  // the first described item of each name
};

// The items of the model of `printer`; empty when its database cannot be
// opened.
std::vector<ModelItem> ModelItemsOf(const tesnav::host::PrinterInterface& printerInterface, HANDLE printer);
