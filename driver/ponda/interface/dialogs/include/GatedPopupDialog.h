// The user code, billing code and login dialogs: the kind's screen, shown
// only while the kind's gate item ("usercode", "billingcode",
// "btn_authentications") is a setting the user may change; with the item
// missing, hidden, disabled or locked the dialog is not shown and counts as
// confirmed.
#pragma once

#include "PopupDialog.h"

class GatedPopupDialog : public PopupDialog {
 public:
  GatedPopupDialog(const std::u16string& kindName, const GuiContext& context, PopupKind& kind);

  void buildScreenText(std::string& text, const std::string& detailsKey) override;
  void doModal() override;
  // Whether the gate item lets the dialog show (asked of a fresh data model).
  bool gateOpen();

 private:
  std::u16string kindName_;
};
