// A session's settings stream written over a store another session wrote
// since: what the session changed wins, what it left stays as the store has it.
#include <gtest/gtest.h>

#include <json/json.h>

#include <map>
#include <string>
#include <vector>

#include "PackedBlob.h"
#include "StreamMerge.h"

namespace {

using Members = std::map<std::string, std::string>;

// Both containers keep names sorted, so equal members give equal bytes whatever order they were
// listed in. The second test relies on this when it compares packed streams directly.
std::vector<uint8_t> pack(const Members& members) {
  Json::Value root(Json::objectValue);
  for (const auto& [name, value] : members) root[name] = value;
  const std::string text = Json::FastWriter().write(root);
  std::vector<uint8_t> out;
  CompressWithLengthPrefix(text.data(), text.size(), &out);
  return out;
}

// A stream that cannot be unpacked or parsed gives an empty map, which then fails the comparison
// in the test.
Members unpack(const std::vector<uint8_t>& packed) {
  std::vector<uint8_t> text;
  Json::Value root;
  Members members;
  if (!DecompressVectorWithLengthPrefix(packed, &text) ||
      !Json::Reader().parse(std::string(text.begin(), text.end()), root))
    return members;
  for (const std::string& name : root.getMemberNames()) members[name] = root[name].asString();
  return members;
}

TEST(StreamMerge, TheSessionsChangesGoOverWhatAnotherSessionStored) {
  // The merge compares loaded with written to find the session's changes. usercode is the same in
  // both, so the store's 2222 stays; username went from bob to alice and beats carol; userid was
  // emptied, which counts as a change; billingcode is new; loginusername is known to the store
  // alone and is kept.
  const Members loaded{{"usercode", "1111"}, {"username", "bob"}, {"userid", "u1"}};
  const Members written{{"usercode", "1111"}, {"username", "alice"}, {"userid", ""}, {"billingcode", "77"}};
  const Members current{{"usercode", "2222"}, {"username", "carol"}, {"userid", "u1"}, {"loginusername", "dan"}};
  EXPECT_EQ((Members{{"usercode", "2222"},
                     {"username", "alice"},
                     {"userid", ""},
                     {"billingcode", "77"},
                     {"loginusername", "dan"}}),
            unpack(MergeStreamChanges(pack(loaded), pack(written), pack(current))));
}

TEST(StreamMerge, WithNothingToMergeOverTheWrittenStreamStands) {
  const std::vector<uint8_t> loaded = pack({{"usercode", "1111"}}), written = pack({{"usercode", "3333"}});
  const std::vector<uint8_t> garbage{1, 2, 3, 4, 5};
  struct Case {
    const char* what;
    std::vector<uint8_t> loaded, current;
  } cases[] = {
      {"nothing loaded", {}, pack({{"usercode", "2222"}})},
      {"the store empty", loaded, {}},
      {"the store unchanged", loaded, loaded},
      {"the store unreadable", loaded, garbage},
      {"the loaded stream unreadable", garbage, pack({{"usercode", "2222"}})},
  };
  // The bytes are compared, not the members: the result must be the written stream itself, still
  // with 3333.
  for (const Case& c : cases) EXPECT_EQ(written, MergeStreamChanges(c.loaded, written, c.current)) << c.what;
}

}  // namespace
