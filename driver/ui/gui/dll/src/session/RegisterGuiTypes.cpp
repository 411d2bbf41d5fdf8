/*
 * Fills a LayoutRepository with the component types and callable functions that a screen
 * definition may name in its text. The types come from a static table that pairs each type name
 * with a creator function. Functions are entered under a target type and a function name, each
 * wrapping a small lambda. When a bound call runs, the lambda casts its untyped target back to
 * Application or ScreenWindow and forwards the text arguments. The repository keeps the result, so
 * this has to run before a definition that uses these names is built.
 */
#include "RegisterGuiTypes.h"

#include <iterator>

#include "AboutAgentFactory.h"
#include "AnimationAgentFactory.h"
#include "Application.h"
#include "Command.h"
#include "LayoutRepository.h"
#include "MachineImageAgentFactory.h"
#include "MakeShared.h"
#include "CheckBoxAgentFactory.h"
#include "ConfigListAgentFactory.h"
#include "ConfigSketchAgentFactory.h"
#include "DisplaySwitchAgentFactory.h"
#include "ComboBoxAgentFactory.h"
#include "ComboBoxConfigAgentFactory.h"
#include "CommandAgentFactories.h"
#include "ConfirmEditBoxAgentFactory.h"
#include "DeviceFrameAgentFactory.h"
#include "DialogAgentFactory.h"
#include "DialogButtonAgentFactories.h"
#include "EditBoxAgentFactory.h"
#include "EditBoxConfigAgentFactory.h"
#include "EnumTextConfigAgentFactory.h"
#include "FrameAgentFactory.h"
#include "GroupBoxAgentFactory.h"
#include "ImageAgentFactory.h"
#include "LineAgentFactory.h"
#include "ListBoxAgentFactory.h"
#include "ListBoxConfigAgentFactory.h"
#include "MenuListAgentFactory.h"
#include "OpenDialogAgentFactory.h"
#include "PageAgentFactory.h"
#include "PropertySheetLayoutFactory.h"
#include "PureButtonAgentFactory.h"
#include "RadioButtonAgentFactory.h"
#include "StaticTextAgentFactory.h"
#include "TextConfigAgentFactory.h"
#include "ScreenWindow.h"
#include "ShortcutAgentFactory.h"
#include "ShortcutFunctions.h"
#include "ShortcutManageAgentFactory.h"
#include "ShortcutRegisterAgentFactory.h"
#include "SpinBoxAgentFactory.h"
#include "TableAgentFactory.h"
#include "TableFunctions.h"
#include "ValueTextAgentFactory.h"

namespace {

// Pairs the text that a definition writes as its "type" with the function that makes the
// component, so a new component type needs one more row and no other change here.
struct TypeRow {
  // Points to a string literal, which lives as long as the program, so the row owns nothing.
  // TypeRegistry compares type names exactly and with case: "gui::StaticText" does not find
  // "Gui::StaticText".
  const char16_t* typeName;
  // Called when a component is built, with its name and parameter set, and returns the agent for
  // it. Registering a row creates no component.
  ComponentCreator creator;
};

// Component types, in registration order.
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

// The cast is unchecked. It holds because functions that use it are registered under
// "Application", so the object bound under that type name must be an Application. The reference is
// borrowed and valid only while something keeps the target alive.
Application& application(const AnyRef& target) { return *static_cast<Application*>(target.get()); }
// The same unchecked cast for screens. The object must have been stored as a ScreenWindow pointer:
// a pointer without a type has lost any base class offset, and the cast back cannot restore it.
ScreenWindow& screen(const AnyRef& target) { return *static_cast<ScreenWindow*>(target.get()); }

}  // namespace

// A type name left out here does not stop a definition from loading: the component stays in the
// builder's list but gets no object when built.
void registerGuiTypes(LayoutRepository& repository) {
  // The names in the table are all different, so the order of the rows does not decide which
  // creator a name gets.
  for (const TypeRow& row : kTypes) repository.registerType(row.typeName, row.creator);

  // Takes two text arguments. An action list with "call::application.setValue", "duplex", "on"
  // ends in setValue(u"duplex", u"on"). With an argument of another kind, such as a boolean, the
  // command reports false and the lambda is not run.
  repository.registerFunction(
      u"Application", u"setValue",
      makeShared(new TextPairFunction([](const AnyRef& target, const std::u16string& name,
                                         const std::u16string& value) { application(target).setValue(name, value); })));
  // TextFunction is the form with one text argument, here the type handed on to invoke.
  repository.registerFunction(u"Application", u"invoke",
                              makeShared(new TextFunction([](const AnyRef& target, const std::u16string& type) {
                                application(target).invoke(type);
                              })));
  repository.registerFunction(u"Application", u"doLua",
                              makeShared(new TextFunction([](const AnyRef& target, const std::u16string& uri) {
                                application(target).doLua(uri);
                              })));
  // The constant stands where the calls above give an exact type name. The registry also accepts
  // patterns such as "Screen::.*" and prefers an exact type over them, so a help function
  // registered for one screen type would replace this one for that type alone.
  repository.registerFunction(ScreenType::kAnyScreen, u"help",
                              makeShared(new MemberFunction([](const AnyRef& target) { screen(target).help(); })));
  // MemberFunction passes only the target, so this action needs no arguments in the definition.
  repository.registerFunction(
      ScreenType::kAnyScreen, u"restoreDefaults",
      makeShared(new MemberFunction([](const AnyRef& target) { screen(target).restoreDefaults(); })));
  // TypeRegistry ignores a second registration of the same type and function name. Entries made
  // above therefore win over an equal pair added by these two helpers.
  registerShortcutFunctions(repository);
  registerTableFunctions(repository);
}
