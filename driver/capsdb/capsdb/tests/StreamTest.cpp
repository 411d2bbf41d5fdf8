/*
 * Checks the byte format that rules are stored in, from single fields up to packed buffers and
 * whole condition sets. Most tests write through a StreamWriter into a Bytes buffer and read it
 * back with a StreamReader, whose isShort tells that a read ran out of data. The reader refuses a
 * field that ends exactly at the end of the buffer, so data meant to read back whole gets one
 * extra zero byte.
 */
#include <gtest/gtest.h>

#include "ByteStream.h"
#include "Conditions.h"
#include "ItemTable.h"

using namespace capsdb;

TEST(StreamReader, FieldIsReadOnlyWhenAByteFollowsIt) {
  Bytes b;
  StreamWriter w(b);
  w.putI32(7);
  w.putI32(9);  // ends exactly at the end of the buffer
  StreamReader r(b);
  int32_t a = 0, c = -1;
  EXPECT_TRUE(r.getI32(a));
  EXPECT_EQ(a, 7);
  // The second field would take bytes 4 to 7 of 8, so no byte follows it and the position stays at
  // 4.
  EXPECT_FALSE(r.getI32(c));
  EXPECT_EQ(c, -1);  // keeps its previous value
  EXPECT_EQ(r.position(), 4u);
  EXPECT_TRUE(r.isShort());
}

TEST(StreamReader, TextsRoundTripAndStopAtTheirNul) {
  Bytes b;
  StreamWriter w(b);
  w.putText(u"duplex");
  w.putText(u"");
  w.putU8(0);
  // The length prefix counts bytes including the NUL: "duplex" is 7 units, so 14 bytes, and the
  // empty text still takes 4 + 2.
  ASSERT_EQ(b.size(), 4u + 14 + 4 + 2 + 1);
  EXPECT_EQ(b[0], 14);
  StreamReader r(b);
  Text t1 = u"x", t2 = u"x";
  EXPECT_TRUE(r.getText(t1));
  EXPECT_TRUE(r.getText(t2));
  EXPECT_EQ(t1, u"duplex");
  EXPECT_EQ(t2, u"");
}

TEST(StreamReader, HostileCountsAndSizesAreBoundedByTheBytesLeft) {
  Bytes b = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4, 5};
  StreamReader r(b);
  int32_t n = 1;
  // The count reads as 0x7FFFFFFF with five bytes left. Unlike getI32, a failed getCount
  // overwrites its output, here 1 with 0.
  EXPECT_FALSE(r.getCount(n, 4));
  EXPECT_EQ(n, 0);
  StreamReader t(b);
  Text text;
  EXPECT_FALSE(t.getText(text));  // a byte count far beyond the buffer
  EXPECT_TRUE(t.isShort());
}

TEST(PackedBlob, RoundTripAndCorruptInput) {
  Bytes plain(5000, 0x41), packed, back;
  ASSERT_TRUE(packBlob(plain, packed));
  ASSERT_TRUE(unpackBlob(packed, back));
  EXPECT_EQ(back, plain);

  Bytes liar = packed;
  liar[0] = 0xFF, liar[1] = 0xFF, liar[2] = 0xFF, liar[3] = 0xFF;  // 4 GiB declared
  EXPECT_FALSE(unpackBlob(liar, back));
  // The declared size must equal the unpacked size exactly, not just be large enough.
  Bytes wrongSize = packed;
  wrongSize[0] ^= 1;
  EXPECT_FALSE(unpackBlob(wrongSize, back));
  Bytes truncated(packed.begin(), packed.begin() + packed.size() / 2);
  EXPECT_FALSE(unpackBlob(truncated, back));
  // Three bytes cannot hold even the four-byte size.
  EXPECT_FALSE(unpackBlob(Bytes{1, 0, 0}, back));
}

TEST(ConditionSetRecord, RoundTripKeepsEveryField) {
  ItemTable table;
  ConditionList conditions;
  conditions.push_back(std::make_unique<ConditionExpression>(&table, u"slipsheet", u"is", u"nothing"));
  ConditionSet rule(&table, ValueText(u"off"), ValueText(), std::move(conditions));
  rule.evaluate();  // no item: "is nothing" holds and sets the matched texts
  Bytes b;
  StreamWriter w(b);
  rule.serialize(w);
  w.putU8(0);
  StreamReader r(b);
  // The copy is never evaluated, so its held result and matched texts can only come from the
  // record.
  auto back = ConditionSet::read(r, &table);
  EXPECT_FALSE(r.isShort());
  EXPECT_TRUE(back->hasFixValue());
  EXPECT_EQ(back->fixValue().getText(), u"off");
  EXPECT_FALSE(back->hasHiddenValue());
  EXPECT_TRUE(back->hasHeld());
  ASSERT_EQ(back->conditions().size(), 1u);
  EXPECT_EQ(back->conditions()[0]->matchedName(), u"slipsheet");
  EXPECT_EQ(back->conditions()[0]->matchedValue(), u"nothing");
  EXPECT_EQ(back->conditions()[0]->op(), u"is");
}

TEST(ConditionSetRecord, FixValueStoredWithFlagZeroReadsBackEmptyAndTruncationClearsFlags) {
  Bytes b;
  StreamWriter w(b);
  // A flag of 0 is still followed by its text, which the reader must step over to reach the hidden
  // flag and "yes".
  w.putU8(0);
  w.putText(u"stale");
  w.putU8(1);
  w.putText(u"yes");
  w.putI32(0);
  w.putU8(1);
  w.putU8(0);
  StreamReader r(b);
  auto rule = ConditionSet::read(r, nullptr);
  EXPECT_FALSE(rule->hasFixValue());
  EXPECT_EQ(rule->fixValue().getText(), u"");
  EXPECT_TRUE(rule->isHiddenYes());

  // Keeps the first flag and two of the four length bytes.
  Bytes cut(b.begin(), b.begin() + 3);
  StreamReader rc(cut);
  auto partial = ConditionSet::read(rc, nullptr);
  EXPECT_TRUE(rc.isShort());
  EXPECT_FALSE(partial->hasFixValue());
  EXPECT_FALSE(partial->hasHiddenValue());
  EXPECT_FALSE(partial->hasHeld());
}
