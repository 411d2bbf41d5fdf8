// An item record of the capabilities database as the GUI holds it: shared,
// released through the database's list release when its last holder lets go.
#pragma once
#include <memory>
#include <string>

#include "CdbRecords.h"

class CapsDBIF;

using ItemRecord = std::shared_ptr<const CdbItemRecord>;

// The record of the name, owned by the result; null when there is none.
ItemRecord fetchItemRecord(CapsDBIF* caps, const std::u16string& name);
// Whether the record's kind text is "string".
bool isStringItem(const CdbItemRecord& record);
// A text field of a record ("" for null).
std::u16string recordText(const char16_t* text);
