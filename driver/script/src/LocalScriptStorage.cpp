/*
 * Serves LuaEnv from a LocalStorage and answers false or an empty value without one; the cache
 * folder ends in a backslash because LuaEnv appends the relative path directly.
 */
#include "LocalStorage.h"
#include "ScriptStorage.h"

bool LocalScriptStorage::readBaseFile(const std::u16string& section, const std::u16string& name,
                                      std::vector<uint8_t>& bytes) {
  if (!storage_) return false;
  bytes.clear();
  return storage_->readFile(bytes, section, name, nullptr, true);
}

std::u16string LocalScriptStorage::cacheFolder() {
  if (!storage_) return {};
  return storage_->userFolder() + u"_compiled\\";
}

FileDateTime LocalScriptStorage::archiveTime() { return storage_ ? storage_->getArchiveTime() : FileDateTime(); }
