// The driver core's devmode interface, in its fixed slot order: load a devmode
// and the stores into the capabilities database, write the database back into
// a devmode and the stores, or both.
#pragma once
#include "DrvDevmode.h"

class ValidationIF {
 public:
  virtual ~ValidationIF() = default;
  virtual bool convert(const DrvDevmode_S* input, DrvDevmode_S* output) = 0;
  virtual bool deserialize(const DrvDevmode_S* input, DrvDevmode_S* output) = 0;
  virtual bool serialize() = 0;
  virtual bool resetToDefault(DrvDevmode_S* output) = 0;
  virtual void enableJobcodeStream() = 0;
  virtual void enableRegistoryStream() = 0;
  virtual void enablePluginStream() = 0;
  virtual void disableJobcodeStream() = 0;
  virtual void disableRegistoryStream() = 0;
  virtual void disablePluginStream() = 0;
};
