/*
 * Tests how unit descriptions are assembled into the tree that gets drawn: a base machine with a
 * left, a right and a common chain of options, plus its trays and their arrows. Each test
 * describes a machine through a small builder, which writes the archives when model() is called.
 * The checks then look at the order of the chains, the derived positions and the conditions under
 * which a drawing is valid.
 */
#include <gtest/gtest.h>

#include "MachineImageDrawing.h"
#include "MachineImageModel.h"
#include "MachineImageTestSupport.h"

namespace {

using namespace machineimage_test;

const std::string kModelInfo = R"({"modelinfo": [{"modelgroup": "G", "modelname": ["M"]}]})";

// A machine-image file of units given as {name, type, extra members}; every unit gets a 4 x 4 picture.
struct Machine {
  std::string folder = tempFolder();
  ZipEntries entries{{"modelinfo.json", kModelInfo}};
  ZipEntries trays;
  int count = 0;

  // The extra members are raw JSON text without a leading comma. Returning the machine itself
  // allows calls to be chained, and the order of the calls is the unit order the tests rely on.
  Machine& add(const std::string& name, const std::string& type, const std::string& more = "") {
    std::string doc = R"({"option_name": ")" + name + R"(", "machine_type": ")" + type + R"(", "bmp_name": ")" + name +
                      R"(.bmp")" + (more.empty() ? "" : ", " + more) + "}";
    // Counting from 10 keeps the numbers at two digits for up to 90 units, so the order by file
    // name equals the order of the calls; from 1, "10" would sort before "2".
    entries.push_back({"G/bmpinfo/" + std::to_string(10 + count++) + ".json", doc});
    entries.push_back({"G/bmpdata/" + name + ".bmp", text(solidBmp(4, 4, RGB(1, 1, 1)))});
    return *this;
  }
  Machine& trayPicture(const std::string& kind, int w, int h) {
    trays.push_back({"gui/img/machineimage_" + kind + ".bmp", text(solidBmp(w, h, RGB(2, 2, 2)))});
    return *this;
  }
  // Entries added after this call do not reach a model already created, because the archives are
  // written here.
  std::shared_ptr<MachineImageModel> model() {
    return MachineImageModel::create(writeZip(folder, "mi.cfz", entries), writeZip(folder, "ar.cfz", trays), u"M");
  }
};

// A template because the option chains and the common chain have heads of different types; the
// walk itself needs only ChainedUnitElement.
template <class Element>
std::vector<std::u16string> chainNames(std::shared_ptr<Element> head) {
  std::vector<std::u16string> names;
  for (std::shared_ptr<ChainedUnitElement> e = head; e; e = e->getNext()) names.push_back(e->getName());
  return names;
}

// An offset of two numbers, without which a left or right option is left out of its chain.
const std::string kOffset = R"("offset": [0, 4])";

TEST(MachineImageModel, PutsInsideOptionsNearerTheMachineWhicheverComesFirst) {
  // B names A as lying inside it, so the chain must read A, B from the machine outwards whether A
  // is described before or after B.
  for (bool insideFirst : {true, false}) {
    Machine m;
    m.add("base", "base_machine");
    if (insideFirst) m.add("A", "left_option", kOffset);
    m.add("B", "left_option", kOffset + R"(, "inside_options": ["A"])");
    if (!insideFirst) m.add("A", "left_option", kOffset);
    auto model = m.model();
    ASSERT_TRUE(model);
    EXPECT_EQ(chainNames(model->root()->leftChain()), (std::vector<std::u16string>{u"A", u"B"}));
  }
}

TEST(MachineImageModel, ChainsUnrelatedOptionsInUnitOrderAndLeavesOutOptionsWithoutOffset) {
  // C drops out because its offset has one element. B and A keep their unit order, since neither
  // names the other, while E moves ahead of D, which lists it as inside. That gives B, A, E, D.
  Machine m;
  m.add("base", "base_machine")
      .add("B", "right_option", kOffset)
      .add("A", "right_option", kOffset)
      .add("C", "right_option", R"("offset": [1])")
      .add("D", "right_option", kOffset + R"(, "inside_options": ["E"])")
      .add("E", "right_option", kOffset);
  auto root = m.model()->root();
  EXPECT_EQ(chainNames(root->rightChain()), (std::vector<std::u16string>{u"B", u"A", u"E", u"D"}));
  EXPECT_FALSE(root->leftChain());
  EXPECT_EQ(root->rightChain()->side(), OptionElement::Right);
}

// The head stays and each newcomer goes directly behind it: c1, then c1 c2, then c1 c3 c2, then c1
// c4 c3 c2.
TEST(MachineImageModel, InsertsEveryLaterCommonOptionAfterTheHead) {
  Machine m;
  m.add("base", "base_machine");
  const std::string rule = R"("position_list": [{"condition": "x-on", "position": [0, 0]}])";
  for (const char* name : {"c1", "c2", "c3", "c4"}) m.add(name, "common_option", rule);
  // A common option with only a fixed position has no rule and is left out.
  m.add("c5", "common_option", R"("position_list": [{"condition": "fixed_position", "position": [0, 0]}])");
  EXPECT_EQ(chainNames(m.model()->root()->commonChain()), (std::vector<std::u16string>{u"c1", u"c4", u"c3", u"c2"}));
}

TEST(MachineImageModel, FixesTheBaseMachineAtItsLastFixedPosition) {
  Machine two;
  // Two fixed positions surround a conditional one. The last fixed one, (30, 40), wins, the
  // conditional (50, 60) plays no part, and the offset supplies the left and right joints 7 and 9.
  two.add("base", "base_machine", R"("offset": [7, 9], "position_list": [
      {"condition": "fixed_position", "position": [10, 20]},
      {"condition": "a-1", "position": [50, 60]},
      {"condition": "fixed_position", "position": [30, 40]}])");
  auto root = two.model()->root();
  EXPECT_EQ(root->position().x, 30);
  EXPECT_EQ(root->position().y, 40);
  EXPECT_EQ(root->leftJoint(), 7);
  EXPECT_EQ(root->rightJoint(), 9);

  // Without a position list or an offset, position and joints fall back to 0.
  Machine none;
  none.add("base", "base_machine");
  auto plain = none.model()->root();
  EXPECT_EQ(plain->position().x, 0);
  EXPECT_EQ(plain->position().y, 0);
  EXPECT_EQ(plain->leftJoint(), 0);
}

TEST(MachineImageModel, PlacesTheDefaultInputArrowsBesideTheSquare) {
  // The square runs from (100, 50) to (160, 90), so its middle is at y 70. The expected values fit
  // the 20 x 10 slip-sheet picture: y is 70 - 10 / 2 = 65, the left arrows stand at 100 - 2 - 20 =
  // 78 and 78 - 20 = 58, and the right ones start at 100 + 2 = 102 and step by 20. Without
  // pictures the size counts as 0, which leaves y 70 and x 98 or 102.
  struct Case {
    bool pictures;
    int32_t y;
    std::vector<int32_t> xs;
  } cases[] = {{true, 65, {78, 58, 102, 122, 142}}, {false, 70, {98, 98, 102, 102, 102}}};
  for (const Case& c : cases) {
    Machine m;
    m.add("base", "base_machine", R"("trayinfo": [
        {"trayname": "tray1", "traysquare": {"lefttop": [100, 50], "rightbottom": [160, 90]}}])");
    // The chapter-page picture is added first and is larger, so the numbers show that the
    // slip-sheet picture sets the size.
    if (c.pictures) m.trayPicture("chapterpages_inputtray", 30, 30).trayPicture("slipsheet_inputtray", 20, 10);
    auto model = m.model();
    const auto& tray = model->root()->trays().at(0);
    ASSERT_TRUE(tray->inputArrows());
    const auto& specs = tray->inputArrows()->specs();
    ASSERT_EQ(specs.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(specs[i].x, c.xs[i]);
      EXPECT_EQ(specs[i].y, c.y);
    }
    EXPECT_EQ(specs[0].pointer, 1);
    EXPECT_EQ(specs[0].tipPosition, u"left");
    EXPECT_EQ(specs[2].tipPosition, u"right");
    EXPECT_EQ(specs[4].pointer, 0);
  }
}

TEST(MachineImageModel, OrdersTheTrayPicturesAndGivesArrowsOnlyToTraysWithASquare) {
  Machine m;
  // tray1 has a square and an input arrow of its own; tray2 has only an output arrow.
  m.add("base", "base_machine", R"("trayinfo": [
      {"trayname": "tray1", "traysquare": {"lefttop": [1, 1], "rightbottom": [9, 9]},
       "inputarrow": [{"position": [3, 4], "pointer": true, "tippos": "up"}]},
      {"trayname": "tray2", "outputarrow": {"position": [1, 2], "direction": "up", "condition": "a-1"}}])");
  // Added in another order than the expected one, to show that the order of the input pictures is
  // fixed by the model and not by the archive. The output picture is kept apart from them.
  for (const char* kind : {"chapterpages_inputtray", "slipsheet_inputtray", "outputtray", "frontcover_inputtray"})
    m.trayPicture(kind, 3, 3);
  auto model = m.model();
  std::vector<std::u16string> kinds;
  for (const auto& p : model->inputTrayPictures()) kinds.push_back(p->getName());
  EXPECT_EQ(kinds,
            (std::vector<std::u16string>{u"frontcover_inputtray", u"slipsheet_inputtray", u"chapterpages_inputtray"}));
  ASSERT_TRUE(model->outputTrayPicture());
  const auto& trays = model->root()->trays();
  ASSERT_EQ(trays.size(), 2u);
  // An arrow given in the description replaces the five default ones instead of joining them.
  EXPECT_EQ(trays[0]->inputArrows()->specs().size(), 1u);
  EXPECT_FALSE(trays[0]->outputArrow());
  EXPECT_FALSE(trays[1]->square());
  // Without a square there is nothing to place default arrows beside, so tray2 gets none.
  EXPECT_FALSE(trays[1]->inputArrows());
  ASSERT_TRUE(trays[1]->outputArrow());
  EXPECT_EQ(trays[1]->outputArrow()->rotation(), 2);
  EXPECT_FALSE(trays[1]->outputArrow()->isShown({{u"a", u"2"}}));
  EXPECT_TRUE(trays[1]->outputArrow()->isShown({{u"a", u"1"}}));
}

// Failure has two forms: create() returns null when an argument is unusable, but returns an object
// with isValid() false when the files yield no base machine.
TEST(MachineImageDrawing, IsValidExactlyWhenABaseMachineWasAssembled) {
  EXPECT_FALSE(MachineImageDrawing::create(u"", u"b", u"c"));
  EXPECT_FALSE(MachineImageDrawing::create(u"a", u"", u"c"));
  EXPECT_FALSE(MachineImageDrawing::create(u"a", u"b", u""));

  Machine noBase;
  // A left option alone has no machine to attach to, so nothing is assembled and the size stays 0.
  noBase.add("A", "left_option", kOffset);
  auto invalid = MachineImageDrawing::create(writeZip(noBase.folder, "mi.cfz", noBase.entries), u"C:\\none.cfz", u"M");
  ASSERT_TRUE(invalid);
  EXPECT_FALSE(invalid->isValid());
  EXPECT_EQ(invalid->getSize().cx, 0);

  Machine ok;
  ok.add("base", "base_machine");
  auto drawing = MachineImageDrawing::create(writeZip(ok.folder, "mi.cfz", ok.entries), u"C:\\none.cfz", u"M");
  ASSERT_TRUE(drawing && drawing->isValid());
  // The size equals the base machine's 4 x 4 picture, the only one in this machine.
  EXPECT_EQ(drawing->getSize().cx, 4);
  EXPECT_EQ(drawing->getSize().cy, 4);
  // The model name "m" does not match "M", so the object exists but is not valid.
  EXPECT_FALSE(
      MachineImageDrawing::create(writeZip(ok.folder, "mi.cfz", ok.entries), u"C:\\none.cfz", u"m")->isValid());
}

}  // namespace
