// The print-time dialogs a printer asks before each job prints, as its
// customization (the printer data UI_Customize) switches them on: the job
// type's (user ID, password, file name), the user code's, the login's, the
// single sign-on's and the billing code's.
#pragma once

#include <string>

namespace tesnav::spool_tool {

// The customization document that asks the dialogs of `kinds`
// ("jobtype,usercode", or "none" to ask nothing) into `document`. Empty
// when each kind is one the printer has a dialog for; else the mistake.
std::string askingDocument(const std::string& kinds, std::string& document);

// Writes `document` as the customization of `printer`. Empty when done;
// else what stopped it (an error of the system, or a customization of the
// printer's own that is more than its dialogs, which is kept).
std::string askAtPrint(const std::string& printer, const std::string& document);

}  // namespace tesnav::spool_tool
