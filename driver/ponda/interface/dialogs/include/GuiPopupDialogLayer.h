// The print-time dialogs over the GUI framework: each dialog gets a context
// of its own (a local storage without base storage, a layout repository
// over it with the pop-up component types, a feature access over the host's
// metadata interface), runs modally on the calling thread without owner, and
// is dropped with its context once it has answered.
#pragma once

#include "PopupDialogLayer.h"

class GuiPopupDialogLayer : public PopupDialogLayer {
 public:
  void showPopupDialog(const std::u16string& kindName, MetaDataIF* metaData, PopupKind& kind, bool& proceed) override;
};
