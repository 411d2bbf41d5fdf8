/*
 * Fetches item records from the capability database as shared pointers whose deleter hands the
 * record back through releaseList. The CapsDBIF must therefore outlive each record fetched from
 * it.
 */
#include "ItemRecord.h"

#include "CapsDBIF.h"

ItemRecord fetchItemRecord(CapsDBIF* caps, const std::u16string& name) {
  if (!caps) return nullptr;
  CdbItemRecord* record = caps->getItem(name.c_str());
  if (!record) return nullptr;
  return ItemRecord(record, [caps](const CdbItemRecord* held) {
    try {
      caps->releaseList(const_cast<CdbItemRecord*>(held));
    } catch (...) {
    }
  });
}

bool isStringItem(const CdbItemRecord& record) { return recordText(record.kind) == u"string"; }

std::u16string recordText(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }
