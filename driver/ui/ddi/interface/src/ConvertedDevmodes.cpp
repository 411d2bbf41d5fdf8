#include "ConvertedDevmodes.h"

#include <cstring>
#include <string>

#include "PrinterHandle.h"
#include "UserIdentity.h"
#include "winspool.h"

namespace {

void append(std::vector<uint8_t>& key, const void* bytes, size_t size) {
  const auto* begin = static_cast<const uint8_t*>(bytes);
  const uint32_t length = static_cast<uint32_t>(size);
  const auto* count = reinterpret_cast<const uint8_t*>(&length);
  key.insert(key.end(), count, count + sizeof length);
  key.insert(key.end(), begin, begin + size);
}

void appendText(std::vector<uint8_t>& key, const std::u16string& text) {
  append(key, text.data(), text.size() * sizeof(char16_t));
}

// Every value of `path` and of the keys below it, with their names and
// types; false when they cannot be read.
bool appendPrinterData(HANDLE printer, const std::u16string& path, std::vector<uint8_t>& key) {
  DWORD size = 0, count = 0;
  DWORD status = EnumPrinterDataExW(printer, path.c_str(), nullptr, 0, &size, &count);
  std::vector<BYTE> values(size + 1);  // a key without values answers with no room either
  if (status == ERROR_MORE_DATA)
    status = EnumPrinterDataExW(printer, path.c_str(), values.data(), size, &size, &count);
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return false;
  appendText(key, path);
  for (DWORD i = 0; status == ERROR_SUCCESS && i < count; ++i) {
    const auto& value = reinterpret_cast<const PRINTER_ENUM_VALUESW*>(values.data())[i];
    appendText(key, value.pValueName ? value.pValueName : u"");
    append(key, &value.dwType, sizeof value.dwType);
    append(key, value.pData, value.pData ? value.cbData : 0);
  }
  DWORD listSize = 0;
  status = EnumPrinterKeyW(printer, path.c_str(), nullptr, 0, &listSize);
  if (status == ERROR_FILE_NOT_FOUND) return true;
  if (status != ERROR_MORE_DATA && status != ERROR_SUCCESS) return false;
  std::u16string list(listSize / sizeof(char16_t) + 1, u'\0');
  if (EnumPrinterKeyW(printer, path.c_str(), &list[0], listSize, &listSize) != ERROR_SUCCESS) return false;
  for (size_t at = 0; at < list.size() && list[at];) {
    const std::u16string sub(list.c_str() + at);
    at += sub.size() + 1;
    if (!appendPrinterData(printer, path + u"\\" + sub, key)) return false;
  }
  return true;
}

}  // namespace

std::vector<uint8_t> ConvertedDevmodes::keyOf(PrinterHandle* printer, const DrvDevmode_S& input) {
  if (!printer || !printer->get()) return {};
  std::vector<uint8_t> key;
  appendText(key, printer->getPrinterName());
  appendText(key, printer->getDriverName());
  // The database is opened for the interactive user's account.
  appendText(key, GetInteractiveUserName());
  append(key, &input, sizeof input);
  if (!appendPrinterData(printer->get(), u"PrinterDriverData", key)) return {};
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
  if (entries_.size() >= kEntries) entries_.pop_front();
  entries_.emplace_back(std::move(key), output);
}
