// The records of the capabilities database's exported interface, declared
// once for the database and its clients: the two host callback records and
// every record handed out. Other modules read the
// records by byte offset, so the layouts are fixed (64-bit, little-endian);
// every text is a NUL-terminated UTF-16 heap copy owned by this module.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Printer-data callback record handed to CDB_CreateObject: {context, read, write}.
typedef int32_t (*CDB_ReadDataProc)(void* context, const char16_t* name, void* buffer, uint32_t size, uint32_t* needed);
// Takes the same context as the read callback but has no needed-size argument, so its return value
// is the only result the caller gets.
typedef int32_t (*CDB_WriteDataProc)(void* context, const char16_t* name, const void* data, uint32_t size);
// The context is opaque to this module: it is stored here and passed back as the first argument of
// both callbacks.
struct CDB_DataAccess_S {
  void* context;
  CDB_ReadDataProc read;
  // Test this pointer before a call, since a read-only handle leaves it null while read and
  // context are still set.
  CDB_WriteDataProc write;  // null for read-only handles
};

// All three getters share this type, so swapping two of them in the record below would still
// compile and only give the wrong text.
typedef char16_t* (*CDB_GetInfoTextProc)(void* context);
typedef void (*CDB_FreeInfoTextProc)(char16_t* text);

// One context serves the three getters. A text obtained from a getter goes back through the
// record's own free callback, because it may come from a different heap than the caller's.
struct CDB_PrinterInfoAccess_S {
  void* context;
  CDB_GetInfoTextProc getDriverName;
  CDB_GetInfoTextProc getPrinterName;
  CDB_GetInfoTextProc getPortInfo;  // SNMP community of the printer's port
  // Takes the text alone, without the context, so the release has to work from the pointer by
  // itself.
  CDB_FreeInfoTextProc free;
};

// Tags as 32-bit values whose bytes read as the letters in memory order.
constexpr uint32_t cdbTag(char a, char b, char c, char d) {
  // The first letter lands in the lowest byte. For NAME the bytes 4E, 41, 4D, 45 combine to
  // 0x454D414E, which little-endian memory stores as N, A, M, E. The cast through uint8_t keeps a
  // negative char from sign-extending into the higher bytes.
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}
// The tag is the first four bytes of its record, so a reader holding an untyped pointer can check
// it before relying on any later offset.
constexpr uint32_t kTagName = cdbTag('N', 'A', 'M', 'E');
constexpr uint32_t kTagItem = cdbTag('I', 'T', 'E', 'M');
constexpr uint32_t kTagPick = cdbTag('P', 'I', 'C', 'K');
constexpr uint32_t kTagRang = cdbTag('R', 'A', 'N', 'G');
constexpr uint32_t kTagStrn = cdbTag('S', 'T', 'R', 'N');
constexpr uint32_t kTagTabl = cdbTag('T', 'A', 'B', 'L');
constexpr uint32_t kTagCsrl = cdbTag('C', 'S', 'R', 'L');
constexpr uint32_t kTagCndl = cdbTag('C', 'N', 'D', 'L');
constexpr uint32_t kTagDtvl = cdbTag('D', 'T', 'V', 'L');
constexpr uint32_t kTagDtit = cdbTag('D', 'T', 'I', 'T');
constexpr uint32_t kTagItin = cdbTag('I', 'T', 'I', 'N');
constexpr uint32_t kTagDtin = cdbTag('D', 'T', 'I', 'N');
constexpr uint32_t kTagPoei = cdbTag('P', 'O', 'E', 'I');
static_assert(kTagName == 0x454D414Eu, "NAME tag");

// Singly linked through next. The 4-byte tag is followed by 4 bytes of padding, because the
// pointer must start at offset 8.
struct CdbNameRecord {
  uint32_t tag;
  CdbNameRecord* next;
  char16_t* text;
};

// The operator is a text like the name and the value, not a code, so it is a third string to
// release with the record.
struct CdbConditionRecord {
  uint32_t tag;
  CdbConditionRecord* next;
  char16_t* name;
  char16_t* value;
  char16_t* op;
};

// Two lists meet here: next leads to the following constraint, while conditions heads this
// constraint's own chain. A walk or a release needs a nested loop. Four padding bytes after held
// put conditions at 24.
struct CdbConstraintRecord {
  uint32_t tag;
  CdbConstraintRecord* next;
  uint32_t held;
  CdbConditionRecord* conditions;
};

// Laid out exactly like the name record (next at 8, text at 16, 24 bytes in all), so only the tag
// tells the two apart.
struct CdbDataValueRecord {
  uint32_t tag;
  CdbDataValueRecord* next;
  char16_t* text;
};

// The three flags fill offsets 32 to 43, and 4 padding bytes bring dataValues to 48. A fourth
// 32-bit flag would fit into that gap without moving the pointers. Each option owns two sublists
// besides its link to the next option.
struct CdbPickOneRecord {
  uint32_t tag;
  CdbPickOneRecord* next;
  char16_t* name;
  char16_t* displayText;
  uint32_t disabled;
  uint32_t locked;
  uint32_t reservedFlag;
  CdbDataValueRecord* dataValues;
  CdbConstraintRecord* constraints;
};

// Holds no pointers, so it aligns to 4 bytes: minValue follows the tag directly at offset 4 and
// the size is 20, not a multiple of 8. It has no next and cannot be chained.
struct CdbRangeRecord {
  uint32_t tag;
  int32_t minValue;
  int32_t maxValue;
  int32_t step;
  int32_t magnification;
};

// The two lengths sit at 4 and 8, then 4 bytes of padding align charType to 16. The charType text
// is the only heap data to release besides the record.
struct CdbStringRecord {
  uint32_t tag;
  int32_t minLength;
  int32_t maxLength;
  char16_t* charType;
  uint32_t extraFlag;
  uint32_t required;
};

// Unlike the range and string records, the pointer comes first here, so the limits start at 16
// rather than 4. After flag, 4 bytes of tail padding round the size up to 32.
struct CdbTableRecord {
  uint32_t tag;
  char16_t* columns;
  int32_t minRows;
  int32_t maxRows;
  uint32_t flag;
};

// There is no next field: an item stands alone, and lists hang from it through kindRecord and
// constraints.
struct CdbItemRecord {
  uint32_t tag;
  char16_t* name;
  char16_t* text;  // always empty
  char16_t* currentValue;
  char16_t* defaultValue;
  uint32_t disabled;
  uint32_t hidden;
  char16_t* kind;
  // Untyped because the layout varies with the item. Check the record's leading tag before
  // casting, since a range keeps its minimum at offset 4 where other records have padding.
  void* kindRecord;
  // Paired with locked to fill one 8-byte slot (64 and 68), which lets constraints follow at 72
  // without padding.
  int32_t optionCount;
  uint32_t locked;
  CdbConstraintRecord* constraints;
};

// Both 32-bit fields, reserved and size, are followed by 4 padding bytes, because a pointer comes
// after each. That puts type at 24 and value at 40.
struct CdbDataItemRecord {
  uint32_t tag;
  CdbDataItemRecord* next;
  int32_t reserved;
  char16_t* type;
  int32_t size;
  char16_t* value;
};

// Matches the data item record up to size, except that offset 16 holds a real offset here instead
// of a reserved number. It ends at 40 bytes without a value, so it must not be read as a data
// item.
struct CdbDataInfoRecord {
  uint32_t tag;
  CdbDataInfoRecord* next;
  int32_t offset;
  char16_t* type;
  int32_t size;
};

// Name and display text sit where the pick-one record has them, but dataValues is at 32, where
// that record keeps its flags. The two cannot be cast to each other.
struct CdbPickOneElementRecord {
  uint32_t tag;
  CdbPickOneElementRecord* next;
  char16_t* name;
  char16_t* displayText;
  CdbDataValueRecord* dataValues;
};

// The kind text is at 32 here but at 48 in the item record, so code that handles both must go by
// the tag. Options and data infos are separate chains, each linked through its own next.
struct CdbItemStaticInfoRecord {
  uint32_t tag;
  char16_t* name;
  char16_t* reservedText;
  CdbDataInfoRecord* dataInfos;
  char16_t* kind;
  CdbPickOneElementRecord* options;
};

// The record handed to each plug-in after a load (plug-in function 43).
typedef char16_t* (*CDB_ItemValueProc)(void* database, const char16_t* name);
typedef void (*CDB_ReleaseStreamProc)(char16_t* text);
// The database pointer is what the plug-in passes as the first argument of itemValue. The release
// callback takes only a text.
struct CdbPluginAttachRecord {
  void* database;
  CDB_ItemValueProc itemValue;
  CDB_ReleaseStreamProc releaseStream;
};

}  // extern "C"

// These checks turn a moved or resized field into a build error. Without them, modules reading by
// offset would silently pick up the wrong bytes.
static_assert(sizeof(CDB_DataAccess_S) == 24 && offsetof(CDB_DataAccess_S, read) == 8 &&
                  offsetof(CDB_DataAccess_S, write) == 16,
              "CDB_DataAccess_S");
static_assert(sizeof(CDB_PrinterInfoAccess_S) == 40 && offsetof(CDB_PrinterInfoAccess_S, getDriverName) == 8 &&
                  offsetof(CDB_PrinterInfoAccess_S, getPrinterName) == 16 &&
                  offsetof(CDB_PrinterInfoAccess_S, getPortInfo) == 24 && offsetof(CDB_PrinterInfoAccess_S, free) == 32,
              "CDB_PrinterInfoAccess_S");
static_assert(sizeof(CdbNameRecord) == 24 && offsetof(CdbNameRecord, next) == 8 && offsetof(CdbNameRecord, text) == 16,
              "NAME");
// Ten 8-byte slots make 80: the tag with its padding, seven pointers, and two pairs of 32-bit
// fields at 40 and 64.
static_assert(sizeof(CdbItemRecord) == 80 && offsetof(CdbItemRecord, name) == 8 &&
                  offsetof(CdbItemRecord, text) == 16 && offsetof(CdbItemRecord, currentValue) == 24 &&
                  offsetof(CdbItemRecord, defaultValue) == 32 && offsetof(CdbItemRecord, disabled) == 40 &&
                  offsetof(CdbItemRecord, hidden) == 44 && offsetof(CdbItemRecord, kind) == 48 &&
                  offsetof(CdbItemRecord, kindRecord) == 56 && offsetof(CdbItemRecord, optionCount) == 64 &&
                  offsetof(CdbItemRecord, locked) == 68 && offsetof(CdbItemRecord, constraints) == 72,
              "ITEM");
static_assert(sizeof(CdbPickOneRecord) == 64 && offsetof(CdbPickOneRecord, name) == 16 &&
                  offsetof(CdbPickOneRecord, displayText) == 24 && offsetof(CdbPickOneRecord, disabled) == 32 &&
                  offsetof(CdbPickOneRecord, locked) == 36 && offsetof(CdbPickOneRecord, reservedFlag) == 40 &&
                  offsetof(CdbPickOneRecord, dataValues) == 48 && offsetof(CdbPickOneRecord, constraints) == 56,
              "PICK");
static_assert(sizeof(CdbRangeRecord) == 20 && offsetof(CdbRangeRecord, minValue) == 4 &&
                  offsetof(CdbRangeRecord, maxValue) == 8 && offsetof(CdbRangeRecord, step) == 12 &&
                  offsetof(CdbRangeRecord, magnification) == 16,
              "RANG");
static_assert(sizeof(CdbStringRecord) == 32 && offsetof(CdbStringRecord, minLength) == 4 &&
                  offsetof(CdbStringRecord, maxLength) == 8 && offsetof(CdbStringRecord, charType) == 16 &&
                  offsetof(CdbStringRecord, extraFlag) == 24 && offsetof(CdbStringRecord, required) == 28,
              "STRN");
static_assert(sizeof(CdbTableRecord) == 32 && offsetof(CdbTableRecord, columns) == 8 &&
                  offsetof(CdbTableRecord, minRows) == 16 && offsetof(CdbTableRecord, maxRows) == 20 &&
                  offsetof(CdbTableRecord, flag) == 24,
              "TABL");
static_assert(sizeof(CdbConstraintRecord) == 32 && offsetof(CdbConstraintRecord, held) == 16 &&
                  offsetof(CdbConstraintRecord, conditions) == 24,
              "CSRL");
static_assert(sizeof(CdbConditionRecord) == 40 && offsetof(CdbConditionRecord, name) == 16 &&
                  offsetof(CdbConditionRecord, value) == 24 && offsetof(CdbConditionRecord, op) == 32,
              "CNDL");
static_assert(sizeof(CdbDataValueRecord) == 24 && offsetof(CdbDataValueRecord, text) == 16, "DTVL");
static_assert(sizeof(CdbDataItemRecord) == 48 && offsetof(CdbDataItemRecord, reserved) == 16 &&
                  offsetof(CdbDataItemRecord, type) == 24 && offsetof(CdbDataItemRecord, size) == 32 &&
                  offsetof(CdbDataItemRecord, value) == 40,
              "DTIT");
static_assert(sizeof(CdbItemStaticInfoRecord) == 48 && offsetof(CdbItemStaticInfoRecord, name) == 8 &&
                  offsetof(CdbItemStaticInfoRecord, reservedText) == 16 &&
                  offsetof(CdbItemStaticInfoRecord, dataInfos) == 24 && offsetof(CdbItemStaticInfoRecord, kind) == 32 &&
                  offsetof(CdbItemStaticInfoRecord, options) == 40,
              "ITIN");
static_assert(sizeof(CdbDataInfoRecord) == 40 && offsetof(CdbDataInfoRecord, offset) == 16 &&
                  offsetof(CdbDataInfoRecord, type) == 24 && offsetof(CdbDataInfoRecord, size) == 32,
              "DTIN");
static_assert(sizeof(CdbPickOneElementRecord) == 40 && offsetof(CdbPickOneElementRecord, name) == 16 &&
                  offsetof(CdbPickOneElementRecord, displayText) == 24 &&
                  offsetof(CdbPickOneElementRecord, dataValues) == 32,
              "POEI");
// Three 8-byte pointers. Their order matters as much as the size, since a swap would still total
// 24.
static_assert(sizeof(CdbPluginAttachRecord) == 24, "plug-in attach record");
