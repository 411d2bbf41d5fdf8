// The settings text of a job command as the handle reads it: the same map
// as the whole document gives, whichever road the text takes.
#include <gtest/gtest.h>
#include <json/json.h>

#include "JobTicketHandle.h"
#include "JsonHelper.h"
#include "StringUtil.h"

namespace {

// What the document reader makes of the text: false when it refuses it.
bool documentSettings(const char* text, JobSettingsMap& settings) {
  Json::Value root;
  std::string errors;
  if (!JsonParseText(text, root, errors)) return false;
  for (auto& member : JsonGetMemberStrings(root)) settings.emplace(std::move(member.first), std::move(member.second));
  return true;
}

}  // namespace

TEST(JobSettingsText, EveryTextGivesTheSettingsOfItsWholeDocument) {
  const char* texts[] = {
      R"({"copies":"1","duplex":"none","jobname":"Print road text-1"})",
      R"({"b":"2","a":"1","a":"3"})",                      // out of order, a name twice
      R"({"name":"caf\u00e9 \ud83d\ude00","tab":"a\tb"})",  // escapes and a surrogate pair
      R"({"cut":"ab\u0000cd"})",                           // a zero inside a value
      "{\"jobname\":\"\xe6\x97\xa5\xe6\x9c\xac\"}",        // UTF-8 text
      R"({"copies":1,"duplex":"none"})",                   // a number reads as ""
      R"({"nested":{"a":"b"},"flag":true,"none":null})",
      R"({/* a comment */ "copies":"1"})",
      R"({})",
      R"([])",
      R"("text")",
      R"({"copies":"1",})",
      R"({"copies":"1")",
      "",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    JobSettingsMap read, whole;
    JobTicketHandle handle;
    const bool readOk = handle.parseSettings(text, read);
    EXPECT_EQ(readOk, documentSettings(text, whole));
    EXPECT_EQ(read, whole);
  }
  JobSettingsMap none;
  EXPECT_FALSE(JobTicketHandle().parseSettings(nullptr, none));
}
