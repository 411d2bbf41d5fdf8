// The system's Open or Save As dialog for one file of one type, starting on
// the user's desktop (used to export and import saved sets of settings).
#pragma once

#include <string>

#include "windows.h"

enum class FileDialogMode : int { Open = 0, Save = 1 };

// The chosen path; "" when the user cancels, the dialog fails or mode is
// neither open nor save. extension may come with or without its dot. Names
// too long for the dialog's buffers are cut, never overflowing them.
std::u16string showFileDialog(int mode, HWND owner, const std::u16string& description,
                              const std::u16string& defaultName, const std::u16string& extension);
