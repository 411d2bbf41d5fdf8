/*
 * Checks that ShellExecuteW leaves a record of its call and that COM initialisation is counted,
 * with a switch that makes it fail.
 */
#include <gtest/gtest.h>

#include "tesnav/Shell.h"
#include "windows.h"

namespace {

TEST(Shell, ExecuteIsRecordedAndComIsCountedWithAFailureSwitch) {
  const auto r = reinterpret_cast<uintptr_t>(
      ShellExecuteW(nullptr, u"open", u"http://example.invalid/help", nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports success by a value above 32.
  EXPECT_GT(r, 32u);
  ASSERT_EQ(1u, tesnav::shell::executions().size());
  EXPECT_EQ(u"open", tesnav::shell::executions()[0].verb);
  EXPECT_EQ(u"http://example.invalid/help", tesnav::shell::executions()[0].file);
  EXPECT_EQ(SW_SHOWNORMAL, tesnav::shell::executions()[0].show);
  EXPECT_EQ(S_OK, CoInitialize(nullptr));
  EXPECT_EQ(S_FALSE, CoInitialize(nullptr));  // already initialised on this thread
  CoUninitialize();
  CoUninitialize();
  CoUninitialize();  // one too many is ignored
  // The call that returned S_FALSE counts as well, while the surplus uninitialise does not.
  EXPECT_EQ(2, tesnav::shell::comInitCount());
  EXPECT_EQ(2, tesnav::shell::comUninitCount());
  tesnav::shell::failComInit(true);
  EXPECT_TRUE(FAILED(CoInitialize(nullptr)));
}

}  // namespace
