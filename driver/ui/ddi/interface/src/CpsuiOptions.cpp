/*
 * Turns records of the capabilities database into OPTITEM entries for the Windows common property
 * sheet and writes the user's choices back. OptionFactory::makeOption picks an option class by the
 * record's kind, then calls fillCommon before fill, because fill relies on the item name and entry
 * stored there. On a change, CpsuiTree passes the entry to its options: the one whose name matches
 * UserData writes the value, the others reread their records and refresh their flags. The entries
 * point straight into strings and buffers of the options, so an option has to live as long as its
 * entry is shown.
 */
#include "CpsuiOptions.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "CapsDBIF.h"
#include "CdbRecords.h"
#include "CfzAccess.h"
#include "HeldCapsItem.h"
#include "JsonHelper.h"
#include "LangDB.h"
#include "SecretItems.h"
#include "StoragePathHelpers.h"
#include "StringUtil.h"
#include "TextOf.h"

namespace {

// Both masks contain OPTIF_DISABLED, so clearing one of them can also undo the greying set by the
// other. The order of tests in refreshItemFlags depends on this.
constexpr DWORD kWarningFlags = OPTIF_DISABLED | OPTIF_OVERLAY_WARNING_ICON;      // 0x1020
constexpr DWORD kStopFlags = OPTIF_DISABLED | OPTIF_OVERLAY_STOP_ICON;            // 0x2020
constexpr BYTE kParamWarningFlags = OPTPF_DISABLED | OPTPF_OVERLAY_WARNING_ICON;  // 0x0A

bool isKind(const CdbItemRecord& record, const char16_t* kind) { return record.kind && TextOf(record.kind) == kind; }

// kindRecord is untyped, so the tag is checked before the record is used as an option list; null
// stands for a missing or different record.
const CdbPickOneRecord* firstOption(const CdbItemRecord& record) {
  const auto* option = static_cast<const CdbPickOneRecord*>(record.kindRecord);
  return option && option->tag == kTagPick ? option : nullptr;
}

}  // namespace

// ---- CpsuiOption ----

CpsuiOption::CpsuiOption(CapsDBIF* capsDB, LangDB* langDB) : m_capsDB(capsDB), m_langDB(langDB) {}

bool CpsuiOption::fill(const CdbItemRecord&) { return true; }

void CpsuiOption::onSelChanged(OPTITEM*) {}

void CpsuiOption::fillCommon(const CdbItemRecord& record, OPTITEM* entry) {
  m_itemName = TextOf(record.name);
  m_entry = entry;
  // With no language database, or no wording for the item, the item name itself is shown, so the
  // label isn't blank for a named item.
  m_displayName = m_langDB ? TextOf(m_langDB->getWording(m_itemName.c_str(), 0)) : std::u16string();
  if (m_displayName.empty()) m_displayName = m_itemName;
  entry->cbSize = sizeof(OPTITEM);
  entry->Level = 1;
  entry->DlgPageIdx = 0;
  // pName and UserData point into this object's strings. Changing m_displayName or m_itemName
  // later could leave the sheet with dangling pointers.
  entry->pName = const_cast<LPWSTR>(m_displayName.c_str());
  entry->UserData = reinterpret_cast<ULONG_PTR>(m_itemName.c_str());
  DWORD flags = OPTIF_CALLBACK;
  if (record.disabled) flags |= kWarningFlags;
  if (record.locked) flags |= kStopFlags;
  if (record.hidden) flags |= OPTIF_HIDE;
  entry->Flags = flags;
}

// Compares the text and not the address, so any entry whose UserData spells the same item name
// counts as its own.
bool CpsuiOption::isOwnItem(const char16_t* text) const { return text && m_itemName == text; }

void CpsuiOption::refreshItemFlags() {
  if (!m_entry) return;
  HeldCapsItem record(m_capsDB, m_itemName, &CapsDBIF::releaseList);
  if (!record.get()) return;
  const DWORD old = m_entry->Flags;
  DWORD flags = old;
  if (record.get()->disabled)
    flags |= kWarningFlags;
  else
    flags &= ~kWarningFlags;
  // Runs after the disabled test, since that one may have cleared OPTIF_DISABLED. Locked but not
  // disabled: 0x1020 is cleared, then 0x2020 is set. Disabled but not locked: 0x1020 stays,
  // because only the stop icon is removed here.
  if (record.get()->locked)
    flags |= kStopFlags;
  else
    flags &= ~OPTIF_OVERLAY_STOP_ICON;
  if (record.get()->hidden)
    flags |= OPTIF_HIDE;
  else
    flags &= ~OPTIF_HIDE;
  // The changed mark describes this refresh alone: if the flags come out equal to the old ones, a
  // mark left from an earlier change is removed.
  if (flags != old)
    flags |= OPTIF_CHANGED;
  else
    flags &= ~OPTIF_CHANGED;
  m_entry->Flags = flags;
}

// The entry is marked changed only once the database has accepted the value; a refusal leaves its
// flags as they were.
bool CpsuiOption::writeValue(OPTITEM* current, const std::u16string& value) {
  if (!m_capsDB->setItemCurrentValue(m_itemName.c_str(), value.c_str(), 0)) return false;
  current->Flags |= OPTIF_CHANGED;
  return true;
}

// ---- ListBoxOption ----

bool ListBoxOption::fill(const CdbItemRecord& record) {
  const CdbPickOneRecord* option = firstOption(record);
  // A record that is no usable list leaves the entry without a control, still with its name and
  // flags, and counts as filled.
  if (!isKind(record, u"pickone") || !option || record.optionCount <= 0) return true;
  // The count ends up in a WORD. A count of 70000 is cut to 65535, where the cast alone would wrap
  // it to 4464.
  const size_t count = std::min<size_t>(static_cast<size_t>(record.optionCount), 0xFFFF);
  m_params.assign(count, OPTPARAM{});
  m_optionTexts.reserve(count);  // the OPTPARAMs point into it: no reallocation
  m_type = OPTTYPE{};
  m_type.cbSize = sizeof(OPTTYPE);
  m_type.Type = TVOT_LISTBOX;
  m_type.pOptParam = m_params.data();
  m_entry->pOptType = &m_type;
  const std::u16string current = TextOf(record.currentValue);
  for (size_t i = 0; option && i < count; option = option->next, ++i) {
    const std::u16string name = TextOf(option->name);
    // If no option carries the current value, Sel keeps what the entry already held.
    if (name == current) m_entry->Sel = static_cast<LONG>(i);
    std::u16string text =
        m_langDB ? TextOf(m_langDB->getOptionWording(m_itemName.c_str(), name.c_str(), 0)) : std::u16string();
    if (text.empty()) text = name;
    m_optionTexts.push_back(std::move(text));
    // Names and texts share one index, so a selection in the sheet leads back to the database name
    // rather than the translated text.
    m_optionNames.push_back(name);
    m_params[i].cbSize = sizeof(OPTPARAM);
    m_params[i].pData = const_cast<LPWSTR>(m_optionTexts.back().c_str());
  }
  // A list shorter than its count shows only what it has.
  m_type.Count = static_cast<WORD>(m_optionNames.size());
  // Shrinking a vector doesn't reallocate, so the pOptParam set earlier stays valid. With a count
  // of 5 but three linked records, three parameters remain.
  m_params.resize(m_optionNames.size());
  refreshParamFlags();
  return true;
}

// Pairs options with parameters by position alone, so it relies on the database listing the
// options in the order they had when the box was filled.
void ListBoxOption::refreshParamFlags() {
  HeldCapsItem record(m_capsDB, m_itemName, &CapsDBIF::releaseList);
  if (!record.get() || !isKind(*record.get(), u"pickone") || !m_entry) return;
  bool changed = false;
  size_t i = 0;
  for (const CdbPickOneRecord* option = firstOption(*record.get()); option && i < m_params.size();
       option = option->next, ++i) {
    BYTE flags = m_params[i].Flags;
    const BYTE old = flags;
    if (option->disabled)
      flags |= kParamWarningFlags;
    else
      flags &= static_cast<BYTE>(~kParamWarningFlags);
    // Added after the warning flags are settled: an option that is locked but not disabled is
    // greyed without the warning icon.
    if (option->locked) flags |= OPTPF_DISABLED;
    m_params[i].Flags = flags;
    changed = changed || flags != old;
  }
  if (changed) m_entry->Flags |= OPTIF_CHANGED;
}

void ListBoxOption::onSelChanged(OPTITEM* current) {
  if (!current) return;
  if (!isOwnItem(reinterpret_cast<const char16_t*>(current->UserData))) {
    // The item flags go first. Refreshing them recomputes OPTIF_CHANGED and would wipe the mark
    // that refreshParamFlags may set.
    refreshItemFlags();
    refreshParamFlags();
    return;
  }
  // Sel is signed, so a negative value is rejected before the cast would make it a huge index.
  if (current->Sel < 0 || static_cast<size_t>(current->Sel) >= m_optionNames.size()) return;
  writeValue(current, m_optionNames[current->Sel]);
}

// ---- EditBoxOption ----

bool EditBoxOption::fill(const CdbItemRecord& record) {
  const auto* limits = static_cast<const CdbStringRecord*>(record.kindRecord);
  if (!isKind(record, u"string") || !limits || limits->tag != kTagStrn) return true;
  // The buffer size comes from the model data: never wrap or overflow.
  const int32_t maxLength = std::clamp<int32_t>(limits->maxLength, 0, kMaxLength);
  // One more unit than the limit, for the terminator: a limit of 8 gives 9 units, and the same 9
  // goes into IconID below. A negative limit becomes 0 and leaves room for the terminator only.
  m_text.assign(static_cast<size_t>(maxLength) + 1, 0);
  show(TextOf(record.currentValue));
  m_type.cbSize = sizeof(OPTTYPE);
  m_type.Type = TVOT_EDITBOX;
  m_type.Count = 2;
  m_type.pOptParam = m_params;
  m_params[0].cbSize = m_params[1].cbSize = sizeof(OPTPARAM);
  m_params[1].IconID = static_cast<ULONG_PTR>(maxLength) + 1;
  m_entry->pSel = m_text.data();
  m_entry->pOptType = &m_type;
  return true;
}

void EditBoxOption::show(const std::u16string& value) {
  if (m_text.empty()) return;
  const std::u16string shown = shownValue(value);
  // Clearing the buffer first removes the tail of a longer earlier text, and copying at most size
  // minus one keeps the last unit zero.
  std::fill(m_text.begin(), m_text.end(), 0);
  std::copy_n(shown.begin(), std::min(shown.size(), m_text.size() - 1), m_text.begin());
  // The mask is taken from the buffer, after any cut, so that it matches what the sheet hands back
  // when the user hasn't edited the box.
  if (IsSecretItem(m_itemName)) m_mask.assign(m_text.data());
}

std::u16string EditBoxOption::shownValue(const std::u16string& value) const {
  // Secrets return before the wording lookup, so their value isn't passed to the language
  // database.
  if (IsSecretItem(m_itemName)) return MaskedSecret(value);
  if (!m_langDB || value.empty()) return value;
  const std::u16string worded = TextOf(m_langDB->getOptionWording(m_itemName.c_str(), value.c_str(), 0));
  return worded.empty() ? value : worded;
}

// Empty text is ignored, so clearing the box leaves the stored value in place.
void EditBoxOption::onSelChanged(OPTITEM* current) {
  if (!current) return;
  if (!isOwnItem(reinterpret_cast<const char16_t*>(current->UserData))) {
    refreshItemFlags();
    return;
  }
  // The mask a secret is shown as is no value the user typed.
  if (!current->pSel || !*current->pSel || (!m_mask.empty() && m_mask == current->pSel)) return;
  // Copied because pSel may point into m_text, which show overwrites.
  const std::u16string typed = current->pSel;
  writeValue(current, typed);
  // A secret typed in shows masked at once, as it does when the box fills.
  if (IsSecretItem(m_itemName) && current->pSel == m_text.data()) show(typed);
}

// ---- UpDownOption ----

bool UpDownOption::fill(const CdbItemRecord& record) {
  const auto* limits = static_cast<const CdbRangeRecord*>(record.kindRecord);
  if (!isKind(record, u"range") || !limits || limits->tag != kTagRang) return true;
  const std::u16string current = TextOf(record.currentValue);
  size_t end = 0;
  const int32_t value = ParseLong(current, &end);
  // The number must take up the whole text: "12" passes, "12a" stops short and fails. makeOption
  // ignores this result, so the entry keeps its name and flags.
  if (current.empty() || end != current.size()) return false;  // shown without a control
  m_entry->Sel = value;
  m_written = value;
  m_type.cbSize = sizeof(OPTTYPE);
  m_type.Type = TVOT_UDARROW;
  m_type.Count = 2;
  m_type.pOptParam = m_params;
  m_params[0].cbSize = m_params[1].cbSize = sizeof(OPTPARAM);
  m_params[1].pData = nullptr;
  m_params[1].IconID = static_cast<ULONG_PTR>(static_cast<LONG_PTR>(limits->minValue));
  m_params[1].lParam = limits->maxValue;
  m_entry->pOptType = &m_type;
  return true;
}

void UpDownOption::onSelChanged(OPTITEM* current) {
  if (!current) return;
  if (!isOwnItem(reinterpret_cast<const char16_t*>(current->UserData))) {
    refreshItemFlags();
    return;
  }
  // Every value the user chose is written, 0 included, once it differs
  // from what the database holds.
  if (current->Sel == m_written) return;
  // m_written moves only after a successful write, so a refused value is tried again at the next
  // notification.
  if (writeValue(current, FormatInt(current->Sel))) m_written = current->Sel;
}

// ---- CpsuiTree ----

bool CpsuiTree::add(const std::u16string& itemName, std::unique_ptr<CpsuiOption> option) {
  if (itemName.empty() || !option) return false;
  // Adding a name again replaces the earlier option and destroys it, along with the strings its
  // entry points to.
  m_options[itemName] = std::move(option);
  return true;
}

CpsuiOption* CpsuiTree::option(const std::u16string& itemName) const {
  auto found = m_options.find(itemName);
  return found == m_options.end() ? nullptr : found->second.get();
}

void CpsuiTree::onSelChanged(OPTITEM* current) {
  // m_names decides who is told and in which order; a name without an option is skipped.
  for (const std::u16string& name : m_names)
    if (CpsuiOption* option = this->option(name)) option->onSelChanged(current);
}

// ---- OptionFactory ----

OptionFactory::OptionFactory(HMODULE module, CriticalSection* lock, CapsDBIF* capsDB, LangDB* langDB)
    : m_module(module), m_lock(lock), m_capsDB(capsDB), m_langDB(langDB) {}

std::unique_ptr<OptionFactory> OptionFactory::create(HMODULE module, CriticalSection* lock, PrinterHandle* printer,
                                                     CapsDBIF* capsDB, LangDB* langDB) {
  if (!module || !printer || !capsDB || !langDB) return nullptr;
  std::unique_ptr<OptionFactory> factory(new (std::nothrow) OptionFactory(module, lock, capsDB, langDB));
  if (!factory) throw std::runtime_error("Bad Allocation : OptionFactory.");
  if (!factory->init()) return nullptr;
  return factory;
}

bool OptionFactory::init() {
  std::unique_ptr<CfzAccess> archive = CreateCfzAccess(m_module, m_lock);
  if (!archive) throw std::runtime_error("Bad Allocation : StorageCfzAccess.");
  std::vector<uint8_t> bytes;
  // An archive member that can't be read makes init fail and create return null, while a missing
  // archive object throws.
  if (!archive->read(m_folder + m_fileName, bytes)) return false;
  return parseTree(bytes, m_groups);
}

bool OptionFactory::parseTree(const std::vector<uint8_t>& bytes, std::map<std::u16string, CpsuiGroup>& groups) {
  std::unique_ptr<JsonHelper> json = JsonHelper::createFromBytes(bytes, u"cpsui_tree.json");
  if (!json || !json->root().isObject()) return false;
  const Json::Value& root = json->root();
  for (const std::u16string& name : JsonGetMemberNamesAt(root, u".")) {
    CpsuiGroup group;
    group.order = JsonGetIntAt(root, u".%.order", {name});
    group.level = JsonGetIntAt(root, u".%.level", {name});
    group.icon = JsonGetIntAt(root, u".%.icon", {name});
    group.items = readStringChildren(root, u".%.items", {name});
    // A group without items is left out; it does not spoil the others.
    if (!group.items.empty()) groups[name] = std::move(group);
  }
  // Fails only if the map is empty at the end, so a single group with items is enough.
  return !groups.empty();
}

// An unknown kind gets the plain base option: a named entry with flags but no control. A missing
// record or an exception gives null.
std::unique_ptr<CpsuiOption> OptionFactory::makeOption(CapsDBIF* capsDB, LangDB* langDB, const std::u16string& itemName,
                                                       OPTITEM* entry) {
  if (itemName.empty() || !entry || !capsDB) return nullptr;
  try {
    HeldCapsItem record(capsDB, itemName, &CapsDBIF::releaseList);
    if (!record.get()) return nullptr;
    std::unique_ptr<CpsuiOption> option;
    if (isKind(*record.get(), u"pickone"))
      option = std::make_unique<ListBoxOption>(capsDB, langDB);
    else if (isKind(*record.get(), u"string"))
      option = std::make_unique<EditBoxOption>(capsDB, langDB);
    else if (isKind(*record.get(), u"range"))
      option = std::make_unique<UpDownOption>(capsDB, langDB);
    else
      option = std::make_unique<CpsuiOption>(capsDB, langDB);
    option->fillCommon(*record.get(), entry);
    option->fill(*record.get());
    return option;
  } catch (...) {
    return nullptr;
  }
}
