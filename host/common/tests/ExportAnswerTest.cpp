// A printer interface export's text read into the room offered first, and
// asked for again only when the export says that room is too small.
#include <gtest/gtest.h>

#include <string>

#include "ExportAnswer.h"

namespace {

using tesnav::host::AnsweredText;

// An export answering `answer` as the printer interface's do; counts its calls.
struct FakeExport {
  std::u16string answer;
  bool refuses = false;
  int calls = 0;
  BOOL operator()(char16_t* out, DWORD capacity, DWORD* needed) {
    ++calls;
    if (refuses) return FALSE;
    const DWORD size = static_cast<DWORD>(answer.size() + 1);
    *needed = size;
    if (!out || capacity < size) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    answer.copy(out, answer.size());
    out[answer.size()] = u'\0';
    return TRUE;
  }
};

TEST(ExportAnswer, AskedOnceWhereTheAnswerFitsAndAgainOnlyWhenTooSmall) {
  const struct {
    DWORD room;
    DWORD answerLength;
    int calls;
  } cases[] = {{64, 10, 1}, {11, 10, 1}, {10, 10, 2}, {0, 10, 2}, {8, 5000, 2}, {4, 0, 1}};
  for (const auto& c : cases) {
    FakeExport fake{std::u16string(c.answerLength, u'x')};
    std::u16string text = u"old";
    EXPECT_TRUE(AnsweredText(std::ref(fake), c.room, text)) << c.room << " " << c.answerLength;
    EXPECT_EQ(fake.answer, text) << c.room << " " << c.answerLength;
    EXPECT_EQ(c.calls, fake.calls) << c.room << " " << c.answerLength;
  }
}

TEST(ExportAnswer, ARefusalIsAskedOnceAndFails) {
  FakeExport fake{u"[]", true};
  std::u16string text;
  EXPECT_FALSE(AnsweredText(std::ref(fake), 64, text));
  EXPECT_EQ(1, fake.calls);
}

}  // namespace
