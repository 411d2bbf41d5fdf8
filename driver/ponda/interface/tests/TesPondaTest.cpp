/*
 * Tests the pop-up object twice: directly, over its registry and file storages, and through the
 * functions the loaded module exports. Data kind 1 is the current job code and kind 0 the default
 * one. The account running at the time of a call decides where they live: the system account uses
 * the shared files, a user the registry, with the shared files as a source to take over from. Code
 * data and pop-up results belong to a job id and are used up by reading, so the order of calls
 * matters in these tests.
 */
#include <gtest/gtest.h>

#include "PondaApi.h"
#include "PondaFileStorage.h"
#include "PondaTestSupport.h"
#include "PopupControl.h"
#include "PopupJobCodeItem.h"
#include "PrinterHandle.h"
#include "SharedFile.h"
#include "TesPonda.h"
#include "tesnav/Paths.h"

namespace {

using namespace pondatest;

// Holds one pop-up object for the driver name Drv and the directory office-7, which together name
// the registry key the tests look into.
class PopupObject : public PondaFixture {
 protected:
  // Tests switch accounts with runAs on this same object, so the account has to be looked up on
  // each call and not remembered from creation.
  void SetUp() override {
    PondaFixture::SetUp();
    runAs(u"alice");
    pon_.reset(TesPonda::create(environment_, printer(), u"Drv", u"office-7"));
    ASSERT_TRUE(pon_);
  }
  PrinterHandle* printer() { return printer_.get(); }
  // Asks for the size first and then copies into a buffer of exactly that size. The second call is
  // left out for data of no bytes. A failure also returns empty bytes, so a test that must tell
  // the two apart passes result.
  Bytes get(uint32_t kind, int32_t* result = nullptr) {
    uint32_t size = 0;
    int32_t r = pon_->getData(kind, nullptr, 0, &size);
    Bytes bytes(size);
    if (r == 1 && size) r = pon_->getData(kind, bytes.data(), size, &size);
    if (result) *result = r;
    return r == 1 ? bytes : Bytes{};
  }
  int32_t set(uint32_t kind, const Bytes& bytes) {
    return pon_->setData(kind, bytes.data(), static_cast<uint32_t>(bytes.size()));
  }
  // The cast relies on kFileStorage naming a PondaFileStorage; storage() itself returns only the
  // common interface, which has no type check here.
  std::u16string sharedFile(const char16_t* item) {
    return static_cast<PondaFileStorage*>(pon_->storage(ponda::kFileStorage))->filePath(item);
  }

  // A printer the spooler does not know: the job-code settings are collected
  // through it when a pop-up runs, and every lookup of its names fails.
  std::unique_ptr<PrinterHandle> printer_ = PrinterHandle::create(u"Unknown Printer", 0);
  // Declared after printer_ and so destroyed before it, while the printer handle it was given
  // still exists.
  std::unique_ptr<TesPonda> pon_;
};

// A buffer of 2 or 4 bytes for 3 bytes of data gets nothing, though the call still returns 1 and
// reports the size 3. Callers therefore have to compare the sizes, as the return value does not
// tell whether anything was copied.
TEST_F(PopupObject, TheTwoCallProtocolCopiesOnlyIntoABufferOfTheDataSize) {
  ASSERT_EQ(set(1, {1, 2, 3}), 1);
  uint32_t size = 0;
  EXPECT_EQ(pon_->getData(1, nullptr, 0, &size), 1);
  EXPECT_EQ(size, 3u);
  for (uint32_t wrong : {2u, 4u}) {
    Bytes buffer(wrong, 0xEE);
    size = 0;
    EXPECT_EQ(pon_->getData(1, buffer.data(), wrong, &size), 1);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(buffer, Bytes(wrong, 0xEE)) << "nothing copied";
  }
  EXPECT_EQ(get(1), (Bytes{1, 2, 3}));
  // Only kinds 0 and 1 exist for reading and writing, and a missing size pointer, a null buffer or
  // a length of 0 is refused as well.
  EXPECT_EQ(pon_->getData(2, nullptr, 0, &size), 0);
  EXPECT_EQ(pon_->getData(1, nullptr, 0, nullptr), 0);
  EXPECT_EQ(pon_->setData(1, nullptr, 3), 0);
  BYTE one = 1;
  EXPECT_EQ(pon_->setData(1, &one, 0), 0);
  EXPECT_EQ(pon_->setData(2, &one, 1), 0);
  int32_t result = 1;
  get(0, &result);
  EXPECT_EQ(result, 0) << "no default anywhere";
}

// A stored job code that does not decode while the job-code library codes
// can never be read again: it goes, and the read tells it by its last
// error. While the library itself fails, the stored code stays.
TEST_F(PopupObject, AJobCodeThatDoesNotDecodeGoesAndIsTold) {
  const std::u16string key = u"SOFTWARE\\TESKA\\JOBCODEv2\\Drv\\office-7";
  ASSERT_EQ(set(1, {'c'}), 1);
  {
    CurrentUserHive hive;
    // Puts bytes that do not decode straight into the registry, past the object, which would have
    // encoded them.
    ASSERT_TRUE(writeRegistryBinary(hive.get(), key, u"current_jobcode", {1, 2, 3}));
  }
  failJobCode("first");
  int32_t result = 1;
  get(1, &result);
  EXPECT_EQ(result, 0);
  DWORD type = 0;
  Bytes raw;
  // Looks at the raw value because a read through the object fails in both situations and could
  // not show whether the value is still there.
  EXPECT_TRUE(rawValue(key, u"current_jobcode", type, raw)) << "a failing library takes nothing away";

  unsetenv("TESNAV_FAKE_JOBCODE_FAIL");
  // Cleared before the read, so that the error found afterwards was set by this read and is not
  // left from an earlier call.
  SetLastError(ERROR_SUCCESS);
  get(1, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_DATA));
  EXPECT_FALSE(rawValue(key, u"current_jobcode", type, raw));
  SetLastError(ERROR_SUCCESS);
  get(1, &result);
  EXPECT_NE(GetLastError(), DWORD(ERROR_INVALID_DATA)) << "told once: nothing is stored now";
  // The removal leaves the slot usable: a newly set job code is stored and read back as usual.
  ASSERT_EQ(set(1, {'n'}), 1);
  EXPECT_EQ(get(1), Bytes{'n'});
}

// The two shared files are treated differently. The current job code is moved: the first user to
// read it gets it into the registry and the file goes. The default is copied: the file stays for
// other users, and a default the user has set comes before it.
TEST_F(PopupObject, TheSystemAccountWritesTheSharedFilesAndAUserTakesThemOver) {
  runAs(u"SYSTEM");
  ASSERT_EQ(set(1, {'s', 'c'}), 1);
  ASSERT_EQ(set(0, {'s', 'd'}), 1);
  EXPECT_TRUE(SharedFile::exists(sharedFile(u"current_jobcode")));
  EXPECT_EQ(get(1), (Bytes{'s', 'c'})) << "the system account reads the file";
  EXPECT_TRUE(SharedFile::exists(sharedFile(u"current_jobcode"))) << "and writes nothing";

  runAs(u"alice");
  EXPECT_EQ(get(1), (Bytes{'s', 'c'}));
  EXPECT_FALSE(SharedFile::exists(sharedFile(u"current_jobcode"))) << "taken over once";
  ASSERT_EQ(set(1, {'a'}), 1);
  EXPECT_EQ(get(1), Bytes{'a'}) << "later reads read the registry";

  // The shared default is taken over while the user has none, and then
  // never replaces the user's own.
  EXPECT_EQ(get(0), (Bytes{'s', 'd'}));
  EXPECT_TRUE(SharedFile::exists(sharedFile(u"default_jobcode"))) << "other users still find it";
  ASSERT_EQ(set(0, {'a', 'd'}), 1);
  EXPECT_EQ(get(0), (Bytes{'a', 'd'}));

  // A user's write never reaches the shared files.
  runAs(u"SYSTEM");
  // The shared default still holds the system account's bytes after alice stored her own, which
  // shows that her write went elsewhere.
  EXPECT_EQ(get(0), (Bytes{'s', 'd'}));
}

// Asking for the size uses nothing up; only the call that copies the bytes removes the job's data.
// So the first copy gives 'j' and the same call again falls back to the current job code, 'c'.
TEST_F(PopupObject, CodeDataIsHandedOutOnceThenTheCurrentJobCode) {
  ASSERT_TRUE(pon_->storage(ponda::kRegistryStorage)->writeCodeData(u"77", {'j'}));
  ASSERT_EQ(set(1, {'c'}), 1);
  uint32_t size = 0;
  ASSERT_EQ(pon_->getCodeData(u"77", nullptr, 0, &size), 1);
  ASSERT_EQ(size, 1u);
  BYTE byte = 0;
  EXPECT_EQ(pon_->getCodeData(u"77", &byte, 1, &size), 1);
  EXPECT_EQ(byte, 'j');
  EXPECT_EQ(pon_->getCodeData(u"77", &byte, 1, &size), 1);
  EXPECT_EQ(byte, 'c') << "the job's data went with the copy";

  // Code data of no bytes reads as none: the current job code answers.
  ASSERT_TRUE(pon_->storage(ponda::kRegistryStorage)->writeCodeData(u"78", {}));
  // Set to 99 so that the 1 found below must have been written by the call; it is the size of the
  // current job code.
  size = 99;
  EXPECT_EQ(pon_->getCodeData(u"78", nullptr, 0, &size), 1);
  EXPECT_EQ(size, 1u);
  EXPECT_EQ(pon_->getCodeData(u"78", nullptr, 0, nullptr), 0);
}

// A recorded refusal counts for one read. The second read finds nothing recorded, and that means
// the job is allowed.
TEST_F(PopupObject, APopupResultIsConsumedWhenRead) {
  PondaStorageIF* registry = pon_->storage(ponda::kRegistryStorage);
  EXPECT_TRUE(pon_->getPopupResult(u"5")) << "nothing recorded";
  registry->writePopupResult(u"5", false);
  EXPECT_FALSE(pon_->getPopupResult(u"5"));
  EXPECT_TRUE(pon_->getPopupResult(u"5"));

  // A printer without a directory name has no storage: no pop-up runs for
  // it, and its jobs are refused since no answer can be read.
  std::unique_ptr<TesPonda> nameless(TesPonda::create(environment_, printer(), u"Drv", u""));
  // Creation succeeds even without a directory name; the lack of storage shows only in the later
  // calls.
  ASSERT_TRUE(nameless);
  FakeCapsDB caps;
  caps.setValue(u"popup_usercode", u"on");
  FakeMetaData metaData(&caps);
  EXPECT_FALSE(nameless->isNeededPopup(&metaData));
  EXPECT_FALSE(nameless->getPopupResult(u"5"));
  uint32_t size = 0;
  EXPECT_EQ(nameless->getData(1, nullptr, 0, &size), 0);
}

// Job 10 comes before any check, job 11 after a check that said no and job 12 after one that said
// yes. Only job 12 runs, and it is refused because the fixture sets no dialog layer.
TEST_F(PopupObject, APopupRunsOnlyAfterACheckThatSaidYes) {
  FakeCapsDB caps;
  FakeMetaData metaData(&caps);
  for (const std::u16string& kind : PopupKind::kindNames()) caps.setValue(kind, u"off");
  pon_->popupDialog(u"10");
  EXPECT_TRUE(pon_->getPopupResult(u"10")) << "no check: nothing ran, nothing recorded";
  EXPECT_FALSE(pon_->isNeededPopup(&metaData));
  pon_->popupDialog(u"11");
  caps.setValue(u"popup_usercode", u"on");
  EXPECT_TRUE(pon_->isNeededPopup(&metaData));
  pon_->popupDialog(u"12");
  EXPECT_FALSE(pon_->getPopupResult(u"12")) << "this build has no dialog to ask with: refused";
  CurrentUserHive hive;
  // Looks through the value names because getPopupResult returns true both for a confirmed job and
  // for one with nothing recorded, so it could not show that job 11 left no trace.
  for (const std::u16string& name : registryValueNames(hive.get(), u"SOFTWARE\\TESKA\\JOBCODEv2\\Drv\\office-7"))
    EXPECT_NE(name, u"popupresult_11");
}

// The module as the hosts load it.
class PondaModule : public ::testing::Test {
 protected:
  // The altered search path makes the loader look for the module's own dependencies in the
  // module's folder instead of the folder of the running program.
  void SetUp() override {
    module_ = LoadLibraryExW(tesnav::windowsPath(std::string(TESNAV_DRIVER_DIR) + "/tesnavcp.dll").c_str(), nullptr,
                             LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override { FreeLibrary(module_); }
  // The cast is unchecked and a name that is not exported gives null, so the function type must
  // match the export and the pointer must be tested before it is called.
  template <class F>
  F bind(const char* name) {
    return reinterpret_cast<F>(GetProcAddress(module_, name));
  }
  HMODULE module_ = nullptr;
};

// Null arguments must give 0 or null, and the calls without a return value must simply come back.
// Calls with proper arguments are mixed in to show that the same object does work otherwise.
TEST_F(PondaModule, EveryExportRefusesNullArguments) {
  auto create = bind<PON_CreateTesPonFn>("PON_CreateTesPon");
  auto release = bind<PON_ReleaseTesPonFn>("PON_ReleaseTesPon");
  auto getData = bind<PON_GetDataFn>("PON_GetData");
  auto setData = bind<PON_SetDataFn>("PON_SetData");
  auto isNeeded = bind<PON_IsNeededPopupFn>("PON_IsNeededPopup");
  auto popup = bind<PON_PopupDialogFn>("PON_PopupDialog");
  auto codeData = bind<PON_GetCodeDataFn>("PON_GetCodeData");
  auto result = bind<PON_GetPopupResultFn>("PON_GetPopupResult");
  ASSERT_TRUE(create && release && getData && setData && isNeeded && popup && codeData && result);
  // Gives non-null pointers for the printer and the metadata; no real object stands behind them,
  // so only calls that do not reach through them may be made here.
  int standIn = 0;
  auto* printer = reinterpret_cast<PrinterHandle*>(&standIn);
  EXPECT_EQ(create(nullptr, u"Drv", u"dir"), nullptr);
  EXPECT_EQ(create(printer, nullptr, u"dir"), nullptr);
  EXPECT_EQ(create(printer, u"Drv", nullptr), nullptr);
  release(nullptr);
  void* pon = create(printer, u"Drv", u"dir");
  ASSERT_NE(pon, nullptr);
  uint32_t size = 0;
  BYTE byte = 1;
  EXPECT_EQ(getData(nullptr, 1, nullptr, 0, &size), 0);
  EXPECT_EQ(getData(pon, 1, nullptr, 0, nullptr), 0);
  EXPECT_EQ(setData(nullptr, 1, &byte, 1), 0);
  EXPECT_EQ(setData(pon, 1, &byte, 1), 1);
  EXPECT_EQ(getData(pon, 1, nullptr, 0, &size), 1);
  EXPECT_EQ(size, 1u);
  EXPECT_EQ(isNeeded(pon, nullptr), 0);
  EXPECT_EQ(isNeeded(nullptr, reinterpret_cast<MetaDataIF*>(&standIn)), 0);
  popup(nullptr, u"1");
  popup(pon, nullptr);
  EXPECT_EQ(codeData(pon, nullptr, nullptr, 0, &size), 0);
  EXPECT_EQ(codeData(pon, u"1", nullptr, 0, nullptr), 0);
  EXPECT_EQ(result(pon, nullptr, 0, 0), 0);
  EXPECT_EQ(result(nullptr, u"1", 0, 0), 0);
  EXPECT_EQ(result(pon, u"1", 7, 8), 1) << "the two words are ignored";
  release(pon);
}

}  // namespace
