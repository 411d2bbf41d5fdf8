// What the watermark plug-in asks of its wording database: the UI language
// and its fallback (which preset list to read) and the wordings of keys
// (preset names and texts), in the UI language and in every shipped one.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "windows.h"

class LangDB;
class PrinterHandle;

class PluginWordings {
 public:
  virtual ~PluginWordings() = default;
  virtual std::u16string language() = 0;
  virtual std::u16string fallbackLanguage() = 0;
  // The empty text when the key has no wording.
  virtual std::u16string wording(const std::u16string& key) = 0;
  // The wordings of each key in every shipped language (a key no language
  // words is left out): what a preset was called under another language.
  virtual std::map<std::u16string, std::vector<std::u16string>> wordingsInEveryLanguage(
      const std::vector<std::u16string>& /*keys*/) {
    return {};
  }
};

// The plug-in's own wording database: the driver archive's "wording.json"
// and the "common" wordings of the UI language (else its fallback), with no
// capabilities database behind it. Null when it cannot be loaded.
std::shared_ptr<PluginWordings> CreatePluginWordings(HMODULE module, void* lock, PrinterHandle* printer);
