// The conversions of DrvConvertDevMode kept for the callers that hand the
// same devmode in again (the spooler and an application convert a job's
// devmode at each step of its way). A conversion is found again only for the
// same printer and user, the same bytes of the devmode and the same printer
// data (the model's name, its installed options, the device settings and the
// rest), so that a changed devmode or a changed model is converted anew.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "DrvDevmode.h"

class PrinterHandle;

class ConvertedDevmodes {
 public:
  // What converting `input` for `printer` depends on besides the driver's
  // own files; empty when the printer's data cannot be read (nothing is
  // kept or found for it then).
  static std::vector<uint8_t> keyOf(PrinterHandle* printer, const DrvDevmode_S& input);

  // The conversion kept for `key`; false when there is none.
  bool find(const std::vector<uint8_t>& key, DrvDevmode_S* output);
  // Keeps `output` for `key` (the oldest of a full list goes).
  void keep(std::vector<uint8_t> key, const DrvDevmode_S& output);

 private:
  static constexpr size_t kEntries = 5;
  std::mutex mutex_;
  std::deque<std::pair<std::vector<uint8_t>, DrvDevmode_S>> entries_;
};
