// The dialogs that ask one code: an edit box bound to the code's setting
// over OK, Cancel and Help.
#pragma once

#include "GatedPopupDialog.h"

class CodeEntryDialog : public GatedPopupDialog {
 public:
  // withHeights: the modules carry their heights; without, the factories'
  // default heights apply.
  CodeEntryDialog(std::u16string name, const GuiContext& context, PopupKind& kind, std::string itemName,
                  bool withHeights);

  void buildScreenText(std::string& text, const std::string& detailsKey) override;

 private:
  std::string itemName_;
  bool withHeights_;
};
