/*
 * Words system errors for messages: the error number always comes first, the system's description
 * follows where there is one, and the missing-printer message carries that text inside it.
 */
#include "SystemError.h"

#include "tesnav/Paths.h"

namespace tesnav::cli {

std::string errorText(DWORD code) {
  std::string text = "error " + std::to_string(code);
  WCHAR buffer[512];
  // FORMAT_MESSAGE_IGNORE_INSERTS leaves marks such as %1 in the message as they stand, since no
  // arguments are passed to fill them.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer,
                                 sizeof buffer / sizeof buffer[0], nullptr);
  std::string message = n ? tesnav::utf8FromUtf16(std::u16string(buffer, n)) : std::string();
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  return message.empty() ? text : text + ": " + message;
}

std::string noPrinter(const std::string& name) {
  return "no printer \"" + name + "\" (" + errorText(ERROR_INVALID_PRINTER_NAME) +
         "); `tesnav-spool list` lists the printers";
}

}  // namespace tesnav::cli
