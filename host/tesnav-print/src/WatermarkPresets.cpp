#include "WatermarkPresets.h"

#include <cstdlib>
#include <vector>

#include <json/json.h>

#include "PrinterInterface.h"
#include "tesnav/CodePage.h"

namespace {

constexpr const char* kPresets = "wmk_namelist";
// The languages of the driver's wording, as locale numbers.
const uint32_t kShippedLanguages[] = {0x0409, 0x0411};

// The user's locale of the stand-in set to another while it lives (the
// description check's threads run meanwhile: the environment stays as it is).
class LocaleFor {
 public:
  explicit LocaleFor(uint32_t lcid) : before_(tesnav::setUserLocale(lcid)) {}
  ~LocaleFor() { tesnav::setUserLocale(before_); }
  LocaleFor(const LocaleFor&) = delete;
  LocaleFor& operator=(const LocaleFor&) = delete;

 private:
  uint32_t before_;
};

// The presets' names, in their order, in the language of the locale now.
std::vector<std::string> presetNames(const tesnav::host::PrinterInterface& driver, HANDLE printer) {
  Json::Value items;
  std::vector<std::string> names;
  if (!driver.namedModelItems(printer, {kPresets}, items)) return names;
  for (const Json::Value& item : items)
    if (item["name"].asString() == kPresets)
      for (const Json::Value& option : item["options"]) names.push_back(option["name"].asString());
  return names;
}

}  // namespace

std::string PresetInRunLanguage(const tesnav::host::PrinterInterface& driver, HANDLE printer, const std::string& name) {
  const std::vector<std::string> ours = presetNames(driver, printer);
  for (const uint32_t language : kShippedLanguages) {
    std::vector<std::string> theirs;
    {
      const LocaleFor other(language);
      theirs = presetNames(driver, printer);
    }
    for (size_t i = 0; i < theirs.size() && i < ours.size(); ++i)
      if (theirs[i] == name) return ours[i];
  }
  return std::string();
}
