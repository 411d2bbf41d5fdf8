// The driver core's client of the capabilities database, in its fixed slot
// order. Lists, records and texts it returns belong to the database unless a
// slot says the client keeps them; the caller releases them through slots 9-12.
#pragma once
#include <cstdint>

#include "CdbRecords.h"

class CapsDBIF {
 public:
  virtual ~CapsDBIF() = default;                                                 // 0
  virtual CdbNameRecord* getExtendDLLFileNameList() = 0;                         // 1
  virtual CdbNameRecord* getFeatureNameList() = 0;                               // 2, kept
  virtual CdbNameRecord* getOptionNameList() = 0;                                // 3, kept
  virtual CdbNameRecord* getAttributeNameList() = 0;                             // 4, kept
  virtual char16_t* getItemCurrentValue(const char16_t* name) = 0;               // 5
  virtual CdbItemRecord* getItem(const char16_t* name) = 0;                      // 6
  virtual CdbItemStaticInfoRecord* getItemStaticInfo(const char16_t* name) = 0;  // 7
  virtual CdbDataItemRecord* getDataItemList(const char16_t* name) = 0;          // 8
  virtual bool releaseStream(char16_t* text) = 0;                                // 9
  virtual bool releaseList(void* list) = 0;                                      // 10
  virtual bool releaseItem(void* list) = 0;                                      // 11, as 10
  virtual bool releaseInfo(void* list) = 0;                                      // 12, as 10
  virtual bool setItemCurrentValue(const char16_t* name, const char16_t* value,
                                   uint32_t flag) = 0;                // 13
  virtual bool setMultiItemCurrentValue(const char16_t* text) = 0;    // 14
  virtual bool resetItemCurrentValue(const char16_t* name) = 0;       // 15
  virtual bool resetMultiItemCurrentValue(const char16_t* text) = 0;  // 16
  virtual uint32_t doUpdateNow() = 0;                                 // 17
  virtual const char16_t* getModelName() = 0;                         // 18, kept
};
