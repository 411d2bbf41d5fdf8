/*
 * Exercises the folders the driver keeps on disk for each printer: creating them, finding them
 * again, clearing out obsolete ones and removing them with the driver. PrepareLocalStorage makes a
 * printer's folder and returns its name, which can later be read back from the printer data; the
 * clean-up compares the folders on disk with the printers that exist. Much of the checking is done
 * with POSIX calls on the native path, so that links and access bits are seen as they are. Each
 * test needs the lock attached first.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <unistd.h>

#include "CriticalSection.h"
#include "LocalStorage.h"
#include "LocalStorageFolders.h"
#include "PrinterHandle.h"
#include "RegistoryAccess.h"
#include "compstui.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"

namespace {

const std::u16string kDriver = u"Teska PCL6 Driver";

class LocalStorageFolders : public ::testing::Test {
 protected:
  void SetUp() override { lock.attach(); }
  void TearDown() override {
    // Clean-up threads are given a pointer to the lock, so they must have ended before it is
    // detached and destroyed with the fixture.
    EXPECT_TRUE(WaitForLocalStorageCleanUps(10000));
    lock.detach();
  }
  std::unique_ptr<PrinterHandle> addPrinter(const std::u16string& name) {
    tesnav::spool::PrinterConfig config;
    config.name = name;
    config.driverName = kDriver;
    EXPECT_TRUE(tesnav::spool::addPrinter(config));
    return PrinterHandle::create(name, 1);
  }
  // The path ends in a separator, so names can be appended directly. Asking for it also creates
  // the folder, so a test that checks for its removal has to keep the path from before.
  std::string driverFolder() { return tesnav::nativePath(LocalStorage::buildFolder(kDriver, u"", true)); }
  // stat follows links, so a link to a folder counts as a folder here; where that matters the
  // tests use lstat.
  static bool isDir(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  }

  CriticalSection lock;
};

// The folders are the driver's own: writable by their owner (the system and
// the administrators) only, and a link planted where one is expected is
// replaced by a folder, its target left as it was.
TEST_F(LocalStorageFolders, TheFoldersAreTheDriversOwnNeitherOpenToAllNorLinks) {
  auto printer = addPrinter(u"Office");
  const std::u16string name = PrepareLocalStorage(kDriver, printer.get(), &lock);
  ASSERT_FALSE(name.empty());
  // lstat looks at the entry itself, so a planted link is not taken for a folder. The structure
  // starts zeroed: a missing entry gives mode 0, which fails the S_ISDIR check.
  const auto modeOf = [](const std::string& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode;
  };
  // Copies the name unit by unit, which is right for ASCII names only.
  const std::string printerFolder = driverFolder() + std::string(name.begin(), name.end());
  for (const std::string& folder : {driverFolder(), printerFolder, driverFolder() + "_common"}) {
    EXPECT_TRUE(S_ISDIR(modeOf(folder))) << folder;
    // No write access for group or others, and no sticky bit either.
    EXPECT_EQ(0u, modeOf(folder) & (S_IWGRP | S_IWOTH | S_ISVTX)) << folder;
  }
  const std::string user = tesnav::nativePath(LocalStorage::buildFolder(kDriver, name, false));
  const std::string elsewhere = tesnav::testing::tempFolder("elsewhere");
  for (const std::string& planted : {user, printerFolder}) {
    SCOPED_TRACE(planted);
    // With a slash at the end, the path would lead through the link to its target instead of
    // naming the link.
    std::string link = planted;
    while (link.back() == '/') link.pop_back();
    ASSERT_EQ(0, std::system(("rm -rf '" + link + "'").c_str()));
    ASSERT_EQ(0, ::symlink(elsewhere.c_str(), link.c_str()));
    // The result is not needed: building the path is what puts a real folder in place of the link.
    LocalStorage::buildFolder(kDriver, name, false);
    EXPECT_TRUE(S_ISDIR(modeOf(link)));
    EXPECT_TRUE(S_ISDIR(modeOf(elsewhere)));
    EXPECT_TRUE(isDir(user));
  }
  // ls -A also lists hidden entries, so the target must be entirely empty.
  EXPECT_EQ(0, std::system(("test -z \"$(ls -A '" + elsewhere + "')\"").c_str())) << "nothing written elsewhere";
}

TEST_F(LocalStorageFolders, PrinterKeepsItsFolderAndObsoleteEmptyFoldersGo) {
  auto printer = addPrinter(u"Office");
  const std::u16string first = PrepareLocalStorage(kDriver, printer.get(), &lock);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, ReadPrinterDirectoryName(printer.get(), &lock));
  const std::string folder = driverFolder();
  EXPECT_TRUE(isDir(folder + std::string(first.begin(), first.end())));
  EXPECT_TRUE(isDir(folder + "_common"));
  const DWORD marker =
      GetFileAttributesW((LocalStorage::buildFolder(kDriver, u"", true) + u"do_not_delete_folders").c_str());
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, marker);
  EXPECT_TRUE(marker & FILE_ATTRIBUTE_HIDDEN);

  // A second initialisation (a driver upgrade) keeps the name and the files.
  tesnav::testing::writeFile(folder + std::string(first.begin(), first.end()) + "/shortcut.json", "{}");
  // The name recorded with the printer is used again, not a fresh one.
  EXPECT_EQ(first, PrepareLocalStorage(kDriver, printer.get(), &lock));

  // Obsolete folders: an empty one goes, one with user files stays, and
  // "_common" always stays.
  ::mkdir((folder + "oldempty").c_str(), 0755);
  ::mkdir((folder + "olduser").c_str(), 0755);
  tesnav::testing::writeFile(folder + "olduser/watermark.json", "{}");
  DeleteObsoleteLocalStorage(kDriver, &lock, true);
  EXPECT_FALSE(isDir(folder + "oldempty"));
  EXPECT_TRUE(isDir(folder + "olduser"));
  EXPECT_TRUE(isDir(folder + "_common"));
  // The printer's folder stays because a printer still uses it, whatever it contains.
  EXPECT_TRUE(isDir(folder + std::string(first.begin(), first.end())));

  // Without the only-empty rule the user folder goes too; the thread form.
  StartLocalStorageCleanUp(kDriver, &lock, false);
  ASSERT_TRUE(WaitForLocalStorageCleanUps(10000));
  EXPECT_FALSE(isDir(folder + "olduser"));
  EXPECT_TRUE(isDir(folder + std::string(first.begin(), first.end())));

  // A folder whose name was removed from the printer data gets a new name.
  RemoveLocalStorageFolder(kDriver, first);
  EXPECT_FALSE(isDir(folder + std::string(first.begin(), first.end())));
  // The printer itself still exists, but its folder is gone. The next preparation does not make
  // the old folder again; it hands out another name.
  const std::u16string second = PrepareLocalStorage(kDriver, printer.get(), &lock);
  EXPECT_NE(first, second);
}

TEST_F(LocalStorageFolders, CleanUpNeverFollowsLinksOutOfTheStorageFolder) {
  auto printer = addPrinter(u"Office");
  PrepareLocalStorage(kDriver, printer.get(), &lock);
  const std::string outside = tesnav::testing::tempFolder("outside");
  tesnav::testing::writeFile(outside + "/precious.txt", "keep");
  ::mkdir((outside + "/sub").c_str(), 0755);
  const std::string folder = driverFolder();
  // Two links to the same outside folder: one directly in the storage folder, one inside an
  // obsolete folder. The second is met only while that folder's contents are being deleted, where
  // following it would take precious.txt with it.
  ASSERT_EQ(0, ::symlink(outside.c_str(), (folder + "planted").c_str()));
  ::mkdir((folder + "old").c_str(), 0755);
  ASSERT_EQ(0, ::symlink(outside.c_str(), (folder + "old/inner").c_str()));

  // With false, folders that are not empty go too, so "old" and the link in it are really worked
  // through.
  DeleteObsoleteLocalStorage(kDriver, &lock, false);
  EXPECT_EQ("keep", tesnav::testing::readFile(outside + "/precious.txt"));
  EXPECT_TRUE(isDir(outside + "/sub"));
  struct stat info;
  EXPECT_NE(0, ::lstat((folder + "planted").c_str(), &info)) << "the link itself is removed";
  EXPECT_FALSE(isDir(folder + "old"));

  // Deleting the driver removes its whole folder but nothing behind links.
  ASSERT_EQ(0, ::symlink(outside.c_str(), (folder + "_common/link").c_str()));
  DRIVER_INFO_2W info2 = {};
  info2.pName = const_cast<LPWSTR>(kDriver.c_str());
  EXPECT_EQ(TRUE, HandleDriverEvent(DRIVER_EVENT_DELETE, 2, &info2));
  // Uses the path kept from before the event, since asking driverFolder() again would create the
  // folder anew.
  EXPECT_FALSE(isDir(folder));
  EXPECT_EQ("keep", tesnav::testing::readFile(outside + "/precious.txt"));
}

TEST_F(LocalStorageFolders, DriverEventsAndEdgeCases) {
  // An initialisation at level 4 without any driver data is still answered with TRUE.
  EXPECT_EQ(TRUE, HandleDriverEvent(DRIVER_EVENT_INITIALIZE, 4, nullptr));
  DRIVER_INFO_1W info1 = {};
  info1.pName = const_cast<LPWSTR>(kDriver.c_str());
  EXPECT_EQ(TRUE, HandleDriverEvent(DRIVER_EVENT_INITIALIZE, 1, &info1));
  const std::string folder = driverFolder();
  EXPECT_TRUE(isDir(folder));
  // No printers at all: nothing is deleted.
  ::mkdir((folder + "orphan").c_str(), 0755);
  // Even an empty folder stays here, although the same call removes one as soon as a printer
  // exists.
  DeleteObsoleteLocalStorage(kDriver, &lock, true);
  EXPECT_TRUE(isDir(folder + "orphan"));
  // Names that are not plain folder names remove nothing.
  RemoveLocalStorageFolder(kDriver, u"..");
  RemoveLocalStorageFolder(u"", u"");
  EXPECT_TRUE(isDir(folder + "orphan"));
  // Without a driver name there is no storage: the result is an empty name, and the null handle
  // and lock do no harm.
  EXPECT_EQ(u"", PrepareLocalStorage(u"", nullptr, nullptr));
}

}  // namespace
