/*
 * Builds a screen of option controls from the data model instead of from a stored layout.
 * writeDefinition writes a JSON definition, buildWithoutDefinition loads and builds it, and
 * buildExtended can add a second, named definition below the options. handleMessage compares the
 * model name after each message and has the screen rebuilt when another model is in use.
 */
#include "OptionsSubScreen.h"

#include "DataModel.h"
#include "DialogUnitScale.h"
#include "GuiContainer.h"
#include "JsonHelper.h"
#include "LayoutRepository.h"
#include "StringUtil.h"

namespace {

constexpr int32_t kCheckBoxRow = 28;
constexpr int32_t kComboBoxRow = 41;
constexpr int32_t kGapBelowOptions = 32;

// Names and types are written as JSON strings: a name holding a quote or a
// backslash stays one name.
std::string jsonText(const std::u16string& text) { return "\"" + WideToUtf8(JsonEscapeString(text)) + "\""; }

std::string number(int32_t value) { return WideToUtf8(FormatFixedPoint(value, 0)); }

}  // namespace

OptionsSubScreen::OptionsSubScreen(const GuiContext& context, int32_t x, int32_t y, int32_t width, int32_t height,
                                   const std::shared_ptr<ScreenWindow>& parent, std::shared_ptr<ControlIdPool> pool,
                                   std::u16string extendedName)
    : SubScreen(context, x, y, width, height, parent, std::move(pool), 0, true),
      extendedName_(std::move(extendedName)) {}

bool OptionsSubScreen::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  const bool handled = SubScreen::handleMessage(window, message, wParam, lParam, result);
  // Comes after the base has finished with the message, because it may rebuild the screen.
  checkModelChange();
  return handled;
}

// An empty list also counts as on/off, so an item without choices becomes a check box.
bool OptionsSubScreen::isOnOffOption(const CdbPickOneRecord* options) {
  for (const CdbPickOneRecord* option = options; option; option = option->next) {
    const std::u16string name = recordText(option->name);
    if (name != u"on" && name != u"off") return false;
  }
  return true;
}

void OptionsSubScreen::appendModule(std::string& out, const std::u16string& type, const std::u16string& name, int32_t x,
                                    int32_t y, int32_t width, int32_t height, const std::string& children) {
  // The comma is written only between modules, so repeated calls on one string give the elements
  // of a JSON array. children is inserted as it is and must already be JSON.
  if (!out.empty()) out += ",";
  out += "{\"type\":" + jsonText(type) + ",\"name\":" + jsonText(name) + ",\"params\":{\"x\":" + number(x) +
         ",\"y\":" + number(y) + ",\"width\":" + number(width) + ",\"height\":" + number(height) + "}";
  if (!children.empty()) out += ",\"modules\":[" + children + "]";
  out += "}";
}

std::string OptionsSubScreen::writeDefinition() {
  const std::shared_ptr<DataModel>& model = dataModel();
  const int32_t width = layoutRect().width;
  // Two columns share the width: 400 gives (400 - 32) / 2 = 184, so controls start at 25 and 209
  // and are 163 wide.
  const int32_t column = (width - 32) / 2;
  int32_t y = 4;
  std::string children;
  std::vector<std::u16string> comboNames;
  int32_t k = 0;
  for (const std::u16string& name : model ? model->getOptionNames() : std::vector<std::u16string>()) {
    ItemRecord item = model->getItem(name);
    // Checking the kind here is what makes the cast to CdbPickOneRecord below valid.
    if (!item || item->hidden || recordText(item->kind) != u"pickone") continue;
    if (!isOnOffOption(static_cast<const CdbPickOneRecord*>(item->kindRecord))) {
      comboNames.push_back(name);
      continue;
    }
    const int32_t c = k++ % 2;
    // y moves on only when a left column starts. Three check boxes take two rows, at 32 and 60.
    if (c == 0) y += kCheckBoxRow;
    appendModule(children, u"Gui::CheckBox::Feature", name, column * c + 25, y, column - 21, 0, "");
  }
  // Counting starts again, so the combo boxes begin on a new row even after an odd number of check
  // boxes.
  k = 0;
  for (const std::u16string& name : comboNames) {
    const int32_t c = k++ % 2;
    if (c == 0) y += kComboBoxRow;
    appendModule(children, u"Gui::ComboBox::Feature", name, column * c + 25, y, column - 21, 0, "");
  }
  lastRow_ = y;
  std::string group;
  // The group box is written last because its height depends on the rows: with the last row at 60
  // it is 88.
  appendModule(group, u"Gui::GroupBox", u"options", 4, 4, width - 28, y + 28, children);
  return "{\"type\":\"Screen::SubScreen\",\"modules\":[" + group + "]}";
}

void OptionsSubScreen::buildWithoutDefinition(const std::vector<DefinitionParameter>& parameters) {
  const std::shared_ptr<DataModel>& model = dataModel();
  std::shared_ptr<LayoutRepository> repository = layoutRepository();
  if (!model || !repository) return;
  // Recorded before building, so that checkModelChange does not take this model for a new one.
  lastModelName_ = model->getModelName();
  const std::string text = writeDefinition();
  // The text depends on the model's options, so what is kept under this name is dropped before the
  // new text is handed over.
  repository->forget(getName());
  std::shared_ptr<DefinitionLoader> definition = repository->getDefinition(getName(), text);
  if (!definition) return;
  for (const DefinitionParameter& parameter : parameters) definition->builder()->setParameter(parameter);
  definition->builder()->build();
  // Must come before buildExtended, which adds its content to root().
  adoptContent(definition, valueAs<ScreenComponent>(getBuiltObject(definition, getName())));
  if (!extendedName_.empty()) buildExtended(parameters, lastRow_ + kGapBelowOptions);
}

void OptionsSubScreen::buildExtended(const std::vector<DefinitionParameter>& parameters, int32_t below) {
  std::shared_ptr<LayoutRepository> repository = layoutRepository();
  auto content = std::dynamic_pointer_cast<GuiContainer>(root());
  if (!repository || !content) return;
  extendedDefinition_ = repository->getDefinition(extendedName_);
  if (!extendedDefinition_) return;
  for (const DefinitionParameter& parameter : parameters) extendedDefinition_->builder()->setParameter(parameter);
  extendedDefinition_->builder()->build();
  auto extended = asGuiComponent(getBuiltObject(extendedDefinition_, extendedName_));
  if (!extended) return;
  // The offset is in dialog units, as in the definition, and is scaled for the move.
  extended->moveBy(0, ScaleDialogY(below));
  content->addChild(extended);
}

void OptionsSubScreen::teardown() {
  try {
    // The extended definition is finished before the base tears down the screen that holds its
    // controls. A failure here does not keep the base from its teardown.
    if (extendedDefinition_ && extendedDefinition_->builder()) extendedDefinition_->builder()->finish();
    extendedDefinition_.reset();
  } catch (...) {
  }
  SubScreen::teardown();
}

void OptionsSubScreen::checkModelChange() {
  try {
    if (isBusy() || !dataModel()) return;
    const std::u16string modelName = dataModel()->getModelName();
    if (modelName == lastModelName_) return;
    // Stored before rebuild, so messages handled during the rebuild do not start another one for
    // the same model.
    lastModelName_ = modelName;
    if (extendedDefinition_ && extendedDefinition_->builder()) extendedDefinition_->builder()->finish();
    extendedDefinition_.reset();
    rebuild();
  } catch (...) {
  }
}
