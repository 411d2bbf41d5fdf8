/*
 * Turns a section and a name into a path below a per-user folder, and keeps parsed JSON documents
 * in memory on top of those files. A read looks in the user folder first and falls back to
 * baseStorage_; for sections under cachedDirs_ the base file is then also written to the user
 * folder. getDocument parses a file on first use and hands out a pointer into documents_, through
 * which callers edit in place; nothing reaches the disk until saveDocument or saveChangedDocuments
 * runs. Values dropped from documents_ move to retired_, so pointers already handed out stay
 * valid.
 */
#include "LocalStorage.h"

#include <new>

#include "StorageBridge.h"
#include "StorageFileAccess.h"
#include "StoragePathHelpers.h"
#include "StringUtil.h"
#include "tesnav/ModuleImage.h"
#include "windows.h"

using storage_bridge::FolderAccess;

namespace {

const char16_t kStorageRoot[] = u"\\TESKA\\";
const char16_t kCommonLevel[] = u"_common";

// An escaped folder level that cannot climb: "." and ".." keep their dots escaped.
std::u16string escapeLevel(const std::u16string& name) {
  std::u16string escaped = EscapeFileName(name);
  // The test is for the whole level: ".." becomes "_2E_2E", while dots inside a longer name are
  // left as EscapeFileName returned them.
  if (escaped == u"." || escaped == u"..") escaped = ReplaceAll(escaped, u".", u"_2E");
  return escaped;
}

// Splits at "/" and drops empty parts, so "a//b/" gives "a" and "b", and an empty section gives no
// parts.
std::vector<std::u16string> sectionParts(const std::u16string& section) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  while (start <= section.size()) {
    size_t slash = section.find(u'/', start);
    if (slash == std::u16string::npos) slash = section.size();
    if (slash > start) parts.push_back(section.substr(start, slash - start));
    // After the last part slash equals the size, so start passes it and the loop ends.
    start = slash + 1;
  }
  return parts;
}

}  // namespace

std::unique_ptr<LocalStorage> LocalStorage::create(const std::u16string& driverName,
                                                   const std::u16string& printerDirectoryName,
                                                   const StorageFileAccess* baseStorage) {
  std::unique_ptr<LocalStorage> storage(new LocalStorage(driverName, printerDirectoryName, baseStorage));
  // Runs after construction because it reads local.json through this object, which needs the
  // driver and printer names to find its folder.
  storage->loadCachedDirs();
  return storage;
}

LocalStorage::LocalStorage(const std::u16string& driverName, const std::u16string& printerDirectoryName,
                           const StorageFileAccess* baseStorage)
    : baseStorage_(baseStorage), driverName_(driverName), printerDirectoryName_(printerDirectoryName) {}

LocalStorage::~LocalStorage() = default;

// --- folders and files -------------------------------------------------------

std::u16string LocalStorage::buildFolder(const std::u16string& first, const std::u16string& second, bool withoutUser) {
  // The path grows as root, first, second, user, and ends with a backslash at whichever level it
  // stops. An empty first or second ends it early, and withoutUser ends it before the user level.
  std::u16string folder = storage_bridge::commonAppDataFolder() + kStorageRoot;
  if (first.empty()) return folder;
  // Each level is a folder of the storage's own, never a link: one planted
  // in its place is replaced by the folder.
  folder += escapeLevel(first) + u"\\";
  if (!storage_bridge::isOwnFolder(folder)) storage_bridge::createFolder(folder, FolderAccess::Shared, {}, true);
  if (second.empty()) return folder;
  folder += escapeLevel(second) + u"\\";
  if (!storage_bridge::isOwnFolder(folder)) {
    // Both conditions are needed: a printer directory that happens to be called "_common" comes
    // here with withoutUser false and must stay Shared, because a user level still has to be
    // created below it.
    const bool common = withoutUser && second == kCommonLevel;
    storage_bridge::createFolder(folder, common ? FolderAccess::Common : FolderAccess::Shared, {}, true);
  }
  if (withoutUser) return folder;
  const std::u16string user = storage_bridge::interactiveUserName();
  folder += escapeLevel(user) + u"\\";
  // The user level names the interactive user in its access list and is not hidden, unlike the
  // levels above it.
  if (!storage_bridge::isOwnFolder(folder)) storage_bridge::createFolder(folder, FolderAccess::User, user, false);
  return folder;
}

std::u16string LocalStorage::userFolder() {
  // The first call creates the folders and fixes the path for the life of the object; a later
  // change of interactive user does not move it.
  if (userFolderPath_.empty()) {
    userFolderPath_ = buildFolder(driverName_, printerDirectoryName_, false);
    // Callers append a section or file name directly, so the separator has to be there.
    if (userFolderPath_.empty() || userFolderPath_.back() != u'\\') userFolderPath_ += u'\\';
  }
  return userFolderPath_;
}

std::u16string LocalStorage::commonFolder() const { return buildFolder(driverName_, kCommonLevel, true); }

std::u16string LocalStorage::makeFileName(const std::u16string& name) {
  // A dot anywhere counts as an extension: "a" becomes "a.json" and "a.b" stays. Applying it twice
  // changes nothing, so callers may pass a name that has already been through it.
  return name.find(u'.') != std::u16string::npos ? name : name + u".json";
}

// Checks a single level, so separators are refused along with the other characters Windows does
// not allow in file names. Dots are refused when they are the whole name: ".." fails, "a..b"
// passes.
bool LocalStorage::isSafeName(const std::u16string& name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (char16_t c : name) {
    if (c < 0x20 || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
        c == u'>' || c == u'|')
      return false;
  }
  return true;
}

bool LocalStorage::isSafeSection(const std::u16string& section) {
  // Must be tested before the split, since sectionParts drops the empty part that a leading slash
  // produces. An empty section is accepted and means the top folder.
  if (!section.empty() && section[0] == u'/') return false;
  for (const std::u16string& part : sectionParts(section))
    if (!isSafeName(part)) return false;
  return true;
}

// Gives "a\b\" for "a/b", ready to have a file name appended. An unsafe section gives the same
// empty result as an empty one, so a caller that must tell them apart checks isSafeSection itself,
// as basePath does.
std::u16string LocalStorage::resolveSection(const std::u16string& section) const {
  if (section.empty()) return {};
  const auto alias = folderAliases_.find(section);
  const std::u16string& resolved = alias != folderAliases_.end() ? alias->second : section;
  if (!isSafeSection(resolved)) return {};
  std::u16string folder;
  for (const std::u16string& part : sectionParts(resolved)) folder += part + u"\\";
  return folder;
}

void LocalStorage::addFolderAlias(const std::u16string& section, const std::u16string& replacement) {
  // The first replacement registered for a section stays; a later one is ignored. The replacement
  // is checked when it is resolved, and it is not looked up as an alias again.
  folderAliases_.emplace(section, replacement);
}

// Builds on basePath so that both trees share one layout and one set of name checks. For section
// "a/b" and name "x", base is ".\a\b\x.json"; without its first two characters it splits into "a",
// "b" and "x.json", which are appended to the user folder.
bool LocalStorage::userPath(const std::u16string& section, const std::u16string& name, std::u16string& out) {
  std::u16string base;
  if (!basePath(section, name, base)) return false;
  out = userFolder();
  // The section's folders are the storage's own, as the levels above them
  // are: a link planted in one's place is replaced by the folder. A link in
  // the file's place is never read through (a write replaces it).
  const std::vector<std::u16string> levels = sectionParts(ReplaceAll(base.substr(2), u"\\", u"/"));
  // Stops before the last level, which is the file. Folders that are missing are not created here.
  for (size_t i = 0; i + 1 < levels.size(); ++i) {
    out += levels[i] + u"\\";
    if (storage_bridge::isLink(out))
      storage_bridge::createFolder(out, FolderAccess::User, storage_bridge::interactiveUserName(), false);
  }
  out += levels.empty() ? std::u16string() : levels.back();
  return true;
}

bool LocalStorage::readableFile(const std::u16string& path) {
  // A path that does not exist is no link and passes; the read or copy that follows reports the
  // failure.
  if (!storage_bridge::isLink(path)) return true;
  storage_bridge::debugOutput(u"LocalStorage: " + path + u" is a link where the storage keeps its own file: not read");
  return false;
}

bool LocalStorage::basePath(const std::u16string& section, const std::u16string& name, std::u16string& out) const {
  const auto alias = folderAliases_.find(section);
  const std::u16string& resolved = alias != folderAliases_.end() ? alias->second : section;
  const std::u16string file = makeFileName(name);
  // The alias is resolved here as well because the check must apply to the replacement, the
  // section that really becomes a path.
  if (!isSafeSection(resolved) || !isSafeName(file)) return false;
  out = u".\\" + resolveSection(section) + file;
  return true;
}

// Looks in the user folder alone; a file that exists just in the base storage gives false.
bool LocalStorage::existsLocal(const std::u16string& section, const std::u16string& name) {
  std::u16string path;
  return userPath(section, name, path) && storage_bridge::exists(path);
}

bool LocalStorage::readFile(std::vector<uint8_t>& bytes, const std::u16string& section, const std::u16string& name,
                            std::u16string* outPath, bool forceBase) {
  std::u16string path;
  if (!userPath(section, name, path)) return false;
  // The base storage is a fallback for a missing user file, not for an unreadable one: if the user
  // file exists but is a link or cannot be read, the call fails.
  if (forceBase || !storage_bridge::exists(path)) return readBaseFile(bytes, section, name, outPath);
  const bool ok = readableFile(path) && storage_bridge::read(path, bytes);
  if (ok && outPath) *outPath = path;
  return ok;
}

bool LocalStorage::readWithFallback(const std::u16string& section, const std::u16string& name,
                                    std::vector<uint8_t>& bytes, std::u16string* outPath) {
  return readFile(bytes, section, name, outPath, false);
}

bool LocalStorage::readBaseFile(std::vector<uint8_t>& bytes, const std::u16string& section, const std::u16string& name,
                                std::u16string* outPath) {
  // The buffer must arrive empty; one that already holds bytes is refused.
  if (!bytes.empty() || !baseStorage_) return false;
  std::u16string path;
  if (!basePath(section, name, path)) return false;
  const bool ok = baseStorage_->read(path, bytes);
  if (!ok) return false;
  for (const std::u16string& dir : cachedDirs_) {
    if (StartsWith(section, dir)) {
      // From now on readFile finds the user copy first. The result is ignored because the bytes
      // are already read, and a failed write just means the base file is read again next time.
      writeFile(bytes, section, name);
      break;
    }
  }
  if (outPath) *outPath = path;
  return true;
}

// Leaves documents_ alone. After replacing a document's file this way, forgetDocument is needed
// before getDocument will see the new content.
bool LocalStorage::writeFile(const std::vector<uint8_t>& bytes, const std::u16string& section,
                             const std::u16string& name) {
  std::u16string path;
  return userPath(section, name, path) && storage_bridge::write(path, bytes);
}

// Removes the user file only, so a later read can fall back to the base file of the same name.
bool LocalStorage::deleteFile(const std::u16string& section, const std::u16string& name) {
  std::u16string path;
  return userPath(section, name, path) && storage_bridge::remove(path);
}

// Moves a user file to the first free name that nameFor offers for 1, 2, 3 and so on, and returns
// its new full path, or an empty string on failure. The copy is written before the original is
// deleted, so a failure in between does not lose the content.
std::u16string LocalStorage::keepAside(const std::u16string& section, const std::u16string& name,
                                      const std::u16string& asideSection,
                                      const std::function<std::u16string(uint32_t)>& nameFor) {
  std::vector<uint8_t> bytes;
  // existsLocal is asked first because readFile alone would fall back to the base storage, and a
  // base file cannot be moved.
  if (!existsLocal(section, name) || !readFile(bytes, section, name)) return {};
  std::u16string aside = nameFor(1);
  for (uint32_t n = 2; existsLocal(asideSection, aside); ++n) aside = nameFor(n);
  if (!writeFile(bytes, asideSection, aside)) return {};
  if (!deleteFile(section, name)) {
    // The original is still in place, so the copy is taken back rather than leaving the file in
    // two places.
    deleteFile(asideSection, aside);
    return {};
  }
  // Otherwise getDocument would go on serving the content that was just set aside.
  forgetDocument(section, name);
  return userFolder() + resolveSection(asideSection) + aside;
}

// Exports the user file, replacing an existing target; a file present just in the base storage is
// not exported.
bool LocalStorage::exportFile(const std::u16string& outsidePath, const std::u16string& section,
                              const std::u16string& name) {
  std::u16string path;
  return userPath(section, name, path) && readableFile(path) && storage_bridge::copy(path, outsidePath, true);
}

FileDateTime LocalStorage::getArchiveTime() const {
  return baseStorage_ ? baseStorage_->fileTime(u"") : FileDateTime();
}

// --- documents ---------------------------------------------------------------

std::u16string LocalStorage::makeDocumentKey(const std::u16string& section, const std::u16string& name) {
  // Uses the section as the caller gave it, before aliases, so an alias and its replacement have
  // separate entries for one file. Names "a" and "a.json" share a key.
  return section + u"/" + makeFileName(name);
}

// Never replaces: if the key is already present, the new value is dropped and the existing one
// returned, which keeps earlier pointers good.
Json::Value* LocalStorage::cacheInsert(const std::u16string& key, Json::Value value) {
  auto& slot = documents_[key];
  if (!slot) slot.reset(new Json::Value(std::move(value)));
  return slot.get();
}

// Returns null for an empty name, an unreadable file or a syntax error. The cache owns the result,
// and once cached it wins over later changes on disk.
Json::Value* LocalStorage::getDocument(const std::u16string& section, const std::u16string& name) {
  if (name.empty()) return nullptr;
  const std::u16string key = makeDocumentKey(section, name);
  const auto cached = documents_.find(key);
  if (cached != documents_.end()) return cached->second.get();
  Json::Value value;
  if (!parseDocument(value, section, makeFileName(name), {})) return nullptr;
  return cacheInsert(key, std::move(value));
}

Json::Value* LocalStorage::getOrInsertDocument(const std::u16string& section, const std::u16string& name) {
  if (Json::Value* doc = getDocument(section, name)) return doc;
  if (!isSafeSection(section) || !isSafeName(name)) return nullptr;
  // The empty object exists in memory alone until it is saved.
  return cacheInsert(makeDocumentKey(section, name), Json::Value(Json::objectValue));
}

bool LocalStorage::parseDocument(Json::Value& out, const std::u16string& section, const std::u16string& name,
                                 const std::u16string& shownPath) {
  const std::u16string failedKey = section + u"/" + name;
  // A document with a syntax error is reported once; later calls fail quietly until forgetDocument
  // clears the mark. A file that could not be read is not marked, so it is tried again.
  if (failedDocuments_.count(failedKey)) return false;
  std::vector<uint8_t> bytes;
  std::u16string readPath;
  if (!readFile(bytes, section, name, shownPath.empty() ? &readPath : nullptr)) return false;
  std::string errors;
  if (JsonParseText(JsonTextFromBytes(bytes), out, errors)) return true;
  // An import passes the path the file came from, so the message names that file instead of the
  // copy in the storage.
  const std::u16string text = (shownPath.empty() ? readPath : shownPath) + u"\n\n" + Utf8ToWide(errors);
  tesnav_import_MessageBoxW(nullptr, text.c_str(), u"JSON Syntax Error", MB_ICONWARNING | MB_TOPMOST);
  failedDocuments_.insert(failedKey);
  return false;
}

void LocalStorage::forgetDocument(const std::u16string& section, const std::u16string& name) {
  const auto cached = documents_.find(makeDocumentKey(section, name));
  if (cached != documents_.end()) {
    retired_.push_back(std::move(cached->second));  // callers' pointers stay valid
    // The entry is null after the move, and getDocument would return that null as a cached result
    // if it stayed.
    documents_.erase(cached);
  }
  // Gives a file that failed to parse another chance, for instance after it was replaced.
  failedDocuments_.erase(section + u"/" + makeFileName(name));
}

void LocalStorage::preloadDocument(const std::u16string& section, const std::u16string& name) {
  if (name.empty()) return;
  Json::Value value;
  if (!parseDocument(value, section, makeFileName(name), {})) return;
  // If the document was already cached, the cached value stays and the one just parsed is dropped.
  cacheInsert(makeDocumentKey(section, name), std::move(value));
}

bool LocalStorage::saveDocument(const std::u16string& section, const std::u16string& name, bool styled) {
  // Loads the document if it is not cached yet, so saving one that came from the base storage
  // creates a user file.
  const Json::Value* doc = getDocument(section, name);
  if (!doc) return false;
  const std::string text = styled ? Json::StyledWriter().write(*doc) : Json::FastWriter().write(*doc);
  return writeFile(std::vector<uint8_t>(text.begin(), text.end()), section, name);
}

void LocalStorage::markChanged(const std::u16string& section, const std::u16string& name) {
  changedDocuments_.emplace(section, name);
}

void LocalStorage::saveChangedDocuments() {
  // The marks are moved out first because the loop may add to changedDocuments_ while it runs.
  const auto changed = std::move(changedDocuments_);
  changedDocuments_.clear();
  // A document that could not be written stays marked for the next save.
  for (const auto& [section, name] : changed)
    if (!saveDocument(section, name, false)) changedDocuments_.emplace(section, name);
}

namespace {
void emptyValue(Json::Value& value) {
  // Keeps the kind of the value. Scalars are skipped because clear() is defined for arrays,
  // objects and null only.
  if (value.isObject() || value.isArray()) value.clear();
}
}  // namespace

// The cached value is emptied, not dropped: held pointers see the removal, and getDocument keeps
// returning the empty value instead of falling back to the base file. The result is that of the
// file deletion.
bool LocalStorage::removeDocument(const std::u16string& section, const std::u16string& name) {
  if (Json::Value* doc = getDocument(section, name)) emptyValue(*doc);
  return deleteFile(section, name);
}

// Works in memory; the target has to be saved to reach the disk. An existing target is assigned in
// place, so pointers to it see the new content.
void LocalStorage::copyDocument(const std::u16string& srcSection, const std::u16string& srcName,
                                const std::u16string& dstSection, const std::u16string& dstName) {
  if (srcSection == dstSection && srcName == dstName) return;
  const Json::Value* source = getDocument(srcSection, srcName);
  if (!source) return;
  const Json::Value copy = *source;
  if (Json::Value* target = getDocument(dstSection, dstName))
    *target = copy;
  else if (!dstName.empty())
    cacheInsert(makeDocumentKey(dstSection, dstName), copy);
}

bool LocalStorage::importFile(const std::u16string& outsidePath, const std::u16string& section,
                              const std::u16string& name) {
  std::u16string target;
  if (!userPath(section, name, target)) return false;
  // The section's folder may not exist yet in a new user folder.
  const size_t cut = target.rfind(u'\\');
  storage_bridge::createFolder(target.substr(0, cut + 1), FolderAccess::User, {}, false);
  if (!storage_bridge::copy(outsidePath, target, false)) return false;
  // Parsed as a check and then thrown away; getDocument parses the stored file again when it is
  // not cached.
  Json::Value parsed;
  if (parseDocument(parsed, section, name, outsidePath)) return true;
  // Drop the copy without reading it a second time (which would report the
  // same error again): an already cached value is emptied as removeDocument does.
  const auto cached = documents_.find(makeDocumentKey(section, name));
  if (cached != documents_.end()) emptyValue(*cached->second);
  deleteFile(section, name);
  return false;
}

std::vector<std::u16string> LocalStorage::getMemberNames(const std::u16string& section, const std::u16string& name,
                                                         const std::u16string& path, const JsonPathArgs& args) {
  const Json::Value* doc = getDocument(section, name);
  return doc ? JsonGetMemberNamesAt(*doc, path, args) : std::vector<std::u16string>();
}

uint32_t LocalStorage::getSize(const std::u16string& section, const std::u16string& name, const std::u16string& path,
                               const JsonPathArgs& args) {
  const Json::Value* doc = getDocument(section, name);
  return doc ? JsonGetSizeAt(*doc, path, args) : 0;
}

// Takes a deep copy of the cached documents and of tempDocument. The two stacks are pushed and
// popped together, so their tops belong to the same state.
void LocalStorage::pushState() {
  std::map<std::u16string, Json::Value> snapshot;
  for (const auto& entry : documents_) snapshot.emplace(entry.first, *entry.second);
  documentSnapshots_.push_back(std::move(snapshot));
  tempSnapshots_.push_back(tempDocument);
}

void LocalStorage::dropState() {
  if (!documentSnapshots_.empty()) documentSnapshots_.pop_back();
  if (!tempSnapshots_.empty()) tempSnapshots_.pop_back();
}

void LocalStorage::restoreState() {
  if (documentSnapshots_.empty() || tempSnapshots_.empty()) return;
  const std::map<std::u16string, Json::Value>& snapshot = documentSnapshots_.back();
  // Restored in place: pointers that callers hold keep pointing at their document.
  for (auto it = documents_.begin(); it != documents_.end();) {
    const auto saved = snapshot.find(it->first);
    if (saved != snapshot.end()) {
      *it->second = saved->second;
      ++it;
    } else {
      // Loaded after the state was pushed, so it has no saved value; the next getDocument reads it
      // from disk again.
      retired_.push_back(std::move(it->second));
      it = documents_.erase(it);
    }
  }
  // Documents forgotten since the push come back as new values; pointers to the retired ones do
  // not follow them.
  for (const auto& saved : snapshot)
    if (!documents_.count(saved.first)) cacheInsert(saved.first, saved.second);
  tempDocument = tempSnapshots_.back();
  // Must come last, since snapshot refers to the entry that is popped here. Marks in
  // changedDocuments_ are not rolled back.
  dropState();
}

void LocalStorage::setDefaultsDocument(const std::u16string& section, const std::u16string& name) {
  defaultsDocument_ = {section, name};
}

std::pair<std::u16string, std::u16string> LocalStorage::getDefaultsDocument() const { return defaultsDocument_; }

void LocalStorage::loadCachedDirs() {
  try {
    cachedDirs_ = readStringListAtPath(*this, u"", u"local.json", u".cached_dirs");
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
  }
}
