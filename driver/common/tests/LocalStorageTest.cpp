/*
 * Checks the storage that lays a per-user folder over a read-only base of packed files. A read
 * looks for the user's copy first and then in the base, and sections listed in local.json are
 * copied into the user folder on the way. Parsed documents live in a cache, where they are
 * changed, marked, saved, copied or put back from snapshots; saving writes them to the user
 * folder. The other tests cover folder names, links, refused paths, import, export, files kept
 * aside, and the string list helpers built on top.
 */
#include "LocalStorage.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "MemoryStorage.h"
#include "MessageBoxSlotSpy.h"
#include "ZipFixture.h"
#include "StorageFileAccess.h"
#include "StoragePathHelpers.h"
#include "StringUtil.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"

namespace fs = std::filesystem;
using tesnav::testing::readFile;
using tesnav::testing::writeFile;

namespace {

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }
std::string textOf(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }
std::string native(const std::u16string& path) { return tesnav::nativePath(path); }

// Sets up a fresh root folder and an in-memory base for each test. The section gui/shortcut is
// listed as cached and gui/main is not, so the tests can compare both behaviours.
class LocalStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tesnav::testing::freshRoot();  // also when the cases share one process
    tesnav::msgbox::reset();
    // The 7 is no folder name and must be skipped when the list is read.
    base.put(u".\\local.json", R"({"cached_dirs": ["gui/shortcut", 7]})");
    base.put(u".\\gui\\main\\documentproperties_defaults.json", R"({"a": 1})");
    base.put(u".\\gui\\shortcut\\s1.json", R"({"name": "one"})");
    base.put(u".\\gui\\layout\\x.bmp", "BM");
    storage = LocalStorage::create(u"Teska Driver", u"Printer 1", &base);
  }
  std::u16string userFile(const std::u16string& relative) { return storage->userFolder() + relative; }

  // Declared before storage on purpose: members are destroyed in reverse order, and storage holds
  // a pointer to this object.
  MemoryStorage base;
  std::unique_ptr<LocalStorage> storage;
};

TEST_F(LocalStorageTest, FolderLevelsAreEscapedAndCreated) {
  const std::u16string root = LocalStorage::buildFolder(u"", u"", false);
  // The last seven characters are the folder name of five letters between its two backslashes.
  EXPECT_EQ(u"\\TESKA\\", root.substr(root.size() - 7));
  // A character that may not stand in a folder name becomes an underscore and its hex code: the
  // colon is 0x3A and the slash 0x2F. The dots of a parent step are escaped as well, so such a
  // name stays one ordinary folder.
  EXPECT_EQ(root + u"a_3Ab_2Fc\\", LocalStorage::buildFolder(u"a:b/c", u"", false));
  EXPECT_EQ(root + u"_2E_2E\\", LocalStorage::buildFolder(u"..", u"", false));
  // Without a printer folder name there is no user level either.
  EXPECT_EQ(root + u"drv\\", LocalStorage::buildFolder(u"drv", u"", false));
  EXPECT_TRUE(fs::is_directory(native(root + u"drv")));
  const std::u16string user = storage->userFolder();
  const std::u16string printer = root + u"Teska Driver\\Printer 1\\";
  // The user level adds at least one character and a backslash, hence strictly more than one
  // extra.
  ASSERT_GT(user.size(), printer.size() + 1);
  EXPECT_EQ(printer, user.substr(0, printer.size()));  // then the interactive user's level
  EXPECT_EQ(u'\\', user.back());
  EXPECT_TRUE(fs::is_directory(native(user)));
  EXPECT_EQ(root + u"Teska Driver\\_common\\", storage->commonFolder());
  EXPECT_TRUE(fs::is_directory(native(storage->commonFolder())));
}

// A link planted where a section's folder, a file or a file's companion
// stands is never gone through: the folder is made in its place, the file
// is not read through it (a write replaces it), and the link's target keeps
// what it had.
TEST_F(LocalStorageTest, ALinkInASectionsPlaceIsNeverGoneThrough) {
  const fs::path elsewhere = tesnav::testing::tempFolder("elsewhere");
  writeFile((elsewhere / "shortcut_settings.json").string(), R"({"secret": 1})");
  writeFile((elsewhere / "kept.txt").string(), "kept");
  const fs::path section = native(userFile(u"gui\\shortcut"));
  // Only the parent is created, so that the link can be planted exactly where the section's folder
  // belongs.
  fs::create_directories(section.parent_path());
  fs::create_directory_symlink(elsewhere, section);
  EXPECT_TRUE(storage->writeFile(bytesOf("{}"), u"gui/shortcut", u"shortcut_settings.json"));
  EXPECT_FALSE(fs::is_symlink(section));
  EXPECT_EQ("{}", readFile((section / "shortcut_settings.json").string()));

  const fs::path file = section / "other.json";
  fs::create_symlink(elsewhere / "shortcut_settings.json", file);
  // The second link stands at the name of the file's temporary companion. If the write went
  // through it, kept.txt would be overwritten, which is checked at the end.
  fs::create_symlink(elsewhere / "kept.txt", section / "other.json.tmp~");
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(storage->readFile(bytes, u"gui/shortcut", u"other.json"));
  EXPECT_FALSE(storage->exportFile(userFile(u"out.json"), u"gui/shortcut", u"other.json"));
  EXPECT_TRUE(storage->writeFile(bytesOf("{\"mine\": 1}"), u"gui/shortcut", u"other.json"));
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(R"({"secret": 1})", readFile((elsewhere / "shortcut_settings.json").string()));
  EXPECT_EQ("kept", readFile((elsewhere / "kept.txt").string()));
  // Still the two files made at the start: no write has added anything to the folder behind the
  // links.
  EXPECT_EQ(2, std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()));
}

TEST_F(LocalStorageTest, NamesSectionsAndAliases) {
  EXPECT_EQ(u"x.bmp", LocalStorage::makeFileName(u"x.bmp"));
  // The extension .json is added when the name has none; a name with one is kept.
  EXPECT_EQ(u"x.json", LocalStorage::makeFileName(u"x"));
  EXPECT_EQ(u"gui\\layout\\", storage->resolveSection(u"gui/layout"));
  // Doubled and trailing slashes collapse, so both spellings lead to the same folder.
  EXPECT_EQ(u"gui\\layout\\", storage->resolveSection(u"gui//layout/"));
  EXPECT_EQ(u"", storage->resolveSection(u""));
  storage->addFolderAlias(u"gui/layout", u"custom/screens");
  // The first alias for a section stays in force; a later one for the same section has no effect.
  storage->addFolderAlias(u"gui/layout", u"ignored");
  EXPECT_EQ(u"custom\\screens\\", storage->resolveSection(u"gui/layout"));
  base.put(u".\\custom\\screens\\main.dij", "{}");
  std::vector<uint8_t> bytes;
  std::u16string path;
  // The alias holds for the base read here and for the user copy written below, so both sides keep
  // the same relative path.
  EXPECT_TRUE(storage->readFile(bytes, u"gui/layout", u"main.dij", &path));
  EXPECT_EQ(u".\\custom\\screens\\main.dij", path);
  EXPECT_TRUE(storage->writeFile(bytesOf("[]"), u"gui/layout", u"main.dij"));
  EXPECT_EQ("[]", readFile(native(userFile(u"custom\\screens\\main.dij"))));
}

TEST_F(LocalStorageTest, PiecesThatWouldLeaveTheStorageFolderAreRefused) {
  // Remembers the number of base reads. It must be unchanged at the end, which shows that a bad
  // section or name is refused before the base is asked.
  const int reads = base.reads;
  const std::u16string outside = tesnav::windowsPath(tesnav::testing::tempFolder());
  // Covers parent steps, an absolute path, drive letters, separators inside a name, a single-dot
  // level and a control character. Each pair goes through every operation that takes a section and
  // a name.
  struct Case {
    const char16_t* section;
    const char16_t* name;
  } cases[] = {
      {u"..", u"x"},          {u"gui/../..", u"x"},  {u"/etc", u"x"},    {u"C:", u"x"},
      {u"gui\\..\\..", u"x"}, {u"gui", u".."},       {u"gui", u"../x"},  {u"gui", u"a\\b"},
      {u"gui", u"C:x.json"},  {u"gui", u"a/b.json"}, {u"gui/./x", u"y"}, {u"gui", u"a\nb"},
  };
  for (const Case& c : cases) {
    const std::string what = tesnav::utf8FromUtf16(c.section) + " | " + tesnav::utf8FromUtf16(c.name);
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(storage->writeFile(bytesOf("{}"), c.section, c.name)) << what;
    EXPECT_FALSE(storage->readFile(bytes, c.section, c.name)) << what;
    EXPECT_FALSE(storage->existsLocal(c.section, c.name)) << what;
    EXPECT_FALSE(storage->deleteFile(c.section, c.name)) << what;
    EXPECT_EQ(nullptr, storage->getDocument(c.section, c.name)) << what;
    EXPECT_FALSE(storage->importFile(outside + u"\\in.json", c.section, c.name)) << what;
  }
  // An alias from a document cannot point outside either.
  storage->addFolderAlias(u"gui/layout", u"../../elsewhere");
  EXPECT_FALSE(storage->writeFile(bytesOf("{}"), u"gui/layout", u"main"));
  EXPECT_EQ(reads, base.reads);
}

TEST_F(LocalStorageTest, UserCopyFirstThenBaseAndCachedSectionsCopyIn) {
  std::vector<uint8_t> bytes = bytesOf("x");
  // The buffer already holds a byte, and the base read answers false although the file is there.
  // The buffer is therefore cleared before each of the reads that follow.
  EXPECT_FALSE(storage->readBaseFile(bytes, u"gui/main", u"documentproperties_defaults"));
  bytes.clear();
  std::u16string path;
  EXPECT_TRUE(storage->readFile(bytes, u"gui/main", u"documentproperties_defaults", &path));
  EXPECT_EQ(u".\\gui\\main\\documentproperties_defaults.json", path);
  // This section is not in the cached list, so reading from the base leaves no copy in the user
  // folder.
  EXPECT_FALSE(storage->existsLocal(u"gui/main", u"documentproperties_defaults"));

  // A cached section is copied into the user folder on its first base read.
  bytes.clear();
  EXPECT_TRUE(storage->readFile(bytes, u"gui/shortcut", u"s1"));
  EXPECT_TRUE(storage->existsLocal(u"gui/shortcut", u"s1"));
  // The base is changed after the copy was made, so the text that comes back tells which of the
  // two was read.
  base.put(u".\\gui\\shortcut\\s1.json", R"({"name": "changed"})");
  bytes.clear();
  EXPECT_TRUE(storage->readFile(bytes, u"gui/shortcut", u"s1", &path));
  EXPECT_EQ(R"({"name": "one"})", textOf(bytes));
  EXPECT_EQ(userFile(u"gui\\shortcut\\s1.json"), path);
  // Forced reads go to the base storage.
  bytes.clear();
  // The last argument asks for the base although a user copy exists.
  EXPECT_TRUE(storage->readFile(bytes, u"gui/shortcut", u"s1", nullptr, true));
  EXPECT_EQ(R"({"name": "changed"})", textOf(bytes));

  // A user copy shadows the base until it is deleted.
  EXPECT_TRUE(storage->writeFile(bytesOf("{\"a\": 2}"), u"gui/main", u"documentproperties_defaults"));
  bytes.clear();
  EXPECT_TRUE(storage->readWithFallback(u"gui/main", u"documentproperties_defaults", bytes));
  EXPECT_EQ("{\"a\": 2}", textOf(bytes));
  // Deleting removes the user's copy, and the base version becomes visible again.
  EXPECT_TRUE(storage->deleteFile(u"gui/main", u"documentproperties_defaults"));
  bytes.clear();
  EXPECT_TRUE(storage->readFile(bytes, u"gui/main", u"documentproperties_defaults"));
  EXPECT_EQ(R"({"a": 1})", textOf(bytes));
}

TEST_F(LocalStorageTest, ExportNeedsAUserCopy) {
  const std::u16string out = tesnav::windowsPath(tesnav::testing::tempFolder()) + u"\\out.json";
  // The document exists in the base, but export takes the user's copy and there is none.
  EXPECT_FALSE(storage->exportFile(out, u"gui/main", u"documentproperties_defaults"));
  EXPECT_TRUE(storage->writeFile(bytesOf("[1]"), u"gui/log", u"usage"));
  // An older file at the target must be replaced completely.
  writeFile(native(out), "old");
  EXPECT_TRUE(storage->exportFile(out, u"gui/log", u"usage"));
  EXPECT_EQ("[1]", readFile(native(out)));
}

TEST_F(LocalStorageTest, CachedDirsAndArchiveTime) {
  EXPECT_EQ((std::vector<std::u16string>{u"gui/shortcut"}), storage->cachedDirs());
  base.time.year = 2020;
  EXPECT_EQ(2020, storage->getArchiveTime().year);
  // Without a base the storage still works: it has no cached sections, an empty archive time, and
  // base reads fail.
  auto bare = LocalStorage::create(u"", u"", nullptr);
  EXPECT_TRUE(bare->cachedDirs().empty());
  EXPECT_TRUE(FileTimeEquals(FileDateTime(), bare->getArchiveTime()));
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(bare->readBaseFile(bytes, u"", u"local.json"));
}

TEST_F(LocalStorageTest, MissingDocumentsAreReadAgainInvalidOnesOnce) {
  const int before = base.reads;
  EXPECT_EQ(nullptr, storage->getDocument(u"gui/x", u"missing"));
  EXPECT_EQ(nullptr, storage->getDocument(u"gui/x", u"missing"));
  // Each of the two lookups went to the base, so a missing document is not remembered and could be
  // found once it appears.
  EXPECT_EQ(before + 2, base.reads);

  base.put(u".\\gui\\x\\bad.json", "{\"a\": ");
  tesnav::msgbox::scriptReplies({IDOK});
  MessageBoxSlotSpy slot;
  EXPECT_EQ(nullptr, storage->getDocument(u"gui/x", u"bad"));
  EXPECT_EQ(nullptr, storage->getDocument(u"gui/x", u"bad"));
  // The second lookup is answered from the remembered failure, with neither another box nor
  // another read; the base count rises by one for both calls together.
  EXPECT_EQ(1, slot.boxes()) << "shown through the module's own import, which its host may redirect";
  EXPECT_EQ(before + 3, base.reads);
  auto boxes = tesnav::msgbox::records();
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ(u"JSON Syntax Error", boxes[0].caption);
  EXPECT_EQ(MB_ICONWARNING | MB_TOPMOST, boxes[0].flags);
  // Searching backwards from position 0 can match only at the start, so this checks that the text
  // begins with the path of the file.
  EXPECT_EQ(0u, boxes[0].text.rfind(u".\\gui\\x\\bad.json\n\n", 0));
  EXPECT_GT(boxes[0].text.size(), 20u);  // the reader's messages follow

  // A text after a zero byte is not part of the document.
  base.put(u".\\gui\\x\\nul.json", std::string("{\"v\": 3}\0{{{", 12));
  ASSERT_NE(nullptr, storage->getDocument(u"gui/x", u"nul"));
  // The document ends after eight bytes; the zero byte and the three braces behind it would be a
  // syntax error if they were read.
  EXPECT_EQ(3, JsonGetIntAt(*storage->getDocument(u"gui/x", u"nul"), u".v"));
}

TEST_F(LocalStorageTest, InvalidUserCopyHidesTheBaseCopy) {
  EXPECT_TRUE(storage->writeFile(bytesOf("not json"), u"gui/main", u"documentproperties_defaults"));
  tesnav::msgbox::scriptReplies({IDOK});
  // The base has a valid version, but it is not used in place of the damaged user copy, and the
  // message names the user's file.
  EXPECT_EQ(nullptr, storage->getDocument(u"gui/main", u"documentproperties_defaults"));
  auto boxes = tesnav::msgbox::records();
  ASSERT_EQ(1u, boxes.size());
  EXPECT_EQ(0u, boxes[0].text.find(userFile(u"gui\\main\\documentproperties_defaults.json")));
}

TEST_F(LocalStorageTest, RemoveSaveAndCopyDocuments) {
  Json::Value* doc = storage->getDocument(u"gui/main", u"documentproperties_defaults");
  ASSERT_NE(nullptr, doc);
  // The result tells whether a user file was deleted, and here there was none. The cached document
  // is emptied all the same, in place, so pointers that callers hold stay valid.
  EXPECT_FALSE(storage->removeDocument(u"gui/main", u"documentproperties_defaults"));
  EXPECT_EQ(doc, storage->getDocument(u"gui/main", u"documentproperties_defaults"));
  EXPECT_EQ(0u, doc->size());

  (*doc)["k"] = "v";
  doc->setComment(std::string("// kept"), Json::commentBefore);
  storage->saveDocument(u"gui/main", u"documentproperties_defaults", false);
  const std::string path = native(userFile(u"gui\\main\\documentproperties_defaults.json"));
  // With false the text is written on one line and the comment is dropped. With true, below, it is
  // indented by three spaces and the comment is kept.
  EXPECT_EQ("{\"k\":\"v\"}\n", readFile(path));
  storage->saveDocument(u"gui/main", u"documentproperties_defaults", true);
  const std::string styled = readFile(path);
  EXPECT_NE(std::string::npos, styled.find("// kept"));
  EXPECT_NE(std::string::npos, styled.find("\n   \"k\" : \"v\""));
  EXPECT_TRUE(storage->removeDocument(u"gui/main", u"documentproperties_defaults"));
  EXPECT_FALSE(fs::exists(path));

  // Copying a document onto itself must not lose its content; the copy made next from s1 shows
  // that the name is still there.
  storage->copyDocument(u"gui/shortcut", u"s1", u"gui/shortcut", u"s1");
  storage->copyDocument(u"gui/shortcut", u"s1", u"gui/shortcut", u"s2");
  ASSERT_NE(nullptr, storage->getDocument(u"gui/shortcut", u"s2"));
  EXPECT_EQ(u"one", JsonGetStringAt(*storage->getDocument(u"gui/shortcut", u"s2"), u".name"));
  // The copy exists in the cache and reaches the disk only when it is saved.
  EXPECT_FALSE(storage->existsLocal(u"gui/shortcut", u"s2"));
  EXPECT_EQ(1u, storage->getSize(u"gui/shortcut", u"s2", u"."));
  EXPECT_EQ((std::vector<std::u16string>{u"name"}), storage->getMemberNames(u"gui/shortcut", u"s2", u"."));

  // Names differing in letter case are two documents in the cache.
  EXPECT_NE(storage->getDocument(u"gui/shortcut", u"s1"), storage->getDocument(u"gui/shortcut", u"S1"));
}

TEST_F(LocalStorageTest, ASaveThatCannotBeWrittenAnswersFalseAndStaysMarked) {
  // No such document is cached, so there is nothing to save.
  EXPECT_FALSE(storage->saveDocument(u"gui/main", u"nowhere", false));
  // A plain file where the section's folder must go.
  writeFile(native(userFile(u"blocked")), "not a folder");
  // Creates an empty document in the cache where none exists, without needing its folder.
  ASSERT_NE(nullptr, storage->getOrInsertDocument(u"blocked", u"doc"));
  EXPECT_FALSE(storage->saveDocument(u"blocked", u"doc", false));
  storage->markChanged(u"blocked", u"doc");
  storage->saveChangedDocuments();
  // A failed save must keep the mark, or the change would be lost without another try. Once the
  // obstacle is removed, the next call writes the document and clears the mark.
  EXPECT_EQ(1u, storage->changedDocuments().count({u"blocked", u"doc"}));
  ASSERT_TRUE(fs::remove(native(userFile(u"blocked"))));
  storage->saveChangedDocuments();
  EXPECT_TRUE(storage->changedDocuments().empty());
  EXPECT_TRUE(storage->existsLocal(u"blocked", u"doc"));
}

TEST_F(LocalStorageTest, AFileKeptAsideIsMovedWholeOrNotAtAll) {
  // Names the nth candidate: the first has no number, the second ends in 2, and so on.
  const auto damaged = [](uint32_t n) { return u"a.json.damaged" + (n > 1 ? FormatUInt(n) : std::u16string()); };
  const std::vector<uint8_t> bytes = {'{', 'x'};
  // Each time under the first name not taken, the file and its document gone.
  for (const char16_t* kept : {u"a.json.damaged", u"a.json.damaged2"}) {
    ASSERT_TRUE(storage->writeFile(bytes, u"gui/shortcut", u"a.json"));
    // Returns the full path of the kept file. In the second round the first name is taken, so the
    // storage asks for the next one.
    EXPECT_EQ(userFile(u"gui\\shortcut\\") + kept, storage->keepAside(u"gui/shortcut", u"a.json", u"gui/shortcut", damaged));
    EXPECT_FALSE(storage->existsLocal(u"gui/shortcut", u"a.json"));
    EXPECT_EQ("{x", readFile(native(userFile(u"gui\\shortcut\\") + kept)));
  }
  // No file: nothing is kept.
  EXPECT_EQ(u"", storage->keepAside(u"gui/shortcut", u"a.json", u"gui/shortcut", damaged));
  EXPECT_FALSE(storage->existsLocal(u"gui/shortcut", u"a.json.damaged3"));
  // A copy that cannot be written leaves the file where it is.
  ASSERT_TRUE(storage->writeFile(bytes, u"gui/shortcut", u"a.json"));
  writeFile(native(userFile(u"blocked")), "not a folder");
  // The target section cannot be created because a plain file stands in its place. The result is
  // empty and the original must still be there, so the copy has to succeed before the source is
  // removed.
  EXPECT_EQ(u"", storage->keepAside(u"gui/shortcut", u"a.json", u"blocked", damaged));
  EXPECT_TRUE(storage->existsLocal(u"gui/shortcut", u"a.json"));
}

TEST_F(LocalStorageTest, ImportKeepsValidFilesAndRefusesFailedNames) {
  const std::string folder = tesnav::testing::tempFolder();
  writeFile(folder + "/good.json", "{\"x\": 1}");
  writeFile(folder + "/bad.json", "{x");
  const std::u16string outside = tesnav::windowsPath(folder);
  EXPECT_TRUE(storage->importFile(outside + u"\\good.json", u"gui/import", u"g"));
  EXPECT_TRUE(storage->existsLocal(u"gui/import", u"g"));
  // The name g is taken by now, and an import does not overwrite it.
  EXPECT_FALSE(storage->importFile(outside + u"\\good.json", u"gui/import", u"g"));

  tesnav::msgbox::scriptReplies({IDOK});
  EXPECT_FALSE(storage->importFile(outside + u"\\bad.json", u"gui/import", u"b"));
  EXPECT_FALSE(storage->existsLocal(u"gui/import", u"b"));
  ASSERT_EQ(1u, tesnav::msgbox::records().size());
  // The message names the file the user picked, not the place it would have been stored.
  EXPECT_EQ(0u, tesnav::msgbox::records()[0].text.find(outside + u"\\bad.json\n\n"));
  // The name failed once: a valid file is refused under it as well.
  EXPECT_FALSE(storage->importFile(outside + u"\\good.json", u"gui/import", u"b"));
  EXPECT_FALSE(storage->existsLocal(u"gui/import", u"b"));
  // The refusal under a failed name is silent: the count is still one.
  EXPECT_EQ(1u, tesnav::msgbox::records().size());
}

TEST_F(LocalStorageTest, SnapshotsAroundASubDialog) {
  Json::Value* doc = storage->getDocument(u"gui/main", u"documentproperties_defaults");
  ASSERT_NE(nullptr, doc);
  // The temporary document belongs to a snapshot too, so it gets a value before the snapshot is
  // taken.
  storage->tempDocument["t"] = 1;

  storage->pushState();
  (*doc)["a"] = 99;
  storage->tempDocument["t"] = 2;
  // This document is loaded after the snapshot, which therefore holds no copy of it. Restoring
  // must leave it usable rather than discard it.
  Json::Value* later = storage->getDocument(u"gui/shortcut", u"s1");
  ASSERT_NE(nullptr, later);
  storage->restoreState();
  // The old value is put back into the same object, so a pointer taken before the snapshot remains
  // valid.
  EXPECT_EQ(doc, storage->getDocument(u"gui/main", u"documentproperties_defaults"));
  EXPECT_EQ(1, JsonGetIntAt(*doc, u".a"));
  EXPECT_EQ(1, JsonGetIntAt(storage->tempDocument, u".t"));
  EXPECT_EQ(u"one", JsonGetStringAt(*later, u".name"));  // still a valid value
  EXPECT_EQ(0u, storage->snapshotCount());

  storage->pushState();
  (*doc)["a"] = 5;
  storage->tempDocument["t"] = 3;
  // Dropping throws away the saved copy and keeps the current values, so 5 and 3 remain. The
  // restore that follows finds no snapshot and changes nothing.
  storage->dropState();
  EXPECT_EQ(5, JsonGetIntAt(*doc, u".a"));
  EXPECT_EQ(3, JsonGetIntAt(storage->tempDocument, u".t"));
  storage->restoreState();  // nothing to restore
  EXPECT_EQ(5, JsonGetIntAt(*doc, u".a"));
}

TEST_F(LocalStorageTest, StringListReaders) {
  base.put(u".\\gui\\shortcut\\lists.json", R"({"l": ["a", 5, "b", null], "o": {"x": "y"}, "m": {"k": {"s": ["z"]}}})");
  // Only strings are taken from the array; the number and the null are skipped. An object, a
  // missing path or a missing document gives an empty list.
  EXPECT_EQ((std::vector<std::u16string>{u"a", u"b"}),
            readStringListAtPath(*storage, u"gui/shortcut", u"lists", u".l"));
  EXPECT_TRUE(readStringListAtPath(*storage, u"gui/shortcut", u"lists", u".o").empty());
  EXPECT_TRUE(readStringListAtPath(*storage, u"gui/shortcut", u"lists", u".none").empty());
  EXPECT_TRUE(readStringListAtPath(*storage, u"gui/shortcut", u"nothing", u".l").empty());
  EXPECT_EQ((std::vector<std::u16string>{u"z"}),
            readStringListAtPath(*storage, u"gui/shortcut", u"lists", u".m.%.%", {u"k", u"s"}));
  std::string errors;
  ASSERT_TRUE(JsonParseText(R"({"u": {"m": ["f1", 2, "f2"]}, "s": "x"})", storage->tempDocument, errors));
  // This reader takes its values from the temporary document and not from a section, with the same
  // skipping of other kinds.
  EXPECT_EQ((std::vector<std::u16string>{u"f1", u"f2"}), readOwnerStringList(*storage, u".u.%", {u"m"}));
  EXPECT_TRUE(readOwnerStringList(*storage, u".s").empty());
}

TEST_F(LocalStorageTest, StringListWritersReplaceWhatWasThere) {
  Json::Value& temp = storage->tempDocument;
  temp["s"] = "text";
  temp["o"]["x"] = "y";
  // The path already holds a string, which is replaced by the array. The object under o is
  // replaced in the same way, even by an empty list.
  writeStringListAtPath(temp, u".s", {u"x", u"y"});
  writeStringListAtPath(temp, u".o", {});
  writeStringListAtPath(temp, u".u.%.%", {u"f"}, makeStringPairList(u"Model M", u"abc"));
  EXPECT_EQ((std::vector<std::u16string>{u"x", u"y"}), readOwnerStringList(*storage, u".s"));
  EXPECT_TRUE(temp["o"].isArray() && temp["o"].empty()) << "an empty list leaves an empty array";
  EXPECT_EQ("f", temp["u"]["Model M"]["abc"][0].asString()) << "the pair addresses member abc of member Model M";
  // The document fresh exists neither in the base nor in the user folder, so storing a list has to
  // create it first.
  storeStringListAtPath(*storage, u"gui/shortcut", u"fresh", u".list", {u"a"});
  EXPECT_EQ((std::vector<std::u16string>{u"a"}), readStringListAtPath(*storage, u"gui/shortcut", u"fresh", u".list"));
  EXPECT_FALSE(storage->existsLocal(u"gui/shortcut", u"fresh")) << "written in the cache only";
}

}  // namespace

namespace {

// The local storage over the driver archive that the build packs.
TEST(LocalStorageOverArchive, ReadsLocalJsonFromTheDriverArchive) {
  // Runs over the real archive reader instead of the in-memory base, so it needs a clean root of
  // its own rather than the fixture.
  tesnav::testing::freshRoot();
  StorageZipAccess archive;
  archive.setArchivePath(tesnav::windowsPath(zipfixture::driverArchivePath()));
  auto storage = LocalStorage::create(u"Teska Driver", u"Printer 1", &archive);
  EXPECT_EQ((std::vector<std::u16string>{u"gui/shortcut"}), storage->cachedDirs());
  // The default value stands for no time, so a different one shows that the time was taken from
  // the archive.
  EXPECT_FALSE(FileTimeEquals(FileDateTime(), storage->getArchiveTime()));
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(storage->writeFile(bytes, u"", u".."));
}

}  // namespace
