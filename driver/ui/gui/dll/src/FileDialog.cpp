#include "FileDialog.h"

#include <algorithm>
#include <vector>

#include "commdlg.h"

namespace {

constexpr size_t kBufferLength = 2048;

constexpr DWORD kOpenFlags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
constexpr DWORD kSaveFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_NOREADONLYRETURN;

// A cleared buffer holding the pieces one after another (each may contain
// null characters), cut so that at least one terminator stays at the end.
std::vector<WCHAR> buffer(std::initializer_list<std::u16string> pieces, size_t terminators) {
  std::vector<WCHAR> out(kBufferLength, 0);
  std::u16string text;
  for (const std::u16string& piece : pieces) text += piece;
  std::copy_n(text.begin(), std::min(text.size(), kBufferLength - terminators), out.begin());
  return out;
}

}  // namespace

std::u16string showFileDialog(int mode, HWND owner, const std::u16string& description,
                              const std::u16string& defaultName, const std::u16string& extension) {
  if (mode != int(FileDialogMode::Open) && mode != int(FileDialogMode::Save)) return {};
  const size_t start = extension.find_first_not_of(u'.');
  const std::u16string ext = start == std::u16string::npos ? std::u16string() : extension.substr(start);

  // The extension is kept whole: a long name gives way to it.
  const size_t nameRoom = kBufferLength - 1 - std::min(kBufferLength - 1, ext.size() + 1);
  std::vector<WCHAR> file =
      defaultName.empty() ? buffer({u"*.", ext}, 1) : buffer({defaultName.substr(0, nameRoom), u".", ext}, 1);
  // Description, null, pattern, and two nulls after the pattern.
  const std::u16string pattern = u"*." + ext;
  const size_t descriptionRoom = kBufferLength - 3 - std::min(kBufferLength - 3, pattern.size());
  std::vector<WCHAR> filter = buffer({description.substr(0, descriptionRoom), std::u16string(1, u'\0'), pattern}, 2);

  WCHAR desktop[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(owner, desktop, CSIDL_DESKTOP, FALSE)) desktop[0] = 0;

  OPENFILENAMEW request{};
  request.lStructSize = sizeof(OPENFILENAMEW);
  request.hwndOwner = owner;
  request.lpstrFilter = filter.data();
  request.nFilterIndex = 1;
  request.lpstrFile = file.data();
  request.nMaxFile = DWORD(kBufferLength);
  request.lpstrInitialDir = desktop;
  request.lpstrDefExt = ext.c_str();
  const bool save = mode == int(FileDialogMode::Save);
  request.Flags = save ? kSaveFlags : kOpenFlags;
  const BOOL chosen = save ? GetSaveFileNameW(&request) : GetOpenFileNameW(&request);
  return chosen ? std::u16string(file.data()) : std::u16string();
}
