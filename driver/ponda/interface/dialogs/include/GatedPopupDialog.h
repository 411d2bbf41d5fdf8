// A print-time dialog shown only while its gate item is a setting the user
// may change: with the item missing, hidden, disabled or locked the dialog
// is not shown and counts as confirmed.
#pragma once

#include "PopupDialog.h"

class GatedPopupDialog : public PopupDialog {
 public:
  GatedPopupDialog(std::u16string name, const GuiContext& context, PopupKind& kind, std::u16string gateItem);

  void doModal() override;
  // Whether the gate item lets the dialog show (asked of a fresh data model).
  bool gateOpen();

 private:
  std::u16string gateItem_;
};
