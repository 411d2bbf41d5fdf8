/*
 * Runs the open and save file dialogs with a callback in the user's place: the path it returns is
 * the pick, and an empty one cancels. The tests check the path, the offsets, the flags and the
 * error code that come back. Where a pick is refused or needs confirming, a message box appears
 * within the same call, so its reply is scripted beforehand and the callback is then asked again.
 */
#include <gtest/gtest.h>

#include <string>

#include "commdlg.h"
#include "tesnav/FileDialogs.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"

namespace {

TEST(FileDialog, ScriptPicksCancelsOrOverflows) {
  WCHAR file[32] = {};
  WCHAR title[16] = {};
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = file;
  ofn.nMaxFile = 32;
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = 16;
  ofn.lpstrDefExt = u"xml";
  ofn.lpstrTitle = u"Export";
  EXPECT_FALSE(GetSaveFileNameW(&ofn));  // nobody answers: cancelled
  // A cancel and a failure both return FALSE; the error code 0 is what marks the cancel.
  EXPECT_EQ(0u, CommDlgExtendedError());
  bool sawSave = false;
  tesnav::ui::answerFileDialogs([&](bool save, const OPENFILENAMEW& request) {
    sawSave = save;
    EXPECT_EQ(std::u16string(u"Export"), std::u16string(request.lpstrTitle));
    return std::u16string(u"C:\\out\\setup");
  });
  ASSERT_TRUE(GetSaveFileNameW(&ofn));
  EXPECT_TRUE(sawSave);
  EXPECT_EQ(std::u16string(u"C:\\out\\setup.xml"), std::u16string(file));
  // "C:\out\" is 7 characters long, so the name starts at 7. "setup." adds 6, which puts the
  // extension, without its dot, at 13. The dot and "xml" come from lpstrDefExt, as the pick had no
  // extension.
  EXPECT_EQ(7, ofn.nFileOffset);
  EXPECT_EQ(13, ofn.nFileExtension);
  EXPECT_EQ(std::u16string(u"setup.xml"), std::u16string(title));
  tesnav::ui::answerFileDialogs([](bool, const OPENFILENAMEW&) { return std::u16string(40, u'a'); });
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(static_cast<DWORD>(FNERR_BUFFERTOOSMALL), CommDlgExtendedError());
  // The buffer holds 32 characters, so its first element carries the size needed instead of a
  // path.
  EXPECT_EQ(45, file[0]);  // 40 + ".xml" + the terminator
  tesnav::ui::answerFileDialogs([](bool, const OPENFILENAMEW&) { return std::u16string(); });
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  // Earlier calls are not included: the count covers the one dialog since the last
  // answerFileDialogs.
  EXPECT_EQ(1, tesnav::ui::fileDialogCount());
  // A wrong structure size is reported as an error of its own, unlike a cancel.
  ofn.lStructSize = 8;
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(static_cast<DWORD>(CDERR_STRUCTSIZE), CommDlgExtendedError());
}

}  // namespace

namespace {

TEST(FileDialog, MissingFileAndOverwriteAskTheUserAgain) {
  const std::string folder = tesnav::testing::tempFolder();
  tesnav::testing::writeFile(folder + "/present.txt", "x");
  const std::u16string present = tesnav::windowsPath(folder + "/present.txt");
  const std::u16string missing = tesnav::windowsPath(folder + "/missing.txt");
  WCHAR file[512] = {};
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = file;
  ofn.nMaxFile = 512;
  ofn.Flags = OFN_FILEMUSTEXIST;
  int asked = 0;
  // The first pick does not exist and the second does, so OFN_FILEMUSTEXIST has to refuse exactly
  // once.
  tesnav::ui::answerFileDialogs([&](bool, const OPENFILENAMEW&) { return ++asked == 1 ? missing : present; });
  tesnav::msgbox::expect(IDOK, [](const tesnav::msgbox::Record& box) {
    EXPECT_NE(std::u16string::npos, box.text.find(u"File not found."));
  });
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(2, asked);  // "File not found", then the second pick
  EXPECT_EQ(present, std::u16string(file));
  // Saving over the present file: "No" asks again, "Yes" takes it.
  ofn.Flags = OFN_OVERWRITEPROMPT;
  // Both halves share this counter, so it restarts here.
  asked = 0;
  tesnav::ui::answerFileDialogs([&](bool, const OPENFILENAMEW&) {
    ++asked;
    return present;
  });
  // Replies are used in order, one for each overwrite prompt.
  tesnav::msgbox::scriptReplies({IDNO, IDYES});
  ASSERT_TRUE(GetSaveFileNameW(&ofn));
  EXPECT_EQ(2, asked);
}

}  // namespace

namespace {

TEST(FileDialog, NoReadOnlyReturnRefusesAReadOnlyFileAndAsksAgain) {
  const std::string folder = tesnav::testing::tempFolder();
  tesnav::testing::writeFile(folder + "/locked.txt", "x");
  tesnav::testing::writeFile(folder + "/open.txt", "x");
  const std::u16string locked = tesnav::windowsPath(folder + "/locked.txt");
  const std::u16string open = tesnav::windowsPath(folder + "/open.txt");
  ASSERT_TRUE(SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY));
  WCHAR file[512] = {};
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = file;
  ofn.nMaxFile = 512;
  // OFN_READONLY works both ways: set here on input, it must come back cleared once a writable
  // file is taken.
  ofn.Flags = OFN_NOREADONLYRETURN | OFN_READONLY;
  int asked = 0;
  tesnav::ui::answerFileDialogs([&](bool, const OPENFILENAMEW&) { return ++asked == 1 ? locked : open; });
  tesnav::msgbox::expect(
      IDOK, [](const tesnav::msgbox::Record& box) { EXPECT_NE(std::u16string::npos, box.text.find(u"read-only")); });
  ASSERT_TRUE(GetSaveFileNameW(&ofn));
  EXPECT_EQ(2, asked);
  EXPECT_EQ(open, std::u16string(file));
  EXPECT_FALSE(ofn.Flags & OFN_READONLY);
}

}  // namespace
