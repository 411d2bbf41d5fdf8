// The items of the printer's model and the values each takes, from the
// model's capabilities database, so that a job setting the model does not
// have is refused with the options it has, and a person can name an item and
// its options by name or by the label the sheet shows.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <json/json.h>

#include "SettingNames.h"
#include "windows.h"

class CapsDB;
class CapsDBSources;
class CriticalSection;
class LangDB;
class PrinterHandle;

// An item of the model by its name and label, with those of its options.
struct ModelItem {
  tesnav::cli::Named named;
  std::vector<tesnav::cli::Named> options;  // empty for an item that takes text or a number
};

class ModelItems {
 public:
  // The database of the printer's model, opened through the configuration
  // beside the graphics module `module`; null when it cannot be opened.
  static std::unique_ptr<ModelItems> open(HMODULE module, HANDLE printer);
  ~ModelItems();

  // Empty when the model takes `value` for `item`, else the reason, naming
  // the item and its options.
  std::string refusal(const std::string& item, const std::string& value);
  // The model's default value of `item`; empty when it has none.
  std::string defaultValue(const std::string& item);
  // Every item of the model, the document's then the printer's own, with
  // the labels of the model's wording (the name where it has none).
  std::vector<ModelItem> items();

 private:
  ModelItems() = default;
  std::unique_ptr<CriticalSection> lock_;
  std::unique_ptr<PrinterHandle> printer_;
  std::unique_ptr<CapsDB> db_;
  std::unique_ptr<CapsDBSources> sources_;
  std::unique_ptr<LangDB> wording_;
};

// The items of the model of `printer`, whose graphics module is
// `graphicsModule` (native path); empty when its database cannot be opened.
std::vector<ModelItem> ModelItemsOf(const std::string& graphicsModule, HANDLE printer);

// The reason the first of `changes` (item, value) is refused by the model of
// `printer`, whose graphics module is `graphicsModule`; empty when the model
// takes them all or its database cannot be opened.
std::string RefusedSetting(const std::string& graphicsModule, HANDLE printer,
                           const std::vector<std::pair<std::string, std::string>>& changes);

// Of `chosen` (the settings of the user's devmode), those whose value is not
// the model's default and that `asked` does not set: what the user chose in
// the printing preferences.
Json::Value ChosenPreferences(const std::string& graphicsModule, HANDLE printer, const Json::Value& chosen,
                              const Json::Value& asked);
