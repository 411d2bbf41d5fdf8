// The value filters: values that come from the job, the user or the host
// are cleaned before the settings reach a command script, so that no value
// can close the quoted text of a job command, end the command's line or
// start another command.
#pragma once

#include <string>
#include <vector>

#include "JobSettings.h"

class JobInfoReader {
 public:
  virtual ~JobInfoReader() = default;

  // Runs the four filters over their keys, then the guard over every value;
  // false only when something threw.
  virtual bool apply(JobSettingsMap& settings);

  // Each returns true when the value must be replaced by the result.
  // Drops units below 0x20 except tab; '"' becomes '\''.
  virtual bool keepPrintable(const std::u16string& value, std::u16string& result);
  // Keeps 0x21..0x7E only; '"' becomes '\''.
  virtual bool keepVisibleAscii(const std::u16string& value, std::u16string& result);
  // Empty when the value holds a unit below 0x20 other than tab, or '"'.
  virtual bool clearIfControl(const std::u16string& value, std::u16string& result);
  // Empty when the value holds a unit outside 0x21..0x7E, or '"'.
  virtual bool clearIfNotVisibleAscii(const std::u16string& value, std::u16string& result);

  virtual std::vector<std::u16string> printableKeys();
  virtual std::vector<std::u16string> visibleAsciiKeys();
  virtual std::vector<std::u16string> controlFreeKeys();
  virtual std::vector<std::u16string> visibleAsciiOnlyKeys();

  // The guard every value passes last, whatever its key: control units
  // (tab included) and DEL dropped, '"' turned into '\''.
  static bool guardValue(const std::u16string& value, std::u16string& result);
};
