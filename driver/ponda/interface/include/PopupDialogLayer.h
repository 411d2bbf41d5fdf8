// The seam between the pop-up decision and the print-time dialogs: the
// dialog layer shows the dialog of one pop-up kind modally on the calling
// thread, on which the user edits the kind's settings through the metadata
// interface, and says whether the user confirmed it.
#pragma once

#include <memory>
#include <string>

class MetaDataIF;
class PopupKind;

class PopupDialogLayer {
 public:
  virtual ~PopupDialogLayer() = default;
  // Sets proceed to true, then to whether the user confirmed the dialog;
  // leaves it true when the kind has no dialog to show.
  virtual void showPopupDialog(const std::u16string& kindName, MetaDataIF* metaData, PopupKind& kind,
                               bool& proceed) = 0;
};

// The dialog layer of this module's build (the dialogs over the GUI
// framework); null when it cannot be made, and then a needed dialog stops
// the job (see showPopupDialog).
std::shared_ptr<PopupDialogLayer> createPopupDialogLayer();

// Asks the layer; without a layer the dialog cannot be shown, and the job
// must not print as if it had been confirmed: proceed becomes false.
void showPopupDialog(PopupDialogLayer* layer, const std::u16string& kindName, MetaDataIF* metaData, PopupKind& kind,
                     bool& proceed);
