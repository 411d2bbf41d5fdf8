// A file's version resource, read through the version calls: strings under
// the first translation of "\VarFileInfo\Translation".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ScriptDriverInfo.h"

class FileVersion : public FileVersionInfo {
 public:
  // Null when the file has no version resource or no translation.
  static std::unique_ptr<FileVersion> create(const std::u16string& fileName);

  // "\StringFileInfo\<language><code page>\<name>"; "" when missing.
  std::u16string getString(const std::u16string& name) override;

 private:
  FileVersion(std::vector<unsigned char> block, std::u16string translation)
      : m_block(std::move(block)), m_translation(std::move(translation)) {}

  std::vector<unsigned char> m_block;
  std::u16string m_translation;  // "%04x%04x" of language and code page
};
