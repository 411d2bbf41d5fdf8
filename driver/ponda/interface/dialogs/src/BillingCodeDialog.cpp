/*
 * Fixes the shared code entry screen to billingcode, without module heights.
 */
#include "BillingCodeDialog.h"

BillingCodeDialog::BillingCodeDialog(const GuiContext& context, PopupKind& kind)
    : CodeEntryDialog(u"dialog_billingcode", context, kind, "billingcode", false) {}
