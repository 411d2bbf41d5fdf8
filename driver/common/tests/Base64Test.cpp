/*
 * Checks Base64 encoding and decoding with fixed vectors, with loosely ended or invalid text, and
 * by round trips over binary data.
 */
#include "Base64.h"

#include <gtest/gtest.h>

namespace {

TEST(Base64, Rfc4648Vectors) {
  const struct {
    const char* plain;
    const char* encoded;
  } vectors[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"},
                 {"abc", "YWJj"},
                 {"A", "QQ=="},
                 {"AB", "QUI="}};
  for (const auto& v : vectors) {
    EXPECT_EQ(Base64EncodeText(v.plain), v.encoded);
    EXPECT_EQ(Base64DecodeText(v.encoded), v.plain);
  }
}

TEST(Base64, LenientEndStrictAlphabet) {
  EXPECT_EQ(Base64DecodeText("QQ"), "A");          // no padding needed
  EXPECT_EQ(Base64DecodeText("QQ}garbage"), "A");  // "}" ends the data
  // Nothing after the padding is checked, not even characters outside the alphabet.
  EXPECT_EQ(Base64DecodeText("QQ==!!"), "A");
  EXPECT_EQ(Base64DecodeText("Q"), "");  // a single leftover character gives nothing

  // Filled beforehand, so that a failed decode which cleared or partly wrote the output would
  // show.
  std::vector<uint8_t> out{1, 2, 3};
  for (const char* bad : {"QQ\n==", "Q Q==", "QQ-=", "QQ_=", "\xC3\xA9QQ"}) {
    EXPECT_FALSE(Base64Decode(bad, out)) << bad;
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));  // untouched on failure
  }
  // Empty text is valid input: it succeeds and replaces the earlier contents with nothing.
  EXPECT_TRUE(Base64Decode("", out));
  EXPECT_TRUE(out.empty());
}

TEST(Base64, RoundTripOfEveryByte) {
  std::vector<uint8_t> all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
  // With this extra zero there are 257 bytes. Dropping 0 to 4 of them gives lengths 257 down to
  // 253, which covers all three remainders modulo 3 and so each form of padding.
  all.push_back(0);
  for (size_t n = 0; n < 5; ++n) {
    std::vector<uint8_t> input(all.begin(), all.end() - static_cast<std::ptrdiff_t>(n));
    std::vector<uint8_t> decoded;
    const std::string text = Base64Encode(input);
    // For 257 bytes: (257 + 2) / 3 = 86 groups, times 4 = 344 characters.
    EXPECT_EQ(text.size(), (input.size() + 2) / 3 * 4);
    ASSERT_TRUE(Base64Decode(text, decoded));
    EXPECT_EQ(decoded, input);
  }
}

}  // namespace
