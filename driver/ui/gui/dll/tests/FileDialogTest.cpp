/*
 * Drives showFileDialog with a scripted answer in place of a real dialog. A test usually calls
 * record first, which installs an answer that copies the request into g_seen and hands back a
 * chosen path; then it calls showFileDialog and compares the returned path and the copied request
 * with what it expects. g_seen is shared by the tests and refilled at each recorded dialog, so it
 * describes only the latest one. TearDown puts an empty answer in place so that none carries over.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FileDialog.h"
#include "commdlg.h"
#include "tesnav/FileDialogs.h"
#include "tesnav/MessageBoxLog.h"
#include "tesnav/Paths.h"
#include "tesnav/testing/TempRoot.h"

namespace {

// What the dialog was handed, and the path the user then picks.
struct Seen {
  bool save = false;
  std::u16string file, filter, initialFolder, extension;
  DWORD flags = 0, maxFile = 0, size = 0, filterIndex = 0;
};

class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = tesnav::testing::tempFolder("filedialog"); }
  void TearDown() override { tesnav::ui::answerFileDialogs({}); }
  std::u16string path(const std::string& name) const { return tesnav::windowsPath(folder_ + "/" + name); }
  std::string folder_;
};

// The request as the answer saw it.
Seen g_seen;
void record(const std::u16string& pick) {
  tesnav::ui::answerFileDialogs([pick](bool save, const OPENFILENAMEW& request) {
    g_seen = Seen{};
    g_seen.save = save;
    g_seen.file = request.lpstrFile;
    // The filter is a run of null-ended strings closed by an extra null. The walk stops at the
    // first of two adjacent nulls, so the inner null between description and pattern is kept and
    // the closing pair is left out.
    const WCHAR* end = request.lpstrFilter;
    while (end[0] || end[1]) ++end;
    g_seen.filter.assign(request.lpstrFilter, end);
    g_seen.initialFolder = request.lpstrInitialDir ? request.lpstrInitialDir : u"";
    g_seen.extension = request.lpstrDefExt;
    g_seen.flags = request.Flags;
    g_seen.maxFile = request.nMaxFile;
    g_seen.size = request.lStructSize;
    g_seen.filterIndex = request.nFilterIndex;
    return pick;
  });
}

TEST_F(FileDialogTest, SaveProposesTheNameOnTheDesktopAndAddsTheExtension) {
  record(path("mine"));
  EXPECT_EQ(showFileDialog(1, nullptr, u"Shortcut file", u"Duplex A4", u".json"), path("mine.json"));
  EXPECT_TRUE(g_seen.save);
  EXPECT_EQ(g_seen.file, u"Duplex A4.json");
  // The length is explicit because the literal holds a null: 13 units of description, 1 null and 6
  // of pattern make 20.
  EXPECT_EQ(g_seen.filter, std::u16string(u"Shortcut file\0*.json", 20));
  EXPECT_EQ(g_seen.extension, u"json");
  EXPECT_EQ(g_seen.flags, 0x800Eu);
  EXPECT_EQ(g_seen.size, 152u);
  EXPECT_EQ(g_seen.maxFile, 2048u);
  EXPECT_EQ(g_seen.filterIndex, 1u);
  WCHAR desktop[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, desktop, CSIDL_DESKTOP, FALSE));
  EXPECT_EQ(g_seen.initialFolder, std::u16string(desktop));

  record(path("other"));
  EXPECT_EQ(showFileDialog(1, nullptr, u"Shortcut file", u"", u"json"), path("other.json"));
  EXPECT_EQ(g_seen.file, u"*.json") << "an extension without its dot works alike";
}

TEST_F(FileDialogTest, OpenWantsAnExistingFileAndKeepsTheCurrentFolder) {
  const auto before = std::filesystem::current_path();
  tesnav::testing::writeFile(folder_ + "/present.json", "{}");
  record(path("present.json"));
  EXPECT_EQ(showFileDialog(0, nullptr, u"Shortcut file", u"", u".json"), path("present.json"));
  EXPECT_FALSE(g_seen.save);
  EXPECT_EQ(g_seen.flags, 0x180Cu);

  // The answer keeps returning the same missing path, so picking again cannot succeed; the
  // scripted replies answer the message boxes on the way.
  tesnav::msgbox::scriptReplies({IDOK, IDOK, IDOK});
  record(path("missing.json"));
  EXPECT_EQ(showFileDialog(0, nullptr, u"Shortcut file", u"", u".json"), u"")
      << "not found: picked again, then given up";
  tesnav::msgbox::reset();
  EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST_F(FileDialogTest, CancelOrAnUnknownModeGivesNothing) {
  record(u"");
  EXPECT_EQ(showFileDialog(1, nullptr, u"Shortcut file", u"x", u".json"), u"");
  record(path("x"));
  // Takes over from the recorded answer and would return a path, so an empty result for mode 2
  // cannot be mistaken for a cancelled dialog.
  tesnav::ui::answerFileDialogs([](bool, const OPENFILENAMEW&) { return std::u16string(u"C:\\x"); });
  EXPECT_EQ(showFileDialog(2, nullptr, u"Shortcut file", u"x", u".json"), u"");
  EXPECT_EQ(tesnav::ui::fileDialogCount(), 0) << "no dialog for an unknown mode";
}

TEST_F(FileDialogTest, LongNamesAreCutToTheBuffers) {
  record(u"");
  showFileDialog(1, nullptr, std::u16string(5000, u'd'), std::u16string(5000, u'n'), u".json");
  // The buffer of 2048 units keeps one for the closing null. The name is cut to 2042 units so that
  // the 5 of ".json" still fit.
  EXPECT_EQ(g_seen.file.size(), 2047u);
  EXPECT_EQ(g_seen.file.substr(2042), u".json") << "the extension is kept";
  // Here two units go to the closing nulls: 2039 of description, 1 null and 6 of "*.json" make
  // 2046.
  EXPECT_EQ(g_seen.filter.size(), 2046u) << "description, null and pattern before the two closing nulls";
  EXPECT_EQ(g_seen.filter.substr(2039), std::u16string(u"\0*.json", 7));
}

}  // namespace
