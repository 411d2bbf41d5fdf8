/*
 * Exercises the Win32 module calls on a test module whose path comes from the macro
 * TESNAV_TEST_MODULE. The fixture hands the module a log path through the environment, and the
 * tests read the order of attach, thread and detach events back from that file. Loaded modules are
 * state of the whole process, so a test that left the module loaded would keep a later one in the
 * same process from seeing an attach. What happens at process exit is tried in a forked child,
 * whose log the parent compares afterwards.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tesnav/Identity.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"

using tesnav::testing::readFile;

namespace {

class ModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = tesnav::testing::tempFolder("module") + "/dllmain.log";
    setenv("TESNAV_TEST_MODULE_LOG", log_.c_str(), 1);
    // With this set the module refuses its attach, so a value left in the environment would make
    // the loads of the other tests fail.
    unsetenv("TESNAV_TEST_MODULE_FAIL");
    path_ = tesnav::windowsPath(TESNAV_TEST_MODULE);
  }
  std::string log_;
  std::u16string path_;
};

// The body hardly matters: the thread is there for its start and end, which the module is told of.
// The function's address also serves as one that lies in the program.
DWORD idle(LPVOID) { return 0; }

}  // namespace

TEST_F(ModuleTest, LoadCallsDllMainOnceAndUnloadDetachesAtTheLastFree) {
  HMODULE a = LoadLibraryExW(path_.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_NE(a, nullptr);
  // The second load only adds a reference, so the log still holds a single attach line, and two
  // FreeLibrary calls are needed to unload.
  HMODULE b = LoadLibraryW(path_.c_str());
  EXPECT_EQ(a, b);
  std::string self = tesnav::utf8FromUtf16(path_);
  EXPECT_EQ(readFile(log_), "attach " + self + "\n");  // the HINSTANCE names the module

  auto answer = reinterpret_cast<int (*)()>(GetProcAddress(a, "TestModuleAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  // Symbols of what the module links are not its own.
  EXPECT_EQ(GetProcAddress(a, "GetLastError"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

  // The module gives an address of its own to look the handle up by. UNCHANGED_REFCOUNT leaves the
  // count at two; without it the two frees at the end would not unload the module.
  auto address = reinterpret_cast<const void* (*)()>(GetProcAddress(a, "TestModuleAddress"));
  HMODULE fromAddress = nullptr;
  EXPECT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 static_cast<LPCWSTR>(address()), &fromAddress));
  EXPECT_EQ(fromAddress, a);
  // Names are matched without regard to case: this one is in capitals, the lookup at the end of
  // the test in small letters.
  EXPECT_EQ(GetModuleHandleW(u"TESNAVTM.DLL"), a);

  WCHAR name[MAX_PATH];
  DWORD n = GetModuleFileNameW(a, name, MAX_PATH);
  EXPECT_EQ(std::u16string(name, n), path_);
  // Truncation: size - 1 characters and a NUL, the size returned, ERROR_INSUFFICIENT_BUFFER.
  WCHAR small[8];
  EXPECT_EQ(GetModuleFileNameW(a, small, 8), 8u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // Eight units hold seven characters and the NUL. The string is built from the bare pointer, so
  // the comparison also fails if the NUL is absent.
  EXPECT_EQ(std::u16string(small), path_.substr(0, 7));

  // Threads of the platform report to the module.
  HANDLE t = CreateThread(nullptr, 0, idle, nullptr, 0, nullptr);
  // The whole log is compared further down, so the thread must be over before the module is freed.
  WaitForSingleObject(t, 5000);
  CloseHandle(t);

  EXPECT_TRUE(FreeLibrary(a));
  // The leading newline matters: "thread-detach" also ends in "detach", but has a hyphen before it
  // and so does not match.
  EXPECT_EQ(readFile(log_).find("\ndetach"), std::string::npos);  // still loaded once more
  EXPECT_TRUE(FreeLibrary(b));
  EXPECT_EQ(readFile(log_),
            "attach " + self + "\nthread-attach " + self + "\nthread-detach " + self + "\ndetach " + self + "\n");
  EXPECT_EQ(GetModuleHandleW(u"tesnavtm.dll"), nullptr);
}

TEST_F(ModuleTest, FailedAttachFailsTheLoad) {
  setenv("TESNAV_TEST_MODULE_FAIL", "1", 1);
  EXPECT_EQ(LoadLibraryExW(path_.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  std::string self = tesnav::utf8FromUtf16(path_);
  // A module that refuses its attach is still called for a detach before the load fails, hence two
  // lines.
  EXPECT_EQ(readFile(log_), "attach " + self + "\ndetach " + self + "\n");
  unsetenv("TESNAV_TEST_MODULE_FAIL");
}

TEST_F(ModuleTest, DataLoadsRunNoDllMainUntilAnOrdinaryLoad) {
  HMODULE data = LoadLibraryExW(path_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(readFile(log_), "");
  HMODULE code = LoadLibraryW(path_.c_str());
  // The ordinary load returns the handle of the data load and runs the attach that was put off
  // until now.
  EXPECT_EQ(code, data);
  std::string self = tesnav::utf8FromUtf16(path_);
  EXPECT_EQ(readFile(log_), "attach " + self + "\n");
  FreeLibrary(code);
  FreeLibrary(data);
  EXPECT_EQ(readFile(log_), "attach " + self + "\ndetach " + self + "\n");
}

TEST_F(ModuleTest, MissingAndBrokenFiles) {
  std::string folder = tesnav::testing::tempFolder("mods");
  std::u16string missing = tesnav::windowsPath(folder + "/nothere.dll");
  EXPECT_EQ(LoadLibraryExW(missing.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  // This file exists but cannot be loaded, which has to give another error than the missing one
  // above.
  tesnav::testing::writeFile(folder + "/broken.dll", "not an object file");
  std::u16string broken = tesnav::windowsPath(folder + "/broken.dll");
  EXPECT_EQ(LoadLibraryExW(broken.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
  // A handle no load ever returned must make the call fail, not crash.
  EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(uintptr_t(0x10))));
}

TEST_F(ModuleTest, SystemModulesResolveToThePlatform) {
  WCHAR system[MAX_PATH];
  UINT n = GetSystemDirectoryW(system, MAX_PATH);
  std::u16string wts = std::u16string(system, n) + u"\\wtsapi32.dll";
  HMODULE h = LoadLibraryExW(wts.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(GetProcAddress(h, "WTSEnumerateSessionsW"), nullptr);
  // Looking the function up by name must give the very address the program is linked to.
  EXPECT_EQ(GetProcAddress(GetModuleHandleW(u"KERNEL32.DLL"), "CreateActCtxW"),
            reinterpret_cast<FARPROC>(&CreateActCtxW));
  EXPECT_TRUE(FreeLibrary(h));

  tesnav::Identity id;
  id.unavailableModules = {u"psapi.dll"};
  tesnav::setIdentity(id);
  EXPECT_EQ(LoadLibraryW(u"psapi.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  // The identity is set through a free function, not the fixture, so psapi.dll would stay
  // unavailable to later tests without this.
  tesnav::resetIdentity();
}

TEST_F(ModuleTest, ModulesStillLoadedAtExitAreDetached) {
  pid_t child = fork();
  if (child == 0) {
    if (!LoadLibraryW(path_.c_str())) _exit(1);
    setenv("TESNAV_KEEP_ROOT", "1", 1);  // the parent's folders stay
    // The detach is expected from the exit handling, which _exit would skip; the failure path
    // above uses _exit for that reason.
    exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string self = tesnav::utf8FromUtf16(path_);
  EXPECT_EQ(readFile(log_), "attach " + self + "\ndetach " + self + "\n");
}

// A module detached at exit may free a library it holds, one loaded before
// it: that library is unloaded there and then, and is not called again.
// A module freed at exit is detached once and stays mapped: its static
// objects are destroyed with the others', the last made first.
TEST_F(ModuleTest, AModuleFreedByAnotherAtExitIsDetachedOnce) {
  // A copy under another name counts as a second module, with a handle and log lines of its own.
  const std::string held = tesnav::testing::tempFolder("module-held") + "/tesnavth.dll";
  std::filesystem::copy_file(TESNAV_TEST_MODULE, held, std::filesystem::copy_options::overwrite_existing);
  pid_t child = fork();
  if (child == 0) {
    setenv("TESNAV_TEST_MODULE_STATIC", "1", 1);
    const std::u16string heldPath = tesnav::windowsPath(held);
    HMODULE library = LoadLibraryW(heldPath.c_str());
    if (!library) _exit(1);
    // Set only after the first load, so that the copy does not try to hold itself; the module
    // loaded next reads it and takes a reference to the copy.
    setenv("TESNAV_TEST_MODULE_HOLD", held.c_str(), 1);
    if (!LoadLibraryW(path_.c_str())) _exit(1);
    FreeLibrary(library);  // now held by the other module alone
    setenv("TESNAV_KEEP_ROOT", "1", 1);
    exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string self = tesnav::utf8FromUtf16(path_);
  const std::string other = tesnav::utf8FromUtf16(tesnav::windowsPath(held));
  // The module loaded last detaches first and frees the copy, which detaches at that moment and is
  // not called a second time. The "destroyed" lines come after both detaches, again with the later
  // module first.
  EXPECT_EQ(readFile(log_), "attach " + other + "\nattach " + self + "\ndetach " + self + "\ndetach " + other +
                                "\ndestroyed " + self + "\ndestroyed " + other + "\n");
}

using StartReleasingFn = HANDLE (*)(HANDLE);

// A module's own thread gives up the last reference as it ends: the module
// goes once no frame of the thread runs its code.
TEST_F(ModuleTest, AThreadOfTheModuleFreesItAsItEnds) {
  HMODULE module = LoadLibraryW(path_.c_str());
  ASSERT_NE(module, nullptr);
  auto start = reinterpret_cast<StartReleasingFn>(GetProcAddress(module, "TestModuleStartReleasingThread"));
  ASSERT_NE(start, nullptr);
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = start(go);
  ASSERT_NE(thread, nullptr);
  // This gives back the test's reference; the thread, which waits for the event, has its own.
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(GetModuleHandleW(u"tesnavtm.dll"), module) << "the thread's reference keeps it";

  SetEvent(go);
  ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(GetModuleHandleW(u"tesnavtm.dll"), nullptr);
  const std::string self = tesnav::utf8FromUtf16(path_);
  // There is no thread-detach line: the ending thread drops the last reference, and the module
  // gets its final detach instead.
  EXPECT_EQ(readFile(log_), "attach " + self + "\nthread-attach " + self + "\ndetach " + self + "\n");
  CloseHandle(thread);
  CloseHandle(go);
}

// A null name stands for the program itself, and the address of a function in this test must lead
// to the same handle.
TEST(Module, ProgramHandleAndName) {
  HMODULE program = GetModuleHandleW(nullptr);
  ASSERT_NE(program, nullptr);
  WCHAR name[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, name, MAX_PATH);
  std::u16string path(name, n);
  EXPECT_NE(path.find(u"platform_tests"), std::u16string::npos);
  HMODULE fromAddress = nullptr;
  EXPECT_TRUE(
      GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&idle), &fromAddress));
  EXPECT_EQ(fromAddress, program);
}
