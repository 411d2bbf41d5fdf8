// What --dialog-enter types into a dialog a click opens is refused whole,
// with the field's rule, where the field does not take it all: nothing cut
// is kept as though the user had typed it.
#include <gtest/gtest.h>

#include <string>

#include "SheetPages.h"
#include "tesnav/testing/RunProgram.h"

namespace {

const std::string kSheet = TESNAV_SHEET_EXE, kSpool = TESNAV_SPOOL_EXE;

// A caption is named as it reads, the way every tool reads a dialog's and a
// setting's captions alike.
TEST(DialogEntry, ACaptionIsNamedAsItReads) {
  const struct {
    const char16_t *caption, *reads;
  } cases[] = {
      {u"&User ID", u"User ID"},
      {u"ユーザーID(&U)", u"ユーザーID"},
      {u"パスワード(&P) (4から8桁の数字)", u"パスワード (4から8桁の数字)"},
      {u"Print && Hold", u"Print & Hold"},
      {u"(&&)", u"(&)"},
      {u"Copies", u"Copies"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::u16string(c.reads), withoutMnemonics(c.caption));
}

TEST(DialogEntry, AnEntryTheFieldDoesNotTakeIsRefusedWithItsRule) {
  std::string out;
  ASSERT_EQ(0, tesnav::testing::runProgram(kSpool + " add Office --host 10.0.0.5", out)) << out;
  const std::string open =
      kSheet + " Office --page Job --click 'Job Type...' --dialog-enter 'Job Type=Locked Print' --dialog-ok";
  const struct {
    const char* password;
    int status;
    const char* told;
  } cases[] = {
      {"12ab", 2, "--dialog-enter: \"Password (4 to 8 digits)\" takes digits only"},
      {"123456789", 2, "--dialog-enter: \"Password (4 to 8 digits)\" takes at most 8 characters (9 were typed)"},
      {"1234", 0, "applied (result 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    EXPECT_EQ(c.status, tesnav::testing::runProgram(
                            open + " --dialog-enter 'Password (4 to 8 digits)=" + c.password + "'", out))
        << out;
    EXPECT_NE(std::string::npos, out.find(c.told)) << out;
  }
}

}  // namespace
