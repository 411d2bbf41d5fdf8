// The About page's lines: the driver's own lines from its printer data and
// modules, the copyright years and the licence text wrapped to the list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CriticalSection.h"
#include "DataModel.h"
#include "DriverInfo.h"
#include "FakeCapsDB.h"
#include "FeatureAccess.h"
#include "LicenseCoordinator.h"
#include "LocalStorage.h"
#include "PrinterHandle.h"
#include "StorageFileAccess.h"
#include "tesnav/Paths.h"
#include "tesnav/Spooler.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"
#include "winspool.h"

namespace {

using Line = LicenseCoordinator::Line;

// Stores one string value under the common_scope key of the printer "Office", which must already
// have been added. The ASSERT leaves only this helper when the printer can't be opened; the
// calling test runs on without the value.
void setPrinterText(const std::u16string& name, const std::u16string& value) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(u"Office", &printer, &admin));
  SetPrinterDataExW(printer, u"PrinterDriverData\\common_scope", name.c_str(), REG_SZ,
                    reinterpret_cast<const BYTE*>(value.c_str()), static_cast<DWORD>((value.size() + 1) * 2));
  ClosePrinter(printer);
}

// The driver's licence file in memory.
class LicenseData : public StorageFileAccess {
 public:
  // Empty stands for a missing file, because read() then fails; a test sets it before asking for
  // the licence lines.
  std::string text;
  std::vector<std::u16string> list(const std::u16string&) const override { return {}; }
  // Answers for this one exact path only, so a coordinator that asks for another path gets the
  // same failure as for a missing file.
  bool read(const std::u16string& path, std::vector<uint8_t>& bytes) const override {
    if (path != u".\\gui\\license\\license.txt" || text.empty()) return false;
    bytes.assign(text.begin(), text.end());
    return true;
  }
  bool write(const std::u16string&, const std::vector<uint8_t>&) const override { return false; }
  FileDateTime fileTime(const std::u16string&) const override { return {}; }
};

class LicenseCoordinatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tesnav::testing::freshRoot();  // also when the cases share one process
    tesnav::spool::PrinterConfig config;
    config.name = u"Office";
    config.driverFolder = TESNAV_DRIVER_DIR;
    ASSERT_TRUE(tesnav::spool::addPrinter(config));
    setPrinterText(u"DriverProductVersion", u"1.2.0.0");
    // Loaded as a data file, the module gives its resources without any of its code being run.
    module_ = LoadLibraryExW(tesnav::windowsPath(std::string(TESNAV_DRIVER_DIR) + "/tesnavug.dll").c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE);
    lock_.attach();
    printer_ = PrinterHandle::create(u"Office", 0);
    // DriverInfo receives plain pointers to the lock and the printer handle, which the fixture
    // goes on owning.
    driverInfo_ = std::shared_ptr<DriverInfo>(DriverInfo::create(&lock_, module_, printer_.get()));
    ASSERT_TRUE(driverInfo_);
    storage_ = std::shared_ptr<LocalStorage>(LocalStorage::create(u"Teska Driver", u"Office", &data_));
    model_ = DataModel::create(&meta_, nullptr, std::make_shared<FeatureAccess>(nullptr));
    window_ = CreateWindowExW(0, u"ListBox", u"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  }
  // driverInfo_ is released before the printer, the lock and the module it was created from, so
  // this order must stay the reverse of SetUp.
  void TearDown() override {
    DestroyWindow(window_);
    driverInfo_.reset();
    printer_.reset();
    lock_.detach();
    FreeLibrary(module_);
  }
  // The tests use the coordinator as a temporary; the lines come back as values and outlive it.
  std::shared_ptr<LicenseCoordinator> make(const std::u16string& uri = u"") {
    return LicenseCoordinator::create(u"about", model_, nullptr, storage_, &meta_, driverInfo_, uri);
  }

  HMODULE module_ = nullptr;
  CriticalSection lock_;
  std::unique_ptr<PrinterHandle> printer_;
  std::shared_ptr<DriverInfo> driverInfo_;
  // Declared before storage_, which is given its address: members are destroyed in reverse order,
  // so the data outlives its user.
  LicenseData data_;
  std::shared_ptr<LocalStorage> storage_;
  FakeCapsDB caps_;
  FakeMetaData meta_{&caps_};
  std::shared_ptr<DataModel> model_;
  HWND window_ = nullptr;
};

// The whole text has to be month/day/year. A trailing space, a three-digit month or the year-first
// form is no match and gives 2008, as does an empty date.
TEST(LicenseYears, TheYearOfAMonthDayYearDateElse2008) {
  const struct {
    const char16_t* date;
    const char16_t* year;
  } cases[] = {{u"3/15/2011", u"2011"}, {u"12/31/2015", u"2015"}, {u"2015-12-31", u"2008"},
               {u"", u"2008"},          {u"3/15/2011 ", u"2008"}, {u"123/1/2011", u"2008"}};
  for (const auto& c : cases) EXPECT_EQ(c.year, LicenseCoordinator::copyrightYear(c.date)) << WideToUtf8(c.date);
}

TEST_F(LicenseCoordinatorTest, TheDriverLinesInTheirOrder) {
  // Written after SetUp created driverInfo_, so the 2026 in the licence line needs the date to be
  // read later than that.
  setPrinterText(u"Date", u"12/01/2026");
  caps_.items[u"customize_enable"] = {u"pickone", u"on", u"off"};
  const std::vector<Line> lines = make()->driverLines();
  ASSERT_EQ(12u, lines.size());
  EXPECT_EQ((Line{u"modelname", driverInfo_->getDriverName()}), lines[0]);
  EXPECT_EQ((Line{u"version", u"\t1.2.0.0"}), lines[1]) << "wordings missing: empty";
  EXPECT_EQ((Line{u"license", u"2007-2026  "}), lines[2]);
  EXPECT_EQ(u"configured", lines[4].first);
  // The versions the two modules' files carry: the product version of the build.
  EXPECT_EQ((Line{u"uicore_version", u"\t" TESNAV_PRODUCT_VERSION}), lines[7]);
  EXPECT_EQ((Line{u"grcore_version", u"\t" TESNAV_PRODUCT_VERSION}), lines[8]);
  // These six blanks and the six named lines at 0, 1, 2, 4, 7 and 8 account for all twelve.
  for (size_t blank : {3u, 5u, 6u, 9u, 10u, 11u}) EXPECT_EQ((Line{u"br", u""}), lines[blank]) << blank;
}

TEST_F(LicenseCoordinatorTest, TheLicenceIsWrappedAndNumberedAcrossPieces) {
  EXPECT_EQ((std::vector<Line>{{u"oss0", u""}}), make()->licenseLines(window_, 175))
      << "a missing file: one empty line";
  data_.text = "Short line\n\nA line far too long to be shown on one line of a narrow list\n";
  const std::vector<Line> lines = make()->licenseLines(window_, 175);
  // Two lines for "Short line" and the blank, at least two pieces of the long line and the empty
  // last one make five or more.
  ASSERT_GT(lines.size(), 4u);
  EXPECT_EQ((Line{u"oss0", u"Short line"}), lines[0]);
  EXPECT_EQ((Line{u"oss1", u""}), lines[1]);
  EXPECT_EQ(u"oss2", lines[2].first);
  // The number in the key counts pieces, not lines of the file: with six pieces the last key is
  // oss5.
  EXPECT_EQ((Line{u"oss" + Utf8ToWide(std::to_string(lines.size() - 1)), u""}), lines.back())
      << "the last newline leaves an empty line";
}

}  // namespace
