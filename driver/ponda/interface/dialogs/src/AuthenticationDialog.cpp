/*
 * Writes the login screen as text: a user name box, a password box with its confirmation, a row of
 * four buttons and a line, gathered in one modules string that is then wrapped in the screen's
 * width and height.
 */
#include "AuthenticationDialog.h"

namespace {

const int32_t kWidth = 422;
const int32_t kHeight = 188;
const int32_t kLabelWidth = 360;

struct ButtonRow {
  const char* type;
  const char* name;
  ModuleRect rect;
};

// Each x is the x before plus its width plus 6 (19 + 72 + 6 = 97, 97 + 87 + 6 = 190), but Help
// stands apart at 334 instead of 324.
const ButtonRow kButtons[] = {
    {"Gui::PushButton::Ok", "ok", {19, 156, 72, 0}},
    {"Gui::PushButton::Cancel", "cancel", {97, 156, 87, 0}},
    {"Gui::PushButton::RestoreDefaults", "restoredefaults", {190, 156, 128, 0}},
    {"Gui::PushButton::Help", "help", {334, 156, 72, 0}},
};

}  // namespace

AuthenticationDialog::AuthenticationDialog(const GuiContext& context, PopupKind& kind)
    : GatedPopupDialog(u"dialog_authentication", context, kind, u"btn_authentications") {}

void AuthenticationDialog::buildScreenText(std::string& text, const std::string&) {
  std::string modules;
  writeModule(modules, "Gui::EditBox::Feature", "loginusername", {19, 29, 295, 0}, false, {});
  writeLabeledConfirmModule(modules, "Gui::EditBox::Confirm::Feature", "loginpassword", {19, 76, 285, 0}, kLabelWidth,
                            {19, 117, 285, 0}, kLabelWidth, true);
  for (const ButtonRow& button : kButtons) writeModule(modules, button.type, button.name, button.rect, false, {});
  writeLineModule(modules, "Gui::Line", "line1", 21, 55, 292);
  text += screenText(kWidth, kHeight, modules);
}
