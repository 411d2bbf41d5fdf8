/*
 * Gives scripts a screen's value model as a Lua module while keeping back the features that a
 * stored printer setting names. The setting is read and decoded into a state and a text, hide
 * turns these into a set of names or a hide-everything flag, and the name lists, item and setValue
 * filter through isHidden. Other module names go to metadata_.
 */
#include "ScreenDatabaseModuleProvider.h"

#include <vector>

#include "Encrypt.h"
#include "RegistoryAccess.h"
#include "StringUtil.h"

SecurityFeatureList ReadSecurityFeature(const ScriptScreen& screen) {
  SecurityFeatureList list;
  if (!screen.printer()) return list;
  RegistoryAccess registry(screen.printer(), screen.lock(), u"PrinterDriverData");
  std::vector<uint8_t> bytes;
  if (!registry.getBinary(u"Security_Feature", bytes, u"common_scope") || bytes.empty()) return list;
  // From here on a value is stored: anything that keeps it from being read
  // hides every feature rather than none.
  list.state = SecurityFeatureList::Undecodable;
  std::unique_ptr<Encrypt> encrypt = Encrypt::create(screen.module());
  if (!encrypt) return list;
  const std::vector<BYTE> plain = encrypt->translateE(bytes);
  if (plain.empty()) return list;
  // A value that decodes to an empty text hides nothing.
  list.text = Encrypt::textOf(plain);
  list.state = SecurityFeatureList::Decoded;
  return list;
}

// Adds to what is already hidden; it neither takes a name back nor clears hideAll. The text "A,B"
// hides A and B.
void ScreenCapsDBSource::hide(const SecurityFeatureList& list) {
  if (list.state == SecurityFeatureList::Undecodable) hideAll = true;
  if (list.state != SecurityFeatureList::Decoded) return;
  for (const std::u16string& name : SplitString(list.text, u",", true)) hiddenNames.insert(name);
}

std::vector<std::u16string> ScreenCapsDBSource::visible(std::vector<std::u16string> names) const {
  std::vector<std::u16string> shown;
  for (std::u16string& name : names)
    if (!isHidden(name)) shown.push_back(std::move(name));
  return shown;
}

std::vector<std::u16string> ScreenCapsDBSource::featureNames() {
  return model ? visible(model->featureNames()) : std::vector<std::u16string>();
}

std::vector<std::u16string> ScreenCapsDBSource::optionNames() {
  return model ? visible(model->optionNames()) : std::vector<std::u16string>();
}

std::shared_ptr<const CdbItemRecord> ScreenCapsDBSource::item(const std::u16string& name) {
  if (!model || isHidden(name)) return nullptr;
  return model->item(name);
}

// A hidden item, an absent one and one without a value all read as empty text. record holds the
// item while its characters are copied.
std::u16string ScreenCapsDBSource::currentValue(const std::u16string& name) {
  std::shared_ptr<const CdbItemRecord> record = item(name);
  return record && record->currentValue ? record->currentValue : u"";
}

bool ScreenCapsDBSource::setValue(const std::u16string& name, const std::u16string& value) {
  if (!model || isHidden(name)) return false;
  // Comes before the change, while the model still holds the old value.
  model->rememberOriginalValue(name);
  return model->setValue(name, value, true);
}

std::u16string ScreenCapsDBSource::modelName() { return model ? model->modelName() : u""; }

ScreenDatabaseModuleProvider::ScreenDatabaseModuleProvider(const ScriptScreen& screen, SecurityFeatureReader reader)
    : screen_(screen), reader_(std::move(reader)), metadata_(screen.metaData()) {
  moduleNames_ = {"Tesk.CapsDB", "Tesk.LangDB", "Tesk.PaperDB"};
}

bool ScreenDatabaseModuleProvider::loadModule(lua_State* L, const std::string& name) {
  if (name != "Tesk.CapsDB") return metadata_.loadModule(L, name);
  // Once a model is held, later loads publish the same source_ with its hidden names. Hiding comes
  // before publish so that no script sees the unfiltered lists.
  if (!source_.model) {
    source_.model = screen_.valueModel();
    if (reader_) source_.hide(reader_(screen_));
  }
  // Lua gets the address of a member, so this provider has to outlive the module's use.
  CapsDBScriptModule::publish(L, &source_);
  return true;
}
