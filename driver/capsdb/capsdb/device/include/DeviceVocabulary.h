// Lookups that translate what a printer reports (tray names and codes, paper
// sizes, media type bits and codes, memory sizes, texts in a numbered
// character set) into the model's vocabulary. Names are narrow ASCII texts;
// an empty name means nothing matched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VocabularyTables.h"

namespace capsdb::device {

using NameList = std::vector<std::string>;

// Flag bit of a tray record: the tray holds a custom paper size.
constexpr uint32_t kCustomPaperFlag = 0x100;

// Sizes in millimetres; within 2 mm (exclusive) of a row.
std::string paperSizeByDimensions(uint32_t flags, uint32_t first, uint32_t second);
// Every driver tray name of an exact device tray name, in table order.
NameList driverTrayNames(const std::string& deviceName);

// The single-bit value's name in tbl_mediatype_current.
std::string mediaTypeByBit(uint32_t value);
// The first non-zero byte of the block (at most 256 positions) that equals a
// row's bit at the row's position.
std::string mediaTypeByCodeBytes(const uint8_t* bytes, size_t size, const Table<BitRow>& table);
// mediaTypeByBit, resolving "tbl_mediatype_current2" through the code bytes.
std::string mediaTypeName(uint32_t bits, const uint8_t* codeBytes, size_t codeSize);
// ... and "tbl_mediatype_customcurrent" through the custom code bytes.
std::string mediaTypeNameWithCustom(uint32_t bits, const uint8_t* codeBytes, size_t codeSize,
                                    const uint8_t* customBytes, size_t customSize);

// The last row of tbl_memorysize whose threshold (MiB) is not above the size.
std::string memorySizeLabel(uint32_t bytes);

std::string mediaTypeByCode(uint32_t code);
std::string paperSizeByCode(uint32_t code);
NameList trayNamesByCode(uint32_t code);

// The code page of a character-set id (3, the thread's ANSI code page, for
// an unknown id) and the id of an IANA MIBenum (0 for an unknown one).
uint32_t codePageOfCharset(uint32_t id);
uint32_t charsetOfMibEnum(uint32_t mibEnum);
// The text up to its first zero byte in the id's code page; "" on failure.
std::u16string decodeDeviceText(const std::string& text, uint32_t charsetId);

}  // namespace capsdb::device
