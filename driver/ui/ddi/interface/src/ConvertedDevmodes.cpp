/*
 * Keeps a bounded, mutex-guarded list of conversion results, found by comparing whole keys, so a
 * hit needs the same printer key and the same input bytes.
 */
#include "ConvertedDevmodes.h"

#include <cstring>

#include "PrinterKey.h"

std::vector<uint8_t> ConvertedDevmodes::keyOf(PrinterHandle* printer, const DrvDevmode_S& input) {
  KeyBytes key = PrinterKeyOf(printer);
  // An empty printer key stays empty, and find and keep both refuse it.
  if (!key.empty()) AppendKeyBytes(key, &input, sizeof input);
  return key;
}

bool ConvertedDevmodes::find(const std::vector<uint8_t>& key, DrvDevmode_S* output) {
  if (key.empty() || !output) return false;
  std::lock_guard<std::mutex> hold(mutex_);
  for (const auto& [kept, converted] : entries_) {
    if (kept != key) continue;
    std::memcpy(output, &converted, sizeof converted);
    return true;
  }
  return false;
}

void ConvertedDevmodes::keep(std::vector<uint8_t> key, const DrvDevmode_S& output) {
  if (key.empty()) return;
  std::lock_guard<std::mutex> hold(mutex_);
  // At the limit the oldest entry goes; a hit doesn't renew its place.
  if (entries_.size() >= kEntries) entries_.pop_front();
  entries_.emplace_back(std::move(key), output);
}
