/*
 * Fixes the shared code entry screen to usercode, with module heights.
 */
#include "UserCodeDialog.h"

UserCodeDialog::UserCodeDialog(const GuiContext& context, PopupKind& kind)
    : CodeEntryDialog(u"dialog_usercode", context, kind, "usercode", true) {}
