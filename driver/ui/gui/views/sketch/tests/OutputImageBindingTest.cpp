/*
 * Tests how bindings share, count and drop the output-image library, and what reaches that library
 * when they paint. The fixture opens the recording library itself as well, under the same path
 * that the bindings load, so both see the same counters and recorded settings. A test can point
 * the ini file at another DLL, which takes effect only at a load made while no binding is alive.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CriticalSection.h"
#include "OutputImageBinding.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"

namespace fs = std::filesystem;

namespace {

// A driver folder of its own: a module "tesnavxx.dll" beside a tesnavcl.ini
// naming the output-image library, and a recording stand-in of that library.
class OutputImageBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lock_.attach();
    folder_ = tesnav::testing::tempFolder("toi");
    const std::string libs = std::string(TESNAV_BINARY_DIR) + "/testlibs/";
    fs::copy_file(libs + "recordingtoi.dll", folder_ + "/tesnavxx.dll");
    fs::copy_file(libs + "recordingtoi.dll", folder_ + "/tesnavuo.dll");
    fs::copy_file(libs + "recordingtoinocreate.dll", folder_ + "/nocreate.dll");
    useLibrary("tesnavuo.dll");
    module_ = open("tesnavxx.dll");
    // Windows maps a DLL once per path and counts its references. This extra reference keeps the
    // recorder's data in memory after the last binding has let go of the library, so counts can
    // still be read.
    recorder_ = open("tesnavuo.dll");
    dc_ = CreateCompatibleDC(nullptr);
  }
  void TearDown() override {
    DeleteDC(dc_);
    FreeLibrary(recorder_);
    FreeLibrary(module_);
    lock_.detach();
  }
  // Rewrites the whole ini file; bindings that already exist keep the library they have.
  void useLibrary(const std::string& name) {
    tesnav::testing::writeFile(folder_ + "/tesnavcl.ini", "[ui_scope]\r\nOutputImage_DllName=" + name + "\r\n");
  }
  HMODULE open(const std::string& name) {
    return LoadLibraryExW(tesnav::windowsPath(folder_ + "/" + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  // 0 paints, 1 handles made, 2 handles released.
  int count(int which) const {
    auto recorded = reinterpret_cast<int (*)(int)>(GetProcAddress(recorder_, "Recorded_Count"));
    return recorded(which);
  }
  std::u16string received() const {
    auto recorded = reinterpret_cast<const char16_t* (*)()>(GetProcAddress(recorder_, "Recorded_Settings"));
    return recorded();
  }
  const void* size(int which) const {
    auto recorded = reinterpret_cast<const void* (*)(int)>(GetProcAddress(recorder_, "Recorded_Size"));
    return recorded(which);
  }

  CriticalSection lock_;
  std::string folder_;
  HMODULE module_ = nullptr;
  HMODULE recorder_ = nullptr;
  HDC dc_ = nullptr;
  const OutputImageBinding::Settings oneSetting_{{u"duplex", u"opentoleft"}};
};

TEST_F(OutputImageBindingTest, TheLibraryLivesFromTheFirstBindingToTheLast) {
  ASSERT_TRUE(module_ && recorder_);
  // The test compares with these starting values, so it does not rely on counters that begin at
  // zero.
  const int created = count(1), released = count(2), paints = count(0);
  auto first = makeOutputImageBinding(&lock_, module_);
  auto second = makeOutputImageBinding(&lock_, module_);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(OutputImageBinding::userCount(), 2);
  EXPECT_EQ(count(1), created + 2) << "one painter handle per binding";

  first.reset();
  EXPECT_EQ(OutputImageBinding::userCount(), 1);
  EXPECT_TRUE(OutputImageBinding::libraryLoaded());
  // The remaining binding must still paint after its sibling has gone, which shows that the DLL
  // was not unloaded with the first.
  EXPECT_TRUE(second->paint(oneSetting_, nullptr, nullptr, dc_));
  EXPECT_EQ(count(0), paints + 1);

  second.reset();
  EXPECT_EQ(OutputImageBinding::userCount(), 0);
  EXPECT_FALSE(OutputImageBinding::libraryLoaded());
  EXPECT_EQ(count(2), released + 2);
}

TEST_F(OutputImageBindingTest, ReleasingABindingThatNeverCountedItselfChangesNothing) {
  auto living = makeOutputImageBinding(&lock_, module_);
  ASSERT_TRUE(living && living->hasHandle());
  {
    // load was never called here, so neither the explicit release nor leaving the scope may lower
    // the count that living holds.
    OutputImageBinding never(&lock_, module_);
    never.release();
  }
  EXPECT_EQ(OutputImageBinding::userCount(), 1);
  EXPECT_TRUE(OutputImageBinding::libraryLoaded());
  living->release();
  // The first release cleared the binding's counted mark, so this one returns at once; the
  // deleter's release at the end of the test does the same.
  living->release();
  EXPECT_EQ(OutputImageBinding::userCount(), 0) << "a second release counts nothing";
  EXPECT_FALSE(living->paint(oneSetting_, nullptr, nullptr, dc_));
}

TEST_F(OutputImageBindingTest, TheListKeepsTheOrderedEntriesWithBothTexts) {
  auto binding = makeOutputImageBinding(&lock_, module_);
  ASSERT_TRUE(binding);
  const int32_t document[2] = {2100, 2970};
  const int32_t print[2] = {0, 0};
  // The settings are sorted by key: the empty key, a, b, c. The empty key and a, which has an
  // empty value, are left out, so b=1 and c=2 arrive.
  EXPECT_TRUE(binding->paint({{u"c", u"2"}, {u"a", u""}, {u"b", u"1"}, {u"", u"x"}}, document, print, dc_));
  EXPECT_EQ(received(), u"b=1;c=2;");
  // Compares addresses, not numbers: the size arrays are handed through without a copy.
  EXPECT_EQ(size(0), document);
  EXPECT_EQ(size(1), print);
}

TEST_F(OutputImageBindingTest, NothingIsSentWithoutAnythingToPaintOrAPlaceToPaintIn) {
  auto binding = makeOutputImageBinding(&lock_, module_);
  ASSERT_TRUE(binding);
  const int paints = count(0);
  // The map is not empty here, but no entry survives the filter, so the list is null and the
  // library is not called.
  EXPECT_FALSE(binding->paint({{u"duplex", u""}, {u"nup", u""}}, nullptr, nullptr, dc_));
  EXPECT_FALSE(binding->paint({}, nullptr, nullptr, dc_));
  EXPECT_FALSE(binding->paint(oneSetting_, nullptr, nullptr, nullptr));
  EXPECT_EQ(count(0), paints);
}

TEST_F(OutputImageBindingTest, AMissingLibraryIsTriedAgainOnlyAfterEveryBindingWentAway) {
  useLibrary("absent.dll");
  auto first = makeOutputImageBinding(&lock_, module_);
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->hasHandle());
  EXPECT_FALSE(first->paint(oneSetting_, nullptr, nullptr, dc_));
  useLibrary("tesnavuo.dll");
  auto second = makeOutputImageBinding(&lock_, module_);
  EXPECT_FALSE(second->hasHandle()) << "no new load while a binding lives";
  EXPECT_EQ(OutputImageBinding::userCount(), 2);
  // With both gone the count is zero again, and the third binding reads the ini file anew and
  // finds the DLL.
  first.reset();
  second.reset();
  auto third = makeOutputImageBinding(&lock_, module_);
  EXPECT_TRUE(third->hasHandle());
}

TEST_F(OutputImageBindingTest, WithoutTheCreateExportThereIsNoHandleAndNoPicture) {
  // This DLL loads and has the paint export, so the missing handle alone makes paint refuse.
  useLibrary("nocreate.dll");
  auto binding = makeOutputImageBinding(&lock_, module_);
  ASSERT_TRUE(binding);
  EXPECT_FALSE(binding->hasHandle());
  EXPECT_FALSE(binding->paint(oneSetting_, nullptr, nullptr, dc_));
}

TEST(OutputImageSettings, AListWithNothingKeptIsNull) {
  EXPECT_EQ(makeOutputImageSettings({{u"a", u""}, {u"", u"1"}}), nullptr);
  OutputImageSetting* list = makeOutputImageSettings({{u"a", u"1"}});
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(std::u16string(list->key), u"a");
  EXPECT_EQ(list->next, nullptr);
  // The list belongs to the caller, who frees all nodes through the head.
  freeOutputImageSettings(list);
}

}  // namespace
