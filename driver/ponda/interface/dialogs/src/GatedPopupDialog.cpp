/*
 * Asks the gate item before the modal loop: an open gate runs the dialog, a closed one marks it
 * accepted, so a caller reading the result goes on as after OK.
 */
#include "GatedPopupDialog.h"

#include "DataModel.h"
#include "PopupScreenText.h"

GatedPopupDialog::GatedPopupDialog(const std::u16string& kindName, const GuiContext& context, PopupKind& kind)
    : PopupDialog(popupscreen::dialogName(kindName, {}), context, kind), kindName_(kindName) {}

void GatedPopupDialog::buildScreenText(std::string& text, const std::string&) {
  text += popupscreen::screenText(kindName_, {});
}

bool GatedPopupDialog::gateOpen() {
  std::shared_ptr<DataModel> model = DataModel::create(metaData(), driverInfo(), sessionFeatureAccess());
  // Without a model the item stays null and the gate counts as closed.
  ItemRecord item = model ? model->getItem(popupscreen::gateItem(kindName_)) : nullptr;
  return item && !item->hidden && !item->disabled && !item->locked;
}

void GatedPopupDialog::doModal() {
  if (gateOpen())
    SubDialog::doModal();
  else
    setAccepted();
}
