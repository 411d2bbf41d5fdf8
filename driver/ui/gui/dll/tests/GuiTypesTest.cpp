// The vocabulary every session registers: each component type with its
// factory's creator, and each function with its kind, under the type or
// pattern the definitions call it on.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "AboutAgentFactory.h"
#include "AnimationAgentFactory.h"
#include "CheckBoxAgentFactory.h"
#include "ComboBoxAgentFactory.h"
#include "ComboBoxConfigAgentFactory.h"
#include "Command.h"
#include "CommandAgentFactories.h"
#include "ConfigListAgentFactory.h"
#include "ConfigSketchAgentFactory.h"
#include "ConfirmEditBoxAgentFactory.h"
#include "DeviceFrameAgentFactory.h"
#include "DialogAgentFactory.h"
#include "DialogButtonAgentFactories.h"
#include "DisplaySwitchAgentFactory.h"
#include "EditBoxAgentFactory.h"
#include "EditBoxConfigAgentFactory.h"
#include "EnumTextConfigAgentFactory.h"
#include "FrameAgentFactory.h"
#include "GroupBoxAgentFactory.h"
#include "ImageAgentFactory.h"
#include "LayoutRepository.h"
#include "LineAgentFactory.h"
#include "ListBoxAgentFactory.h"
#include "ListBoxConfigAgentFactory.h"
#include "MachineImageAgentFactory.h"
#include "MenuListAgentFactory.h"
#include "OpenDialogAgentFactory.h"
#include "PageAgentFactory.h"
#include "PropertySheetLayoutFactory.h"
#include "PureButtonAgentFactory.h"
#include "RadioButtonAgentFactory.h"
#include "RegisterGuiTypes.h"
#include "ShortcutAgentFactory.h"
#include "ShortcutManageAgentFactory.h"
#include "ShortcutRegisterAgentFactory.h"
#include "SpinBoxAgentFactory.h"
#include "StaticTextAgentFactory.h"
#include "TableAgentFactory.h"
#include "TextConfigAgentFactory.h"
#include "TypeRegistry.h"
#include "ValueTextAgentFactory.h"

namespace {

// One expected registration: the name a definition gives as its "type" and the creator the
// registry must return for it. The creators themselves are compared, so a name wired to another
// factory's creator fails even if that factory builds something similar.
struct TypeRow {
  const char16_t* typeName;
  ComponentCreator creator;
};

// The whole vocabulary, not a sample: the test also compares the number of rows with the
// registry's count, so a newly registered type needs a row here. Each name may appear only once,
// or the count would no longer match. A creator may repeat, as for "Screen::PropertyPage" and
// "Screen::SubScreen", and one factory may supply several creators, as for the three
// "Gui::ConfigList" types.
const TypeRow kTypes[] = {
    {u"Gui::ComboBox::Feature", &ComboBoxAgentFactory::createComponent},
    {u"Gui::ListBox::Feature", &ListBoxAgentFactory::createComponent},
    {u"Gui::RadioButtons::Feature", &RadioButtonAgentFactory::createComponent},
    {u"Gui::CheckBox::Feature", &CheckBoxAgentFactory::createComponent},
    {u"Gui::EditBox::Feature", &EditBoxAgentFactory::createComponent},
    {u"Gui::EditBox::Confirm::Feature", &ConfirmEditBoxAgentFactory::createComponent},
    {u"Gui::Table::Feature", &TableAgentFactory::createComponent},
    {u"Gui::SpinBox::Feature", &SpinBoxAgentFactory::createComponent},
    {u"Gui::Image", &ImageAgentFactory::createComponent},
    {u"Gui::Image::Dynamic", &ImageAgentFactory::createDynamicComponent},
    {u"Gui::Line", &LineAgentFactory::createComponent},
    {u"Gui::StaticText", &StaticTextAgentFactory::createComponent},
    {u"Gui::Text::CurrentValue", &ValueTextAgentFactory::createComponent},
    {u"Gui::GroupBox", &GroupBoxAgentFactory::createComponent},
    {u"Gui::MenuList::Icon", &MenuListAgentFactory::createIconMenuList},
    {u"Gui::MenuList::Tab", &MenuListAgentFactory::createTabMenuList},
    {u"Gui::Frame", &FrameAgentFactory::createComponent},
    {u"Gui::Frame::DeviceSettings", &DeviceFrameAgentFactory::createComponent},
    {u"Gui::ShortcutList", &ShortcutAgentFactory::createComponent},
    {u"Gui::ShortcutList::Management", &ShortcutManageAgentFactory::createComponent},
    {u"Gui::OutputImage", &ConfigSketchAgentFactory::createComponent},
    {u"Gui::ConfigList::Tree", &ConfigListAgentFactory::createTreeComponent},
    {u"Gui::ConfigList::Text", &ConfigListAgentFactory::createTextComponent},
    {u"Gui::ConfigList::ListView", &ConfigListAgentFactory::createListViewComponent},
    {u"Gui::MachineImage", &MachineImageAgentFactory::createComponent},
    {u"Gui::About", &AboutAgentFactory::createComponent},
    {u"Gui::Animation", &AnimationAgentFactory::createComponent},
    {u"Screen::PropertyPage", &PageAgentFactory::createComponent},
    {u"Screen::SubScreen", &PageAgentFactory::createComponent},
    {u"Screen::Dialog", &DialogAgentFactory::createComponent},
    {u"Screen::PropertySheet", &PropertySheetLayoutFactory::createComponent},
    {u"Gui::PushButton::Pure", &PureButtonAgentFactory::createComponent},
    {u"Gui::PushButton::Ok", &OkAgentFactory::createComponent},
    {u"Gui::PushButton::Cancel", &CancelAgentFactory::createComponent},
    {u"Gui::PushButton::Help", &HelpAgentFactory::createComponent},
    {u"Gui::PushButton::RestoreDefaults", &RestoreDefaultsAgentFactory::createComponent},
    {u"Gui::PushButton::OpenDialog", &OpenDialogAgentFactory::createComponent},
    {u"Gui::PushButton::RegisterShortcut", &ShortcutRegisterAgentFactory::createComponent},
    {u"Gui::ListBox::Util", &ListBoxConfigAgentFactory::createComponent},
    {u"Gui::ComboBox::Util", &ComboBoxConfigAgentFactory::createComponent},
    {u"Gui::EditBox::Util", &EditBoxConfigAgentFactory::createComponent},
    {u"Gui::Text::Util", &TextConfigAgentFactory::createComponent},
    {u"Gui::Text::Util::Enumerate", &EnumTextConfigAgentFactory::createComponent},
    {u"Control::DisplaySwitch", &DisplaySwitchAgentFactory::createComponent},
    {u"Command::BidiCommunication", &BidiAgentFactory::createComponent},
    {u"Command::DevicePortal", &DPTAgentFactory::createComponent},
};

// One value for each function class that describe tells apart. The two attached kinds also carry
// the name of a class, which the tests compare as well.
enum class Kind { TextPair, Text, Member, AttachedMember, AttachedPredicate };

// One expected function: looked up by object type and function name together, then checked for its
// kind and its attached class.
struct FunctionRow {
  const char16_t* objectType;  // a type the definitions call the function on
  const char16_t* function;
  Kind kind;
  // Null for the kinds without an attached class; the comparison reads null as an empty string,
  // which is what describe returns for them.
  const char16_t* attachedClass;
};

// Complete in the same way as the type table, since its length is compared with the registry's
// function count. "delete" stands here twice, once for the shortcut list and once for the table,
// with different kinds, so a lookup by function name alone could not satisfy both rows.
const FunctionRow kFunctions[] = {
    {u"Application", u"setValue", Kind::TextPair, nullptr},
    {u"Application", u"invoke", Kind::Text, nullptr},
    {u"Application", u"doLua", Kind::Text, nullptr},
    {u"Screen::PropertyPage", u"help", Kind::Member, nullptr},
    {u"Screen::PropertyPage", u"restoreDefaults", Kind::Member, nullptr},
    {u"Gui::ShortcutList::Management", u"store", Kind::AttachedMember, u"ShortcutManager"},
    {u"Gui::ShortcutList::Management", u"rollBack", Kind::AttachedMember, u"ShortcutManager"},
    {u"Gui::ShortcutList::Management", u"up", Kind::AttachedMember, u"ShortcutManager"},
    {u"Gui::ShortcutList::Management", u"down", Kind::AttachedMember, u"ShortcutManager"},
    {u"Gui::ShortcutList::Management", u"delete", Kind::AttachedMember, u"ShortcutManager"},
    {u"Gui::ShortcutList::Management", u"import", Kind::AttachedMember, u"ShortcutManager"},
    {u"Gui::ShortcutList::Management", u"export", Kind::AttachedMember, u"ShortcutManager"},
    {u"Gui::Table::Feature", u"add", Kind::AttachedPredicate, u"TableCoordinator"},
    {u"Gui::Table::Feature", u"modify", Kind::AttachedPredicate, u"TableCoordinator"},
    {u"Gui::Table::Feature", u"delete", Kind::AttachedPredicate, u"TableCoordinator"},
    {u"Gui::Table::Feature", u"deleteAll", Kind::AttachedPredicate, u"TableCoordinator"},
};

// The kind of the function and, for the attached kinds, the class it looks for.
std::pair<Kind, std::u16string> describe(RegisteredFunction& function) {
  // The casts are tried in turn and the first that fits decides. Should one of these classes ever
  // derive from another, the derived one has to be tried first, or it would be reported as its
  // base.
  if (dynamic_cast<TextPairFunction*>(&function)) return {Kind::TextPair, u""};
  if (dynamic_cast<TextFunction*>(&function)) return {Kind::Text, u""};
  if (dynamic_cast<MemberFunction*>(&function)) return {Kind::Member, u""};
  if (auto* attached = dynamic_cast<AttachedMemberFunction*>(&function))
    return {Kind::AttachedMember, attached->className()};
  // A cast to a reference throws std::bad_cast when it does not fit. A function of a kind not
  // listed here therefore fails the test instead of passing for an attached predicate.
  auto& predicate = dynamic_cast<AttachedPredicateFunction&>(function);
  return {Kind::AttachedPredicate, predicate.className()};
}

// Cuts each UTF-16 unit down to one char. That is enough for the plain ASCII names in the tables,
// and the result only goes into failure messages.
std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Each test gets a fresh repository with the types registered once, so the counts hold nothing
// left by another test.
class GuiTypes : public ::testing::Test {
 protected:
  void SetUp() override { registerGuiTypes(repository_); }
  TypeRegistry& registry() { return *repository_.registry(); }
  // No storage is handed over: these tests only look names up in the registry and never ask the
  // repository for a definition.
  LayoutRepository repository_{nullptr, u"gui/layout"};
};

TEST_F(GuiTypes, EveryComponentTypeHasItsFactorysCreatorAndNoOther) {
  for (const TypeRow& row : kTypes)
    EXPECT_EQ(row.creator, registry().lookupType(row.typeName)) << narrow(row.typeName);
  // The loop shows that each row is registered; equal counts then rule out a registered type that
  // has no row. Neither check would do alone.
  EXPECT_EQ(std::size(kTypes), registry().typeCount());
  // An unknown name gives a null creator.
  EXPECT_EQ(nullptr, registry().lookupType(u"Gui::WebBrowser")) << "named by the program, never registered";
}

TEST_F(GuiTypes, EveryFunctionHasItsKindUnderItsTypeAndNoOther) {
  for (const FunctionRow& row : kFunctions) {
    std::shared_ptr<RegisteredFunction> function = registry().lookupFunction(row.objectType, row.function);
    // Ends the test here on a missing function, because the next line dereferences the pointer.
    ASSERT_TRUE(function) << narrow(row.objectType) << "." << narrow(row.function);
    const auto [kind, attachedClass] = describe(*function);
    EXPECT_EQ(row.kind, kind) << narrow(row.function);
    // The right side is a std::u16string, so the names are compared by content and not by address.
    EXPECT_EQ(row.attachedClass ? row.attachedClass : u"", attachedClass) << narrow(row.function);
  }
  // "help" and "restoreDefaults" are counted once each, although three screen types reach them:
  // their rows name the property page alone.
  EXPECT_EQ(std::size(kFunctions), registry().functionCount());
}

// Equality of the returned pointers means the very same function object, not merely one of the
// same kind. That is how the test shows that the screen types share one registration instead of
// having one each.
TEST_F(GuiTypes, EveryScreenReachesHelpAndRestoreDefaultsThroughOnePattern) {
  // The page is compared with itself in the first round; the other two screens carry the proof.
  // That the page's functions exist at all is asserted by the test above.
  for (const char16_t* screen : {u"Screen::PropertyPage", u"Screen::SubScreen", u"Screen::Dialog"})
    for (const char16_t* function : {u"help", u"restoreDefaults"})
      EXPECT_EQ(registry().lookupFunction(u"Screen::PropertyPage", function),
                registry().lookupFunction(screen, function))
          << narrow(screen);
  // The reverse case: the same function name under two object types must lead to two different
  // objects.
  EXPECT_NE(registry().lookupFunction(u"Gui::Table::Feature", u"delete"),
            registry().lookupFunction(u"Gui::ShortcutList::Management", u"delete"));
  EXPECT_FALSE(registry().lookupFunction(u"Command::BidiCommunication", u"run"))
      << "command modules run through the application's invoke";
}

}  // namespace
