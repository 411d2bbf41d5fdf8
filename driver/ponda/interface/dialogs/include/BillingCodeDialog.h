// The billing code dialog ("billingcode", shown while "billingcode" can be
// edited); its modules take the factories' default heights.
#pragma once

#include "CodeEntryDialog.h"

class BillingCodeDialog : public CodeEntryDialog {
 public:
  BillingCodeDialog(const GuiContext& context, PopupKind& kind);
};
