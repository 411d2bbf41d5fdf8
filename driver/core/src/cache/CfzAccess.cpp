/*
 * Gives access to the archive named in the module's configuration by passing calls to a
 * StorageZipAccess.
 */
#include "CfzAccess.h"

#include "ModuleConfig.h"

namespace {
std::u16string archivePathOf(HMODULE module) {
  return GetModuleConfigPath(module, u"Archive_FileName", u"common_scope");
}
}  // namespace

CfzAccess::CfzAccess(HMODULE module, void* moduleLock) : module_(module), moduleLock_(moduleLock) {
  // Without a module inner_ stays null, and the methods below then answer with an empty result or
  // false.
  if (!module_) return;
  inner_.reset(new StorageZipAccess());
  const std::u16string path = archivePathOf(module_);
  if (!path.empty()) inner_->setArchivePath(path);
}

std::unique_ptr<CfzAccess> CreateCfzAccess(HMODULE module, void* moduleLock) {
  return std::unique_ptr<CfzAccess>(new CfzAccess(module, moduleLock));
}

std::vector<std::u16string> CfzAccess::list(const std::u16string& prefix) const {
  return inner_ ? inner_->list(prefix) : std::vector<std::u16string>();
}

bool CfzAccess::read(const std::u16string& path, std::vector<uint8_t>& bytes) const {
  return inner_ && !path.empty() && inner_->read(path, bytes);
}

bool CfzAccess::write(const std::u16string& path, const std::vector<uint8_t>& bytes) const {
  if (!inner_ || path.empty() || bytes.empty()) return false;
  return inner_->write(path, bytes);
}

FileDateTime CfzAccess::fileTime(const std::u16string& path) const {
  // An empty path is let through here, unlike in read and write: loadStreamFilter asks with one
  // for the stamp of its cache.
  return inner_ ? inner_->fileTime(path) : FileDateTime();
}
