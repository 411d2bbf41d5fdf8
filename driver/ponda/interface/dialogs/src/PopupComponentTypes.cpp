/*
 * Ties the type names that a pop-up's screen text writes for its modules to the functions that
 * create the components, and enters them in the repository it is given. A screen text that uses a
 * further type needs a row here as well.
 */
#include "PopupComponentTypes.h"

#include "ConfirmEditBoxAgentFactory.h"
#include "DialogAgentFactory.h"
#include "DialogButtonAgentFactories.h"
#include "EditBoxAgentFactory.h"
#include "FrameAgentFactory.h"
#include "GroupBoxAgentFactory.h"
#include "LayoutRepository.h"
#include "LineAgentFactory.h"
#include "PageAgentFactory.h"
#include "PureButtonAgentFactory.h"
#include "StaticTextAgentFactory.h"

namespace {

// The name is what a definition writes as "type", such as "Gui::Line" for the line of the login
// screen.
struct TypeRow {
  const char16_t* typeName;
  ComponentCreator creator;
};

// In registration order.
const TypeRow kTypes[] = {
    {u"Gui::EditBox::Feature", &EditBoxAgentFactory::createComponent},
    {u"Gui::EditBox::Confirm::Feature", &ConfirmEditBoxAgentFactory::createComponent},
    {u"Gui::Line", &LineAgentFactory::createComponent},
    {u"Gui::StaticText", &StaticTextAgentFactory::createComponent},
    {u"Gui::GroupBox", &GroupBoxAgentFactory::createComponent},
    {u"Gui::Frame", &FrameAgentFactory::createComponent},
    {u"Screen::SubScreen", &PageAgentFactory::createComponent},
    {u"Screen::Dialog", &DialogAgentFactory::createComponent},
    {u"Gui::PushButton::Pure", &PureButtonAgentFactory::createComponent},
    {u"Gui::PushButton::Ok", &OkAgentFactory::createComponent},
    {u"Gui::PushButton::Cancel", &CancelAgentFactory::createComponent},
    {u"Gui::PushButton::Help", &HelpAgentFactory::createComponent},
    {u"Gui::PushButton::RestoreDefaults", &RestoreDefaultsAgentFactory::createComponent},
};

}  // namespace

// To be called before the dialog is run, because the repository's types are needed once the screen
// text is turned into components.
void registerPopupComponentTypes(LayoutRepository& repository) {
  for (const TypeRow& row : kTypes) repository.registerType(row.typeName, row.creator);
}
