/*
 * Loads the built tesres.dll and checks its dialog templates, first as raw bytes and then through
 * a dialog made from them. Each test loads the module for itself and frees it at the end. The
 * second one changes the loaded template in memory, which has to happen before the dialog is
 * created for the new size to show.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tesnav/Paths.h"
#include "tesnav/Windows.h"
#include "tesnav/testing/TempRoot.h"
#include "windows.h"

namespace {

HMODULE loadTesres() {
  const std::string path = tesnav::testing::driverFolder() + "/tesres.dll";
  return LoadLibraryExW(tesnav::windowsPath(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

TEST(TesRes, BothPageFramesAreFoundByNameAndNothingElse) {
  HMODULE module = loadTesres();
  ASSERT_TRUE(module);
  // The second name is in lower case because the lookup ignores case.
  for (const char16_t* name : {u"DOCUMENTPROPERTIES", u"deviceproperties"}) {
    HRSRC r = FindResourceW(module, name, RT_DIALOG);
    ASSERT_TRUE(r) << tesnav::utf8FromUtf16(name);
    EXPECT_EQ(52u, SizeofResource(module, r));
    const auto* t = static_cast<const BYTE*>(LockResource(LoadResource(module, r)));
    DWORD style;
    WORD cx, cy;
    // Twelve bytes precede the style (2 + 2 + 4 + 4). The width follows at 22, after the style,
    // the item count, x and y.
    std::memcpy(&style, t + 12, 4);
    std::memcpy(&cx, t + 22, 2);
    std::memcpy(&cy, t + 24, 2);
    EXPECT_EQ(0x50000048u, style);
    EXPECT_EQ(440, cx);
    EXPECT_EQ(260, cy);
    // Six letters and the closing zero, two bytes each, fill the template up to 38 + 14 = 52.
    EXPECT_EQ(0, std::memcmp(t + 38, u"Tahoma", 14));
  }
  EXPECT_FALSE(FindResourceW(module, u"OTHERPROPERTIES", RT_DIALOG));
  // Has to follow the failed lookup directly, since another call could overwrite the error code.
  EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND), GetLastError());
  EXPECT_FALSE(FindResourceW(module, u"DOCUMENTPROPERTIES", RT_MANIFEST));
  FreeLibrary(module);
}

TEST(TesRes, PagesBuiltFromTheModulesTemplatesSeeSizesPatchedThroughTheResourceDirectory) {
  HMODULE module = loadTesres();
  ASSERT_TRUE(module);
  // The resource directory lies over the very bytes LoadResource hands out.
  ULONG size = 0;
  auto* root = static_cast<BYTE*>(ImageDirectoryEntryToData(module, TRUE, IMAGE_DIRECTORY_ENTRY_RESOURCE, &size));
  ASSERT_TRUE(root);
  EXPECT_GT(size, 0u);
  HRSRC r = FindResourceW(module, u"DEVICEPROPERTIES", RT_DIALOG);
  auto* bytes = static_cast<BYTE*>(LockResource(LoadResource(module, r)));
  const auto* rootDir = reinterpret_cast<IMAGE_RESOURCE_DIRECTORY*>(root);
  EXPECT_EQ(1, rootDir->NumberOfIdEntries);  // RT_DIALOG only
  const WORD cx = 300;
  std::memcpy(bytes + 22, &cx, 2);
  HWND frame = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
  HWND page = CreateDialogParamW(
      module, u"DEVICEPROPERTIES", frame, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  ASSERT_TRUE(page);
  RECT c;
  GetClientRect(page, &c);
  EXPECT_EQ(450, c.right);  // 300 * 6 / 4
  // The height was not patched: 260 * 13 / 8 = 422.5, rounded up.
  EXPECT_EQ(423, c.bottom);
  EXPECT_EQ(module, reinterpret_cast<HMODULE>(GetWindowLongPtrW(page, GWLP_HINSTANCE)));
  const std::string png = tesnav::testing::tempFolder() + "/page.png";
  EXPECT_TRUE(tesnav::ui::savePng(frame, png));
  // Takes the child page down too, before the module it was created from is unloaded.
  DestroyWindow(frame);
  FreeLibrary(module);
}

}  // namespace
