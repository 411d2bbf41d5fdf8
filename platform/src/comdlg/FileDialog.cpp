// The file dialogs, answered by the test's script.
#include <algorithm>
#include <string>

#include "../Internal.h"
#include "tesnav/FileDialogs.h"
#include "windows.h"

namespace {

tesnav::ui::FileDialogAnswer& answer() {
  static tesnav::ui::FileDialogAnswer a;
  return a;
}
int g_count = 0;
thread_local DWORD g_error = 0;

BOOL run(LPOPENFILENAMEW ofn, bool save) {
  g_error = 0;
  if (!ofn || ofn->lStructSize < offsetof(OPENFILENAMEW, pvReserved)) {
    g_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    g_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  ++g_count;
  std::u16string path = answer() ? answer()(save, *ofn) : std::u16string();
  if (path.empty()) return FALSE;
  const size_t slash = path.find_last_of(u"\\/");
  const size_t nameAt = slash == std::u16string::npos ? 0 : slash + 1;
  size_t dot = path.find_last_of(u'.');
  if ((dot == std::u16string::npos || dot < nameAt) && ofn->lpstrDefExt && *ofn->lpstrDefExt) {
    path += u".";
    path += ofn->lpstrDefExt;
    dot = path.find_last_of(u'.');
  }
  if (path.size() + 1 > ofn->nMaxFile || path.size() + 1 > 0xFFFF) {
    g_error = FNERR_BUFFERTOOSMALL;
    if (ofn->nMaxFile >= 1) ofn->lpstrFile[0] = static_cast<WCHAR>(std::min<size_t>(path.size() + 1, 0xFFFF));
    return FALSE;
  }
  std::copy(path.begin(), path.end(), ofn->lpstrFile);
  ofn->lpstrFile[path.size()] = 0;
  ofn->nFileOffset = static_cast<WORD>(nameAt);
  ofn->nFileExtension = static_cast<WORD>(dot == std::u16string::npos || dot < nameAt ? path.size() : dot + 1);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    const std::u16string title = path.substr(nameAt);
    const size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
    std::copy_n(title.begin(), n, ofn->lpstrFileTitle);
    ofn->lpstrFileTitle[n] = 0;
  }
  return TRUE;
}

}  // namespace

namespace tesnav::ui {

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
