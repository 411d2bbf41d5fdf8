// Access to a loaded module's image: its PE directories (through imagehlp),
// the dialog templates of its resource tree, and writes into protected memory.
//
// The modules are ELF objects: the directories are the PE views the platform
// lays out in the module's image area (tesnav/ModuleImage.h), at RVAs from
// the module base, so the parsing below is the same as over a PE image.
#pragma once
#include <cstddef>
#include <string>
#include <utility>

#include "windows.h"

class ImageHack {
 public:
  // resourceDirectory: the directory when already known (tests over buffers).
  explicit ImageHack(HMODULE base, const void* resourceDirectory = nullptr);

  // ImageDirectoryEntryToData of imagehlp.dll (loaded from the system folder);
  // null when the library, the entry or the directory is missing.
  static void* DirectoryEntryToData(HMODULE base, USHORT index);

  // The template of the RT_DIALOG resource of that name (upper-cased for the
  // compare), first language; (null, 0) when not found.
  std::pair<void*, DWORD> findDialogResource(const std::u16string& name);

 private:
  BYTE* base_;
  const BYTE* resources_;
};

// Writes the bytes into memory that may be read-only; the protection is put back.
bool WriteProtectedMemory(void* address, const void* bytes, size_t size);
