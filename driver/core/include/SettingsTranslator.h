// The job-code library's inverse translation of stored device settings, as
// the driver core uses it (the foundation's Encrypt client provides it).
#pragma once

#include <cstdint>
#include <vector>

class SettingsTranslator {
 public:
  virtual ~SettingsTranslator() = default;
  // Empty for empty input and on any failure; never throws.
  virtual std::vector<uint8_t> translateE(const std::vector<uint8_t>& bytes) = 0;
};
