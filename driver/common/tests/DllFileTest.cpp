/*
 * Checks how long a module stays loaded through DllFile: one from create goes with its object, one
 * from createKept outlives it. Each case loads its own copy of the probe module, so that a lookup
 * by path cannot find a module left loaded by another case.
 */
#include "DllFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"

namespace {

namespace fs = std::filesystem;

// The probe module copied under a name of its own; its Windows path.
std::u16string probeCopy(const std::string& name) {
  const std::string folder = tesnav::testing::tempFolder("dllfile");
  fs::copy_file(TESNAV_PROBE_MODULE, folder + "/" + name);
  return tesnav::windowsPath(folder + "/" + name);
}

using Answer = int (*)();

TEST(DllFile, PlainModuleGoesWithItsFileKeptOneStays) {
  const std::u16string plain = probeCopy("plain.dll");
  {
    std::unique_ptr<DllFile> file = DllFile::create(plain);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->function<Answer>("ProbeAnswer")(), 42);
  }
  // The block's end destroyed the DllFile, so the module must no longer be found under its path.
  EXPECT_EQ(GetModuleHandleW(plain.c_str()), nullptr);

  const std::u16string kept = probeCopy("kept.dll");
  HMODULE first = nullptr;
  {
    std::unique_ptr<DllFile> file = DllFile::createKept(kept);
    ASSERT_NE(file, nullptr);
    first = file->handle();
  }
  HMODULE still = GetModuleHandleW(kept.c_str());
  ASSERT_EQ(still, first);
  // Calling into the module shows that its code is still mapped, not merely that a handle is still
  // listed.
  EXPECT_EQ(reinterpret_cast<Answer>(reinterpret_cast<void*>(GetProcAddress(still, "ProbeAnswer")))(), 42);
  std::unique_ptr<DllFile> again = DllFile::createKept(kept);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->handle(), first);  // the same image, not a second load
}

TEST(DllFile, KeptLoadOfMissingModuleFails) {
  // An empty path and a file that does not exist both give null.
  EXPECT_EQ(DllFile::createKept(u""), nullptr);
  EXPECT_EQ(DllFile::createKept(tesnav::windowsPath(tesnav::testing::tempFolder("dllfile") + "/none.dll")), nullptr);
}

}  // namespace
