// The login dialog: login name, password with its confirmation, OK, Cancel,
// Restore Defaults and Help; shown while "btn_authentications" can be used.
#pragma once

#include "GatedPopupDialog.h"

class AuthenticationDialog : public GatedPopupDialog {
 public:
  AuthenticationDialog(const GuiContext& context, PopupKind& kind);

  void buildScreenText(std::string& text, const std::string& detailsKey) override;
};
