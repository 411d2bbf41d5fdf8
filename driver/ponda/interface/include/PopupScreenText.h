// The screen texts of the print-time dialogs: each dialog's definition is
// not a ".dij" file but a JSON text in the same module format, written here
// member by member without white space, and handed to the layout repository
// under the dialog's name. Names and types are written as they are; numbers
// in plain decimal.
#pragma once

#include <cstdint>
#include <string>

namespace popupscreen {

// A module rectangle in dialog units.
struct ModuleRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The module writers; each appends nothing unless type and name are both
// non-empty. writeModule writes "height" only when it is not 0, "mask" only
// when set, then a comma and the extra text when there is one.
void writeModule(std::string& text, const std::string& type, const std::string& name, const ModuleRect& rect, bool mask,
                 const std::string& extra);
// "height" always; "label" and the "confirm" box with its own "label"; "mask" when set.
void writeLabeledConfirmModule(std::string& text, const std::string& type, const std::string& name,
                               const ModuleRect& rect, int32_t labelWidth, const ModuleRect& confirm,
                               int32_t confirmLabelWidth, bool mask);
void writeLineModule(std::string& text, const std::string& type, const std::string& name, int32_t x, int32_t y,
                     int32_t length);

// The dialogs' names (also the wording keys of their titles): "dialog_usercode",
// "dialog_billingcode", "dialog_authentication" (login and single sign-on
// alike), "dialog_jobtype_" followed by the job type; empty for another kind.
std::u16string dialogName(const std::u16string& kindName, const std::u16string& jobType);

// The setting whose controls must be shown and enabled for the kind's dialog
// to be shown at all ("usercode", "billingcode", "btn_authentications" for
// login and single sign-on); a closed gate counts as confirmed. Empty for
// the job type dialog, which has no gate, and for another kind.
std::u16string gateItem(const std::u16string& kindName);

// The whole screen text of a kind's dialog; empty for another kind and for a
// job type whose layout the details table does not name (such a dialog opens
// without controls and can only be cancelled).
std::string screenText(const std::u16string& kindName, const std::u16string& jobType);

std::string userCodeScreen();
std::string billingCodeScreen();
std::string loginScreen();
// One of the five job type layouts by its details key ("DIALOG_JOBTYPE_DETAILS1".."5").
std::string jobTypeScreen(const std::string& detailsKey);
// The details key of a job type: the first row of the table whose job type
// equals it exactly; empty when none does (an empty job type matches none).
std::u16string jobTypeDetailsKey(const std::u16string& jobType);

}  // namespace popupscreen
