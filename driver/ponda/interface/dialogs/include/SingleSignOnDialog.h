// The login dialog of single sign-on: OK closes it only when Windows
// accepts the login name and password as the printing user's account;
// otherwise a warning is shown and the dialog stays open with the entries.
#pragma once

#include "GatedPopupDialog.h"

class SingleSignOnDialog : public GatedPopupDialog {
 public:
  using GatedPopupDialog::GatedPopupDialog;

 protected:
  bool confirmEntries() override;
};
