/*
 * Writes a screen of one edit box over three buttons, the box named after the item given to the
 * constructor; the same positions serve with and without heights.
 */
#include "CodeEntryDialog.h"

namespace {

const int32_t kWidth = 343;
const int32_t kHeight = 123;
const int32_t kLabelWidth = 313;
const int32_t kBoxHeight = 19;
const int32_t kButtonHeight = 22;

struct ButtonRow {
  const char* type;
  const char* name;
  ModuleRect rect;
};

const ButtonRow kButtons[] = {
    {"Gui::PushButton::Ok", "ok", {87, 89, 72, kButtonHeight}},
    {"Gui::PushButton::Cancel", "cancel", {165, 89, 87, kButtonHeight}},
    {"Gui::PushButton::Help", "help", {258, 89, 72, kButtonHeight}},
};

}  // namespace

// The item name is widened character by character, which holds for ASCII names only. The base is
// initialised before the members, so it reads itemName before that is moved from.
CodeEntryDialog::CodeEntryDialog(std::u16string name, const GuiContext& context, PopupKind& kind,
                                 std::string itemName, bool withHeights)
    : GatedPopupDialog(std::move(name), context, kind, std::u16string(itemName.begin(), itemName.end())),
      itemName_(std::move(itemName)),
      withHeights_(withHeights) {}

void CodeEntryDialog::buildScreenText(std::string& text, const std::string&) {
  std::string modules;
  writeModule(modules, "Gui::EditBox::Feature", itemName_, {19, 40, 232, withHeights_ ? kBoxHeight : 0}, false,
              labelMember(kLabelWidth));
  for (const ButtonRow& button : kButtons) {
    // A copy, as the table is const and its rows keep the height 22 for the dialogs that want it.
    ModuleRect rect = button.rect;
    if (!withHeights_) rect.height = 0;
    writeModule(modules, button.type, button.name, rect, false, {});
  }
  text += screenText(kWidth, kHeight, modules);
}
