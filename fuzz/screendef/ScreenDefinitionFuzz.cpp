// One input is a screen definition in the user's storage ("gui/layout/
// page.dij"): read and parsed as the session reads one, walked into its
// builder, built (component references, calls) and every component's
// object asked for, over components of a recording type.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ComponentItem.h"
#include "DefinitionBuilder.h"
#include "LayoutRepository.h"
#include "LocalStorage.h"
#include "StorageFileAccess.h"
#include "TypeRegistry.h"
#include "tesnav/MessageBoxLog.h"

namespace {

// Stands in for a real screen component: the object it gives out is the parameter hash it was
// created with, so a definition can be built without making any window, and links to other
// components are ignored.
class RecordingAgent : public ComponentAgent {
 public:
  explicit RecordingAgent(std::shared_ptr<DI::Set::Hash> params) : params_(std::move(params)) {}
  AnyRef getComponent() override { return params_; }
  void link(const std::shared_ptr<DI::Set::Hash>&) override {}

 private:
  std::shared_ptr<DI::Set::Hash> params_;
};

// The type name is ignored, which lets this one factory serve every registered type.
std::shared_ptr<ComponentAgent> createRecording(const std::u16string&, const std::shared_ptr<DI::Set::Hash>& params) {
  return std::make_shared<RecordingAgent>(params);
}

// Takes a call with whatever argument the definition worked out and answers an empty AnyRef.
struct NoCommand : RegisteredFunction {
  AnyRef call(const AnyRef&) override { return AnyRef(); }
};

// The order of the members matters: storage is created from the raw pointer of files, so files
// must be initialised first, and it is destroyed last.
struct Session {
  std::unique_ptr<StorageFileAccess> files = std::make_unique<FolderStorageFileAccess>();
  std::shared_ptr<LocalStorage> storage{LocalStorage::create(u"Tesnav Driver", u"printer1", files.get())};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first input and kept for the process, while the repository below is new for each
  // input and needs its types registered again.
  static Session session;
  tesnav::msgbox::reset();
  // Stops when the write fails, since the folder could still hold the page of an earlier input.
  if (!session.storage->writeFile(std::vector<uint8_t>(data, data + size), u"gui/layout", u"page.dij")) return 0;
  LayoutRepository repository(session.storage, u"gui/layout");
  // The component types of the driver's own screens.
  static const char16_t* const kTypes[] = {u"Gui::About", u"Gui::Animation", u"Gui::CheckBox::Feature", u"Gui::ComboBox::Feature", u"Gui::ComboBox::Util", u"Gui::ConfigList::ListView", u"Gui::ConfigList::Text", u"Gui::ConfigList::Tree", u"Gui::EditBox::Confirm::Feature", u"Gui::EditBox::Feature", u"Gui::EditBox::Util", u"Gui::Frame::DeviceSettings", u"Gui::GroupBox", u"Gui::Image::Dynamic", u"Gui::Line", u"Gui::ListBox::Feature", u"Gui::ListBox::Util", u"Gui::MachineImage", u"Gui::MenuList::Icon", u"Gui::MenuList::Tab", u"Gui::OutputImage", u"Gui::PushButton::Cancel", u"Gui::PushButton::Help", u"Gui::PushButton::Ok", u"Gui::PushButton::OpenDialog", u"Gui::PushButton::Pure", u"Gui::PushButton::RegisterShortcut", u"Gui::PushButton::RestoreDefaults", u"Gui::RadioButtons::Feature", u"Gui::ShortcutList", u"Gui::ShortcutList::Management", u"Gui::SpinBox::Feature", u"Gui::StaticText", u"Gui::Table::Feature", u"Gui::Text::CurrentValue", u"Gui::Text::Util", u"Gui::Text::Util::Enumerate", u"Screen::Dialog", u"Screen::PropertyPage", u"Screen::PropertySheet", u"Screen::SubScreen"};
  for (const char16_t* type : kTypes) repository.registerType(type, &createRecording);
  repository.registerFunction(u"Application", u"setValue", std::make_shared<NoCommand>());
  const std::shared_ptr<DefinitionLoader> definition = repository.getDefinition(u"page");
  if (!definition) return 0;
  const std::shared_ptr<DefinitionBuilder>& builder = definition->builder();
  try {
    // Set before build() so that the definition can refer to it. Its type text is the one setValue
    // is registered under; the int behind it is a mere placeholder that NoCommand never looks at.
    builder->setParameter(makeParameter(u"application", u"Application", std::make_shared<int>(1)));
    builder->build();
    for (const auto& component : builder->components()) builder->getObject(component->name());
    builder->listEditBoxComponents();
    builder->finish();
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class, which would otherwise swallow it: running
    // out of memory must end the run, not pass as a refused value.
    throw;
  } catch (const std::exception&) {
    // A value of the wrong kind is refused by its reader with an exception.
  }
  // Refused inputs end with 0 too, so libFuzzer may still keep them in its corpus; -1 would bar
  // them.
  return 0;
}
