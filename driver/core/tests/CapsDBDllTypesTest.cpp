// The binding of the capabilities database module calls each export through
// a pointer of the export's own function type: a call through another
// function type is undefined (the sanitizer's function check stops it).
#include <gtest/gtest.h>

#include <type_traits>

#include "../../capsdb/capsdb/module/include/CdbExports.h"
#include "CapsDBDll.h"

namespace {

TEST(CapsDBDllTypes, EveryBoundExportHasItsOwnType) {
  static_assert(std::is_same_v<CapsDBDll::CreateObjectFn, CDB_CreateObjectFn>);
  static_assert(std::is_same_v<CapsDBDll::ReleaseObjectFn, CDB_ReleaseObjectFn>);
  static_assert(std::is_same_v<CapsDBDll::NameListFn, CDB_GetNameListFn>);
  static_assert(std::is_same_v<CapsDBDll::TextFn, CDB_GetItemCurrentValueFn>);
  static_assert(std::is_same_v<CapsDBDll::ItemFn, CDB_GetItemFn>);
  static_assert(std::is_same_v<CapsDBDll::StaticInfoFn, CDB_GetItemStaticInfoFn>);
  static_assert(std::is_same_v<CapsDBDll::DataItemFn, CDB_GetDataItemListFn>);
  static_assert(std::is_same_v<CapsDBDll::SetValueFn, CDB_SetItemCurrentValueFn>);
  static_assert(std::is_same_v<CapsDBDll::NameArgFn, CDB_MultiItemFn>);
  static_assert(std::is_same_v<CapsDBDll::NameArgFn, CDB_ResetItemCurrentValueFn>);
  static_assert(std::is_same_v<CapsDBDll::UpdateFn, CDB_DoUpdateNowFn>);
  static_assert(std::is_same_v<CapsDBDll::ModelNameFn, CDB_GetModelNameFn>);
  static_assert(std::is_same_v<CapsDBDll::ReleaseListFn, CDB_ReleaseListFn>);
  static_assert(std::is_same_v<CapsDBDll::ReleaseStreamFn, CDB_ReleaseStreamFn>);
  SUCCEED();
}

}  // namespace
