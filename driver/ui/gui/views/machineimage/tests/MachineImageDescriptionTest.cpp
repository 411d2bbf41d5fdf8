/*
 * Tests how a machine-image archive is read into unit descriptions and how these answer queries.
 * Small archives are written to a temporary folder: modelinfo.json maps a model to a group, the
 * group's bmpinfo folder holds one JSON document per unit, and bmpdata holds the pictures. The
 * loading tests vary which files exist or are readable; the query tests share one set of documents
 * that mixes valid and malformed entries.
 */
#include <gtest/gtest.h>

#include "MachineImageDescription.h"
#include "MachineImageTestSupport.h"

namespace {

using namespace machineimage_test;

// Both models lead to group G1, the default group of withPictures().
const std::string kModelInfo = R"({"modelinfo": [{"modelgroup": "G1", "modelname": ["Model A", "Model B"]}]})";
const std::string kPicture = text(solidBmp(2, 2, RGB(1, 2, 3)));

// The folder must stay declared before the archive, whose initializer uses it.
struct Files {
  std::string folder = tempFolder();
  // An archive without entries, for tests that need no tray pictures.
  std::u16string archive = writeZip(folder, "archive.cfz", {});

  std::u16string machineImage(const ZipEntries& entries) { return writeZip(folder, "mi.cfz", entries); }
  std::shared_ptr<MachineImageDescription> load(const ZipEntries& entries, const std::u16string& model = u"Model A") {
    return MachineImageDescription::create(machineImage(entries), archive, model);
  }
};

// Builds one unit document whose picture is named after the unit, which is the name withPictures()
// stores it under. The extra members are inserted as raw JSON, without a leading comma.
std::string unit(const std::string& name, const std::string& type, const std::string& more = "") {
  return R"({"option_name": ")" + name + R"(", "machine_type": ")" + type + R"(", "bmp_name": ")" + name + R"(.bmp")" +
         (more.empty() ? "" : ", " + more) + "}";
}

// Takes the entries by value, so a caller can extend one list in several ways and keep the
// original.
ZipEntries withPictures(ZipEntries entries, const std::vector<std::string>& names, const std::string& group = "G1") {
  for (const auto& name : names) entries.push_back({group + "/bmpdata/" + name + ".bmp", kPicture});
  return entries;
}

std::vector<std::u16string> names(const MachineImageDescription& d) { return d.unitNamesOfType(u"all_option_type"); }

TEST(MachineImageDescriptionLoading, TakesTheGroupOfTheFirstEntryThatNamesTheModelExactly) {
  // Model A stands under G2 before it stands under G1, so the unit of G2 is the expected one.
  const std::string info = R"({"modelinfo": [
      {"modelgroup": "", "modelname": ["Model A"]},
      {"modelgroup": "G2", "modelname": ["Other", "Model A"]},
      {"modelgroup": "G1", "modelname": ["Model A"]}]})";
  // Both groups get a complete unit with its picture, so the result depends on the chosen group
  // and not on a picture that is absent.
  ZipEntries entries = withPictures({{"modelinfo.json", info},
                                     {"G1/bmpinfo/one.json", unit("one", "base_machine")},
                                     {"G2/bmpinfo/two.json", unit("two", "base_machine")}},
                                    {"one"});
  entries = withPictures(entries, {"two"}, "G2");
  Files files;
  EXPECT_EQ(names(*files.load(entries)), std::vector<std::u16string>{u"two"});
  // A name in other case, or only the beginning of a name, finds no group and so no units.
  EXPECT_TRUE(names(*files.load(entries, u"model a")).empty());
  EXPECT_TRUE(names(*files.load(entries, u"Model")).empty());
}

TEST(MachineImageDescriptionLoading, TakesOnlyTheUnitDocumentsOfTheGroupsOwnFolder) {
  // All five pictures are stored in G1, so a unit left out is left out because of its document's
  // path. "readme.json.txt" is accepted although .json is not at its end, "upper.JSON" is not, and
  // neither are the folders "XG1" and "old/G1".
  ZipEntries entries = withPictures({{"modelinfo.json", kModelInfo},
                                     {"G1/bmpinfo/base.json", unit("base", "base_machine")},
                                     {"G1/bmpinfo/readme.json.txt", unit("readme", "left_option")},
                                     {"G1/bmpinfo/upper.JSON", unit("upper", "left_option")},
                                     {"XG1/bmpinfo/foreign.json", unit("foreign", "left_option")},
                                     {"old/G1/bmpinfo/nested.json", unit("nested", "left_option")}},
                                    {"base", "readme", "upper", "foreign", "nested"});
  Files files;
  // Built directly instead of through create(), so that the result of load() can be checked. Model
  // B is the second name in its entry.
  MachineImageDescription description(files.machineImage(entries), files.archive, u"Model B");
  EXPECT_TRUE(description.load());
  auto loaded = names(description);
  // Sorted so that the check does not depend on the order in which units are loaded.
  std::sort(loaded.begin(), loaded.end());
  EXPECT_EQ(loaded, (std::vector<std::u16string>{u"base", u"readme"}));
}

TEST(MachineImageDescriptionLoading, SkipsUnitsThatCannotBeLoadedAndFailsWhenNoneIs) {
  Files files;
  // Unit a lacks its picture and b is not JSON, so no unit is left and load() fails.
  ZipEntries noPictures{{"modelinfo.json", kModelInfo},
                        {"G1/bmpinfo/a.json", unit("a", "base_machine")},
                        {"G1/bmpinfo/b.json", "{not json"}};
  MachineImageDescription empty(files.machineImage(noPictures), files.archive, u"Model A");
  EXPECT_FALSE(empty.load());
  EXPECT_TRUE(empty.units().empty());

  // With its picture added, a loads; c is described but has no picture and is skipped without
  // harming a.
  ZipEntries some = withPictures(noPictures, {"a"});
  some.push_back({"G1/bmpinfo/c.json", unit("c", "left_option")});
  EXPECT_EQ(names(*files.load(some)), std::vector<std::u16string>{u"a"});
}

// Units and tray pictures come from two separate archives, and a failure in one must not affect
// the other.
TEST(MachineImageDescriptionLoading, BadFilesLoadNoUnitsButTheTrayPicturesStillLoad) {
  Files files;
  const std::string tray = text(solidBmp(4, 4, RGB(9, 9, 9)));
  std::u16string archive = writeZip(files.folder, "driver.cfz",
                                    {{"gui/img/machineimage_outputtray.bmp", tray},
                                     {"gui/img/machineimage_slipsheet_inputtray.bmp", tray},
                                     {"gui/img/machineimage_frontcover_inputtray.bmp", ""}});
  // A file that exists but is no archive, next to a path in the list below where no file exists.
  const std::string notZip = files.folder + "/plain.cfz";
  FILE* f = fopen(notZip.c_str(), "wb");
  fputs("not an archive", f);
  fclose(f);
  const std::u16string machineImages[] = {
      tesnav::windowsPath(notZip),
      tesnav::windowsPath(files.folder + "/missing.cfz"),
      files.machineImage({{"modelinfo.json", "{\"modelinfo\": ["}}),
      files.machineImage({{"other.json", kModelInfo}}),
  };
  for (const auto& path : machineImages) {
    MachineImageDescription description(path, archive, u"Model A");
    // load() reports on the units alone: it is false here although the tray pictures can still be
    // fetched.
    EXPECT_FALSE(description.load());
    EXPECT_TRUE(description.units().empty());
    PictureBytes bytes;
    EXPECT_TRUE(description.trayPicture(u"outputtray", bytes));
    EXPECT_EQ(text(bytes), tray);
    EXPECT_TRUE(description.trayPicture(u"slipsheet_inputtray", bytes));
    // A zero-byte picture counts as missing.
    EXPECT_FALSE(description.trayPicture(u"frontcover_inputtray", bytes));
    // This kind was never put in the archive, whereas the front cover above is there with no
    // bytes; both answer false.
    EXPECT_FALSE(description.trayPicture(u"backcover_inputtray", bytes));
  }
  // Without the driver archive the units load as usual.
  auto noArchive = MachineImageDescription::create(
      files.machineImage(
          withPictures({{"modelinfo.json", kModelInfo}, {"G1/bmpinfo/a.json", unit("a", "base_machine")}}, {"a"})),
      tesnav::windowsPath(files.folder + "/none.cfz"), u"Model A");
  EXPECT_EQ(noArchive->baseMachineName(), u"a");
  EXPECT_TRUE(noArchive->trayPictures().empty());
}

// Loads one description with five units for every query test. Its entries differ in small ways,
// such as one, two or three coordinates, so that each query shows which ones it accepts.
class MachineImageDescriptionQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    // tray1 appears three times. The first two entries are valid, while the third has three
    // elements in lefttop and in the arrow position, so the second is the last valid one. tray2
    // has an incomplete square and no arrows.
    const std::string tray = R"("trayinfo": [
        {"trayname": "tray1", "traysquare": {"lefttop": [1, 2], "rightbottom": [3, 4]},
         "outputarrow": {"position": [5, 6]},
         "inputarrow": [{"position": [7, 8], "pointer": true, "tippos": "left"},
                        {"position": [9], "pointer": true, "tippos": "up"},
                        {"position": [10, 11], "tippos": "Down"}]},
        {"trayname": ""},
        {"trayname": "tray1", "traysquare": {"lefttop": [20, 21], "rightbottom": [22, 23]},
         "outputarrow": {"position": [24, 25], "direction": "left", "condition": "x-1"},
         "inputarrow": [{"position": [12, 13], "pointer": false, "tippos": "right"}]},
        {"trayname": "tray1", "traysquare": {"lefttop": [30, 31, 32], "rightbottom": [33, 34]},
         "outputarrow": {"position": [1, 2, 3]}},
        {"trayname": "tray2", "traysquare": {"lefttop": [1, 1]}}])";
    // Documents 1 to 5 give the expected unit order. The name "first" is used by both 1 and 5,
    // with different types, and document 4 has no option_name at all.
    ZipEntries entries =
        withPictures({{"modelinfo.json", kModelInfo},
                      {"G1/bmpinfo/1.json", unit("first", "base_machine",
                                                 R"("offset": [10, "a"], )" + tray +
                                                     R"(, "position_list": [
              {"condition": "fixed_position", "position": [1, 2]},
              {"condition": "", "position": [3, 4]},
              {"condition": "a-1", "position": [5]},
              {"condition": "b-2", "position": [6, 7]}])")},
                      {"G1/bmpinfo/2.json", unit("second", "base_machine", R"("offset": [10])")},
                      {"G1/bmpinfo/3.json",
                       unit("left", "left_option", R"("offset": [10, 20, 30], "inside_options": ["a", 1, "b"])")},
                      {"G1/bmpinfo/4.json", R"({"machine_type": "common_option", "bmp_name": "anon.bmp"})"},
                      {"G1/bmpinfo/5.json", unit("first", "left_option", R"("offset": [1, 1])")}},
                     {"first", "second", "left", "anon"});
    description = files.load(entries);
  }
  Files files;
  std::shared_ptr<MachineImageDescription> description;
};

TEST_F(MachineImageDescriptionQueries, AnswerNamesByTypeInUnitOrder) {
  EXPECT_EQ(description->baseMachineName(), u"first");
  EXPECT_EQ(description->unitNamesOfType(u"base_machine"), (std::vector<std::u16string>{u"first", u"second"}));
  // The unit without option_name is still listed, with an empty text as its name.
  EXPECT_EQ(description->commonOptionNames(), std::vector<std::u16string>{u""});
  // "first" follows "left" because its left_option document is number 5, after number 3.
  EXPECT_EQ(description->leftOptionNames(), (std::vector<std::u16string>{u"left", u"first"}));
  EXPECT_TRUE(description->rightOptionNames().empty());
  // Duplicate names are not merged: five documents give five names.
  EXPECT_EQ(names(*description).size(), 5u);
  // Two documents with one name: the first in unit order answers.
  EXPECT_EQ(description->trayNames(u"first"), (std::vector<std::u16string>{u"tray1", u"tray1", u"tray1", u"tray2"}));
}

TEST_F(MachineImageDescriptionQueries, AcceptPairsOfExactlyTwoElements) {
  // Set to -1 to show whether a call writes its outputs.
  int32_t x = -1, y = -1;
  // Only the number of elements decides: [10, "a"] is accepted and its text element reads as 0.
  EXPECT_TRUE(description->unitOffset(x, y, u"first"));
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 0);
  x = y = -1;
  // "second" has one element, "left" has three and "nobody" does not exist; all fail and leave x
  // at -1.
  EXPECT_FALSE(description->unitOffset(x, y, u"second"));
  EXPECT_FALSE(description->unitOffset(x, y, u"left"));
  EXPECT_FALSE(description->unitOffset(x, y, u"nobody"));
  EXPECT_EQ(x, -1);

  auto positions = description->positionList(u"first");
  // Two of the four entries remain. The one for "a-1" goes because its position has a single
  // element.
  ASSERT_EQ(positions.size(), 2u);
  EXPECT_EQ(positions[0].condition, u"fixed_position");
  EXPECT_EQ(positions[1].condition, u"b-2");
  EXPECT_EQ(positions[1].x, 6);
  EXPECT_EQ(positions[1].y, 7);
  // The number between the two texts keeps its place in the list instead of being dropped.
  EXPECT_EQ(description->insideOptions(u"left"), (std::vector<std::u16string>{u"a", u"", u"b"}));
  EXPECT_TRUE(description->insideOptions(u"first").empty());
}

TEST_F(MachineImageDescriptionQueries, TakeTheLastValidTrayEntryAndDefaultTheArrowTexts) {
  POINT a{-1, -1}, b{-1, -1};
  // The values 20 and 23 belong to the second tray1 entry: later entries replace earlier ones, but
  // the malformed third does not.
  ASSERT_TRUE(description->traySquare(a, b, u"first", u"tray1"));
  EXPECT_EQ(a.x, 20);
  EXPECT_EQ(b.y, 23);
  EXPECT_FALSE(description->traySquare(a, b, u"first", u"tray2"));
  EXPECT_FALSE(description->traySquare(a, b, u"first", u""));

  POINT at{0, 0};
  std::u16string direction, condition;
  ASSERT_TRUE(description->outputArrow(at, direction, condition, u"first", u"tray1"));
  EXPECT_EQ(at.x, 24);
  EXPECT_EQ(direction, u"left");
  EXPECT_EQ(condition, u"x-1");

  // Starts with one element to show that inputArrows() appends instead of replacing.
  std::vector<InputArrowSpec> specs{InputArrowSpec{}};
  ASSERT_TRUE(description->inputArrows(specs, u"first", u"tray1"));
  // Unlike the square, arrows are gathered from all entries of the tray: the one already present,
  // two from the first entry, whose arrow at [9] is dropped, and one from the second make four.
  ASSERT_EQ(specs.size(), 4u);
  EXPECT_EQ(specs[1].x, 7);
  EXPECT_EQ(specs[1].pointer, 1);
  EXPECT_EQ(specs[1].tipPosition, u"left");
  // "Down" with a capital is not a known tip position and becomes "unknown"; the pointer member is
  // absent there and reads as 0.
  EXPECT_EQ(specs[2].tipPosition, u"unknown");
  EXPECT_EQ(specs[2].pointer, 0);
  EXPECT_EQ(specs[3].tipPosition, u"right");
  EXPECT_FALSE(description->inputArrows(specs, u"first", u"tray2"));
}

TEST_F(MachineImageDescriptionQueries, AnswerAnOutputArrowWithoutDirectionAsDown) {
  Files files;
  auto d = files.load(
      withPictures({{"modelinfo.json", kModelInfo}, {"G1/bmpinfo/u.json", unit("u", "base_machine", R"("trayinfo": [
                                       {"trayname": "t", "outputarrow": {"position": [1, 2], "direction": ""}}])")}},
                   {"u"}));
  POINT at;
  // Filled with "x" so that the checks below prove both texts were overwritten.
  std::u16string direction = u"x", condition = u"x";
  ASSERT_TRUE(d->outputArrow(at, direction, condition, u"u", u"t"));
  EXPECT_EQ(direction, u"down");
  EXPECT_EQ(condition, u"");
  PictureBytes bytes;
  EXPECT_TRUE(d->unitPicture(u"u", bytes));
  EXPECT_EQ(text(bytes), kPicture);
  // Unit names are matched with case, so "U" does not find "u".
  EXPECT_FALSE(d->unitPicture(u"U", bytes));
}

}  // namespace
