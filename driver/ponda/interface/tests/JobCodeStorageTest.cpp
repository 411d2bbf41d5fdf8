/*
 * Tests how job codes, per-job records and pop-up answers are kept, first through the registry
 * helpers and then through PondaStorageIF in its registry and file forms. Several tests write
 * through the interface and then look at the raw bytes beneath it, so a wrong name, type or coding
 * shows even where reading back works. The account chosen with runAs() matters for the files,
 * since only those written by the system account are accepted on reading. failJobCode() makes the
 * coding fail until its environment variable is unset.
 */
#include <gtest/gtest.h>

#include "LocalStorage.h"
#include "PondaFileStorage.h"
#include "PondaRegistryStorage.h"
#include "PondaTestSupport.h"
#include "SharedFile.h"

namespace {

using namespace pondatest;

// The key that registry() uses for driver Drv and directory office-7, so raw reads here see what
// the storage wrote.
const char16_t kKey[] = u"SOFTWARE\\TESKA\\JOBCODEv2\\Drv\\office-7";

class RegistryHelpers : public PondaFixture {
 protected:
  CurrentUserHive hive_;
};

TEST_F(RegistryHelpers, BinaryValuesRoundTripAndOtherTypesReadAsMissing) {
  EXPECT_TRUE(writeRegistryBinary(hive_.get(), kKey, u"v", {1, 2, 3}));
  // A filler value, so that a read reporting success without filling bytes is noticed.
  Bytes bytes = {9};
  EXPECT_TRUE(readRegistryBinary(hive_.get(), kKey, u"v", bytes));
  EXPECT_EQ(bytes, (Bytes{1, 2, 3}));

  // An empty binary value exists but reads as missing; bytes stay as they were.
  EXPECT_TRUE(writeRegistryBinary(hive_.get(), kKey, u"empty", {}));
  DWORD type = 0;
  Bytes raw;
  // rawValue can tell an empty value from a missing one, which readRegistryBinary does not.
  EXPECT_TRUE(rawValue(kKey, u"empty", type, raw));
  EXPECT_EQ(type, DWORD(REG_BINARY));
  // Filled again, as the failed read below must leave the 9 in place.
  bytes = {9};
  EXPECT_FALSE(readRegistryBinary(hive_.get(), kKey, u"empty", bytes));
  EXPECT_EQ(bytes, Bytes{9});

  EXPECT_TRUE(writeRegistryNumber(hive_.get(), kKey, u"number", 7));
  EXPECT_FALSE(readRegistryBinary(hive_.get(), kKey, u"number", bytes)) << "a number is not binary";
  DWORD number = 0;
  EXPECT_TRUE(readRegistryNumber(hive_.get(), kKey, u"number", number));
  EXPECT_EQ(number, 7u);

  EXPECT_TRUE(deleteRegistryValue(hive_.get(), kKey, u"v"));
  EXPECT_FALSE(deleteRegistryValue(hive_.get(), kKey, u"v")) << "already gone";
  EXPECT_FALSE(readRegistryBinary(hive_.get(), kKey, u"v", bytes));
}

TEST_F(RegistryHelpers, EmptyNamesNeverReachTheRegistry) {
  Bytes bytes;
  DWORD number = 0;
  EXPECT_FALSE(writeRegistryBinary(hive_.get(), u"", u"v", {1}));
  EXPECT_FALSE(writeRegistryBinary(hive_.get(), kKey, u"", {1}));
  EXPECT_FALSE(readRegistryBinary(hive_.get(), u"", u"v", bytes));
  EXPECT_FALSE(readRegistryBinary(hive_.get(), kKey, u"", bytes));
  EXPECT_FALSE(deleteRegistryValue(hive_.get(), kKey, u""));
  EXPECT_FALSE(writeRegistryNumber(hive_.get(), kKey, u"", 1));
  EXPECT_FALSE(readRegistryNumber(hive_.get(), u"", u"v", number));
  EXPECT_TRUE(registryValueNames(hive_.get(), kKey).empty()) << "no key was made";
}

// Both helpers use the same driver, so passing another directory gives a second printer of that
// driver.
class JobCodeStorage : public PondaFixture {
 protected:
  std::unique_ptr<PondaStorageIF> registry(const std::u16string& directory = u"office-7") {
    return PondaStorageIF::create(environment_, ponda::kRegistryStorage, u"Drv", directory);
  }
  std::unique_ptr<PondaStorageIF> files(const std::u16string& directory = u"office-7") {
    return PondaStorageIF::create(environment_, ponda::kFileStorage, u"Drv", directory);
  }
};

TEST_F(JobCodeStorage, CreationNeedsModuleNamesAndAKnownKind) {
  EXPECT_TRUE(registry());
  EXPECT_TRUE(files());
  // 2 is no known kind. The next two calls use the kinds 0 and 1, so that only the empty name can
  // be the reason for their failure.
  EXPECT_FALSE(PondaStorageIF::create(environment_, 2, u"Drv", u"office-7"));
  EXPECT_FALSE(PondaStorageIF::create(environment_, 0, u"", u"office-7"));
  EXPECT_FALSE(PondaStorageIF::create(environment_, 1, u"Drv", u""));
  PondaEnvironment none = environment_;
  none.module = nullptr;
  EXPECT_FALSE(PondaStorageIF::create(none, 0, u"Drv", u"office-7"));
}

TEST_F(JobCodeStorage, RegistryValuesHaveTheirNamesTypesAndEncodedBytes) {
  auto storage = registry();
  ASSERT_TRUE(storage->writeDefaultJobCode({'d'}));
  ASSERT_TRUE(storage->writeCurrentJobCode({'c'}));
  ASSERT_TRUE(storage->writeCodeData(u"4242", {'t'}));
  storage->writePopupResult(u"4242", false);
  // A missing record also reads as true, so it is the false one above that proves an answer was
  // stored; the raw rows below check both.
  storage->writePopupResult(u"4243", true);
  struct Row {
    const char16_t* name;
    DWORD type;
    Bytes plain;
  } rows[] = {
      {u"default_jobcode", REG_BINARY, {'d'}},        {u"current_jobcode", REG_BINARY, {'c'}},
      {u"temporary_4242", REG_BINARY, {'t'}},         {u"popupresult_4242", REG_DWORD, {0, 0, 0, 0}},
      {u"popupresult_4243", REG_DWORD, {1, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    DWORD type = 0;
    Bytes raw;
    ASSERT_TRUE(rawValue(kKey, row.name, type, raw)) << WideToUtf8(row.name);
    EXPECT_EQ(type, row.type);
    // The comparison relies on the coding giving the same bytes for the same input each time.
    // Pop-up answers are stored uncoded, with true as 1, 0, 0, 0 in little-endian order.
    if (row.type == REG_BINARY)
      EXPECT_EQ(raw, environment_.encrypt->translateD(row.plain)) << "the value is exactly the coded bytes";
    else
      EXPECT_EQ(raw, row.plain);
  }
  Bytes bytes;
  EXPECT_TRUE(storage->readCodeData(u"4242", bytes));
  EXPECT_EQ(bytes, Bytes{'t'});
  EXPECT_FALSE(storage->readPopupResult(u"4242"));
  EXPECT_TRUE(storage->readPopupResult(u"4243"));
  EXPECT_TRUE(storage->readPopupResult(u"9999")) << "nothing recorded reads as confirmed";
  storage->removePopupResult(u"4242");
  // The stored false is gone, so the answer falls back to confirmed.
  EXPECT_TRUE(storage->readPopupResult(u"4242"));
  storage->removeCodeData(u"4242");
  EXPECT_FALSE(storage->readCodeData(u"4242", bytes));
  EXPECT_FALSE(storage->removeItem(u"current_jobcode")) << "the registry never removes job codes";
  EXPECT_TRUE(storage->readCurrentJobCode(bytes));

  // Another printer of the driver has a key of its own.
  EXPECT_FALSE(registry(u"office-8")->readCurrentJobCode(bytes));
  EXPECT_TRUE(registry(u"office-8")->readPopupResult(u"4242")) << "a missing key reads as confirmed";
}

TEST_F(JobCodeStorage, AFailedEncodingWritesNothingAndKeepsTheStoredCode) {
  // The shared file has to be written by the system account, or the reads further down would
  // reject it.
  runAs(u"SYSTEM");
  auto storage = registry();
  ASSERT_TRUE(storage->writeCurrentJobCode({1, 2}));
  auto shared = files();
  ASSERT_TRUE(shared->writeCurrentJobCode({3, 4}));
  failJobCode("create");
  EXPECT_FALSE(storage->writeCurrentJobCode({5}));
  EXPECT_FALSE(shared->writeCurrentJobCode({5}));
  EXPECT_FALSE(storage->writeCodeData(u"1", {5}));
  // Reading needs the coding as well, so it must work again before the old bytes can be checked.
  unsetenv("TESNAV_FAKE_JOBCODE_FAIL");
  Bytes bytes;
  EXPECT_TRUE(storage->readCurrentJobCode(bytes));
  EXPECT_EQ(bytes, (Bytes{1, 2}));
  EXPECT_TRUE(shared->readCurrentJobCode(bytes));
  EXPECT_EQ(bytes, (Bytes{3, 4}));

  // Without a job-code client nothing is read or written.
  PondaEnvironment none = environment_;
  none.encrypt.reset();
  // Creation still succeeds without the client; the refusal comes with each read or write.
  auto blind = PondaStorageIF::create(none, ponda::kRegistryStorage, u"Drv", u"office-7");
  EXPECT_FALSE(blind->readCurrentJobCode(bytes));
  EXPECT_FALSE(blind->writeCurrentJobCode({1}));
  auto blindFiles = PondaStorageIF::create(none, ponda::kFileStorage, u"Drv", u"office-7");
  EXPECT_FALSE(blindFiles->readCurrentJobCode(bytes));
}

TEST_F(JobCodeStorage, FilesAreSharedByEveryPrinterOfTheDriver) {
  runAs(u"SYSTEM");
  auto storage = files();
  ASSERT_TRUE(storage->writeDefaultJobCode({'d'}));
  ASSERT_TRUE(storage->writeCurrentJobCode({'c'}));
  // filePath() is called on the concrete class; the cast holds because files() asks for the file
  // kind.
  auto* fileStorage = static_cast<PondaFileStorage*>(storage.get());
  // _common takes the place of the printer directory, which is why office-8 below finds what
  // office-7 wrote.
  const std::u16string folder = LocalStorage::buildFolder(u"Drv", u"_common", true);
  EXPECT_EQ(fileStorage->filePath(u"current_jobcode"), folder + u"current_jobcode.dat");
  // The expected ending has 19 characters once each doubled backslash is counted as one.
  EXPECT_EQ(folder.substr(folder.size() - 19), u"\\TESKA\\Drv\\_common\\");
  Bytes raw;
  ASSERT_TRUE(SharedFile::read(folder + u"default_jobcode.dat", raw));
  EXPECT_EQ(raw, environment_.encrypt->translateD({'d'}));

  Bytes bytes;
  auto other = files(u"office-8");
  EXPECT_TRUE(other->readCurrentJobCode(bytes));
  EXPECT_EQ(bytes, Bytes{'c'});
  EXPECT_TRUE(other->readPopupResult(u"1"));
  // Per-job records are not kept in the shared files: a write fails, a read finds nothing, and a
  // pop-up answer counts as confirmed.
  EXPECT_FALSE(other->writeCodeData(u"1", {1}));
  EXPECT_FALSE(other->readCodeData(u"1", bytes));
  EXPECT_TRUE(other->removeItem(u"current_jobcode"));
  // What one printer's storage removes is gone for the others too.
  EXPECT_FALSE(storage->readCurrentJobCode(bytes));
  EXPECT_FALSE(other->removeItem(u"..\\escape")) << "item names stay in the folder";
}

TEST_F(JobCodeStorage, OnlyFilesOfTheSystemAccountAreRead) {
  auto storage = files();
  const std::u16string path = static_cast<PondaFileStorage*>(storage.get())->filePath(u"current_jobcode");
  runAs(u"mallory");
  // The bytes are coded correctly, so the account that wrote the file is the only thing wrong with
  // it.
  ASSERT_TRUE(SharedFile::write(path, environment_.encrypt->translateD({'m'})));
  Bytes bytes;
  // Reading as the system account does not help, because the writer counts and not the reader;
  // alice's successful read at the end shows the other side of this.
  runAs(u"SYSTEM");
  EXPECT_FALSE(storage->readCurrentJobCode(bytes)) << "a planted file is not believed";
  ASSERT_TRUE(storage->writeCurrentJobCode({'s'}));
  runAs(u"alice");
  EXPECT_TRUE(storage->readCurrentJobCode(bytes));
  EXPECT_EQ(bytes, Bytes{'s'});
}

TEST_F(JobCodeStorage, StaleJobRecordsArePurgedAndRecentOnesKept) {
  // The stamps are milliseconds of a 32-bit tick clock, and a day is 86400000. From 1000 to
  // 86401000 is exactly one day and kept; one more is stale. Past 4294967000 the clock wraps at
  // 4294967296, so reaching 1000 takes only 296 + 1000 = 1296 ms. 99999999999 does not fit into 32
  // bits, and an empty current id gives nothing to compare with, so both are kept.
  struct Case {
    const char16_t* stored;
    const char16_t* current;
    bool stale;
  } cases[] = {
      {u"1000", u"1000", false},       {u"1000", u"86401000", false},  // a day later: still kept
      {u"1000", u"86401001", true},                                    // more than a day
      {u"4294967000", u"1000", false},                                 // across the wrap of the tick clock
      {u"90000000", u"1000", true},                                    // ahead by more than a day: an earlier boot
      {u"job", u"90000000", false},                                    // not a stamp: never judged
      {u"1000", u"", false},           {u"99999999999", u"1", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ponda::isStaleJobId(c.stored, c.current), c.stale)
        << WideToUtf8(c.stored) << " " << WideToUtf8(c.current);

  auto storage = registry();
  storage->writeCodeData(u"1000", {1});
  storage->writePopupResult(u"1000", true);
  storage->writeCodeData(u"90000000", {2});
  storage->writePopupResult(u"90000000", false);
  storage->writeCurrentJobCode({3});
  // Job 1000 is 89999500 ms old, more than a day, and loses both its records. Job 90000000 is 500
  // ms old and keeps them, and the current code carries no job id and stays.
  storage->purgeStaleJobRecords(u"90000500");
  CurrentUserHive hive;
  std::vector<std::u16string> names = registryValueNames(hive.get(), kKey);
  // Sorted because the registry promises no order for value names.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"current_jobcode", u"popupresult_90000000", u"temporary_90000000"}));
}

}  // namespace
