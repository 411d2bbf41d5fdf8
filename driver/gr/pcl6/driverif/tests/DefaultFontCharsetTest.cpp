// The character set of a device's default font: that of the user's language,
// which is the interface language where two or more interface languages are
// installed and the user's default language otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Pdev.h"
#include "PublicDevmodeSetting.h"
#include "tesnav/CodePage.h"

namespace {

// The installed interface languages and the user's locale for one test,
// put back as they were at its end.
class Languages {
 public:
  Languages() {
    const char* kept = std::getenv("TESNAV_LCID");
    if (kept) kept_ = kept;
    hadLocale_ = kept != nullptr;
  }
  ~Languages() {
    tesnav::setUiLanguages({});
    if (hadLocale_)
      setenv("TESNAV_LCID", kept_.c_str(), 1);
    else
      unsetenv("TESNAV_LCID");
  }
  // The default font's character set of a device enabled with them.
  BYTE charset(const std::vector<uint16_t>& installed, uint16_t userLanguage) {
    tesnav::setUiLanguages(installed);
    setenv("TESNAV_LCID", std::to_string(userLanguage).c_str(), 1);
    PublicDevmodeSetting setting(nullptr, {}, nullptr);
    GDIINFO gdi{};
    DEVINFO dev{};
    HPALETTE palette = nullptr;
    EXPECT_TRUE(PdevController(nullptr, &setting).enablePDEV(nullptr, nullptr, &gdi, &dev, palette));
    if (palette) EngDeletePalette(palette);
    return dev.lfDefaultFont.lfCharSet;
  }

 private:
  std::string kept_;
  bool hadLocale_ = false;
};

}  // namespace

TEST(DefaultFontCharset, EveryLanguageOfTheTableAsTheInterfaceLanguage) {
  const struct {
    BYTE charset;
    std::vector<uint16_t> languages;
  } rows[] = {
      {178,
       {0x0401, 0x0801, 0x0C01, 0x1001, 0x1401, 0x1801, 0x1C01, 0x2001, 0x2401, 0x2801, 0x2C01, 0x3001, 0x3401, 0x3801,
        0x3C01, 0x4001}},
      {238, {0x0402, 0x0405, 0x040E, 0x0415, 0x0418, 0x041B, 0x0422, 0x0423, 0x0818}},
      {136, {0x0404, 0x0C04, 0x1404}},
      {134, {0x0804, 0x1004}},
      {161, {0x0408}},
      {177, {0x040D}},
      {128, {0x0411}},
      {129, {0x0412}},
      {204, {0x0419, 0x0819}},
      {222, {0x041E}},
      {162, {0x041F}},
      {186, {0x0426, 0x0427}},
      {163, {0x042A}},
      // Any other language: ANSI.
      {0, {0x0409, 0x0407, 0x0C0A, 0x0403, 0x0424}},
  };
  Languages languages;
  for (const auto& row : rows)
    for (uint16_t language : row.languages)
      EXPECT_EQ(languages.charset({language, 0x0409}, 0x0409), row.charset) << std::hex << language;
}

TEST(DefaultFontCharset, TheInterfaceLanguageCountsOnlyWithTwoInstalled) {
  const struct {
    std::vector<uint16_t> installed;  // the first the user's interface language
    uint16_t userLanguage;
    BYTE charset;
  } cases[] = {
      {{0x0411, 0x0409}, 0x0409, 128},                         // two installed: the interface language
      {{0x0409, 0x0411}, 0x0411, 0},   {{0x0411}, 0x0409, 0},  // one installed: the user's default language
      {{0x0409}, 0x0411, 128},         {{0x0412, 0x0411, 0x0409}, 0x0409, 129},
  };
  Languages languages;
  for (const auto& c : cases)
    EXPECT_EQ(languages.charset(c.installed, c.userLanguage), c.charset)
        << std::hex << c.installed.front() << " of " << c.installed.size() << ", user " << c.userLanguage;
}
