/*
 * Reads and writes named printer values through two callbacks and an opaque context. Each method
 * checks that its callback exists and takes 1 as the only sign of success. Names given as narrow
 * strings are widened first, and sizes passed to the callbacks are in bytes.
 */
#include "PrinterDataAccessor.h"

#include <cstring>

#include "StringUtil.h"

namespace capsdb {

namespace {
// Value names are plain ASCII; the ANSI code page maps them unit for unit.
Text wideName(const std::string& name) {
  Text out;
  for (unsigned char c : name) out.push_back(char16_t(c));
  return out;
}
}  // namespace

bool PrinterDataAccessor::readBlob(const std::string& name, Bytes& out) const {
  if (!read_) return false;
  Text wide = wideName(name);
  uint32_t needed = 0;
  // The first call only asks for the size, so its result is ignored once a size comes back. A size
  // of 0 leaves out untouched, and the result then tells whether an empty value was read.
  int32_t first = read_(context_, wide.c_str(), nullptr, 0, &needed);
  if (needed == 0) return first == 1;
  out.assign(needed, 0);
  uint32_t again = 0;
  return read_(context_, wide.c_str(), out.data(), needed, &again) == 1;
}

uint32_t PrinterDataAccessor::readInto(const std::string& name, void* buffer, uint32_t size) const {
  if (!read_) return 0;
  uint32_t needed = 0;
  if (read_(context_, wideName(name).c_str(), buffer, size, &needed) != 1) return 0;
  return needed;
}

bool PrinterDataAccessor::readInt(const std::string& name, int32_t* value) const {
  if (!read_ || !value) return false;
  uint32_t needed = 0;
  return read_(context_, wideName(name).c_str(), value, 4, &needed) == 1;
}

bool PrinterDataAccessor::readString(const Text& name, Text* value) const {
  if (!read_ || !value) return false;
  // 1024 bytes and a zero unit after them, so the scan for NUL stays inside.
  char16_t buffer[513] = {};
  uint32_t needed = 0;
  if (read_(context_, name.c_str(), buffer, 1024, &needed) != 1) return false;
  *value = WideFromBuffer(buffer, 512);
  return true;
}

bool PrinterDataAccessor::writeBlob(const std::string& name, const void* data, uint32_t size) const {
  if (!write_ || !data) return false;
  return write_(context_, wideName(name).c_str(), data, size) == 1;
}

bool PrinterDataAccessor::writeInt(const std::string& name, int32_t value) const {
  if (!write_) return false;
  return write_(context_, wideName(name).c_str(), &value, 4) == 1;
}

bool PrinterDataAccessor::writeString(const Text& name, const Text& value) const {
  if (!write_) return false;
  // Two bytes per unit and no terminating zero: a text of three characters is stored as 6 bytes.
  return write_(context_, name.c_str(), value.data(), uint32_t(value.size() * 2)) == 1;
}

}  // namespace capsdb
