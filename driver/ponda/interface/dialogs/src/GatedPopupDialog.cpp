#include "GatedPopupDialog.h"

#include "DataModel.h"

GatedPopupDialog::GatedPopupDialog(std::u16string name, const GuiContext& context, PopupKind& kind,
                                   std::u16string gateItem)
    : PopupDialog(std::move(name), context, kind), gateItem_(std::move(gateItem)) {}

bool GatedPopupDialog::gateOpen() {
  std::shared_ptr<DataModel> model = DataModel::create(metaData(), driverInfo(), sessionFeatureAccess());
  ItemRecord item = model ? model->getItem(gateItem_) : nullptr;
  return item && !item->hidden && !item->disabled && !item->locked;
}

void GatedPopupDialog::doModal() {
  if (gateOpen())
    SubDialog::doModal();
  else
    setAccepted();
}
