/*
 * Loads whole printer models from packages and checks the items, rules and defaults that come out.
 * The SampleModel tests share a fixture that loads the sample package and recomputes it, then
 * drive the rules by setting one item and reading others. The Loader tests mostly write small
 * packages from inline XML, so that a single reader rule or failure can be isolated. A loadable
 * package needs a model document with the requested name and an inner document, while a check
 * entry only decides whether the model counts as customized.
 */
#include <gtest/gtest.h>

#include "ListValueItem.h"
#include "ModelFixture.h"
#include "RangeItem.h"
#include "StorageFileAccess.h"
#include "StringLimitItem.h"

using namespace capsdb;
using namespace capsdb::testing;

namespace {

// The locale guard is declared before the model, so it is in place before loading and outlives it.
// Loading happens in SetUp because ASSERT_TRUE returns from its function, which a constructor does
// not allow; when it fails there, the test body does not run.
struct SampleModel : ::testing::Test {
  MetricLocale metric;
  LoadedModel m;
  void SetUp() override {
    ASSERT_TRUE(m.load(sampleModulePath(), kSampleModel));
    // Rules and generated items settle only with a recompute, and the tests below expect values
    // that already agree with the rules.
    m.items.recomputeAll();
  }
};

std::vector<Text> optionNames(CapsItem& item) {
  std::vector<Text> names;
  // The option list is copied because getDescription returns a temporary. Looping directly over
  // its member could leave the loop reading a list that was already destroyed.
  for (auto& o : ItemValueSetList(item.getDescription()->kindData.options)) names.push_back(o->name);
  return names;
}

bool optionDisabled(CapsItem& item, const Text& name) {
  for (auto& o : ItemValueSetList(item.getDescription()->kindData.options))
    if (o->name == name) return o->disabled;
  // An unknown name fails the test instead of passing for an enabled option; the returned false
  // only satisfies the signature.
  ADD_FAILURE() << "no option";
  return false;
}

}  // namespace

TEST_F(SampleModel, ItemsKindsValuesAndDefaults) {
  EXPECT_FALSE(m.customized);  // the check entry matches
  EXPECT_EQ(m.value(u"psdversion"), u"1.1");
  EXPECT_EQ(m.value(u"documentsize"), u"a4");
  EXPECT_EQ(m.item(u"documentsize").getKind(), u"pickone");
  EXPECT_EQ(m.item(u"copies").getKind(), u"range");
  EXPECT_EQ(m.item(u"usercode").getKind(), u"string");
  EXPECT_EQ(m.item(u"chapterpages_setting").getKind(), u"table");
  // Reported as attribute, not under a kind that would offer a choice.
  EXPECT_EQ(m.item(u"maxpapersize").getKind(), u"attribute");
  EXPECT_EQ(m.value(u"colorspec"), u"color");
  EXPECT_EQ(m.value(u"definedpages_setting"), u"");
  EXPECT_EQ(m.value(u"custommediatype_info"), u"");
  EXPECT_EQ(m.item(u"duplex").getDataValueText(0), u"1");
  EXPECT_EQ(optionNames(m.item(u"duplex")), (std::vector<Text>{u"off", u"opentoleft", u"opentotop"}));
  auto copies = m.item(u"copies").getDescription();
  EXPECT_EQ(copies->kindData.range.minValue, 1);
  EXPECT_EQ(copies->kindData.range.maxValue, 999);
  auto userid = m.item(u"userid").getDescription();
  // The limit is meaningful only when hasLimit is set, so that is asserted first.
  ASSERT_TRUE(userid->kindData.hasLimit);
  EXPECT_EQ(userid->kindData.limit.charType, u"alphanumeric;0x2D,0x5F");
  EXPECT_EQ(userid->kindData.limit.maxLength, 8u);
  // The string rules end with a catch-all.
  auto* code = dynamic_cast<StringLimitItem*>(&m.item(u"usercode"));
  // The cast gives null for an item of another class, and the rules could not be read then.
  ASSERT_TRUE(code);
  EXPECT_EQ(code->rules().size(), 3u);
}

TEST_F(SampleModel, GeneratedAndBuiltInItems) {
  EXPECT_EQ(m.value(u"withencryption"), u"on");  // controllerplatformtype is "2"
  EXPECT_TRUE(m.item(u"withencryption").isHidden());
  EXPECT_EQ(m.value(u"supportduplex"), u"on");
  EXPECT_EQ(m.value(u"supportcollate"), u"on");
  EXPECT_EQ(m.value(u"supportstaple"), u"off");  // the finisher is not installed
  // Support items generated by the loader get the order 200.
  EXPECT_EQ(m.item(u"supportstaple").getOrder(), 200);
  // Forced in with mode 1. The support item follows without another recompute call in the test.
  m.set(u"finisher", u"finisher_1000", 1);
  EXPECT_EQ(m.value(u"supportstaple"), u"on");
  EXPECT_TRUE(m.items.find(u"wimportname"));
  // The portal button: a string item, disabled without an import name,
  // that drops what is written to it. Its rule reads the import name only
  // when the button is described, not at a recompute.
  CapsItem& portal = m.item(u"btn_deviceportal");
  // Must come before getDescription, since describing the button is what evaluates its rule and
  // turns this result to true.
  EXPECT_FALSE(portal.isConstrained());
  auto described = portal.getDescription();
  EXPECT_TRUE(described->disabled);  // no import name
  EXPECT_TRUE(portal.isConstrained());
  EXPECT_EQ(portal.getKind(), u"string");
  EXPECT_EQ(described->kind, u"string");
  EXPECT_TRUE(portal.setValue(u"http://192.0.2.10/", 0));
  EXPECT_EQ(m.value(u"btn_deviceportal"), u"");
  EXPECT_EQ(portal.getDataValueText(0), u"");
  EXPECT_EQ(m.value(u"papersettings_list"), u"");            // copy, not composed yet
  // This call composes the list, so it has to follow the check of the uncomposed copy.
  EXPECT_EQ(m.item(u"papersettings_list").getCurrentValue(),
            u"tray1:unspecified;tray2:unspecified;bypasstray:unspecified;");
}

TEST_F(SampleModel, DataInformationDefaultsAndInnerCompletion) {
  // orientation declares no datainfo: {0,-1,"char",1}, option i carries "i".
  auto info = m.item(u"orientation").getStaticInfo();
  // A single entry is asserted because the next lines index it.
  ASSERT_EQ(info.dataInfos.size(), 1u);
  EXPECT_EQ(info.dataInfos[0].type, u"char");
  EXPECT_EQ(info.dataInfos[0].size, 1);
  m.set(u"orientation", u"landscape");
  EXPECT_EQ(m.item(u"orientation").getDataValueText(0), u"1");
  // Completed from InnerData.psd: datainfo and option values, and orders.
  EXPECT_EQ(m.item(u"graphicsmode").getDataValues()[0].type, u"short");
  EXPECT_EQ(m.item(u"graphicsmode").getDataValueText(0), u"1");
  EXPECT_EQ(m.item(u"colorbw").getDataValueText(0), u"2");
  EXPECT_EQ(m.item(u"colorbw").getOrder(), 42);  // already ordered: kept
  EXPECT_EQ(m.item(u"reverseorder").getOrder(), 65);
  EXPECT_EQ(m.item(u"pdl").getOrder(), 0);  // attribute items start ordered
  EXPECT_EQ(m.item(u"hostmachinename").getKind(), u"string");
  EXPECT_EQ(m.value(u"innerdata_revision"), u"3");
  EXPECT_FALSE(m.items.find(u"notinthemodel"));
}

// Attributes on the finisher's options become items of their own, whose value follows the chosen
// finisher.
TEST_F(SampleModel, OptionAttributeItems) {
  CapsItem& capacity = m.item(u"staplecapacity");
  EXPECT_EQ(capacity.getOrder(), 600);
  EXPECT_TRUE(capacity.isHidden());
  // One option for each value in turn, without merging equal ones, so 50 appears twice.
  EXPECT_EQ(optionNames(capacity), (std::vector<Text>{u"0", u"50", u"65", u"50"}));
  EXPECT_EQ(m.value(u"staplecapacity"), u"0");
  // Each forced change of finisher moves the dependent attribute items with it, such as the
  // capacity from 0 to 65.
  m.set(u"finisher", u"finisher_3000", 1);
  EXPECT_EQ(m.value(u"staplecapacity"), u"65");
  EXPECT_EQ(m.value(u"outputbin"), u"finisher_upper");
  m.set(u"finisher", u"booklet_finisher", 1);
  EXPECT_EQ(m.value(u"bookletcapacity"), u"15");
  EXPECT_EQ(capacity.getDataValueText(0), u"0");  // the first option "50" (record 0)
}

// One long sequence in which each step starts from the state left by the previous ones, so steps
// cannot be reordered freely. For example, the duplex direction forced by the booklet is still set
// when the postcard is refused much later.
TEST_F(SampleModel, ConstraintRules) {
  // Booklet needs duplex: choosing it forces the duplex direction.
  EXPECT_TRUE(m.set(u"booklet", u"booklet"));
  // Nobody wrote duplex; the booklet's choice moved it to opentoleft and leaves it constrained.
  EXPECT_EQ(m.value(u"duplex"), u"opentoleft");
  EXPECT_TRUE(m.item(u"duplex").isConstrained());
  EXPECT_EQ(m.value(u"layout"), u"1pagepersheet");
  // The booklet is switched off so that the layout can change next. Duplex keeps opentoleft.
  EXPECT_TRUE(m.set(u"booklet", u"off"));
  // Poster excludes N-up, both ways.
  EXPECT_TRUE(m.set(u"layout", u"4pagespersheet"));
  EXPECT_EQ(m.value(u"pageorder"), u"lefttoright");
  EXPECT_FALSE(m.item(u"pageorder").isHidden());
  // Refused while four pages share a sheet. After the layout returns to one page the same call
  // succeeds, and then the layout in turn is refused.
  EXPECT_FALSE(m.set(u"poster", u"on"));
  EXPECT_TRUE(m.set(u"layout", u"1pagepersheet"));
  EXPECT_TRUE(m.item(u"pageorder").isHidden());
  EXPECT_TRUE(m.set(u"poster", u"on"));
  EXPECT_FALSE(m.set(u"layout", u"2pagespersheet"));
  EXPECT_FALSE(m.item(u"posternum").isHidden());
  // Staple needs a finisher and a paper size it can staple.
  m.set(u"finisher", u"finisher_1000", 1);
  EXPECT_TRUE(m.set(u"staple", u"topleft"));
  EXPECT_FALSE(m.set(u"documentsize", u"postcard"));  // no postcards in duplex
  // Clears the one obstacle to the postcard, so the identical call on the next line succeeds.
  EXPECT_TRUE(m.set(u"duplex", u"off"));
  EXPECT_TRUE(m.set(u"documentsize", u"postcard"));
  EXPECT_EQ(m.value(u"staple"), u"off");  // the option became constrained: fallback
  EXPECT_TRUE(optionDisabled(m.item(u"staple"), u"topleft"));
  // A special media type needs a tray.
  EXPECT_FALSE(m.set(u"standardpages_mediatype", u"labels"));
  // Labels were refused with the previous tray; choosing the bypass tray first lifts the
  // constraint.
  EXPECT_TRUE(m.set(u"standardpages_inputtray", u"bypasstray"));
  EXPECT_TRUE(m.set(u"standardpages_mediatype", u"labels"));
  // Transparency switches duplex off; the alias of plain follows plain.
  EXPECT_TRUE(m.set(u"standardpages_mediatype", u"+custom3"));
  // The alias was selected, but the value is reported under the name of its base.
  EXPECT_EQ(m.value(u"standardpages_mediatype"), u"plain");
  // Zoom value hidden unless zooming; hidden rule with a fix value.
  EXPECT_TRUE(m.item(u"zoomvalue").isHidden());
  EXPECT_TRUE(m.set(u"reduceenlarge", u"zoom"));
  EXPECT_FALSE(m.item(u"zoomvalue").isHidden());
  EXPECT_TRUE(m.set(u"zoomvalue", u"141"));
  // The item is visible by now, so it is the number that is refused: 401 is out of bounds where
  // 141 was accepted.
  EXPECT_FALSE(m.set(u"zoomvalue", u"401"));
  // A black-and-white job fixes the gradation and hides the colour options.
  EXPECT_TRUE(m.set(u"colorbw", u"blackandwhite"));
  // The colour choice alone moved the gradation.
  EXPECT_EQ(m.value(u"gradation"), u"standard");
  EXPECT_TRUE(m.item(u"coloroption").isHidden());
  auto d = m.item(u"gradation").getDescription();
  // A held rule is described by its terms, here a single one naming the item and the value that
  // made it hold. Both sizes are asserted before they are indexed.
  ASSERT_EQ(d->constraintResults.size(), 1u);
  ASSERT_EQ(d->constraintResults[0]->terms.size(), 1u);
  EXPECT_EQ(d->constraintResults[0]->terms[0]->name, u"colorbw");
  EXPECT_EQ(d->constraintResults[0]->terms[0]->value, u"blackandwhite");
  // Locked print needs a password of 4 to 8 digits only while chosen.
  EXPECT_TRUE(m.item(u"password").isHidden());
  EXPECT_TRUE(m.set(u"jobtype", u"lockedprint"));
  EXPECT_FALSE(m.item(u"password").isHidden());
  // Two digits fall short of the minimum of four.
  EXPECT_FALSE(m.set(u"password", u"12"));
  EXPECT_TRUE(m.set(u"password", u"1234"));
  EXPECT_TRUE(m.set(u"userid", u"ab-c_1"));
  // The type of userid adds only the hyphen and underscore to letters and digits, so ab-c_1 passes
  // and the blank in ab c does not.
  EXPECT_FALSE(m.set(u"userid", u"ab c"));
}

// Repeats the chapter-page filtering on a loaded model, where the items come from the package
// instead of being built by hand.
TEST_F(SampleModel, ChapterPagesAndTransparencyRule) {
  EXPECT_FALSE(m.set(u"chapterpages_setting", u"1:oneside:tray1;"));  // chapterpages is off
  EXPECT_TRUE(m.set(u"chapterpages", u"on"));
  EXPECT_TRUE(m.set(u"chapterpages_setting", u"1:leadchapterpage:tray1;5:oneside:tray2;6:oneside:tray3;"));
  // The lead row loses its tray, row 5 stays as written, and row 6 on tray3 is dropped. The
  // combination then holds only what row 5 contributes.
  EXPECT_EQ(m.item(u"chapterpages_setting").getCurrentValue(), u"1:leadchapterpage:;5:oneside:tray2;");
  EXPECT_EQ(m.item(u"chapterpages_combination").getCurrentValue(), u"oneside:tray2;");
  // Every alias of transparency_mediatype carries the transparency rule last.
  auto* media = dynamic_cast<PickOneItem*>(&m.item(u"transparency_mediatype"));
  ASSERT_TRUE(media);
  PickOneOption* alias = media->findOption(u"+custom1");
  // Asserted because back() on an empty list is undefined behaviour.
  ASSERT_FALSE(alias->constraints().empty());
  // The left side is an expression that names both the item and the alias, so one rule form can
  // serve different aliases.
  EXPECT_EQ(alias->constraints().back()->conditions()[0]->left(),
            u"@base_pickoneelement:transparency_mediatype,+custom1");
}

// Loads from the same package as the fixture but asks for another model name, and gets a different
// set of items: booklet, for instance, is absent.
TEST(Loader, ReadsTheGenericModelOfTheSamePackage) {
  MetricLocale metric;
  LoadedModel m;
  ASSERT_TRUE(m.load(sampleModulePath(), u"Teska Printer"));
  EXPECT_TRUE(m.items.find(u"geneinneritem_modelcolortype"));
  EXPECT_FALSE(m.items.find(u"booklet"));
  EXPECT_EQ(m.value(u"supportduplex"), u"on");
  EXPECT_EQ(m.value(u"enablecollate"), u"printer");  // generated
  EXPECT_EQ(m.value(u"supportcollate"), u"on");
  // Generated only when controllerplatformtype is exactly 2, and here it is 1.
  EXPECT_FALSE(m.items.find(u"withencryption"));
  EXPECT_EQ(m.value(u"controllerplatformtype"), u"1");
}

// A document is judged by its root, version and well-formedness. An innerpsd root needs no version
// and may follow a byte order mark, whereas a psd root of version 1.2, an unclosed element and a
// foreign root are refused.
TEST(Loader, DocumentRootsAndVersions) {
  struct Case {
    std::string doc;
    bool ok;
  } cases[] = {
      {psd("M", "", "1.1"), true},
      {psd("M", "", "1.2"), false},
      {"<psd version=\"1.0\"><other/></psd>", false},
      {"<innerpsd/>", true},
      {"\xEF\xBB\xBF<innerpsd/>", true},
      {"<innerpsd>", false},
      {"<ucf version=\"1.0\"/>", false},
  };
  // Refusal shows as a null document. The source text is printed on failure to tell the cases
  // apart.
  for (auto& c : cases) EXPECT_EQ(PsdDocument::create(bytesOf(c.doc)) != nullptr, c.ok) << c.doc;
}

// Packs many odd item definitions into one model, so that a single load shows which are repaired,
// which are dropped and which are kept as they stand.
TEST(Loader, ItemReadersOnAFixture) {
  std::string items =
      "<item name=\"a\" category=\"attribute\" type=\"pickone\" default=\"x\"/>"
      "<item name=\"s1\" type=\"string\"><string min=\"0\" max=\"4\" chartype=\"numeric\" required=\"Yes\"/></item>"
      "<item name=\"auto\" type=\"pickone\" default=\"auto\"><pickone name=\"off\"/><pickone name=\"on\"/></item>"
      "<item name=\"r\" type=\"range\" default=\"1\"><range min=\"-5\" max=\"abc\"/></item>"
      "<item name=\"norange\" type=\"range\" default=\"1\"/>"
      "<item name=\"t\" type=\"table\"/>"
      "<item name=\"opt\" category=\"option\" type=\"pickone\" default=\"x\">"
      "  <datainfo id=\"4\" type=\"short\" size=\"2\"/>"
      "  <pickone name=\"x\"><optionattribute name=\"k\" value=\"1\"/><optionattribute name=\"k\" value=\"2\"/>"
      "    <option id=\"7\"/><localoption id=\"8\"/><plgfunc id=\"f\"/><datavalue id=\"0\" "
      "value=\"X\"/></pickone></item>"
      "<item name=\"c\" type=\"pickone\" default=\"on\"><pickone name=\"off\"/><pickone name=\"on\"/>"
      "  <constraint fixvalue=\"off\"><condition expression=\"opt == x extra words\"/></constraint>"
      "  <constraint hidden=\"yes\"><condition expression=\"single\"/></constraint>"
      "  <constraint><condition expression=\"opt  x\"/></constraint></item>";
  // The check entry is computed from this very text, and an empty inner document is included
  // because a package without one does not load.
  std::string doc = psd("M", items);
  MetricLocale metric;
  LoadedModel m;
  ASSERT_TRUE(
      m.load(writePackage({{"m.psd", doc}, {"m.chk", checkEntryFor(doc)}, {"InnerData.psd", kEmptyInner}}), u"M"));
  // The category decides: the element asks for pickone, but an attribute category gives an
  // attribute item.
  EXPECT_EQ(m.item(u"a").getKind(), u"attribute");
  EXPECT_FALSE(m.items.find(u"auto"));  // its default names no option
  // A range item without a range element is dropped, as is the table item below. The model still
  // loads without them.
  EXPECT_FALSE(m.items.find(u"norange"));
  EXPECT_FALSE(m.items.find(u"t"));
  auto* range = dynamic_cast<RangeItem*>(&m.item(u"r"));
  ASSERT_TRUE(range);
  EXPECT_EQ(range->range().minValue, -5);
  // Text that is not a number reads as 0, so the limits become -5 to 0.
  EXPECT_EQ(range->range().maxValue, 0);
  auto* s1 = dynamic_cast<StringLimitItem*>(&m.item(u"s1"));
  // The attribute is written Yes with a capital letter, and the flag stays 0.
  EXPECT_EQ(s1->rules()[0]->getSpec().required, 0);
  auto info = m.item(u"opt").getStaticInfo();
  EXPECT_EQ(info.dataInfos[0].id, 4);
  auto* opt = dynamic_cast<PickOneItem*>(&m.item(u"opt"));
  PickOneOption* x = opt->findOption(u"x");
  // The option keeps both records named k, although the item generated from them takes only the
  // first value.
  EXPECT_EQ(x->getAttributes().size(), 2u);
  EXPECT_EQ(x->getOptionIds(), Int32List{7});
  EXPECT_EQ(x->getLocalOptionIds(), Int32List{8});
  EXPECT_EQ(x->getPluginFunctions(), TextList{u"f"});
  auto* c = dynamic_cast<PickOneItem*>(&m.item(u"c"));
  // All three constraints are kept, including the one whose expression yields no condition.
  ASSERT_EQ(c->constraints().size(), 3u);
  // The expression is split at blanks, so "opt == x extra words" gives opt, == and x.
  EXPECT_EQ(c->constraints()[0]->conditions()[0]->right(), u"x");  // the fourth word is dropped
  EXPECT_TRUE(c->constraints()[1]->conditions().empty());          // single word: no condition
  // Two blanks in a row enclose an empty word, so "opt  x" yields opt, an empty operator and x.
  EXPECT_EQ(c->constraints()[2]->conditions()[0]->op(), u"");      // adjacent blanks
  m.items.recomputeAll();
  // The default was on. The first constraint holds because opt is x, and its value off takes over
  // at the recompute.
  EXPECT_EQ(m.value(u"c"), u"off");
  EXPECT_EQ(m.value(u"k"), u"1");  // option-attribute item, first record wins
}

// What the loader generates and how it orders items: the catch-all string
// rule, the support items, "withencryption" only for exactly "2", and the
// priorities of new and completing items.
TEST(Loader, GeneratedRulesSupportItemsAndPriorities) {
  // The model side: duplex offers only off, supportstaple is defined by the model itself, and the
  // platform type is 02, not 2.
  std::string items =
      "<item name=\"duplex\" type=\"pickone\" default=\"off\"><pickone name=\"off\"/></item>"
      "<item name=\"staple\" type=\"pickone\" default=\"on\"><pickone name=\"on\"/><pickone name=\"off\"/></item>"
      "<item name=\"supportstaple\" type=\"pickone\" default=\"model\"><pickone name=\"model\"/></item>"
      "<item name=\"controllerplatformtype\" type=\"pickone\" default=\"02\"><pickone name=\"02\"/></item>"
      "<item name=\"late\" type=\"pickone\" default=\"on\"><pickone name=\"on\"/></item>"
      "<item name=\"ordered\" type=\"pickone\" default=\"on\" priority=\"5\"><pickone name=\"on\"/></item>"
      "<item name=\"bare\" type=\"pickone\" default=\"on\"><pickone name=\"on\"/></item>";
  // Elements marked inneritem="yes" create new items. The others complete items that the model
  // already has, here with a priority or, for bare, with none.
  std::string inner =
      "<innerpsd><item name=\"late\" priority=\"12\"/><item name=\"ordered\" priority=\"12\"/>"
      "<item name=\"bare\"/>"
      "<item name=\"code\" inneritem=\"yes\" type=\"string\" default=\"12\">"
      "<string min=\"1\" max=\"4\" chartype=\"numeric\" required=\"yes\"/>"
      "<string min=\"2\" max=\"8\" chartype=\"alphanumeric\"/></item>"
      "<item name=\"ranked\" inneritem=\"yes\" type=\"string\" priority=\"9\">"
      "<string min=\"0\" max=\"4\" chartype=\"ascii\"/></item></innerpsd>";
  std::string doc = psd("G", items);
  MetricLocale metric;
  LoadedModel m;
  ASSERT_TRUE(m.load(writePackage({{"g.psd", doc}, {"g.chk", checkEntryFor(doc)}, {"InnerData.psd", inner}}), u"G"));
  m.items.recomputeAll();

  auto* code = dynamic_cast<StringLimitItem*>(&m.item(u"code"));
  ASSERT_TRUE(code);
  // Two rules come from the document and one is appended. The appended rule borrows the first
  // rule's character type but has no lengths, no compulsory value and no conditions.
  ASSERT_EQ(code->rules().size(), 3u);
  const StringLimitSpec last = code->rules()[2]->getSpec();
  EXPECT_EQ(last.charType, u"numeric");  // the first rule's
  EXPECT_EQ(last.minLength, 0u);
  EXPECT_EQ(last.maxLength, 0u);
  EXPECT_EQ(last.required, 0);
  EXPECT_TRUE(code->rules()[2]->conditions().empty());

  // The support item mirrors what duplex offers. With no option other than off, it can only be
  // off, and it needs no rule.
  EXPECT_EQ(m.value(u"supportduplex"), u"off");  // only "off" offered
  EXPECT_EQ(optionNames(m.item(u"supportduplex")), (std::vector<Text>{u"off"}));
  EXPECT_TRUE(m.item(u"supportduplex").constraints().empty());
  EXPECT_EQ(m.item(u"supportduplex").getOrder(), 200);
  EXPECT_EQ(m.value(u"supportstaple"), u"model");  // the model's own item stays
  EXPECT_EQ(m.value(u"controllerplatformtype"), u"02");
  // The comparison is on the text, so 02 does not count as 2 although the numbers are equal.
  EXPECT_FALSE(m.items.find(u"withencryption"));

  // Pairs each item with the order it must end up with, depending on whether the item is new and
  // whether a priority was given.
  struct Order {
    const char16_t* item;
    int32_t order;
  } orders[] = {
      {u"late", 12},    // a completing priority sets an order still missing
      {u"ordered", 5},  // and leaves one that is set
      {u"bare", 0},     // a completing element without priority gives 0
      {u"code", -1},    // a new item without priority gives -1
      {u"ranked", 9},
  };
  for (const Order& o : orders) EXPECT_EQ(m.item(o.item).getOrder(), o.order) << tesnav::utf8FromUtf16(o.item);
}

// Names from the model end up inside XPath queries, and an XPath 1.0 literal has no escape
// character. A name holding both kinds of quote therefore has to be assembled from several
// literals.
TEST(Loader, ApostrophesInNamesStayInsideTheirLiteral) {
  std::string a = psd("O'Neil &quot;Pro&quot;",
                      "<item name=\"it's\" type=\"pickone\" default=\"o'n\"><datainfo id=\"0\" type=\"char\"/>"
                      "<pickone name=\"o'n\"><datavalue id=\"0\" value=\"q\"/></pickone>"
                      "<pickone name=\"off\"/></item>");
  std::string b = psd("O", "<item name=\"x\" type=\"pickone\" default=\"on\"><pickone name=\"on\"/></item>");
  // Two models and no check entries: the second model gives a widened query something to find, and
  // the lack of an entry makes the loaded model count as customized.
  std::u16string module = writePackage({{"a.psd", a}, {"b.psd", b}, {"InnerData.psd", kEmptyInner}});
  MetricLocale metric;
  LoadedModel m;
  ASSERT_TRUE(m.load(module, u"O'Neil \"Pro\""));
  // Item name, default option and data value all have to be found through names with apostrophes
  // for q to come back.
  EXPECT_EQ(m.item(u"it's").getDataValueText(0), u"q");
  EXPECT_TRUE(m.customized);  // no check entry
  // A name that tries to widen the query selects nothing.
  LoadedModel hostile;
  EXPECT_FALSE(hostile.load(module, u"x' or '1'='1"));
  EXPECT_EQ(hostile.items.size(), 0u);
  // The text is cut at its apostrophe: a and b"c go into single quotes, the apostrophe between
  // them into double quotes, and an empty literal ends the argument list.
  EXPECT_EQ(xpathLiteral(u"a'b\"c"), u"concat('a',\"'\",'b\"c','')");
}

// Covers how a document is picked when several carry the same model name, and how its check entry
// decides on the customized flag without ever stopping the load.
TEST(Loader, PackageDiscoveryAndCheckEntries) {
  MetricLocale metric;
  std::string doc = psd("M", "<item name=\"x\" type=\"pickone\" default=\"on\"><pickone name=\"on\"/></item>");
  // Has the same model name as the first document but a different item, so finding x or y tells
  // which one was loaded.
  std::string other = psd("M", "<item name=\"y\" type=\"pickone\" default=\"on\"><pickone name=\"on\"/></item>");
  // Only an entry that matches in version and value clears the flag. Another version, a key
  // without a value, a wrong value and text that is not XML all leave the model customized.
  struct Case {
    std::string chk;
    bool customized;
  } cases[] = {{checkEntryFor(doc), false},
               {checkEntryFor(doc, "1.1"), true},
               {"<psdhash version=\"1.0\"><key/></psdhash>", true},
               {"<psdhash version=\"1.0\"><key value=\"1\"/></psdhash>", true},
               {"not xml", true}};
  for (auto& c : cases) {
    LoadedModel m;
    // The b.1 document is written first but a.1 is the one loaded, so the choice follows the
    // sorted names and not the order in the package. The entry a.1.chk belongs to a.1.psd, with
    // only the last extension exchanged.
    ASSERT_TRUE(
        m.load(writePackage({{"b.1.psd", other}, {"a.1.psd", doc}, {"a.1.chk", c.chk}, {"InnerData.psd", kEmptyInner}}),
               u"M"));
    EXPECT_TRUE(m.items.find(u"x"));  // the entry that sorts first
    EXPECT_FALSE(m.items.find(u"y"));
    EXPECT_EQ(m.customized, c.customized) << c.chk;
  }
  // The braces matter: with parentheses this would declare a function instead of an object.
  PsdLoader loader{PrinterDataAccessor()};
  // The sum is wider than a byte: 255 + 255 + 2 is 512, where eight bits would give 0.
  EXPECT_EQ(loader.byteSum(Bytes{255, 255, 2}), 512u);
  loader.setModulePath(u"C:\\x.dll\\tesnavcd.dll");
  // Only the extension at the end is exchanged; the .dll inside the folder name stays.
  EXPECT_EQ(loader.packagePath(), u"C:\\x.dll\\tesnavcd.psz");
  loader.setModulePath(u"C:\\x\\TESNAVCD.DLL");
  // The extension is compared with its case, so .DLL is left as it is.
  EXPECT_EQ(loader.packagePath(), u"C:\\x\\TESNAVCD.DLL");
}

// Each broken package must make load return false and leave no trace in the table or the data
// cache.
TEST(Loader, BadPackagesFailWithoutItems) {
  MetricLocale metric;
  std::string doc = psd("M", "<item name=\"x\" type=\"pickone\" default=\"on\"><pickone name=\"on\"/></item>");
  std::string sample = tesnav::testing::readFile(std::string(TESNAV_DRIVER_DIR) + "/tesnavcd.psz");
  // Without this, an unreadable sample would be cut to an empty file and the truncated case would
  // test something else.
  ASSERT_FALSE(sample.empty());
  std::string dir = tesnav::testing::tempFolder("bad");
  // A zip archive keeps its directory at the end, so the first half has lost it.
  tesnav::testing::writeFile(dir + "/tesnavcd.psz", sample.substr(0, sample.size() / 2));
  // The path names a library that was never written; only the package beside it, derived from that
  // name, is read.
  std::u16string truncated = tesnav::windowsPath(dir + "/tesnavcd.dll");
  std::string dir2 = tesnav::testing::tempFolder("junk");
  // Starts with the signature of a zip entry, so a check of the first bytes alone would accept it.
  tesnav::testing::writeFile(dir2 + "/tesnavcd.psz", "PK\x03\x04 this is not a zip");

  // The cases run from an unreadable or absent archive, over absent and malformed documents, to a
  // sound package that simply has no model M.
  std::vector<std::u16string> modules = {
      truncated,
      tesnav::windowsPath(dir2 + "/tesnavcd.dll"),
      tesnav::windowsPath(tesnav::testing::tempFolder("none") + "/tesnavcd.dll"),
      writePackage({{"m.psd", doc}}),                                                // no inner document
      writePackage({{"m.psd", doc}, {"InnerData.psd", "<innerpsd>"}}),               // malformed inner
      writePackage({{"m.psd", doc.substr(0, 40)}, {"InnerData.psd", kEmptyInner}}),  // malformed model
      writePackage({{"m.psd", psd("Other", "")}, {"InnerData.psd", kEmptyInner}}),
  };
  for (auto& module : modules) {
    LoadedModel m;
    EXPECT_FALSE(m.load(module, u"M")) << tesnav::utf8FromUtf16(module);
    EXPECT_EQ(m.items.size(), 0u);
    // The package data must not stay cached after a failure, or a later load could work from it.
    EXPECT_FALSE(m.data.hasCache());
  }
}

// Some rules between items are added after loading and depend on the model's largest paper. This
// model stops at a4 but offers a3 and 11x17 as document sizes.
TEST(Loader, PostLoadRepairsOnAnA4Model) {
  std::string sizes = "<pickone name=\"a4\"/><pickone name=\"a3\"/><pickone name=\"11x17\"/><pickone name=\"letter\"/>";
  // Defines just the items that the added rules read or write: the document size, the print size,
  // the reduction, and the two tab stock settings.
  std::string items =
      "<item name=\"maxpapersize\" category=\"attribute\" default=\"a4\"/>"
      "<item name=\"documentsize\" type=\"pickone\" default=\"a4\">" +
      sizes +
      "</item>"
      "<item name=\"printsize\" type=\"pickone\" default=\"sameasoriginalsize\"><pickone "
      "name=\"sameasoriginalsize\"/>" +
      sizes +
      "</item>"
      "<item name=\"reduceenlarge\" type=\"pickone\" default=\"off\"><pickone name=\"off\"/><pickone "
      "name=\"zoom\"/><pickone name=\"fittoprintsize\"/></item>"
      "<item name=\"standardpages_tabstockprinting\" type=\"pickone\" default=\"off\"><pickone name=\"off\"/><pickone "
      "name=\"on\"/></item>"
      "<item name=\"standardpages_shiftprintposition\" type=\"pickone\" default=\"off\"><pickone "
      "name=\"off\"/><pickone name=\"on\"/></item>";
  MetricLocale metric;
  LoadedModel m;
  ASSERT_TRUE(m.load(writePackage({{"m.psd", psd("M", items)}, {"InnerData.psd", kEmptyInner}}), u"M"));
  m.items.recomputeAll();
  EXPECT_EQ(m.item(u"documentsize").getBaseItem()->getName(), u"documentsize");
  // Same name but another object: the item in the table wraps the one read from the model and
  // forwards to it.
  EXPECT_NE(m.item(u"documentsize").getBaseItem(), &m.item(u"documentsize"));
  EXPECT_TRUE(m.set(u"documentsize", u"a4"));
  EXPECT_EQ(m.value(u"printsize"), u"sameasoriginalsize");
  EXPECT_TRUE(m.set(u"documentsize", u"a3"));
  // Since a3 exceeds the largest paper, one write to the document size moves two other items:
  // printing goes to a4 and the reduction to fittoprintsize.
  EXPECT_EQ(m.value(u"printsize"), u"a4");
  EXPECT_EQ(m.value(u"reduceenlarge"), u"fittoprintsize");
  EXPECT_TRUE(m.set(u"documentsize", u"11x17", 1));  // forced: nothing is pushed
  EXPECT_EQ(m.value(u"printsize"), u"a4");
  EXPECT_TRUE(m.set(u"standardpages_tabstockprinting", u"on"));
  // Turning on tab stock printing also turns on the shifted print position, which the test never
  // sets itself.
  EXPECT_EQ(m.value(u"standardpages_shiftprintposition"), u"on");
  // On the A3 sample nothing fires.
  LoadedModel s;
  ASSERT_TRUE(s.load(sampleModulePath(), kSampleModel));
  s.items.recomputeAll();
  // The same choice that moved the print size above must leave it alone on a model that can take
  // a3.
  EXPECT_TRUE(s.set(u"documentsize", u"a3"));
  EXPECT_EQ(s.value(u"printsize"), u"sameasoriginalsize");
}
