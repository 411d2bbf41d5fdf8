// The exports of tesnavcd: each catches everything at the boundary, answers
// its failure value, and forwards to the database object.
#include "CdbExports.h"

#include "CapsDatabase.h"
#include "CdbRecordBuilder.h"
#include "PsdLoader.h"
#include "StructuredException.h"
#include "XmlReader.h"

using capsdb::CapsDatabase;
using capsdb::Text;

namespace {

// The live object behind a handle; null for a null, released or foreign handle.
CapsDatabase* live(void* handle) {
  // The lookup compares addresses only, so the cast is reached just for pointers that a
  // CapsDatabase registered itself.
  return capsdb::isLiveDatabase(handle) ? static_cast<CapsDatabase*>(handle) : nullptr;
}

}  // namespace

extern "C" {

DECLSPEC_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  switch (reason) {
    // Windows heeds the answer for a process attach only, so FALSE here and in the default case
    // stops nothing.
    case DLL_THREAD_DETACH:
      return FALSE;  // libxml2 frees a leaving thread's state itself
    case DLL_PROCESS_ATTACH:
      InstallStructuredExceptionTranslator();
      // Kept first of all because the module's path, its log settings and its companion names are
      // worked out from this handle.
      capsdb::setModuleHandle(module);
      return TRUE;
    case DLL_PROCESS_DETACH:
      // Freed on an unload only: an ending process (a reserved pointer)
      // leaves its memory to the system.
      if (!reserved) capsdb::releaseKeptModel();
      capsdb::ReleaseXmlLibrary();
      return TRUE;
    default:
      return FALSE;
  }
}

DECLSPEC_EXPORT void* CDB_CreateObject(const char16_t* modelName, const CDB_DataAccess_S* dataAccess,
                                       const CDB_PrinterInfoAccess_S* printerInfo, const char16_t* accountName,
                                       int32_t customizationFlag, int32_t reserved, PluginIF* pluginFolder) {
  try {
    // A Text cannot be made from a null pointer, so both names are tested before the call converts
    // them. The other pointers may be null; create handles that.
    if (!modelName || !accountName) return nullptr;
    // Ownership passes to the host, which gives the object back through CDB_ReleaseObject. A
    // refused model yields an empty pointer and so null.
    return CapsDatabase::create(modelName, dataAccess, printerInfo, accountName, customizationFlag != 0, reserved,
                                pluginFolder)
        .release();
  } catch (...) {
    return nullptr;
  }
}

DECLSPEC_EXPORT void CDB_ReleaseObject(void* handle) {
  try {
    // Deleting null does nothing, so a null or unknown handle is harmless. The destructor takes
    // the handle out of the live set, after which other exports refuse it.
    delete live(handle);
  } catch (...) {
  }
}

DECLSPEC_EXPORT CdbNameRecord* CDB_GetExtendDLLFileNameList(void* handle) {
  try {
    CapsDatabase* db = live(handle);
    // An empty list is null as well, so the host cannot tell "no names" from a failure.
    return db ? capsdb::makeNameList(db->getExtensionNames()) : nullptr;
  } catch (...) {
    return nullptr;
  }
}

DECLSPEC_EXPORT CdbNameRecord* CDB_GetFeatureNameList(void* handle) {
  try {
    CapsDatabase* db = live(handle);
    return db ? capsdb::makeNameList(db->getFeatureNames(nullptr)) : nullptr;
  } catch (...) {
    return nullptr;
  }
}

DECLSPEC_EXPORT CdbNameRecord* CDB_GetOptionNameList(void* handle) {
  try {
    CapsDatabase* db = live(handle);
    return db ? capsdb::makeNameList(db->getOptionNames(nullptr)) : nullptr;
  } catch (...) {
    return nullptr;
  }
}

DECLSPEC_EXPORT CdbNameRecord* CDB_GetAttributeNameList(void* handle) {
  try {
    CapsDatabase* db = live(handle);
    // The null table stands for the database's own items; the names come in table order and the
    // category must match exactly.
    return db ? capsdb::makeNameList(db->namesByCategory(nullptr, u"attribute")) : nullptr;
  } catch (...) {
    return nullptr;
  }
}

DECLSPEC_EXPORT CdbItemRecord* CDB_GetItem(void* handle, const char16_t* name) {
  try {
    CapsDatabase* db = live(handle);
    if (!db || !name) return nullptr;
    capsdb::ItemDescriptionPtr description = db->getDescription(name);
    // The description is the database's own object; the host gets a separate record tree that it
    // frees with CDB_ReleaseList.
    return description ? capsdb::makeItemRecord(*description) : nullptr;
  } catch (...) {
    return nullptr;
  }
}

DECLSPEC_EXPORT char16_t* CDB_GetItemCurrentValue(void* handle, const char16_t* name) {
  try {
    CapsDatabase* db = live(handle);
    if (!db || !name) return nullptr;
    bool found = false;
    Text value = db->currentValue(name, found);
    // An item with an empty value gives an empty text, while null is left for an unknown item or a
    // failure. The text is freed with CDB_ReleaseStream, not CDB_ReleaseList's record walk.
    return found ? capsdb::makeText(value) : nullptr;
  } catch (...) {
    return nullptr;
  }
}

DECLSPEC_EXPORT CdbItemStaticInfoRecord* CDB_GetItemStaticInfo(void* handle, const char16_t* name) {
  try {
    CapsDatabase* db = live(handle);
    if (!db || !name) return nullptr;
    capsdb::ItemStaticInfo info = db->getStaticInfo(name);
    // getStaticInfo answers an unknown item with a default-made info, so the empty name is the
    // sign for "not found".
    return info.name.empty() ? nullptr : capsdb::makeStaticInfoRecord(info);
  } catch (...) {
    return nullptr;
  }
}

DECLSPEC_EXPORT CdbDataItemRecord* CDB_GetDataItemList(void* handle, const char16_t* name) {
  try {
    CapsDatabase* db = live(handle);
    if (!db || !name) return nullptr;
    // An unknown item gives an empty list here, which becomes null just like a failure.
    return capsdb::makeDataItemList(db->getDataValues(name));
  } catch (...) {
    return nullptr;
  }
}

DECLSPEC_EXPORT char16_t* CDB_GetModelName(void* handle) {
  try {
    CapsDatabase* db = live(handle);
    return db ? capsdb::makeText(db->getModelName()) : nullptr;
  } catch (...) {
    return nullptr;
  }
}

DECLSPEC_EXPORT int32_t CDB_SetItemCurrentValue(void* handle, const char16_t* name, const char16_t* value,
                                                uint32_t mode) {
  try {
    CapsDatabase* db = live(handle);
    if (!db || !name || !value) return 0;
    // 0 covers a bad argument, an unknown item, a refused value and an exception alike. After a
    // refusal the item may still have moved, so read the value again if it matters.
    return db->setCurrentValue(name, value, mode) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

DECLSPEC_EXPORT void CDB_SetMultiItemCurrentValue(void* handle, const char16_t* json) {
  try {
    CapsDatabase* db = live(handle);
    // There is no result: names that match no item are passed over, and the others are still set.
    if (db && json) db->setMultiple(json);
  } catch (...) {
  }
}

DECLSPEC_EXPORT void CDB_ResetItemCurrentValue(void* handle, const char16_t* name) {
  try {
    CapsDatabase* db = live(handle);
    if (db && name) db->resetCurrentValue(name);
  } catch (...) {
  }
}

DECLSPEC_EXPORT void CDB_ResetMultiItemCurrentValue(void* handle, const char16_t* json) {
  try {
    CapsDatabase* db = live(handle);
    if (db && json) db->resetMultiple(json);
  } catch (...) {
  }
}

DECLSPEC_EXPORT int32_t CDB_DoUpdateNow(void* handle) {
  try {
    CapsDatabase* db = live(handle);
    // 6 is also the answer when an exception is caught; every other way out passes on the number
    // from the device update.
    return db ? db->updateNow() : 6;
  } catch (...) {
    return 6;
  }
}

DECLSPEC_EXPORT void CDB_ReleaseList(void* record) {
  try {
    capsdb::releaseRecordList(record);
  } catch (...) {
  }
}

// Also handed to the plug-ins in their attach record, so its signature and calling form must fit
// that field.
DECLSPEC_EXPORT void CDB_ReleaseStream(char16_t* text) { capsdb::freeHeapText(text); }

}  // extern "C"
