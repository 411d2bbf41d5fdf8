/*
 * Puts a Windows login between OK and the closing of the dialog; the answer of confirmEntries
 * decides which of the two follows.
 */
#include "SingleSignOnDialog.h"

#include "AuthenticationCheck.h"
#include "DataModel.h"
#include "Wordings.h"
#include "windows.h"

namespace {

std::u16string currentValue(DataModel& model, const std::u16string& name) {
  ItemRecord item = model.getItem(name);
  return item ? recordText(item->currentValue) : std::u16string();
}

}  // namespace

bool SingleSignOnDialog::confirmEntries() {
  // A setting the database does not know reads as empty, which no account
  // check accepts.
  if (!dataModel()) return false;
  // The values come from the data model, not from the edit boxes, so what was typed must have
  // reached its setting by now.
  if (checkWindowsLogin(currentValue(*dataModel(), u"loginusername"), currentValue(*dataModel(), u"loginpassword")))
    return true;
  const std::u16string text = wordingOf(metaData(), u"warning_authentication_singlesignon", {});
  const std::u16string caption = wordingOf(metaData(), u"dialog_warning", {});
  // Owned by the dialog, which therefore takes no input until the warning is answered.
  MessageBoxW(getWindow(), text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
  return false;
}
