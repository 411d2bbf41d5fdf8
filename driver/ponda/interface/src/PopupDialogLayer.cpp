/*
 * Passes a dialog request on to the layer; without a layer the job is refused.
 */
#include "PopupDialogLayer.h"

void showPopupDialog(PopupDialogLayer* layer, const std::u16string& kindName, MetaDataIF* metaData, PopupKind& kind,
                     bool& proceed) {
  proceed = true;
  if (!layer) {
    proceed = false;
    return;
  }
  layer->showPopupDialog(kindName, metaData, kind, proceed);
}
