#include "PopupComponentTypes.h"

#include "EditBoxAgentFactory.h"
#include "GroupBoxAgentFactory.h"
#include "LayoutRepository.h"
#include "PageAgentFactory.h"
#include "StaticTextAgentFactory.h"

namespace {

struct TypeRow {
  const char16_t* typeName;
  ComponentCreator creator;
};

// In registration order.
const TypeRow kTypes[] = {
    {u"Gui::EditBox::Feature", &EditBoxAgentFactory::createComponent},
    {u"Gui::StaticText", &StaticTextAgentFactory::createComponent},
    {u"Gui::GroupBox", &GroupBoxAgentFactory::createComponent},
    {u"Screen::SubScreen", &PageAgentFactory::createComponent},
    {u"Screen::Dialog", &PageAgentFactory::createComponent},
};

}  // namespace

void registerPopupComponentTypes(LayoutRepository& repository) {
  for (const TypeRow& row : kTypes) repository.registerType(row.typeName, row.creator);
}
