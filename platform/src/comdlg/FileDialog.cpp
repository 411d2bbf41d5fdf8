// The file dialogs, answered by the test's script.
#include <algorithm>
#include <string>

#include "../Internal.h"
#include "tesnav/FileDialogs.h"
#include "windows.h"

namespace {

// The script lives in a function-local static, so it is built on first use. An empty function is
// valid and makes run() treat the dialog as cancelled.
tesnav::ui::FileDialogAnswer& answer() {
  static tesnav::ui::FileDialogAnswer a;
  return a;
}
int g_count = 0;
// Each thread reads back the error of its own last dialog, while g_count is shared by the whole
// process.
thread_local DWORD g_error = 0;

BOOL run(LPOPENFILENAMEW ofn, bool save) {
  g_error = 0;
  // The size check stops at pvReserved, so callers that pass the older, shorter structure are
  // accepted too.
  if (!ofn || ofn->lStructSize < offsetof(OPENFILENAMEW, pvReserved)) {
    g_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    g_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  ++g_count;
  // The user picks until the dialog accepts the pick (a few tries), or cancels.
  std::u16string path;
  size_t nameAt = 0, dot = std::u16string::npos;
  bool accepted = false;
  for (int attempt = 0; attempt < 3 && !accepted; ++attempt) {
    path = answer() ? answer()(save, *ofn) : std::u16string();
    // An empty answer is a cancel: FALSE with g_error still 0, which is how a caller tells it from
    // a failure. Three refused picks end the same way. The dialog has been counted in both cases.
    if (path.empty()) return FALSE;
    const size_t slash = path.find_last_of(u"\\/");
    nameAt = slash == std::u16string::npos ? 0 : slash + 1;
    dot = path.find_last_of(u'.');
    // A dot before nameAt belongs to a folder. For C:\a.b\file, nameAt is 7 and dot is 4, so a
    // default extension of txt is added and dot becomes 11.
    if ((dot == std::u16string::npos || dot < nameAt) && ofn->lpstrDefExt && *ofn->lpstrDefExt) {
      path += u".";
      path += ofn->lpstrDefExt;
      dot = path.find_last_of(u'.');
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    const std::u16string name = path.substr(nameAt);
    // OFN_NOREADONLYRETURN: a read-only file is refused and the user picks again.
    if ((ofn->Flags & OFN_NOREADONLYRETURN) && exists && (attributes & FILE_ATTRIBUTE_READONLY)) {
      MessageBoxW(ofn->hwndOwner,
                  (name + u"\nThis file is set to read-only.\nTry again with a different file name.").c_str(),
                  ofn->lpstrTitle ? ofn->lpstrTitle : (save ? u"Save As" : u"Open"), MB_OK | MB_ICONWARNING);
      continue;
    }
    if (!save && (ofn->Flags & OFN_FILEMUSTEXIST) && !exists) {
      MessageBoxW(ofn->hwndOwner, (name + u"\nFile not found.\nCheck the file name and try again.").c_str(),
                  ofn->lpstrTitle ? ofn->lpstrTitle : u"Open", MB_OK | MB_ICONWARNING);
      continue;
    }
    if (save && (ofn->Flags & OFN_OVERWRITEPROMPT) && exists &&
        MessageBoxW(ofn->hwndOwner, (name + u" already exists.\nDo you want to replace it?").c_str(),
                    ofn->lpstrTitle ? ofn->lpstrTitle : u"Save As", MB_YESNO | MB_ICONWARNING) != IDYES)
      continue;
    accepted = true;
  }
  if (!accepted) return FALSE;
  // The extra one is the terminating null. The second limit keeps the offsets stored below within
  // a WORD.
  if (path.size() + 1 > ofn->nMaxFile || path.size() + 1 > 0xFFFF) {
    g_error = FNERR_BUFFERTOOSMALL;
    // The first character carries the needed size instead of text: a 15-character path with
    // nMaxFile 10 stores 16.
    if (ofn->nMaxFile >= 1) ofn->lpstrFile[0] = static_cast<WCHAR>(std::min<size_t>(path.size() + 1, 0xFFFF));
    return FALSE;
  }
  if (ofn->Flags & OFN_NOREADONLYRETURN) ofn->Flags &= ~OFN_READONLY;
  std::copy(path.begin(), path.end(), ofn->lpstrFile);
  ofn->lpstrFile[path.size()] = 0;
  ofn->nFileOffset = static_cast<WORD>(nameAt);
  // Without an extension this is the index of the terminating null.
  ofn->nFileExtension = static_cast<WORD>(dot == std::u16string::npos || dot < nameAt ? path.size() : dot + 1);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    const std::u16string title = path.substr(nameAt);
    // A title that is too long is cut without an error, leaving room for the null.
    const size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
    std::copy_n(title.begin(), n, ofn->lpstrFileTitle);
    ofn->lpstrFileTitle[n] = 0;
  }
  return TRUE;
}

}  // namespace

namespace tesnav::ui {

// Installing a script also restarts the count, so fileDialogCount() covers only the dialogs since
// then.
void answerFileDialogs(FileDialogAnswer a) {
  answer() = std::move(a);
  g_count = 0;
}

int fileDialogCount() { return g_count; }

}  // namespace tesnav::ui

extern "C" {

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn) { return run(ofn, false); }
BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn) { return run(ofn, true); }
DWORD CommDlgExtendedError() { return g_error; }
}
