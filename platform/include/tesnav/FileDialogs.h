// What tests answer to the file dialogs: the answer gets the dialog's request
// (save or open, and its OPENFILENAMEW) and returns the path the user picks,
// or an empty string to cancel.
#pragma once
#include <functional>
#include <string>

#include "win/comdlg.h"

#define TESNAV_FILEDIALOG_API __attribute__((visibility("default")))

namespace tesnav::ui {

using FileDialogAnswer = std::function<std::u16string(bool save, const OPENFILENAMEW& request)>;
TESNAV_FILEDIALOG_API void answerFileDialogs(FileDialogAnswer answer);
// How many file dialogs were shown since the last answerFileDialogs.
TESNAV_FILEDIALOG_API int fileDialogCount();

}  // namespace tesnav::ui
