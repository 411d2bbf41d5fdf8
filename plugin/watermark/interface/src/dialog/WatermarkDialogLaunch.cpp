/*
 * Starts the watermark dialog: it creates a layout repository, registers the component types,
 * reads the dialog's definition, then builds the dialog and runs it modally. The type table links
 * names to the factory functions that create the components. The store travels two ways: directly
 * to the dialog, which saves or reverts it on OK or Cancel, and as a definition parameter, from
 * which the button and name list factories fetch it.
 */
#include "WatermarkDialogLaunch.h"

#include "CheckBoxAgentFactory.h"
#include "ComboBoxAgentFactory.h"
#include "DialogAgentFactory.h"
#include "DialogButtonAgentFactories.h"
#include "DisplaySwitchAgentFactory.h"
#include "EditBoxAgentFactory.h"
#include "FeatureAccess.h"
#include "GroupBoxAgentFactory.h"
#include "GuiContext.h"
#include "ImageAgentFactory.h"
#include "LayoutRepository.h"
#include "LineAgentFactory.h"
#include "MetaDataAdapter.h"
#include "PureButtonAgentFactory.h"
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

// Ties a type name to the function that creates its component. A new component type needs a row
// here, or the repository is never told of it.
struct TypeRow {
  const char16_t* typeName;
  ComponentCreator creator;
};

// In registration order: the framework's types the dialog uses, then the
// dialog's own.
const TypeRow kTypes[] = {
    {u"Gui::ComboBox::Feature", &ComboBoxAgentFactory::createComponent},
    {u"Gui::CheckBox::Feature", &CheckBoxAgentFactory::createComponent},
    {u"Gui::EditBox::Feature", &EditBoxAgentFactory::createComponent},
    {u"Gui::SpinBox::Feature", &SpinBoxAgentFactory::createComponent},
    {u"Gui::Image", &ImageAgentFactory::createComponent},
    {u"Gui::Line", &LineAgentFactory::createComponent},
    {u"Gui::GroupBox", &GroupBoxAgentFactory::createComponent},
    {u"Screen::Dialog", &DialogAgentFactory::createComponent},
    {u"Gui::PushButton::Pure", &PureButtonAgentFactory::createComponent},
    {u"Gui::PushButton::Ok", &OkAgentFactory::createComponent},
    {u"Gui::PushButton::Cancel", &CancelAgentFactory::createComponent},
    {u"Gui::PushButton::Help", &HelpAgentFactory::createComponent},
    {u"Control::DisplaySwitch", &DisplaySwitchAgentFactory::createComponent},
    {u"Gui::NameList::Feature", &WatermarkNameListAgentFactory::createComponent},
    {u"Gui::PushButton::Add", &WatermarkAddAgentFactory::createComponent},
    {u"Gui::PushButton::Delete", &WatermarkDeleteAgentFactory::createComponent},
    {u"Gui::PushButton::Update", &WatermarkUpdateAgentFactory::createComponent},
    {u"Gui::WatermarkPreview", &WatermarkPreviewAgentFactory::createComponent},
    {u"Gui::PushButton::Centering", &WatermarkCenteringAgentFactory::createComponent},
};

}  // namespace

// The context is not used, and a null repository is simply left without types.
void registerWatermarkDialogTypes(const WatermarkDialogContext&, LayoutRepository* repository) {
  if (!repository) return;
  for (const TypeRow& row : kTypes) repository->registerType(row.typeName, row.creator);
}

void runWatermarkDialog(WatermarkDialogContext& context) {
  // Each run replaces the repository in the context with a new one, so the types have to be
  // registered again on it.
  context.layouts = std::make_shared<LayoutRepository>(context.localStorage, kLayoutSection);
  registerWatermarkDialogTypes(context, context.layouts.get());
  // Name and type must be the constants that WatermarkDialogParameters::store looks up; with
  // others, the button and name list factories would not find the store.
  const DefinitionParameter store =
      makeParameter(WatermarkDialogParameters::kStoreName, WatermarkDialogParameters::kStoreType, context.store);
  // Read (and cached for the dialog's own build) here: a missing or broken
  // layout shows no dialog (a broken one has shown its syntax error).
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
  // The dialog shares the context's store, so what the user saves there is in the same object the
  // caller holds.
  auto dialog = std::make_shared<WatermarkDialog>(kDialogName, gui, context.parentWindow, context.store);
  // This must come before doModal, which returns only after the dialog has ended, too late for the
  // factories that need the store.
  dialog->addDefinitionParameter(store);
  dialog->doModal();
}
