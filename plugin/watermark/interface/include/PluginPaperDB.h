// The watermark plug-in's paper database: the driver's paper table, with the
// current custom paper size read from the host through the plug-in's value
// access. It answers the one question the position features ask.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "PluginValueAccess.h"
#include "windows.h"

class PaperDB;
class PrinterHandle;

class PluginPaperDB {
 public:
  // Raises std::bad_alloc ("Bad Allocation : PaperDB") when it cannot be made.
  static std::shared_ptr<PluginPaperDB> create(HMODULE module, void* lock, PrinterHandle* printer);
  virtual ~PluginPaperDB();

  virtual void setValueAccess(PluginValueAccessRef access);
  // Width and height of the paper at 600 dots per inch in the unit (0 tenths
  // of a millimetre, 1 thousandths of an inch, 2 pixels): a standard paper's
  // from the table, a custom paper's from the host's current settings.
  // False (0, 0) when it cannot be had.
  virtual bool paperSize(const std::u16string& paper, int32_t unit, int32_t& width, int32_t& height);

 protected:
  PluginPaperDB();

 private:
  class HostValues;
  std::unique_ptr<HostValues> values_;
  std::unique_ptr<PaperDB> table_;
};
