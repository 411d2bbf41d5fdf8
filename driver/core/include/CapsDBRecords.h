// The records the capabilities database hands out, as its clients read them:
// tagged chains with fixed 64-bit layouts; every text is a NUL-terminated
// UTF-16 copy owned by the database and freed only through its release calls.
#pragma once
#include <cstddef>
#include <cstdint>

extern "C" {

// Defines the memory layout shared with the capabilities database module: every record opens with
// a four-character tag, and list records follow it with a link to the next. An item leads to the
// record of its kind, and from there to options, data texts and constraints; the static
// information record is a separate view with its own option chain. The asserts at the end stop the
// build if a layout shifts. A tag puts its first character in the lowest byte, so N, A, M, E gives
// 0x454D414E, which little-endian memory shows as NAME; the uint8_t casts keep a negative char
// from sign-extending over the other bytes.
constexpr uint32_t cdbTag(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
         uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t kTagName = cdbTag('N', 'A', 'M', 'E');
constexpr uint32_t kTagItem = cdbTag('I', 'T', 'E', 'M');
constexpr uint32_t kTagPick = cdbTag('P', 'I', 'C', 'K');
constexpr uint32_t kTagRang = cdbTag('R', 'A', 'N', 'G');
constexpr uint32_t kTagStrn = cdbTag('S', 'T', 'R', 'N');
constexpr uint32_t kTagDtvl = cdbTag('D', 'T', 'V', 'L');
constexpr uint32_t kTagDtit = cdbTag('D', 'T', 'I', 'T');
constexpr uint32_t kTagItin = cdbTag('I', 'T', 'I', 'N');
constexpr uint32_t kTagPoei = cdbTag('P', 'O', 'E', 'I');

struct CdbNameRecord {
  // The 4-byte tag is followed by 4 bytes of padding, because the pointer after it needs 8-byte
  // alignment.
  uint32_t tag;
  CdbNameRecord* next;
  char16_t* text;
};

struct CdbConditionRecord {
  uint32_t tag;
  CdbConditionRecord* next;
  char16_t* name;
  char16_t* value;
  char16_t* op;
};

struct CdbConstraintRecord {
  uint32_t tag;
  CdbConstraintRecord* next;
  uint32_t held;
  CdbConditionRecord* conditions;
};

// The order of the chain carries meaning: for a resolution, the first two texts are read as x and
// y.
struct CdbDataValueRecord {
  uint32_t tag;
  CdbDataValueRecord* next;
  char16_t* text;
};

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

struct CdbRangeRecord {
  uint32_t tag;
  int32_t minValue;
  int32_t maxValue;
  int32_t step;
  // The limits are stored as scaled integers: with a magnification of 10, a stored 255 reads as
  // 25.5.
  int32_t magnification;  // 1, 10, 100 ...: the digits after the point
};

struct CdbStringRecord {
  uint32_t tag;
  int32_t minLength;
  int32_t maxLength;
  char16_t* charType;
  uint32_t extraFlag;
  uint32_t required;
};

struct CdbItemRecord {
  uint32_t tag;
  char16_t* name;
  char16_t* text;
  char16_t* currentValue;
  char16_t* defaultValue;
  uint32_t disabled;
  uint32_t hidden;
  char16_t* kind;
  // Untyped, so kind must be checked before the cast; the record types differ in size and fields.
  void* kindRecord;  // first PICK, a RANG, a STRN or a TABL record by kind
  int32_t optionCount;
  uint32_t locked;
  CdbConstraintRecord* constraints;
};

struct CdbDataItemRecord {
  uint32_t tag;
  CdbDataItemRecord* next;
  int32_t reserved;
  char16_t* type;
  int32_t size;
  char16_t* value;
};

struct CdbDataInfoRecord {
  uint32_t tag;
  CdbDataInfoRecord* next;
  int32_t offset;
  char16_t* type;
  int32_t size;
};

struct CdbPickOneElementRecord {
  uint32_t tag;
  CdbPickOneElementRecord* next;
  char16_t* name;
  char16_t* displayText;
  CdbDataValueRecord* dataValues;
};

struct CdbItemStaticInfoRecord {
  uint32_t tag;
  char16_t* name;
  char16_t* reservedText;
  CdbDataInfoRecord* dataInfos;
  char16_t* kind;
  // Elements of this chain are CdbPickOneElementRecord, not CdbPickOneRecord: they carry no flags
  // or constraints, and dataValues sits at offset 32 instead of 48.
  CdbPickOneElementRecord* options;  // for the kind "pickone"
};

}  // extern "C"

// The sizes hold only with 8-byte pointers and default alignment; a 32-bit or packed build fails
// here instead of misreading records at run time.
static_assert(sizeof(CdbNameRecord) == 24 && offsetof(CdbNameRecord, text) == 16, "NAME");
static_assert(sizeof(CdbItemRecord) == 80 && offsetof(CdbItemRecord, name) == 8 &&
                  offsetof(CdbItemRecord, currentValue) == 24 && offsetof(CdbItemRecord, kind) == 48 &&
                  offsetof(CdbItemRecord, kindRecord) == 56 && offsetof(CdbItemRecord, optionCount) == 64 &&
                  offsetof(CdbItemRecord, constraints) == 72,
              "ITEM");
// Three 4-byte flags at 32, 36 and 40 plus 4 bytes of padding put dataValues at 48.
static_assert(sizeof(CdbPickOneRecord) == 64 && offsetof(CdbPickOneRecord, name) == 16 &&
                  offsetof(CdbPickOneRecord, disabled) == 32 && offsetof(CdbPickOneRecord, dataValues) == 48 &&
                  offsetof(CdbPickOneRecord, constraints) == 56,
              "PICK");
// Five 4-byte fields and no pointer, so there is no padding: 20 bytes.
static_assert(sizeof(CdbRangeRecord) == 20 && offsetof(CdbRangeRecord, magnification) == 16, "RANG");
static_assert(sizeof(CdbStringRecord) == 32 && offsetof(CdbStringRecord, maxLength) == 8 &&
                  offsetof(CdbStringRecord, charType) == 16,
              "STRN");
static_assert(sizeof(CdbConstraintRecord) == 32 && offsetof(CdbConstraintRecord, conditions) == 24, "CSRL");
static_assert(sizeof(CdbConditionRecord) == 40 && offsetof(CdbConditionRecord, op) == 32, "CNDL");
static_assert(sizeof(CdbDataValueRecord) == 24 && offsetof(CdbDataValueRecord, text) == 16, "DTVL");
// The two 4-byte numbers are each padded to 8, which puts value at 40.
static_assert(sizeof(CdbDataItemRecord) == 48 && offsetof(CdbDataItemRecord, value) == 40, "DTIT");
static_assert(sizeof(CdbItemStaticInfoRecord) == 48 && offsetof(CdbItemStaticInfoRecord, kind) == 32 &&
                  offsetof(CdbItemStaticInfoRecord, options) == 40,
              "ITIN");
static_assert(sizeof(CdbDataInfoRecord) == 40 && offsetof(CdbDataInfoRecord, size) == 32, "DTIN");
static_assert(sizeof(CdbPickOneElementRecord) == 40 && offsetof(CdbPickOneElementRecord, dataValues) == 32,
              "POEI");
