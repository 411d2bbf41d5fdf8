#include "WatermarkDialogLaunch.h"

#include <json/json.h>

#include "CheckBoxAgentFactory.h"
#include "ComboBoxAgentFactory.h"
#include "DefinitionSource.h"
#include "EditBoxAgentFactory.h"
#include "FeatureAccess.h"
#include "GroupBoxAgentFactory.h"
#include "GuiContext.h"
#include "LayoutRepository.h"
#include "MetaDataAdapter.h"
#include "PageAgentFactory.h"
#include "SpinBoxAgentFactory.h"
#include "WatermarkButtonAgentFactories.h"
#include "WatermarkDialog.h"
#include "WatermarkDialogContext.h"
#include "WatermarkDialogParameters.h"
#include "WatermarkNameListAgentFactory.h"
#include "WatermarkPreviewAgentFactory.h"

namespace {

constexpr const char16_t* kLayoutSection = u"plugin/watermark/gui/layout";
constexpr const char16_t* kDialogName = u"dialog_watermark";

struct TypeRow {
  const char16_t* typeName;
  ComponentCreator creator;
};

// The framework's types the dialog uses, then the dialog's own. The dialog's
// top module is the plain container that holds its controls.
const TypeRow kTypes[] = {
    {u"Screen::Dialog", &PageAgentFactory::createComponent},
    {u"Gui::ComboBox::Feature", &ComboBoxAgentFactory::createComponent},
    {u"Gui::CheckBox::Feature", &CheckBoxAgentFactory::createComponent},
    {u"Gui::EditBox::Feature", &EditBoxAgentFactory::createComponent},
    {u"Gui::SpinBox::Feature", &SpinBoxAgentFactory::createComponent},
    {u"Gui::GroupBox", &GroupBoxAgentFactory::createComponent},
    {u"Gui::NameList::Feature", &WatermarkNameListAgentFactory::createComponent},
    {u"Gui::PushButton::Add", &WatermarkAddAgentFactory::createComponent},
    {u"Gui::PushButton::Delete", &WatermarkDeleteAgentFactory::createComponent},
    {u"Gui::PushButton::Update", &WatermarkUpdateAgentFactory::createComponent},
    {u"Gui::WatermarkPreview", &WatermarkPreviewAgentFactory::createComponent},
    {u"Gui::PushButton::Centering", &WatermarkCenteringAgentFactory::createComponent},
};

// A whole number of the layout's "params"; 100 dialog units otherwise.
int32_t layoutSize(const Json::Value& layout, const char* key) {
  if (!layout.isObject() || !layout["params"].isObject()) return 100;
  const Json::Value& value = layout["params"][key];
  return value.isInt() ? value.asInt() : 100;
}

}  // namespace

void registerWatermarkDialogTypes(const WatermarkDialogContext&, LayoutRepository* repository) {
  if (!repository) return;
  for (const TypeRow& row : kTypes) repository->registerType(row.typeName, row.creator);
}

void runWatermarkDialog(WatermarkDialogContext& context) {
  context.layouts = std::make_shared<LayoutRepository>(context.localStorage, kLayoutSection);
  registerWatermarkDialogTypes(context, context.layouts.get());
  const DefinitionParameter store =
      makeParameter(WatermarkDialogParameters::kStoreName, WatermarkDialogParameters::kStoreType, context.store);
  // A missing or broken layout shows no dialog (a broken one has shown its
  // syntax error); the dialog's size is the layout's.
  Json::Value layout;
  if (!DefinitionSource(context.localStorage).readFile(kLayoutSection, kDialogName, layout)) return;
  if (!context.layouts->getDefinition(kDialogName)) return;

  auto access = std::make_shared<FeatureAccess>(std::make_shared<MetaDataAdapter>(context.metaData));
  GuiContext gui;
  gui.printer = context.printer;
  gui.metaData = context.metaData;
  gui.lock = context.lock;
  gui.driverInfo = context.driverInfo;
  gui.layoutRepository = context.layouts;
  gui.featureAccess = access;
  gui.localStorage = context.localStorage;
  auto dialog = std::make_shared<WatermarkDialog>(kDialogName, gui, context.parentWindow, context.store);
  dialog->addDefinitionParameter(store);
  dialog->setSize(layoutSize(layout, "width"), layoutSize(layout, "height"));
  dialog->doModal();
}
