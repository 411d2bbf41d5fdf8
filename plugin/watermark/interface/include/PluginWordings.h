// What the watermark plug-in asks of its wording database: the UI language
// and its fallback (which preset list to read) and the wordings of keys
// (preset names and texts).
#pragma once

#include <memory>
#include <string>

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
};

// The plug-in's own wording database: the driver archive's "wording.json"
// and the "common" wordings of the UI language (else its fallback), with no
// capabilities database behind it. Null when it cannot be loaded.
std::shared_ptr<PluginWordings> CreatePluginWordings(HMODULE module, void* lock, PrinterHandle* printer);
