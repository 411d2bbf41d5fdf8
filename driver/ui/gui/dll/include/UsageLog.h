// The feature-usage log: when a printing-preferences sheet closes with OK,
// one is added, per printer model, to the counter of the option every
// pick-one feature ended with and to that of the shortcut selected, in a
// JSON document of the user's local storage:
//   { model: { "pickone": { feature: { option: n } }, "shortcut": { name: n } } }
#pragma once

#include <memory>
#include <string>

#include "JsonHelper.h"

class LocalStorage;
class MetaDataIF;

class UsageLog {
 public:
  // Features whose whole name matches skipPattern are not counted ("" counts
  // every one).
  UsageLog(MetaDataIF* metadata, std::shared_ptr<LocalStorage> storage, std::u16string section, std::u16string name,
           std::u16string skipPattern);
  virtual ~UsageLog();

  // Reads the document again (keeping what other sessions counted), adds
  // this closing's counts and writes it back.
  void run();
  // Adds one to the integer at the path (a counter that is no integer starts
  // again at 1).
  void incrementCounter(const std::u16string& keyTemplate, const JsonPathArgs& args);

 private:
  MetaDataIF* metadata_;
  std::shared_ptr<LocalStorage> storage_;
  std::u16string section_;
  std::u16string name_;
  std::u16string skipPattern_;
};
