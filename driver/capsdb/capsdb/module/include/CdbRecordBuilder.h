// Building the records handed out by the exports, and freeing them by tag.
// Every record is zero-filled heap memory of this module; a failed
// allocation raises the allocation error after freeing what was built.
#pragma once

#include "CapsItem.h"
#include "CdbRecords.h"

namespace capsdb {

CdbNameRecord* makeNameList(const TextList& names);
CdbItemRecord* makeItemRecord(const ItemDescription& description);
CdbItemStaticInfoRecord* makeStaticInfoRecord(const ItemStaticInfo& info);
CdbDataItemRecord* makeDataItemList(const DataValueList& values);
char16_t* makeText(const Text& text);
// Frees a NAME, ITEM, DTIT or ITIN record with everything below it; any
// other tag (and null) frees nothing.
void releaseRecordList(void* record);

}  // namespace capsdb
