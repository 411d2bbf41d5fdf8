/*
 * Lists, tests and deletes folders, using a named mutex per path to keep out other holders. Folder
 * arguments must end in a separator, because entry names and the search pattern are appended
 * directly: "C:\a\" searches "C:\a\*", while "C:\a" would match its siblings.
 */
#include "FolderTree.h"

#include "KeptFileMutexes.h"
#include "SecurityDescriptor.h"
#include "SharedFile.h"
#include "StringUtil.h"

namespace {

// Waits for another holder of a storage path's mutex end after this long.
const DWORD kPathWait = 30000;

}  // namespace

// `listed` tells an empty result from a folder that could not be searched.
std::vector<FolderEntry> ListFolder(const std::u16string& folder, bool* listed) {
  std::vector<FolderEntry> entries;
  WIN32_FIND_DATAW data = {};
  const std::u16string pattern = folder + u"*";
  HANDLE find = FindFirstFileW(pattern.c_str(), &data);
  if (listed) *listed = find != INVALID_HANDLE_VALUE;
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::u16string name = WideFromBuffer(data.cFileName, MAX_PATH);
    if (name == u"." || name == u"..") continue;
    entries.push_back({name, data.dwFileAttributes});
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return entries;
}

PathLock::PathLock(const std::u16string& path) {
  mutex_ = CreateFileMutex(FileMutexName(path));
  if (mutex_) {
    KeepFileMutexOpen(FileMutexName(path));
    const DWORD wait = WaitForSingleObject(mutex_, kPathWait);
    // An abandoned mutex also belongs to the waiter, so it counts as held and must be released.
    held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
  }
}

PathLock::~PathLock() {
  if (!mutex_) return;
  if (held_) ReleaseMutex(mutex_);
  CloseHandle(mutex_);
}

bool IsFolderEmpty(const std::u16string& folder) {
  PathLock lock(folder);
  if (!lock.held()) return false;  // somebody works in it: not treated as empty
  return ListFolder(folder).empty();
}

bool DeleteFolderTree(const std::u16string& folder) {
  // The folder itself must not be a link.
  std::u16string bare = folder;
  while (!bare.empty() && (bare.back() == u'\\' || bare.back() == u'/')) bare.pop_back();
  const DWORD own = GetFileAttributesW(bare.c_str());
  if (own != INVALID_FILE_ATTRIBUTES && (own & FILE_ATTRIBUTE_REPARSE_POINT)) {
    // File links go by the first call, directory links by the second.
    return DeleteFileW(bare.c_str()) || RemoveDirectoryW(bare.c_str());
  }
  PathLock lock(folder);
  if (!lock.held()) return false;
  // The listing is complete and its search handle closed before the first deletion.
  for (const FolderEntry& entry : ListFolder(folder)) {
    const std::u16string path = folder + entry.name;
    if (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // Remove the link, never what it points to.
      if (!DeleteFileW(path.c_str())) RemoveDirectoryW(path.c_str());
    } else if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
      DeleteFolderTree(path + u"\\");
    } else {
      SharedFile::remove(path);
    }
  }
  // Failures on single entries are not collected: whatever remains makes this call fail, as
  // Windows removes only empty directories.
  return RemoveDirectoryW(bare.c_str()) != FALSE;
}
