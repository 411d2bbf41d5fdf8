// The calls of the outside job-code library (named by JobCode_DllName):
// the two exports and the translator table JCGetInterface hands out.
// Every status is 0 for success.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Translator table, in this order.
struct JobCodeInterface {
  int32_t (*JCCreateTranslator)(uint32_t kind, void** translator);
  int32_t (*JCDisposeTranslator)(void* translator);
  int32_t (*JCSetTranslationInfo)(void* translator, uint32_t infoId, const void* bytes, uint32_t length);
  // Destination null with capacity 0 asks for the output size only.
  int32_t (*JCTranslateData)(void* translator, const void* source, uint32_t sourceLength, void* destination,
                             uint32_t capacity, uint32_t* outLength);
};

typedef int32_t (*JCGetInterfaceFn)(uint32_t version, JobCodeInterface** iface);
typedef int32_t (*JCDisposeInterfaceFn)(JobCodeInterface* iface);
}

static_assert(sizeof(JobCodeInterface) == 32, "four entry points");
static_assert(offsetof(JobCodeInterface, JCTranslateData) == 24, "translate last");

namespace jobcode {
// The interface version the driver asks for.
constexpr uint32_t kInterfaceVersion = 642;
// Translator kinds of translate A..E.
constexpr uint32_t kKindA = 1;
constexpr uint32_t kKindB = 4;
constexpr uint32_t kKindC = 2;
constexpr uint32_t kKindD = 3;
constexpr uint32_t kKindE = 0x103;
// Translation information: C's two string pointers, D's and E's table.
constexpr uint32_t kInfoStrings = 0x100;
constexpr uint32_t kInfoTable = 0x101;
constexpr uint32_t kTableLength = 15;
}  // namespace jobcode
