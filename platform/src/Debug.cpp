/*
 * Carries out the Win32 debug-output and message-formatting calls. Debug text joins one
 * process-wide list while a capture is running, and is echoed to stderr as UTF-8 when an
 * environment variable asks for it. Message formatting is separate: a template comes from the
 * caller or from a fixed table, its inserts are expanded, and the result goes into the caller's
 * buffer or a block from LocalAlloc. A capture has to be started before the text is sent and
 * drained before it is stopped, since stopping empties the list.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Internal.h"
#include "tesnav/Debug.h"
#include "tesnav/Paths.h"

using namespace tesnav::detail;

namespace {

// The mutex guards both other fields. While a capture is on, the list grows with each debug text
// until it is taken or the capture stops.
struct Capture {
  std::mutex mutex;
  bool on = false;
  std::vector<std::u16string> texts;
};

Capture& capture() {
  // Allocated once and not freed, so debug output sent by static destructors at process exit still
  // finds a live mutex and list.
  static auto* c = new Capture;
  return *c;
}

struct SystemMessage {
  DWORD code;
  const char16_t* text;
};

// Searched from the top, so the first entry with a code wins. The texts carry no line break,
// because FormatMessageW adds it. They pass through insertArguments() as well: without arguments
// the entry for 193 comes out as " is not a valid Win32 application.".
const SystemMessage kMessages[] = {
    {ERROR_SUCCESS, u"The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, u"Incorrect function."},
    {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, u"The system cannot open the file."},
    {ERROR_ACCESS_DENIED, u"Access is denied."},
    {ERROR_INVALID_HANDLE, u"The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, u"Not enough memory resources are available to process this command."},
    {ERROR_INVALID_DATA, u"The data is invalid."},
    {ERROR_OUTOFMEMORY, u"Not enough memory resources are available to complete this operation."},
    {ERROR_NO_MORE_FILES, u"There are no more files."},
    {ERROR_NOT_READY, u"The device is not ready."},
    {ERROR_WRITE_FAULT, u"The system cannot write to the specified device."},
    {ERROR_READ_FAULT, u"The system cannot read from the specified device."},
    {ERROR_SHARING_VIOLATION, u"The process cannot access the file because it is being used by another process."},
    {ERROR_LOCK_VIOLATION,
     u"The process cannot access the file because another process has locked a portion of the file."},
    {ERROR_HANDLE_EOF, u"Reached the end of the file."},
    {ERROR_NOT_SUPPORTED, u"The request is not supported."},
    {ERROR_FILE_EXISTS, u"The file exists."},
    {ERROR_INVALID_PARAMETER, u"The parameter is incorrect."},
    {ERROR_BROKEN_PIPE, u"The pipe has been ended."},
    {ERROR_DISK_FULL, u"There is not enough space on the disk."},
    {ERROR_CALL_NOT_IMPLEMENTED, u"This function is not supported on this system."},
    {ERROR_INSUFFICIENT_BUFFER, u"The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, u"The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_INVALID_LEVEL, u"The system call level is not correct."},
    {ERROR_MOD_NOT_FOUND, u"The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, u"The specified procedure could not be found."},
    {ERROR_DIR_NOT_EMPTY, u"The directory is not empty."},
    {ERROR_BAD_PATHNAME, u"The specified path is invalid."},
    {ERROR_ALREADY_EXISTS, u"Cannot create a file when that file already exists."},
    {193, u"%1 is not a valid Win32 application."},
    {ERROR_ENVVAR_NOT_FOUND, u"The system could not find the environment option that was entered."},
    {ERROR_MORE_DATA, u"More data is available."},
    {ERROR_WAIT_TIMEOUT, u"The wait operation timed out."},
    {ERROR_NO_MORE_ITEMS, u"No more data is available."},
    {288, u"Attempt to release mutex not owned by caller."},
    {ERROR_INVALID_ADDRESS, u"Attempt to access invalid address."},
    {ERROR_INVALID_FLAGS, u"Invalid flags."},
    {ERROR_NO_TOKEN, u"An attempt was made to reference a token that does not exist."},
    {ERROR_BADKEY, u"The configuration registry key is invalid."},
    {ERROR_CANTREAD, u"The configuration registry key could not be read."},
    {ERROR_CANTWRITE, u"The configuration registry key could not be written."},
    {ERROR_NO_UNICODE_TRANSLATION, u"No mapping for the Unicode character exists in the target multi-byte code page."},
    {ERROR_DLL_INIT_FAILED, u"A dynamic link library (DLL) initialization routine failed."},
    {ERROR_NOT_FOUND, u"Element not found."},
    {ERROR_CANCELLED, u"The operation was canceled by the user."},
    {ERROR_NONE_MAPPED, u"No mapping between account names and security IDs was done."},
    {ERROR_INVALID_WINDOW_HANDLE, u"Invalid window handle."},
    {ERROR_TIMEOUT, u"This operation returned because the timeout period expired."},
    {ERROR_UNKNOWN_PORT, u"The specified port is unknown."},
    {ERROR_UNKNOWN_PRINTER_DRIVER, u"The printer driver is unknown."},
    {ERROR_INVALID_PRINTER_NAME, u"The printer name is invalid."},
    {ERROR_PRINTER_ALREADY_EXISTS, u"The printer already exists."},
    {ERROR_INVALID_PRINTER_COMMAND, u"The printer command is invalid."},
    {ERROR_INVALID_DATATYPE, u"The specified datatype is invalid."},
    {ERROR_RESOURCE_DATA_NOT_FOUND, u"The specified image file did not contain a resource section."},
    {ERROR_RESOURCE_TYPE_NOT_FOUND, u"The specified resource type cannot be found in the image file."},
    {ERROR_RESOURCE_NAME_NOT_FOUND, u"The specified resource name cannot be found in the image file."},
};

// Expands the '%' sequences of a message template. "%1 of %2%n" with the array {"3", "8"} gives "3
// of 8" and a line break. A missing argument list or a null argument gives empty text.
std::u16string insertArguments(const std::u16string& format, bool ignoreInserts, va_list* arguments, bool array) {
  if (ignoreInserts) return format;
  std::u16string out;
  for (size_t i = 0; i < format.size(); ++i) {
    // A '%' at the very end has nothing to introduce and is copied like any other character.
    if (format[i] != u'%' || i + 1 >= format.size()) {
      out += format[i];
      continue;
    }
    char16_t next = format[i + 1];
    if (next >= u'1' && next <= u'9') {
      size_t j = i + 1;
      int index = 0;
      // Stops once the number has two digits: "%123" is insert 12 followed by the text "3". The
      // first digit is not 0, so index is at least 1 and index - 1 below is a valid array
      // position.
      while (j < format.size() && format[j] >= u'0' && format[j] <= u'9' && index < 10)
        index = index * 10 + (format[j++] - u'0');
      // Inserts are wide strings ("%1" is "%1!s!").
      if (j < format.size() && format[j] == u'!') {
        // The format between the two marks is skipped, not interpreted, so an argument has to be a
        // wide string pointer whatever it says. Without a closing mark the '!' stays in the text.
        size_t close = format.find(u'!', j + 1);
        if (close != std::u16string::npos) j = close + 1;
      }
      const char16_t* value = nullptr;
      if (arguments) {
        if (array) {
          value = reinterpret_cast<const char16_t* const*>(arguments)[index - 1];
        } else {
          // A va_list can only be read forwards. Starting from a fresh copy for each insert lets a
          // template use its arguments in any order and more than once, as in "%2 %1 %2".
          va_list copy;
          va_copy(copy, *arguments);
          for (int k = 0; k < index; ++k) value = va_arg(copy, const char16_t*);
          va_end(copy);
        }
      }
      out += value ? value : u"";
      // The loop's own ++i then lands on the first character after the insert.
      i = j - 1;
    } else if (next == u'n') {
      out += u"\r\n";
      ++i;
    } else if (next == u'%' || next == u'!' || next == u'.' || next == u' ') {
      out += next;
      ++i;
    } else if (next == u'0') {
      // "%0" ends the message here; the rest of the template is dropped.
      break;
    } else {
      // An unknown sequence keeps its '%', and the next round copies the character after it, so
      // "%x" stays "%x".
      out += format[i];
    }
  }
  return out;
}

}  // namespace

namespace tesnav {

// Texts already in the list stay there, so starting twice loses nothing.
void startDebugCapture() {
  auto& c = capture();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.on = true;
}

std::vector<std::u16string> takeDebugCapture() {
  auto& c = capture();
  std::lock_guard<std::mutex> lock(c.mutex);
  std::vector<std::u16string> texts;
  // The swap empties the shared list but leaves the capture on, so the next call returns just the
  // texts sent since this one.
  texts.swap(c.texts);
  return texts;
}

// Texts that were not taken before this call are lost.
void stopDebugCapture() {
  auto& c = capture();
  std::lock_guard<std::mutex> lock(c.mutex);
  c.on = false;
  c.texts.clear();
}

}  // namespace tesnav

extern "C" {

void OutputDebugStringW(LPCWSTR text) {
  std::u16string value = tesnav::detail::text(text);
  {
    // The lock covers the list alone and is released before the slower write to stderr.
    auto& c = capture();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.on) c.texts.push_back(value);
  }
  // Read at each call, so a change takes effect at once. Unset, empty and "0" keep stderr quiet;
  // another value such as "1" turns the echo on.
  const char* env = std::getenv("TESNAV_DEBUG");
  if (env && *env && std::strcmp(env, "0") != 0) {
    std::string utf8 = tesnav::utf8FromUtf16(value);
    // Adds a line break unless the text brings its own, so that successive texts do not run
    // together.
    std::fprintf(stderr, "%s%s", utf8.c_str(), (!utf8.empty() && utf8.back() == '\n') ? "" : "\n");
  }
}

void OutputDebugStringA(LPCSTR text) {
  std::u16string wide = fromAnsi(text);
  OutputDebugStringW(wide.c_str());
}

BOOL IsDebuggerPresent() { return FALSE; }

// Does nothing, so the caller simply runs on past the call.
void DebugBreak() {}

// Returns the length without the terminator, or 0 on failure. A template passed by the caller
// takes precedence over the system table when both flags are set.
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD, LPWSTR buffer, DWORD size,
                     va_list* arguments) {
  std::u16string format;
  if (flags & FORMAT_MESSAGE_FROM_STRING) {
    format = tesnav::detail::text(static_cast<LPCWSTR>(source));
  } else if (flags & FORMAT_MESSAGE_FROM_SYSTEM) {
    bool found = false;
    for (auto& m : kMessages) {
      if (m.code == messageId) {
        // The line break counts in the returned length: for ERROR_ACCESS_DENIED the 17 characters
        // of text become 19.
        format = std::u16string(m.text) + u"\r\n";
        found = true;
        break;
      }
    }
    if (!found) {
      SetLastError(ERROR_MR_MID_NOT_FOUND);
      return 0;
    }
  } else {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  std::u16string message = insertArguments(format, (flags & FORMAT_MESSAGE_IGNORE_INSERTS) != 0, arguments,
                                           (flags & FORMAT_MESSAGE_ARGUMENT_ARRAY) != 0);
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    if (!buffer) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    // In this mode size is a minimum for the allocation, in characters. A message of 19 with size
    // 0 takes 20, the last being the terminator that LMEM_ZEROINIT supplies. The caller owns the
    // block and buffer is really the address of a pointer to receive it.
    size_t bytes = (std::max<size_t>(message.size() + 1, size)) * sizeof(WCHAR);
    auto* block = static_cast<LPWSTR>(LocalAlloc(LMEM_ZEROINIT, bytes));
    if (!block) return 0;
    std::copy(message.begin(), message.end(), block);
    *reinterpret_cast<LPWSTR*>(buffer) = block;
    return static_cast<DWORD>(message.size());
  }
  // The terminator needs room too. A message that does not fit is not written in part.
  if (!buffer || message.size() + 1 > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(message.begin(), message.end(), buffer);
  buffer[message.size()] = 0;
  return static_cast<DWORD>(message.size());
}

}  // extern "C"
