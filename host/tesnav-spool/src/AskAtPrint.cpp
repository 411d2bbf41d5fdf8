/*
 * Builds the small XML document that switches on a printer's print-time dialogs and writes it into
 * the printer's data. askingDocument turns a comma list into the document and touches no printer,
 * so a caller can run it alone to check the list. askAtPrint then opens the printer, reads the
 * customization already there and replaces it only when it is empty or holds such dialogs alone.
 * Both return an empty string on success and the text of the problem otherwise.
 */
#include "AskAtPrint.h"

#include <algorithm>
#include <regex>
#include <vector>

#include "PrinterCustomization.h"
#include "SystemError.h"
#include "tesnav/Paths.h"
#include "windows.h"
#include "winspool.h"

namespace tesnav::spool_tool {
namespace {

const char16_t kScope[] = u"PrinterDriverData\\capsdb_scope";
const char16_t kValue[] = u"UI_Customize";
const char* const kKinds[] = {"jobtype", "usercode", "authentications", "singlesignon", "billingcode"};

// The printer opened for its data, closed on every way out.
class AdminPrinter {
 public:
  explicit AdminPrinter(const std::string& name) {
    const std::u16string wide = utf16FromUtf8(name);
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<WCHAR*>(wide.c_str()), &handle_, &all)) handle_ = nullptr;
  }
  ~AdminPrinter() {
    if (handle_) ClosePrinter(handle_);
  }
  AdminPrinter(const AdminPrinter&) = delete;
  AdminPrinter& operator=(const AdminPrinter&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// Whether the customization holds print-time dialogs alone (or nothing):
// one this option may write over.
bool dialogsAlone(const std::string& customization) {
  // The whole text must match, so one other element makes it false. Empty text passes, and so does
  // a dialog of another lowercase type.
  static const std::regex kDialogsAlone(R"(\s*(<ucf>\s*(<popupbeforeprint type="[a-z]+"\s*/>\s*)*</ucf>)?\s*)");
  return std::regex_match(customization, kDialogsAlone);
}

}  // namespace

std::string askingDocument(const std::string& kinds, std::string& document) {
  document = "<ucf>";
  // For "jobtype,usercode" start goes 0, 8, 17 and stops past the length of 16. An empty list or a
  // trailing comma yields an empty kind, which is refused.
  for (size_t start = 0; kinds != "none" && start <= kinds.size();) {
    const size_t comma = std::min(kinds.find(',', start), kinds.size());
    const std::string kind = kinds.substr(start, comma - start);
    bool known = false;
    for (const char* k : kKinds) known = known || kind == k;
    if (!known)
      return "--ask-at-print takes jobtype, usercode, authentications, singlesignon, billingcode (with commas "
             "between) or none, not \"" + kind + "\"";
    document += "<popupbeforeprint type=\"" + kind + "\"/>";
    start = comma + 1;
  }
  document += "</ucf>";
  return std::string();
}

std::string askAtPrint(const std::string& printer, const std::string& document) {
  const AdminPrinter opened(printer);
  if (!opened.get()) return "cannot open \"" + printer + "\" (" + cli::errorText(GetLastError()) + ")";
  if (!dialogsAlone(host::PrinterCustomization(opened.get())))
    return "the customization of \"" + printer +
           "\" holds more than its print-time dialogs; write it whole with set-data";
  // The call returns its error code itself, so GetLastError is not asked here.
  const DWORD written = SetPrinterDataExW(opened.get(), kScope, kValue, REG_BINARY,
                                          reinterpret_cast<const BYTE*>(document.data()), DWORD(document.size()));
  if (written != ERROR_SUCCESS) return "cannot write the data of \"" + printer + "\" (" + cli::errorText(written) + ")";
  return std::string();
}

}  // namespace tesnav::spool_tool
