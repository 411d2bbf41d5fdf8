/*
 * Builds a byte key from a printer's names, the interactive user's name and the stored values
 * under PrinterDriverData, so that a change in one of these changes the key. PrinterKeyOf adds the
 * names and then walks the printer's data keys depth first, and each piece goes in through
 * AppendKeyBytes. An empty key means that none could be built.
 */
#include "PrinterKey.h"

#include "PrinterHandle.h"
#include "UserIdentity.h"
#include "winspool.h"

namespace {

// Every value of `path` and of the keys below it, with their names and
// types; false when they cannot be read.
bool appendPrinterData(HANDLE printer, const std::u16string& path, KeyBytes& key) {
  DWORD size = 0, count = 0;
  DWORD status = EnumPrinterDataExW(printer, path.c_str(), nullptr, 0, &size, &count);
  std::vector<BYTE> values(size + 1);  // a key without values answers with no room either
  // The first call asks for the size alone. A failure of the second, such as a value that has
  // grown in between, ends the whole key.
  if (status == ERROR_MORE_DATA)
    status = EnumPrinterDataExW(printer, path.c_str(), values.data(), size, &size, &count);
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return false;
  AppendKeyText(key, path);
  for (DWORD i = 0; status == ERROR_SUCCESS && i < count; ++i) {
    const auto& value = reinterpret_cast<const PRINTER_ENUM_VALUESW*>(values.data())[i];
    AppendKeyText(key, value.pValueName ? value.pValueName : u"");
    AppendKeyBytes(key, &value.dwType, sizeof value.dwType);
    AppendKeyBytes(key, value.pData, value.pData ? value.cbData : 0);
  }
  DWORD listSize = 0;
  status = EnumPrinterKeyW(printer, path.c_str(), nullptr, 0, &listSize);
  if (status == ERROR_FILE_NOT_FOUND) return true;
  if (status != ERROR_MORE_DATA && status != ERROR_SUCCESS) return false;
  // The size is in bytes. The extra element stays zero, so the list ends in a null even when it
  // comes back empty.
  std::u16string list(listSize / sizeof(char16_t) + 1, u'\0');
  if (EnumPrinterKeyW(printer, path.c_str(), &list[0], listSize, &listSize) != ERROR_SUCCESS) return false;
  // Names follow one another, each with its null, up to an empty one: for "A", "BC" the offset
  // goes 0, 2, 5 and stops there.
  for (size_t at = 0; at < list.size() && list[at];) {
    const std::u16string sub(list.c_str() + at);
    at += sub.size() + 1;
    if (!appendPrinterData(printer, path + u"\\" + sub, key)) return false;
  }
  return true;
}

}  // namespace

// The four-byte length in front keeps neighbouring pieces apart: "ab" then "c" gives other bytes
// than "a" then "bc".
void AppendKeyBytes(KeyBytes& key, const void* bytes, size_t size) {
  const auto* begin = static_cast<const uint8_t*>(bytes);
  const uint32_t length = static_cast<uint32_t>(size);
  const auto* count = reinterpret_cast<const uint8_t*>(&length);
  key.insert(key.end(), count, count + sizeof length);
  key.insert(key.end(), begin, begin + size);
}

void AppendKeyText(KeyBytes& key, const std::u16string& text) {
  AppendKeyBytes(key, text.data(), text.size() * sizeof(char16_t));
}

KeyBytes PrinterKeyOf(PrinterHandle* printer) {
  if (!printer || !printer->get()) return {};
  KeyBytes key;
  AppendKeyText(key, printer->getPrinterName());
  AppendKeyText(key, printer->getDriverName());
  AppendKeyText(key, GetInteractiveUserName());
  if (!appendPrinterData(printer->get(), u"PrinterDriverData", key)) return {};
  return key;
}
