/*
 * Tests the lock, which has an effect between attach and detach, and the owner of a loaded module.
 * A second thread shows whether the lock is really held, and two loads of one path show that each
 * owner counts as its own reference.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "CriticalSection.h"
#include "DllFile.h"
#include "tesnav/Paths.h"

namespace {

TEST(CriticalSection, NoOpOutsideAttachAndRecursiveInside) {
  CriticalSection::lock(nullptr);
  CriticalSection::unlock(nullptr);
  CriticalSection section;
  CriticalSection::lock(&section);  // before attach: nothing
  CriticalSection::unlock(&section);
  EXPECT_FALSE(section.initialised());

  section.attach();
  CriticalSection::lock(&section);
  CriticalSection::lock(&section);  // the owner may take it again
  std::atomic<bool> entered{false};
  std::thread other([&] {
    CriticalSectionGuard guard(&section);
    entered = true;
  });
  // Gives the other thread time to reach the guard. A slow start could hide a broken lock but
  // cannot fail a working one.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(entered.load());
  CriticalSection::unlock(&section);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(entered.load());  // still held once
  CriticalSection::unlock(&section);
  // The guard has released the lock once the thread has ended, so detach finds nobody inside.
  other.join();
  EXPECT_TRUE(entered.load());
  section.detach();
  EXPECT_FALSE(section.initialised());
  CriticalSection::lock(&section);  // after detach: nothing
}

TEST(DllFile, LoadsFreesAndCountsReferences) {
  // A failed load gives a null pointer, not an object with an empty handle.
  EXPECT_EQ(DllFile::create(u"\\no\\such\\module.dll"), nullptr);
  EXPECT_EQ(DllFile::create(u""), nullptr);

  const std::u16string path = tesnav::windowsPath(TESNAV_PROBE_MODULE);
  auto first = DllFile::create(path);
  auto second = DllFile::create(path);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  using Answer = int (*)();
  EXPECT_EQ(first->function<Answer>("ProbeAnswer")(), 42);
  EXPECT_EQ(first->symbol("NoSuchExport"), nullptr);
  first.reset();
  // The module stays loaded while the second reference lives.
  EXPECT_EQ(second->function<Answer>("ProbeAnswer")(), 42);
}

}  // namespace
