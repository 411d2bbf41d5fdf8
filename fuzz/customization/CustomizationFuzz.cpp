// One input is the customization document ("UI_Customize" in printer data)
// applied to a freshly loaded model as the database applies it: string
// limits, device settings, feature locks, then the print-time pop-up; the
// model is then recomputed and every item described.
#include <cstdint>
#include <cstdlib>

#include "Customization.h"
#include "../capsdb/SmallModel.h"

using namespace capsdb;
using namespace capsdb_fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes document(data, data + size);
  Store store;
  ItemTable items;
  if (!loadSmallModel(store, items)) std::abort();  // the package is good
  try {
    UiCustomization ui;
    ui.applyStringLimits(&items, document);
    ui.applyDeviceSettings(&items, document, u"Teska PCL6 Driver");
    CustomizationApplier().apply(&items, document, u"alice");
    ui.applyPopupBeforePrint(&items, document, u"alice", true);
    items.recomputeAll();
    for (CapsItem* item : items.items()) item->getDescription();
  } catch (const std::out_of_range&) {
    // a model item whose value expression gives no value
  }
  return 0;
}
