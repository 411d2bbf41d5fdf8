// Folders of the storage trees: listing, the named mutex of a path, and the
// removal of a whole folder. Deletion never follows a link: a link found in
// the tree is removed itself, the folder it points to is left alone.
#pragma once
#include <string>
#include <vector>

#include "windows.h"

struct FolderEntry {
  std::u16string name;
  DWORD attributes = 0;
};

// The entries of a folder (path ending with "\"), "." and ".." left out;
// listed (when given) tells whether the folder could be opened.
std::vector<FolderEntry> ListFolder(const std::u16string& folder, bool* listed = nullptr);

// The named mutex of a storage path, held for a scope (bounded wait).
class PathLock {
 public:
  explicit PathLock(const std::u16string& path);
  ~PathLock();
  PathLock(const PathLock&) = delete;
  PathLock& operator=(const PathLock&) = delete;
  bool held() const { return held_; }

 private:
  HANDLE mutex_ = nullptr;
  bool held_ = false;
};

// Deletes a folder (path ending with "\") and its content under the folder's
// mutex; every file goes through the shared file layer. True when the folder is gone.
bool DeleteFolderTree(const std::u16string& folder);
// True when the folder holds nothing (or cannot be listed).
bool IsFolderEmpty(const std::u16string& folder);
