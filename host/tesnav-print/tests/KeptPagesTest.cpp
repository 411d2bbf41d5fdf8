// A page kept outside memory reads back as the page that was parsed, with
// every kind of item and value; a page that finds no room, or whose kept
// bytes are gone, is not read back, so that the caller parses it again.
#include "KeptPages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PageItemsReader.h"
#include "PageItemsText.h"
#include "tesnav/testing/TempRoot.h"

namespace {

PageItems parsed(const std::string& text) {
  PageItems page;
  EXPECT_TRUE(readPageItems(text.data(), text.data() + text.size(), page)) << text;
  return page;
}

// The kept pages' file, found among the process's open files by its folder.
std::string keptFile(const std::string& folder) {
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
    if (!error && target.rfind(folder + "/", 0) == 0) return fd.path().string();
  }
  return "";
}

const std::vector<std::string> kPages = {
    "{}",
    R"({"items": [{"type": "text", "x": 72, "y": -0, "text": "a \"q\" \u00e9 \u0000 end", "face": "Courier New",
        "size": 9.5, "bold": true, "italic": true, "color": "#0a0B0c"}, {"type": "text", "text": ""}]})",
    R"({"items": [{"type": "polygon", "points": [[1, 2], [3.25, -4e2], [1E+3, 0.5e-3]], "closed": true,
        "winding": false, "fill": {"hatch": "diagcross", "color": "#FF0000", "background": "#00ff00",
        "transparent": true}, "stroke": {"color": "#000001", "width": 0.25}}]})",
    R"({"items": [{"type": "line", "points": [[0, 0], [5, 5]]}, {"type": "bezier", "points": [[0, 0], [1, 1],
        [2, 0], [3, 1]]}, {"type": "polyline", "points": [[1, 1], [2, 2], [3, 1]], "fill": {"pattern": "p.png"},
        "clip": {"rects": [[0, 0, 1, 1], [2, 2, 3, 3]]}},
        {"type": "rectangle", "rect": [-1000000, 0, 1000000, 84.030000000000001], "fill": {"solid": "#123456"}},
        {"type": "ellipse", "rect": [0, 0, 5, 5], "fill": {}, "stroke": {}, "clip": {"ellipse": [1, 2, 3, 4]}},
        {"type": "image", "file": "a/b.png", "rect": [1, 2, 3, 4], "clip": {}}]})",
};

TEST(KeptPages, APageReadBackIsThePageParsedForEveryKindOfItem) {
  KeptPages kept(tesnav::testing::tempFolder("kept-pages"));
  kept.expect(kPages.size() + 1);
  for (size_t i = 0; i < kPages.size(); ++i) ASSERT_TRUE(kept.keep(i, parsed(kPages[i]))) << kPages[i];
  EXPECT_EQ(kPages.size(), kept.kept());
  // Read into pages that held others before, as the printing's runs do.
  PageItems page = parsed(kPages.back());
  for (size_t i = kPages.size(); i-- > 0;) {
    ASSERT_TRUE(kept.read(i, page)) << kPages[i];
    EXPECT_EQ(pageItemsText(parsed(kPages[i])), pageItemsText(page)) << kPages[i];
  }
  // A page never kept is not read back.
  EXPECT_FALSE(kept.read(kPages.size(), page));
  EXPECT_FALSE(kept.read(kPages.size() + 5, page));
}

TEST(KeptPages, APageThatFindsNoRoomOrWhoseBytesAreGoneIsNotReadBack) {
  const PageItems page = parsed(kPages.back());
  PageItems back;
  // No folder to keep a file in.
  KeptPages nowhere("/no/such/folder");
  nowhere.expect(1);
  EXPECT_FALSE(nowhere.keep(0, page));
  EXPECT_FALSE(nowhere.read(0, back));
  // Room for one page, and only one page at all.
  const std::string folder = tesnav::testing::tempFolder("kept-room");
  KeptPages one(folder, 1u << 20, 1);
  one.expect(2);
  EXPECT_TRUE(one.keep(0, page));
  EXPECT_FALSE(one.keep(1, page));
  KeptPages small(folder, one.used() + one.used() / 2);
  small.expect(2);
  EXPECT_TRUE(small.keep(0, page));
  EXPECT_FALSE(small.keep(1, page));
  EXPECT_EQ(1u, small.kept());
  EXPECT_TRUE(small.read(0, back));
  EXPECT_FALSE(small.read(1, back));
  // The file cut short under the kept pages.
  const std::string cut = tesnav::testing::tempFolder("kept-cut");
  KeptPages lost(cut);
  lost.expect(1);
  ASSERT_TRUE(lost.keep(0, page));
  const std::string file = keptFile(cut);
  ASSERT_FALSE(file.empty());
  std::filesystem::resize_file(file, lost.used() - 1);
  EXPECT_FALSE(lost.read(0, back));
  EXPECT_TRUE(back.items().empty());
}

}  // namespace
