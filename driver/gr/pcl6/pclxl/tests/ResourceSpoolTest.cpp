#include <gtest/gtest.h>

#include "ResourceSpool.h"
#include "SpoolFile.h"

namespace {

class SpoolTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(ResourceSpool::create(&spool), 1); }
  void TearDown() override { ResourceSpool::destroy(spool); }
  std::unique_ptr<SpooledResource> data(const std::string& name, int32_t type = 2) {
    return SpooledResource::create(spool, type, name);
  }
  ResourceSpool* spool = nullptr;
};

TEST_F(SpoolTest, NamesSharingABucketStayApart) {
  const uint8_t one[] = {1}, two[] = {2, 2};
  ASSERT_TRUE(data("ab")->write(one, 1, 1, 2));
  ASSERT_TRUE(data("ba")->write(two, 2, 1, 2));
  EXPECT_EQ(data("ab")->read(nullptr, 0), 1);
  EXPECT_EQ(data("ba")->read(nullptr, 0), 2);
  // A rewrite keeps only the second content.
  const uint8_t three[] = {7, 8, 9};
  ASSERT_TRUE(data("ab")->write(three, 3, 1, 2));
  std::vector<uint8_t> all;
  ASSERT_TRUE(data("ab")->readAll(all));
  EXPECT_EQ(all, (std::vector<uint8_t>{7, 8, 9}));
  EXPECT_EQ(data("nosuch")->read(nullptr, 0), 0);
  EXPECT_EQ(data("x", 3)->write(one, 1, 1, 2), true);
  EXPECT_EQ(data("x", 3)->read(nullptr, 0), -1);
  EXPECT_FALSE(data("x", 3)->readAll(all));
}

TEST_F(SpoolTest, BeginFlagsStatesAndReaders) {
  EXPECT_EQ(RS_BeginResource(spool, "p", 0, 0, 2), nullptr);
  EXPECT_EQ(RS_BeginResource(spool, "", 2, 0, 0), nullptr);
  EXPECT_EQ(RS_BeginResource(spool, "t1", 1, 0, 0), nullptr);
  SpoolResource* r = RS_BeginResource(spool, "d", 2, 1, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(RS_BeginResource(spool, "d", 2, 1, 2), r);
  // Never closed: cannot be opened.
  EXPECT_EQ(RS_OpenResource(spool, 1, "d"), nullptr);
  r->state = 2;
  const uint8_t bytes[] = {1, 2, 3, 4};
  ASSERT_EQ(RS_RegistFontData(r, bytes, 4), 1);
  ASSERT_EQ(ResourceSpool::closeResource(spool, r, 2), 1);
  EXPECT_EQ(ResourceSpool::closeResource(spool, r, 2), 0);
  SpoolResource* copy = RS_OpenResource(spool, 1, "d");
  ASSERT_NE(copy, nullptr);
  // A second reader of the same store is refused rather than shared.
  EXPECT_EQ(RS_OpenResource(spool, 1, "d"), nullptr);
  uint8_t out[4];
  EXPECT_EQ(ResourceSpool::readBytes(copy, 3, out), 3);
  EXPECT_EQ(ResourceSpool::readBytes(copy, 2, out), -1);
  EXPECT_EQ(ResourceSpool::closeReader(copy), 1);
  copy = RS_OpenResource(spool, 1, "d");
  ASSERT_NE(copy, nullptr);
  // Purging at the end of a page while a reader is open keeps its store alive.
  ResourceSpool::purge(spool, 1);
  EXPECT_EQ(ResourceSpool::readBytes(copy, 4, out), 4);
  EXPECT_EQ(ResourceSpool::closeReader(copy), 1);
  EXPECT_EQ(RS_OpenResource(spool, 1, "d"), nullptr);
}

TEST_F(SpoolTest, PatternRowsAndLifetimes) {
  const struct {
    uint32_t width;
    int32_t depth, space, pad, mapping;
    int32_t row;
  } rows[] = {{10, 1, 0, 4, 0, 4}, {5, 4, 3, 0, 0, 20}, {5, 4, 1, 0, 0, 15}, {5, 4, 1, 0, 1, 5}, {3, 3, 0, 0, 0, 2}};
  for (const auto& c : rows) {
    SpoolResource* r = RS_BeginResource(spool, "pat", 0, 0, 0);
    ASSERT_EQ(ResourceSpool::beginPattern(r, c.width, 2, c.mapping, c.depth, c.space, c.pad), 1);
    std::vector<uint8_t> bytes(64, 1);
    EXPECT_EQ(ResourceSpool::addPatternData(r, 0, 0, 4, bytes.data()), 0);
    ASSERT_EQ(ResourceSpool::addPatternData(r, 0, 2, 64, bytes.data()), 1);
    ASSERT_EQ(ResourceSpool::closeResource(spool, r, 0), 1);
    SpoolResource* copy = RS_OpenResource(spool, 0, "pat");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ResourceSpool::patternRowBytes(copy), c.row);
    EXPECT_EQ(ResourceSpool::readBytes(copy, 1, bytes.data()), -1);
    EXPECT_EQ(ResourceSpool::readPatternBytes(copy, 64, bytes.data()), 64);
    ResourceSpool::closeReader(copy);
  }
  const uint8_t b[] = {1};
  ASSERT_TRUE(data("font", 2)->write(b, 1, 1, 2));
  ASSERT_TRUE(data("page", 2)->write(b, 1, 1, 1));
  ResourceSpool::purge(spool, 1);
  EXPECT_EQ(data("font")->read(nullptr, 0), 1);
  EXPECT_EQ(data("page")->read(nullptr, 0), 0);
  EXPECT_EQ(RS_OpenResource(spool, 0, "pat"), nullptr);
}

TEST_F(SpoolTest, APagePurgeTakesThePagesResourcesAndKeepsTheJobs) {
  auto pattern = [&](const std::string& name, int32_t lifetime) {
    SpoolResource* r = RS_BeginResource(spool, name, 0, lifetime, 0);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(ResourceSpool::beginPattern(r, 1, 1, 0, 4, 0, 0), 1);
    const uint8_t byte = 7;
    ASSERT_EQ(ResourceSpool::addPatternData(r, 0, 1, 1, &byte), 1);
    ASSERT_EQ(ResourceSpool::closeResource(spool, r, 0), 1);
  };
  auto present = [&](int32_t kind, const std::string& name) {
    SpoolResource* copy = RS_OpenResource(spool, kind, name);
    const bool found = copy != nullptr;
    if (copy) {
      ResourceSpool::closeReader(copy);
    }
    return found;
  };
  for (int i = 0; i < 500; ++i) {
    pattern("job" + std::to_string(i), 2);
  }
  // A page pattern replaced twice under its name, another removed by name
  // before the page ends: each leaves the page's list with its record.
  pattern("page", 1);
  pattern("page", 1);
  pattern("page", 0);
  pattern("gone", 1);
  EXPECT_TRUE(ResourceSpool::removeResource(spool, 0, "gone"));
  EXPECT_FALSE(ResourceSpool::removeResource(spool, 0, "gone"));
  pattern("kept", 2);
  pattern("kept", 1);  // now a page resource
  ResourceSpool::purge(spool, 1);
  EXPECT_FALSE(present(0, "page"));
  EXPECT_FALSE(present(0, "kept"));
  EXPECT_TRUE(present(0, "job0"));
  EXPECT_TRUE(present(0, "job499"));
  // Scope 0 leaves class 1.
  pattern("one", 1);
  pattern("zero", 0);
  ResourceSpool::purge(spool, 0);
  EXPECT_TRUE(present(0, "one"));
  EXPECT_FALSE(present(0, "zero"));
  ResourceSpool::purge(spool, 2);
  EXPECT_FALSE(present(0, "job0"));
  EXPECT_FALSE(present(0, "one"));
}

// Large data blocks wait in the spool's file and read back whole, also in
// pieces across the ends of blocks and from any byte on; small ones and
// the rewrite of a name keep their own bytes.
TEST_F(SpoolTest, LargeBlocksReadBackFromTheSpoolsFile) {
  std::vector<uint8_t> big(SpoolFile::kBlockBytes + 5), other(3 * SpoolFile::kBlockBytes);
  for (size_t i = 0; i < other.size(); ++i) {
    other[i] = uint8_t(i * 31 + i / 251);
    if (i < big.size()) big[i] = uint8_t(i * 7);
  }
  const uint8_t small[] = {4, 5, 6};
  ASSERT_TRUE(data("big")->write(big.data(), uint32_t(big.size()), 1, 2));
  ASSERT_TRUE(data("small")->write(small, 3, 1, 2));
  ASSERT_TRUE(data("other")->write(other.data(), uint32_t(other.size()), 1, 2));
  EXPECT_EQ(data("big")->read(nullptr, 0), int64_t(big.size()));
  std::vector<uint8_t> all;
  ASSERT_TRUE(data("other")->readAll(all));
  EXPECT_EQ(all, other);
  std::vector<uint8_t> part(100);
  ASSERT_EQ(data("big")->read(part.data(), 100), 100);
  EXPECT_EQ(part, std::vector<uint8_t>(big.begin(), big.begin() + 100));
  ASSERT_TRUE(data("small")->readAll(all));
  EXPECT_EQ(all, (std::vector<uint8_t>{4, 5, 6}));

  // A pattern-sized block of two resources read as one run across blocks.
  SpoolResource* r = RS_BeginResource(spool, "two", 2, 2, 0);
  ASSERT_NE(r, nullptr);
  r->state = 2;
  ASSERT_EQ(RS_RegistFontData(r, big.data(), uint32_t(big.size())), 1);
  ASSERT_EQ(RS_RegistFontData(r, small, 3), 1);
  ASSERT_EQ(ResourceSpool::closeResource(spool, r, 2), 1);
  ASSERT_TRUE(data("two")->readAll(all));
  std::vector<uint8_t> both(big);
  both.insert(both.end(), small, small + 3);
  EXPECT_EQ(all, both);
  // Read from a byte on: across the end of the file's block, to the end.
  ASSERT_EQ(data("two")->read(part.data(), 7, big.size() - 4), 7);
  EXPECT_EQ(std::vector<uint8_t>(part.begin(), part.begin() + 7), std::vector<uint8_t>(both.end() - 7, both.end()));
  ASSERT_EQ(data("other")->read(part.data(), 100, 2 * SpoolFile::kBlockBytes + 9), 100);
  EXPECT_EQ(part, std::vector<uint8_t>(other.begin() + 2 * SpoolFile::kBlockBytes + 9,
                                       other.begin() + 2 * SpoolFile::kBlockBytes + 109));
  EXPECT_EQ(data("two")->read(part.data(), 8, big.size() - 4), -1);  // past the end
  EXPECT_EQ(data("two")->read(part.data(), 1, both.size() + 1), -1);

  ASSERT_TRUE(data("big")->write(small, 3, 1, 2));  // the rewrite replaces the file's block
  ASSERT_TRUE(data("big")->readAll(all));
  EXPECT_EQ(all, (std::vector<uint8_t>{4, 5, 6}));
}

// The file holds what waits: it empties when its last block is released,
// and later blocks start again at its beginning.
TEST(SpoolFileTest, EmptiesWhenNoBlockIsLeft) {
  SpoolFile file;
  std::vector<uint8_t> a(SpoolFile::kBlockBytes, 1), b(SpoolFile::kBlockBytes, 2), got(SpoolFile::kBlockBytes);
  uint64_t at = 99;
  ASSERT_TRUE(file.put(a.data(), uint32_t(a.size()), at));
  EXPECT_EQ(at, 0u);
  ASSERT_TRUE(file.put(b.data(), uint32_t(b.size()), at));
  EXPECT_EQ(at, a.size());
  ASSERT_TRUE(file.get(at, got.data(), uint32_t(got.size())));
  EXPECT_EQ(got, b);
  EXPECT_FALSE(file.get(at + 1, got.data(), uint32_t(got.size())));  // past the end
  file.release();
  EXPECT_EQ(file.size(), a.size() + b.size());
  file.release();
  EXPECT_EQ(file.size(), 0u);
  ASSERT_TRUE(file.put(b.data(), uint32_t(b.size()), at));
  EXPECT_EQ(at, 0u);
  ASSERT_TRUE(file.get(0, got.data(), uint32_t(got.size())));
  EXPECT_EQ(got, b);
}

}  // namespace
