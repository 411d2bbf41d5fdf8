// The records the device-communication libraries hand back (DevLinkApi64 and
// tesnavcb), and the signatures of their entry points. The driver reads only
// the fields named here; the libraries own the memory until it is released
// through their free calls.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// DLDevGetInfo, level 4.
struct DL_GeneralRecord {
  const char* deviceName;  // 0
  uint64_t reserved;       // 8
  uint32_t memoryBytes;    // 16
  uint32_t pad;
};
// The reserved arrays stand for bytes the driver does not read. They must keep their lengths,
// because every later field depends on them: 8 + 24 gives 32 for firstSize, and 40 + 48 gives 88
// for mediaBits.
struct DL_TrayRecord {
  const char* name;            // 0
  uint8_t reserved1[24];       // 8
  // Test for the unknown marker before calculating: as an unsigned number it is the largest
  // possible value and would pass a plain minimum check.
  uint32_t firstSize;          // 32, millimetres (0xFFFFFFFF unknown)
  uint32_t secondSize;         // 36
  uint8_t reserved2[48];       // 40
  uint32_t mediaBits;          // 88
  uint32_t pad1;               // 92
  const uint8_t* codeBytes;    // 96
  // Limit the count to 256 before using it as a loop bound or copy length.
  uint32_t codeByteCount;      // 104: length of codeBytes (at most 256 are read)
  // A bit set, so test it with a mask instead of comparing the whole value with 0x100.
  uint32_t flags;              // 108: 0x100 custom paper size
  const uint8_t* customBytes;  // 112
  uint32_t customByteCount;    // 120
  uint32_t pad2;
};
// trays points to an array of pointers, not to consecutive records: the entry for index i is
// trays[i], valid for i below count.
struct DL_TrayBlock {
  uint32_t count;  // 0
  uint32_t pad;
  DL_TrayRecord** trays;  // 8
};
// Each value is reached through its own pointer, so reading one takes two steps: values[i], then
// the number it points to.
struct DL_ValueBlock {
  uint32_t count;  // 0
  uint32_t pad;
  uint32_t** values;  // 8
};
struct DL_Entry {
  const char* text;   // 0
  uint64_t reserved;  // 8
  uint32_t mark;      // 16: 1 = active
  uint32_t pad;
};
// The count is at 16 here, not at 0 as in the tray and value blocks, so a helper written for those
// cannot read this one.
struct DL_EntryBlock {
  uint8_t reserved[16];  // 0
  uint32_t count;        // 16
  uint32_t pad;
  DL_Entry** entries;  // 24
};
// Made up of pointers alone. The reserved arrays hold the place of unused ones: four from 16 bring
// category64 to 48, and two from 72 bring category2048 to 88.
struct DL_InfoBlock {
  DL_GeneralRecord* general;    // 0
  DL_TrayBlock* trays;          // 8
  void* reserved1[4];           // 16
  DL_ValueBlock* category64;    // 48
  DL_ValueBlock* category128;   // 56
  // Points straight to one number, without the count and pointer array that the neighbouring value
  // blocks have.
  uint32_t* colour;             // 64
  void* reserved2[2];           // 72
  DL_EntryBlock* category2048;  // 88
};

// DLDevGetFuncInfo: function category 4 (level 3) lists the interpreters;
// category 1024 (level 1) carries the function record.
struct DL_FuncEntry {
  uint8_t reserved[16];     // 0
  const char* description;  // 16
};
// Same shape as the tray block: a count, padding, then an array of pointers at offset 8.
struct DL_FuncList {
  uint32_t count;  // 0
  uint32_t pad;
  DL_FuncEntry** entries;  // 8
};
struct DL_FuncRecord {
  uint32_t state;  // 0: 1 = not available
  uint32_t pad;
};
// One layout serves both function requests, so use the pointer that belongs to the category asked
// for: interpreters for 4, record for 1024.
struct DL_FuncInfo {
  uint8_t reserved[16];       // 0
  DL_FuncList* interpreters;  // 16
  DL_FuncRecord* record;      // 24
};

// DLDevGetMediaTypeList.
struct DL_MediaTypeEntry {
  uint32_t typeBits;           // 0: bit value of tbl_mediatype_current
  // Decides how the bytes of name are to be decoded, so read it before converting the text to
  // UTF-16.
  uint32_t mibEnum;            // 4: character set of name
  // There is no length field beside it, unlike in the tray record; the size is fixed.
  const uint8_t* codeBytes;    // 8: 256 bytes
  const uint8_t* customBytes;  // 16: 256 bytes
  const char* name;            // 24
  // Check for 0 before subtracting 1 to get an array index: position 3 means index 2, while 0
  // would give -1.
  int32_t basePosition;        // 32: 1-based, 0 = the device's own type
  uint32_t number;             // 36
};
// The list is released as a whole through DLDevFreeMediaTypeList, so copy any name or code bytes
// that are needed afterwards.
struct DL_MediaTypeList {
  uint32_t count;  // 0
  uint32_t pad;
  DL_MediaTypeEntry** entries;  // 8
};

// The maker's bidirectional port API, filled by TeskaInitializeBidiApiV2W.
typedef void* BIDI_PORT;
// Port and data are both plain void pointers, so the compiler will not notice when one is passed
// for the other.
typedef void* BIDI_DATA;
// The position of each pointer is the contract with the library. The entryN members keep the
// unused places and must stay, or the later calls would go to the wrong function.
struct BidiApiTable {
  void* entry0;
  void* entry1;
  void (*closePort)(BIDI_PORT port);                                                        // 2
  // Hands back a data handle through its second argument. readValue then takes that handle, not
  // the port.
  int32_t (*requestData)(BIDI_PORT port, BIDI_DATA* data, uint32_t mask, uint32_t* value);  // 3
  void* entry4;
  int32_t (*readDeviceText)(BIDI_PORT port, uint32_t zero, char16_t* buffer, uint32_t size);  // 5
  void* entry6;
  int32_t (*readValue)(BIDI_DATA data, uint32_t id, void* buffer, uint32_t size, uint32_t* needed);  // 7
  void* entry8;
  void* entry9;
  void* entry10;
  void* entry11;
  uint32_t (*lastError)();  // 12
  // Not called, but it is part of the 14 pointers the library fills; a shorter table could be
  // written past its end.
  void* entry13;
};

// Entry points, as both libraries export them.
typedef uint32_t (*DLGetWinPrnAddr_t)(const char* printer, uint32_t zero, uint32_t size, char* address, uint32_t zero2);
typedef uint32_t (*DLDevOpen_t)(const char* address, uint32_t mask, uint32_t zero, void** device);
// The plain open plus a community name, which is narrow text here, while the port call at the end
// of this list takes it as UTF-16.
typedef uint32_t (*DLDevOpenEx_t)(const char* address, uint32_t mask, uint32_t zero, void** device, uint32_t one,
                                  const char* community);
typedef uint32_t (*DLDevClose_t)(void* device, uint32_t zero);
typedef uint32_t (*DLDevConnectInfo_t)(void* device, uint32_t zero, uint32_t zero2, uint32_t* value);
typedef uint32_t (*DLDevGetMediaTypeList_t)(void* device, uint32_t a, uint32_t b, uint32_t zero,
                                            DL_MediaTypeList** list);
// Needs only the list, not the device it came from.
typedef uint32_t (*DLDevFreeMediaTypeList_t)(DL_MediaTypeList* list, uint32_t zero);
typedef uint32_t (*DLDevGetCategory_t)(void* device, uint32_t a, uint32_t zero, uint32_t* category);
// The result is untyped because its layout depends on the level. Cast it to the record for the
// level requested, and pass that same level to DLDevFreeInfo.
typedef uint32_t (*DLDevGetInfo_t)(void* device, uint32_t category, uint32_t b, uint32_t level, uint32_t d,
                                   uint32_t zero, void** info);
typedef uint32_t (*DLDevFreeInfo_t)(void* info, uint32_t level, uint32_t zero);
typedef uint32_t (*DLDevGetFuncCategory_t)(void* device, uint32_t one, uint32_t a, uint32_t zero, uint32_t* category);
typedef uint32_t (*DLDevGetFuncInfo_t)(void* device, uint32_t one, uint32_t category, uint32_t b, uint32_t level,
                                       uint32_t d, uint32_t zero, void** info);
// Takes the info pointer second, after the leading 1, unlike DLDevFreeInfo, which takes it first.
typedef uint32_t (*DLDevFreeFuncInfo_t)(uint32_t one, void* info, uint32_t level, uint32_t zero);
typedef int32_t (*MIBEndCommunication_t)(void* mib);
typedef int32_t (*MIBSetupCommunication_t)(void* mib, const char* address, const char* community, const char* oid,
                                           uint32_t zero, uint32_t zero2);
typedef int32_t (*MIBRequestValue_t)(void* mib, uint32_t type, char* buffer, uint32_t size, uint32_t zero);
typedef int32_t (*MIBRequestdwValue_t)(void* mib, uint32_t type, uint32_t* value, uint32_t zero);
// Gives out the handle that the other MIB calls take as their first argument, so it comes before
// them and MIBUnloadModule comes last.
typedef int32_t (*MIBLoadModule_t)(void** mib);
typedef int32_t (*MIBUnloadModule_t)(void* mib);
typedef uint32_t (*GetValueNum_t)(void* mib, uint32_t a, uint32_t b);
// Reads several values in one call: buffers is an array of count pointers, and the single size
// applies to every buffer.
typedef int32_t (*MIBRequestValueEX_t)(void* mib, char** buffers, uint32_t size, uint32_t count);
typedef int32_t (*MIBRequestdwValueEX_t)(void* mib, uint32_t* values, uint32_t a, uint32_t count);
// The caller provides the table and the library fills it, so this must succeed before a function
// in the table is called.
typedef int32_t (*TeskaInitializeBidiApiV2W_t)(BidiApiTable* table);
// The opened port comes back through the second argument and is ended with closePort from the
// table.
typedef int32_t (*TeskaOpenPort2ExW_t)(const char16_t* printer, BIDI_PORT* port, uint32_t* state, uint32_t one,
                                       const char16_t* community);
}

static_assert(offsetof(DL_GeneralRecord, memoryBytes) == 16, "general record");
static_assert(offsetof(DL_TrayRecord, firstSize) == 32 && offsetof(DL_TrayRecord, secondSize) == 36, "tray sizes");
static_assert(offsetof(DL_TrayRecord, mediaBits) == 88 && offsetof(DL_TrayRecord, codeBytes) == 96 &&
                  offsetof(DL_TrayRecord, flags) == 108,
              "tray media");
static_assert(offsetof(DL_TrayBlock, trays) == 8 && offsetof(DL_ValueBlock, values) == 8, "blocks");
static_assert(offsetof(DL_Entry, mark) == 16 && offsetof(DL_EntryBlock, count) == 16 &&
                  offsetof(DL_EntryBlock, entries) == 24,
              "entries");
// Checks the sums around the reserved pointers: 16 + 4 * 8 = 48 and 72 + 2 * 8 = 88.
static_assert(offsetof(DL_InfoBlock, trays) == 8 && offsetof(DL_InfoBlock, category64) == 48 &&
                  offsetof(DL_InfoBlock, category128) == 56 && offsetof(DL_InfoBlock, colour) == 64 &&
                  offsetof(DL_InfoBlock, category2048) == 88,
              "info block");
static_assert(offsetof(DL_FuncEntry, description) == 16 && offsetof(DL_FuncInfo, interpreters) == 16, "function info");
static_assert(sizeof(BidiApiTable) == 14 * sizeof(void*), "bidi table");
// With 8-byte pointers these are offsets 56 and 96. Together with the size check they catch a
// placeholder added or removed in the middle.
static_assert(offsetof(BidiApiTable, readValue) == 7 * sizeof(void*) &&
                  offsetof(BidiApiTable, lastError) == 12 * sizeof(void*),
              "bidi entries");
