// The plain C records in which the watermark plug-in hands its features to
// the host (function ids 42 and 45) and takes them back (id 47). Each record
// is one zero-filled heap block starting with a four-character tag; texts
// are separate heap copies of zero-terminated UTF-16, pointers 64-bit.
#pragma once

#include <cstddef>
#include <cstdint>

// A forward declaration is enough, since the functions below take the set only by reference.
class WatermarkFeatureSet;

namespace featuretag {
// Each value holds its four letters in little-endian order: 0x4F464E49 lies in memory as 49 4E 46
// 4F, which reads "INFO". The fixed 32-bit type matches the tag field at the start of each record.
enum : uint32_t {
  kInfo = 0x4F464E49,        // "INFO"
  kItem = 0x4D455449,        // "ITEM"
  kPick = 0x4B434950,        // "PICK"
  kValue = 0x4C415644,       // "DVAL"
  kRange = 0x474E4152,       // "RANG"
  kString = 0x4E525453,      // "STRN"
  kTable = 0x4C424154,       // "TABL"
  kConstraint = 0x534E4F43,  // "CONS"
  kCondition = 0x444E4F43,   // "COND"
  kHostValue = 0x554C4156,   // "VALU": the host's; never released here
};
}

extern "C" {
// The field order and widths are the binary contract with the host, so a field cannot be moved,
// resized or inserted without breaking it.
struct FeatureInfoRecord {
  uint32_t tag;
  // Fills the gap that brings the following pointer to offset 8. The other pad fields likewise
  // name bytes that alignment would leave unnamed.
  uint32_t pad4;
  // Links the features into a single chain that ends with null.
  FeatureInfoRecord* next;
  char16_t* name;
  char16_t* empty;
  char16_t* defaultValue;
  uint32_t hostAttributeA;
  int32_t priority;
  char16_t* kind;
  uint32_t hostAttributeB;
  // Rounds the record up to 64 bytes, a multiple of the 8 its pointers need.
  uint32_t pad60;
};
struct FeatureItemRecord {
  uint32_t tag;
  uint32_t pad4;
  char16_t* name;
  char16_t* currentValue;
  uint32_t constrained;
  uint32_t hostAttributeA;
  char16_t* kind;
  // Untyped because records of different types can hang here; the tag at offset 0 of the target
  // tells which one it is.
  void* kindRecord;
  uint32_t optionCount;
  uint32_t pad52;
  // The struct keyword declares the type here, as its definition only follows further down.
  struct FeatureConstraintRecord* constraints;
};
struct FeatureOptionValueRecord {
  uint32_t tag;
  uint32_t pad4;
  void* next;  // always 0
  char16_t* value;
};
struct FeatureOptionRecord {
  uint32_t tag;
  uint32_t pad4;
  // Options form their own chain, apart from the single value record each one points to.
  FeatureOptionRecord* next;
  char16_t* name;
  char16_t* displayText;
  uint32_t zero32;
  uint32_t pad36;
  FeatureOptionValueRecord* value;
  void* unused48;
};
// Holds only 4-byte fields, so it needs no padding and is 20 bytes long, not a multiple of 8.
struct FeatureRangeRecord {
  uint32_t tag;
  int32_t minimum;
  int32_t maximum;
  int32_t one;
  int32_t decimals;
};
struct FeatureStringRecord {
  uint32_t tag;
  int32_t minLength;
  int32_t maxLength;
  // Three 4-byte fields end at offset 12, so 4 bytes are needed before the pointer at 16.
  uint32_t pad12;
  char16_t* charCheck;
  uint32_t zero24;
  uint32_t zero28;
};
struct FeatureTableRecord {
  uint32_t tag;
  uint32_t pad4;
  char16_t* columns;
  // The second value comes before the first, at offsets 16 and 20; sorting the two by name would
  // swap them for the host.
  int32_t tableValue2;
  int32_t tableValue1;
  uint32_t one;
  uint32_t pad28;
};
struct FeatureConditionRecord {
  uint32_t tag;
  uint32_t pad4;
  // Chains the conditions of one constraint; the constraints have a chain of their own.
  FeatureConditionRecord* next;
  char16_t* name;
  char16_t* value;
  char16_t* op;
};
struct FeatureConstraintRecord {
  uint32_t tag;
  uint32_t pad4;
  FeatureConstraintRecord* next;
  uint32_t active;
  uint32_t pad20;
  FeatureConditionRecord* conditions;
};
}

// These assertions tie the layout to 8-byte pointers: a 32-bit build, or a changed field that
// shifts the others, fails to compile instead of misreading the host's memory.
static_assert(sizeof(FeatureInfoRecord) == 64 && offsetof(FeatureInfoRecord, next) == 8 &&
                  offsetof(FeatureInfoRecord, name) == 16 && offsetof(FeatureInfoRecord, empty) == 24 &&
                  offsetof(FeatureInfoRecord, defaultValue) == 32 &&
                  offsetof(FeatureInfoRecord, hostAttributeA) == 40 && offsetof(FeatureInfoRecord, priority) == 44 &&
                  offsetof(FeatureInfoRecord, kind) == 48 && offsetof(FeatureInfoRecord, hostAttributeB) == 56,
              "INFO");
static_assert(sizeof(FeatureItemRecord) == 64 && offsetof(FeatureItemRecord, name) == 8 &&
                  offsetof(FeatureItemRecord, currentValue) == 16 && offsetof(FeatureItemRecord, constrained) == 24 &&
                  offsetof(FeatureItemRecord, hostAttributeA) == 28 && offsetof(FeatureItemRecord, kind) == 32 &&
                  offsetof(FeatureItemRecord, kindRecord) == 40 && offsetof(FeatureItemRecord, optionCount) == 48 &&
                  offsetof(FeatureItemRecord, constraints) == 56,
              "ITEM");
static_assert(sizeof(FeatureOptionRecord) == 56 && offsetof(FeatureOptionRecord, next) == 8 &&
                  offsetof(FeatureOptionRecord, name) == 16 && offsetof(FeatureOptionRecord, displayText) == 24 &&
                  offsetof(FeatureOptionRecord, zero32) == 32 && offsetof(FeatureOptionRecord, value) == 40 &&
                  offsetof(FeatureOptionRecord, unused48) == 48,
              "PICK");
// The value's offset of 16 also fixes the place of the unused next pointer, which fills bytes 8 to
// 15.
static_assert(sizeof(FeatureOptionValueRecord) == 24 && offsetof(FeatureOptionValueRecord, value) == 16, "DVAL");
static_assert(sizeof(FeatureRangeRecord) == 20 && offsetof(FeatureRangeRecord, minimum) == 4 &&
                  offsetof(FeatureRangeRecord, maximum) == 8 && offsetof(FeatureRangeRecord, one) == 12 &&
                  offsetof(FeatureRangeRecord, decimals) == 16,
              "RANG");
static_assert(sizeof(FeatureStringRecord) == 32 && offsetof(FeatureStringRecord, minLength) == 4 &&
                  offsetof(FeatureStringRecord, maxLength) == 8 && offsetof(FeatureStringRecord, charCheck) == 16 &&
                  offsetof(FeatureStringRecord, zero24) == 24 && offsetof(FeatureStringRecord, zero28) == 28,
              "STRN");
// Naming both table values here means that swapping them, which would leave the size at 32, still
// breaks the build.
static_assert(sizeof(FeatureTableRecord) == 32 && offsetof(FeatureTableRecord, columns) == 8 &&
                  offsetof(FeatureTableRecord, tableValue2) == 16 && offsetof(FeatureTableRecord, tableValue1) == 20 &&
                  offsetof(FeatureTableRecord, one) == 24,
              "TABL");
static_assert(sizeof(FeatureConstraintRecord) == 32 && offsetof(FeatureConstraintRecord, next) == 8 &&
                  offsetof(FeatureConstraintRecord, active) == 16 &&
                  offsetof(FeatureConstraintRecord, conditions) == 24,
              "CONS");
static_assert(sizeof(FeatureConditionRecord) == 40 && offsetof(FeatureConditionRecord, next) == 8 &&
                  offsetof(FeatureConditionRecord, name) == 16 && offsetof(FeatureConditionRecord, value) == 24 &&
                  offsetof(FeatureConditionRecord, op) == 32,
              "COND");
// One INFO record per feature with a definition, in set order; null when none.
FeatureInfoRecord* MakeFeatureList(const WatermarkFeatureSet& set);
// The feature's description after its refresh; null for an unknown name.
FeatureItemRecord* MakeFeatureItem(WatermarkFeatureSet& set, const char16_t* name);
// Frees a record and everything it owns, by its tag; "VALU" and unknown
// tags are left alone.
void ReleaseFeatureRecord(void* record);
