/*
 * Moves job code settings between the capabilities database, a serialized stream and the storage.
 * prefill() puts kept values into the settings before the dialogs, serialize() collects the
 * settings afterwards, and storeCurrent() merges selected values into the kept job code. Flags
 * ending in _display steer the first step and flags ending in _store the last. Secret settings are
 * taken out of a stream before it is written as the current job code.
 */
#include "PopupJobCodeItem.h"

#include <algorithm>
#include <new>

#include "CapsDBIF.h"
#include "MakeShared.h"
#include "MetaDataIF.h"
#include "PondaStorageIF.h"
#include "PopupKind.h"
#include "Serialize.h"
#include "StreamAccess.h"

namespace {

const char16_t* const kGoverned[] = {
    u"userid",   u"password",      u"documentserver_password", u"username",   u"filename", u"documentserver_filename",
    u"usercode", u"loginusername", u"loginpassword",           u"billingcode"};
const char16_t* const kSecrets[] = {u"password", u"documentserver_password", u"loginpassword"};

// With suffix _store the setting userid gives the entry popup_userid_store, mapped to userid. The
// map sorts by flag name, so loops over it don't follow the order of kGoverned.
std::map<std::u16string, std::u16string> flagTable(const char16_t* suffix) {
  std::map<std::u16string, std::u16string> table;
  for (const char16_t* setting : kGoverned) table[u"popup_" + std::u16string(setting) + suffix] = setting;
  return table;
}

bool contains(const std::vector<std::u16string>& names, const std::u16string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// nullptr means there were no bytes, while a stream that can't be created throws. The stream works
// on the caller's vector, which must outlive it.
std::unique_ptr<StreamAccess> openStream(std::vector<BYTE>* bytes) {
  if (bytes->empty()) return nullptr;
  std::unique_ptr<StreamAccess> stream = CreateStreamAccess(bytes);
  if (!stream) ThrowBadAllocation("Bad Allocation : StreamAccess.");
  return stream;
}

}  // namespace

const std::map<std::u16string, std::u16string>& PopupJobCodeItem::storeTable() {
  static const auto table = flagTable(u"_store");
  return table;
}

const std::map<std::u16string, std::u16string>& PopupJobCodeItem::displayTable() {
  static const auto table = flagTable(u"_display");
  return table;
}

bool PopupJobCodeItem::isSecretSetting(const std::u16string& name) {
  for (const char16_t* secret : kSecrets)
    if (name == secret) return true;
  return false;
}

bool stripSecretSettings(std::vector<BYTE>& stream) {
  try {
    std::unique_ptr<StreamAccess> access = CreateStreamAccess(&stream);
    if (!access) return false;
    for (const char16_t* secret : kSecrets) access->removeValue(secret);
    // The removals reach the vector only through save(); without it the passwords would still be
    // in the bytes.
    access->save();
    return true;
  } catch (...) {
    // After a failure the bytes may still hold secrets, so false has to keep the caller from
    // storing them, as prefill() does.
    return false;
  }
}

PopupJobCodeItem::PopupJobCodeItem(const PondaEnvironment& environment, PrinterHandle* printer, PondaStorageIF* storage,
                                   CapsDBIF* caps)
    : environment_(environment),
      printer_(printer),
      storage_(storage),
      caps_(caps),
      serializer_([this](std::vector<BYTE>& out) { return serializeWithCore(out); }) {}

std::shared_ptr<PopupJobCodeItem> PopupJobCodeItem::create(const PondaEnvironment& environment, PrinterHandle* printer,
                                                           PondaStorageIF* storage, MetaDataIF* metaData) {
  if (!printer || !storage || !metaData) return nullptr;
  try {
    CapsDBIF* caps = metaData->getCapsDB(1);
    if (!caps) ThrowBadAllocation("Bad Allocation : CapsDB.");
    PopupJobCodeItem* item = new (std::nothrow) PopupJobCodeItem(environment, printer, storage, caps);
    if (!item) ThrowBadAllocation("Bad Allocation : PopupJobCodeItem.");
    return std::shared_ptr<PopupJobCodeItem>(item);
  } catch (...) {
    return nullptr;
  }
}

std::u16string PopupJobCodeItem::currentValue(const std::u16string& name) {
  char16_t* text = caps_->getItemCurrentValue(name.c_str());
  if (!text) return std::u16string();
  // The text belongs to the database and goes back through releaseStream, so it is copied first. A
  // missing item and an empty one both read as an empty string.
  std::u16string value = text;
  caps_->releaseStream(text);
  return value;
}

void PopupJobCodeItem::setValue(const std::u16string& name, const std::u16string& value) {
  caps_->setItemCurrentValue(name.c_str(), value.c_str(), 0);
}

std::vector<std::u16string> PopupJobCodeItem::neededKinds() {
  std::vector<std::u16string> needed;
  for (const std::u16string& kind : PopupKind::kindNames()) {
    char16_t* text = caps_->getItemCurrentValue(kind.c_str());
    if (!text) continue;
    // Only the exact text on counts. The text is compared before it is released, and a kind whose
    // setting is missing is passed over.
    if (std::u16string(text) == u"on") needed.push_back(kind);
    caps_->releaseStream(text);
  }
  return needed;
}

void PopupJobCodeItem::prefill() {
  try {
    std::vector<BYTE> bytes;
    // Without a kept job code the present settings take its place, in bytes as well as in the
    // storage. The loop below then writes back what the settings already hold, and the blank flags
    // still take effect.
    if (!storage_->readCurrentJobCode(bytes)) {
      bytes.clear();
      // What the settings hold now becomes the kept job code, without passwords.
      if (serialize(bytes) && !bytes.empty() && stripSecretSettings(bytes)) storage_->writeCurrentJobCode(bytes);
    }
    std::unique_ptr<StreamAccess> stream = openStream(&bytes);
    if (!stream) return;
    std::vector<std::u16string> names;
    stream->getNames(names);
    for (const auto& [flag, setting] : displayTable()) {
      // A setting that the stream lacks keeps its value, whatever its flag says.
      if (!contains(names, setting)) continue;
      const std::u16string display = currentValue(flag);
      // blank empties the setting and loginname leaves it as it is; any other text, even that of a
      // missing flag, restores the kept value. Secrets are never restored: a password with the
      // flag blank is emptied, and otherwise it is left alone.
      if (display == u"blank")
        setValue(setting, u"");
      else if (display != u"loginname" && !isSecretSetting(setting))
        setValue(setting, stream->getValue(setting));
    }
  } catch (...) {
  }
}

bool PopupJobCodeItem::serialize(std::vector<BYTE>& out) {
  try {
    return serializer_ && serializer_(out);
  } catch (...) {
    return false;
  }
}

bool PopupJobCodeItem::serializeWithCore(std::vector<BYTE>& out) {
  std::unique_ptr<Serialize> serializer = CreateSerialize(environment_.module, environment_.lock, printer_, caps_);
  if (!serializer) ThrowBadAllocation("Bad Allocation : Serialize.");
  return serializer->collectJobcodeStream(out);
}

void PopupJobCodeItem::storeCurrent(const std::vector<BYTE>& bytes) {
  // Keeping values for later jobs never fails the job itself.
  try {
    storeInto(bytes);
  } catch (...) {
  }
}

void PopupJobCodeItem::storeInto(const std::vector<BYTE>& bytes) {
  std::vector<BYTE> stored;
  storage_->readCurrentJobCode(stored);
  std::vector<BYTE> fresh = bytes;
  // Only a job code that already exists is updated; the first one is written by prefill().
  if (stored.empty() || fresh.empty()) return;
  std::unique_ptr<StreamAccess> storedStream = openStream(&stored);
  std::unique_ptr<StreamAccess> freshStream = openStream(&fresh);
  std::vector<std::u16string> storedNames, freshNames;
  if (!storedStream->getNames(storedNames) || !freshStream->getNames(freshNames)) return;
  for (const auto& [flag, setting] : storeTable()) {
    if (isSecretSetting(setting)) continue;
    CdbItemRecord* record = caps_->getItem(flag.c_str());
    if (!record) continue;
    // The text is part of the record, so the comparison is done and kept as a bool before
    // releaseList gives the record back.
    const bool keep = record->currentValue && std::u16string(record->currentValue) == u"yes";
    caps_->releaseList(record);
    // Both streams must know the setting, so the merge updates values but adds none. With
    // popup_userid_store at yes the new userid replaces the stored one; with other text the old
    // one stays.
    if (keep && contains(storedNames, setting) && contains(freshNames, setting))
      storedStream->setValue(setting, freshStream->getValue(setting));
  }
  // The loop only avoids copying new secrets; this also removes those that the stored bytes
  // already held.
  for (const char16_t* secret : kSecrets) storedStream->removeValue(secret);
  // save() brings the changes into stored, so it has to come before the write.
  storedStream->save();
  storage_->writeCurrentJobCode(stored);
}
