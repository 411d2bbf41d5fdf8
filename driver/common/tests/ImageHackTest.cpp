/*
 * Checks three helpers that work on loaded modules and their memory. ImageHack walks a module's
 * resource table to a dialog template, WriteProtectedMemory changes bytes on a read-only page, and
 * ImportHook redirects a module's imported function under a counted hook name. The hook test runs
 * the whole path: load, replace, call an export of the module, and look at where the redirected
 * message box was placed.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "CenteringMessageBox.h"
#include "ImageHack.h"
#include "ImportHook.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Paths.h"
#include "tesnav/Windows.h"

namespace {

HMODULE loadImageModule() { return LoadLibraryW(tesnav::windowsPath(TESNAV_IMAGE_MODULE).c_str()); }

TEST(ImageHack, FindsDialogByUpperCasedNameAfterNamedTypesFirstLanguage) {
  HMODULE module = loadImageModule();
  ASSERT_TRUE(module);
  ImageHack image(module);
  // The name is given in lower case and the resource is stored in upper case, so the lookup must
  // raise the case itself.
  auto found = image.findDialogResource(u"documentproperties");
  ASSERT_TRUE(found.first);
  EXPECT_EQ(52u, found.second);  // language 1033 comes before 1041
  WORD cx;
  // In an extended dialog template the width stands at offset 22: 16 bytes of version, signature,
  // help id and styles, then item count, x and y with two bytes each. It is copied out because the
  // data need not be aligned for a WORD.
  std::memcpy(&cx, static_cast<BYTE*>(found.first) + 22, 2);
  EXPECT_EQ(440, cx);
  // The very bytes FindResource/LoadResource hand out.
  HRSRC r = FindResourceExW(module, RT_DIALOG, u"DOCUMENTPROPERTIES", 1033);
  EXPECT_EQ(found.first, LockResource(LoadResource(module, r)));
  auto missing = image.findDialogResource(u"DEVICEPROPERTIES");
  EXPECT_EQ(nullptr, missing.first);
  EXPECT_EQ(0u, missing.second);
  FreeLibrary(module);
}

TEST(ImageHack, ModuleWithoutImageTableGivesNothing) {
  ImageHack image(GetModuleHandleW(nullptr));
  EXPECT_EQ(nullptr, image.findDialogResource(u"DOCUMENTPROPERTIES").first);
  EXPECT_EQ(nullptr, ImageHack::DirectoryEntryToData(GetModuleHandleW(nullptr), 1));
}

// Finds the mapping that holds the address in /proc/self/maps, where a line starts with a
// hexadecimal range and its permissions. The end of a range is exclusive. Returns three letters
// such as r--, or an empty text when the address is not mapped.
std::string protectionOf(const void* address) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  const auto a = reinterpret_cast<uintptr_t>(address);
  while (std::getline(maps, line)) {
    std::istringstream in(line);
    std::string range, perms;
    in >> range >> perms;
    const auto dash = range.find('-');
    const uintptr_t lo = std::stoull(range.substr(0, dash), nullptr, 16);
    const uintptr_t hi = std::stoull(range.substr(dash + 1), nullptr, 16);
    if (a >= lo && a < hi) return perms.substr(0, 3);
  }
  return "";
}

TEST(ImageHack, WriteProtectedMemoryWritesAReadOnlyPageAndLeavesItReadOnly) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* p = mmap(nullptr, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(MAP_FAILED, p);
  const char bytes[] = "patched";
  // The target lies 16 bytes into the page, so the function cannot count on a page-aligned
  // address. sizeof includes the terminating NUL, which the string comparison below relies on.
  EXPECT_TRUE(WriteProtectedMemory(static_cast<char*>(p) + 16, bytes, sizeof bytes));
  EXPECT_STREQ("patched", static_cast<char*>(p) + 16);
  EXPECT_EQ('-', protectionOf(p)[1]);  // not writable again
  munmap(p, page);
}

TEST(ImportHook, CountsLoadsFindsUpperCasedDllsAndRedirectsTheModulesOwnCalls) {
  HMODULE module = loadImageModule();
  ASSERT_TRUE(module);
  EXPECT_TRUE(ImportHook::loadModule(u"msgbox_hook", module, nullptr));
  // A second load under the same name raises the count, so two releases are needed at the end to
  // bring it to zero.
  EXPECT_TRUE(ImportHook::loadModule(u"msgbox_hook", module, nullptr));
  EXPECT_EQ(2, ImportHook::referenceCount(u"msgbox_hook"));
  // Function names are matched with their letter case, while the DLL is found from a lower-case
  // name. Under a hook name that was not loaded nothing is replaced either.
  EXPECT_FALSE(ImportHook::replaceImport(u"msgbox_hook", u"user32.dll", u"messageboxw",
                                         reinterpret_cast<const void*>(&CenteringMessageBoxW)));
  EXPECT_FALSE(ImportHook::replaceImport(u"other", u"user32.dll", u"MessageBoxW",
                                         reinterpret_cast<const void*>(&CenteringMessageBoxW)));
  EXPECT_TRUE(ImportHook::replaceImport(u"msgbox_hook", u"user32.dll", u"MessageBoxW",
                                        reinterpret_cast<const void*>(&CenteringMessageBoxW)));
  // The module's box now goes through the centring replacement.
  tesnav::msgbox::reset();
  tesnav::msgbox::setBoxSize(300, 150);
  HWND owner =
      CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
  RECT seen{};
  tesnav::ui::whileModal([&](HWND box) {
    seen = tesnav::ui::windowRect(box);
    return false;
  });
  using Show = int (*)(HWND, LPCWSTR);
  auto show = reinterpret_cast<Show>(GetProcAddress(module, "ShowBox"));
  ASSERT_TRUE(show);
  tesnav::msgbox::scriptReplies({IDOK});
  EXPECT_EQ(IDOK, show(owner, u"hello"));
  // The box is centred on its owner: (800 - 300) / 2 = 250 and (600 - 150) / 2 = 225.
  EXPECT_EQ(250, seen.left);
  EXPECT_EQ(225, seen.top);
  ImportHook::release(u"msgbox_hook", nullptr);
  EXPECT_EQ(1, ImportHook::referenceCount(u"msgbox_hook"));
  ImportHook::release(u"msgbox_hook", nullptr);
  EXPECT_EQ(0, ImportHook::referenceCount(u"msgbox_hook"));
  // The callback holds a reference to the local variable seen, so it must be gone before this
  // function returns.
  tesnav::ui::clearModalScripts();
  DestroyWindow(owner);
}

TEST(ImportHook, ModuleWithoutImportDirectoryFailsAndLeavesTheTable) {
  // A failed load must not leave an entry behind, so the count stays zero.
  EXPECT_FALSE(ImportHook::loadModule(u"x", GetModuleHandleW(nullptr), nullptr));
  EXPECT_EQ(0, ImportHook::referenceCount(u"x"));
}

}  // namespace
