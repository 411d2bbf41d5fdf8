#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "CriticalSection.h"
#include "FakeCaps.h"
#include "JobInfoFormatter.h"
#include "MediaTypeDB.h"
#include "MetaData.h"
#include "MetadataFixture.h"
#include "MetadataInterface.h"
#include "PaperDB.h"
#include "Printer.h"

namespace {

using metadatatest::ArchiveTest;
using metadatatest::FakeCaps;

class MetadataInterfaceTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    tesnav::testing::writeFile(archive,
                               tesnav::testing::readFile(zipfixture::driverArchivePath()));
    SetCapsDBCreator([this](HMODULE, CriticalSection*, PrinterHandle*, CapsDBDll*, bool,
                            PluginIF*) -> CapsDBIF* {
      auto* caps = new FakeCaps();
      caps->values = {{u"accountid", u"A-17"}, {u"documentsize", u"a4"}};
      caps->attributes = {u"accountid", u"ABC", u"novalue"};
      last = caps;
      ++made;
      return caps;
    });
    auto handle = PrinterHandle::create(u"Metadata Printer", 0);
    printer = std::make_shared<Printer>(std::move(handle), 0);
    metadata = std::make_unique<MetadataInterface>(module, &lock, nullptr, printer, nullptr, nullptr);
  }
  void TearDown() override {
    metadata.reset();
    SetCapsDBCreator(nullptr);
    ArchiveTest::TearDown();
  }
  CriticalSection lock;
  std::shared_ptr<Printer> printer;
  std::unique_ptr<MetadataInterface> metadata;
  FakeCaps* last = nullptr;
  int made = 0;
};

TEST_F(MetadataInterfaceTest, AttributesOnlyAndCaseSensitive) {
  JobInfoFormatter formatter;
  EXPECT_FALSE(metadata->appendAttributeValues(&formatter));  // nothing made yet
  EXPECT_EQ(0, made);

  EXPECT_EQ(u"A-17", metadata->getAttributeValue(u"accountid"));
  EXPECT_EQ(u"", metadata->getAttributeValue(u"documentsize"));  // a feature, not an attribute
  EXPECT_EQ(u"", metadata->getAttributeValue(u"abc"));
  EXPECT_TRUE(metadata->appendAttributeValues(&formatter));
  std::string text;
  ASSERT_TRUE(formatter.format(text));
  EXPECT_NE(std::string::npos, text.find("accountid"));
  EXPECT_EQ(std::string::npos, text.find("novalue"));  // no value: left out
  EXPECT_EQ(1, last->attributeListCalls);               // the list is kept
  EXPECT_EQ(0, last->outstanding);
  EXPECT_FALSE(metadata->appendAttributeValues(nullptr));
}

TEST_F(MetadataInterfaceTest, PaperAndMediaThroughTheValidationMetadata) {
  PaperDB* paper = metadata->getPaperDB();
  ASSERT_NE(nullptr, paper);
  EXPECT_EQ(paper, metadata->getPaperDB());
  int32_t pair[2] = {0, 0};
  EXPECT_TRUE(paper->getPaperSizeByName(pair, u"a3", 0, 0));
  EXPECT_EQ(4200, pair[1]);
  MediaTypeDB* media = metadata->getMediaTypeDB();
  ASSERT_NE(nullptr, media);
  EXPECT_EQ(std::u16string(u"PLAIN"), media->getJobCommand(u"plain"));
  EXPECT_EQ(1, made);
  // no plug-ins configured: no folder
  EXPECT_EQ(nullptr, metadata->getPluginFolder());
}

TEST_F(MetadataInterfaceTest, WithoutAClientEverythingFailsSoftly) {
  SetCapsDBCreator([](HMODULE, CriticalSection*, PrinterHandle*, CapsDBDll*, bool,
                      PluginIF*) -> CapsDBIF* { return nullptr; });
  MetadataInterface bare(module, &lock, nullptr, printer, nullptr, nullptr);
  EXPECT_EQ(u"", bare.getAttributeValue(u"accountid"));
  EXPECT_EQ(nullptr, bare.getMediaTypeDB());
  EXPECT_FALSE(bare.validateDevmode(nullptr, nullptr));
}

}  // namespace
