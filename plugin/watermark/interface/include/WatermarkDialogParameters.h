// The named parameter through which the watermark dialog's items receive
// the plug-in's watermark store (its type name spelled as the layouts and
// readers have always spelled it).
#pragma once

#include <memory>

#include "DataItem.h"

class WatermarkStore;

namespace WatermarkDialogParameters {
constexpr const char16_t* kStoreName = u"watermark_store";
constexpr const char16_t* kStoreType = u"WATREMARK::OBJECT::STORE";

// The store of the layout parameters; empty when there is none.
std::shared_ptr<WatermarkStore> store(const std::shared_ptr<DI::Set::Hash>& params);
}  // namespace WatermarkDialogParameters
