// The user code dialog ("usercode", shown while "usercode" can be edited).
#pragma once

#include "CodeEntryDialog.h"

class UserCodeDialog : public CodeEntryDialog {
 public:
  UserCodeDialog(const GuiContext& context, PopupKind& kind);
};
