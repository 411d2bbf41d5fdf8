/*
 * Loads a printer model's items into an ItemTable, from a cache kept with the printer if it still
 * matches the package, otherwise from the XML entries of the package beside the module. A build
 * from the package ends by writing the cache for the next load. Both ways then get the same
 * storage, forwarding and plug-in items, followed by a repair pass. Within a process, the last
 * cache found sound is kept parsed behind a mutex, so later loads only copy it. The cache writer
 * and reader must agree on field order.
 */
#include "PsdLoader.h"

#include <windows.h>
#include <zlib.h>

#include <map>
#include <mutex>

#include "ForwardingItem.h"
#include "ListValueItem.h"
#include "RangeItem.h"
#include "References.h"
#include "StorageFileAccess.h"
#include "StringUtil.h"
#include "tesnav/FileVersion.h"
#include "tesnav/Paths.h"

namespace capsdb {

const char* const PsdLoader::kCacheValueName = "CDB_SERIALIZEDPSD";

namespace {

const Text kInnerItemPath = u"/innerpsd/item";
const Text kInnerEntry = u"InnerData.psd";
// Marks the end of a complete cached model (followed by one pad byte, so
// the reader's rule takes it), and the record that keys the cache on the
// package's contents.
const Text kEndKind = u"end";
const Text kDigestKind = u"packagedigest";
// The stream's format: a cache of another format is refused and rebuilt.
const Text kCacheFormat = u"3";

// xpathLiteral quotes the name for the query, so a model name that holds a quote character still
// makes a valid expression.
Text itemsPathFor(const Text& modelName) { return u"/psd/model[@id= " + xpathLiteral(modelName) + u"]/item"; }

bool isYes(const XmlElement& e, const Text& name) { return e.text(name) == u"yes"; }

ConditionList oneCondition(ItemTable* table, const Text& left, const Text& op, const Text& right) {
  ConditionList c;
  c.push_back(std::make_unique<ConditionExpression>(table, left, op, right));
  return c;
}

std::unique_ptr<PickOneOption> plainOption(const Text& name) {
  return std::make_unique<PickOneOption>(name, RuleList(), DataValuePtrList(), TextPairList(), TextList(), Int32List(),
                                         Int32List());
}

// The cast is made on what getRealItem() gives and not on the item itself. Null comes back for a
// null item as well as for one that is no pick-one.
PickOneItem* asPickOne(CapsItem* item) { return item ? dynamic_cast<PickOneItem*>(item->getRealItem()) : nullptr; }

// The items of a cached model as read from its bytes, before any database set
// a value. Never changed once made: every database opened on the same bytes
// starts from a copy of its own.
struct ParsedModel {
  Text name;
  bool customized = false;
  std::vector<ItemPtr> items;
};

// The last cached model this process found sound: the packed bytes as read
// from the printer, unpacked, the package (and its version) they matched, and
// the items read from them. The same bytes against the same unchanged package
// need no second check of the package's entries, nor a second reading.
struct SoundCache {
  Text package;
  tesnav::FileVersion version;
  Bytes packed;
  // Needed only while parsed is null; knownSound hands out one or the other, never both.
  Bytes plain;
  std::shared_ptr<const ParsedModel> parsed;
};

// Kept by the module while it is loaded and freed when it is unloaded
// (releaseKeptModel). A process that ends leaves it in place, as it leaves
// the rest of its memory: freeing every item of a model costs more than the
// job's own end. Both words are trivially destroyed.
struct KeptSoundCache {
  std::mutex lock;
  SoundCache* cache = nullptr;
};

KeptSoundCache& keptSoundCache() {
  static KeptSoundCache kept;
  return kept;
}

// The returned reference is protected only as long as the caller's guard lives, so the guard must
// be declared before the call and outlast each use of the result.
SoundCache& soundCache(std::unique_lock<std::mutex>& guard) {
  KeptSoundCache& kept = keptSoundCache();
  guard = std::unique_lock<std::mutex>(kept.lock);
  if (!kept.cache) kept.cache = new SoundCache;
  return *kept.cache;
}

bool knownSound(const Text& package, const tesnav::FileVersion& version, const Bytes& packed, Bytes& plain,
                std::shared_ptr<const ParsedModel>& parsed) {
  std::unique_lock<std::mutex> guard;
  const SoundCache& c = soundCache(guard);
  // All of the packed bytes are compared, not a sum of them. A newly made SoundCache holds no
  // bytes and cannot match, because readCachedModel turns away anything shorter than 5 bytes
  // before asking.
  if (c.package != package || !(c.version == version) || c.packed != packed) return false;
  parsed = c.parsed;
  if (!parsed) plain = c.plain;
  return true;
}

void rememberSound(const Text& package, const tesnav::FileVersion& version, const Bytes& packed, const Bytes& plain,
                   std::shared_ptr<const ParsedModel> parsed) {
  std::unique_lock<std::mutex> guard;
  // Only one model is remembered, so this drops the previous one. A load still copying from the
  // old parsed items is not disturbed, as it holds its own shared pointer to them.
  soundCache(guard) = SoundCache{package, version, packed, plain, std::move(parsed)};
}

// A copy of the items just read, unbound, for the next database; null when
// one of them is of a kind that is not copied.
std::shared_ptr<const ParsedModel> parsedModelOf(const Text& name, bool customized, const std::vector<ItemPtr>& read) {
  auto parsed = std::make_shared<ParsedModel>();
  parsed->name = name;
  parsed->customized = customized;
  if (!copyItems(read, nullptr, parsed->items)) return nullptr;
  return parsed;
}

void addReadItems(std::vector<ItemPtr>& read, ItemTable& items) {
  // The model's items, then the built-in and plug-in items (a few dozen).
  items.reserve(items.size() + read.size() + 64);
  for (auto& item : read) {
    CapsItem* raw = item.get();
    // The raw pointer is taken before the move empties the unique_ptr. The reset follows the add,
    // so it acts on an item the table already owns.
    items.add(std::move(item));
    raw->resetToDefault();
  }
}

}  // namespace

void releaseKeptModel() {
  KeptSoundCache& kept = keptSoundCache();
  // A load that comes later finds a null pointer and soundCache allocates again, so calling this
  // early costs time but breaks nothing.
  std::lock_guard<std::mutex> guard(kept.lock);
  delete kept.cache;
  kept.cache = nullptr;
}

// The function's own address tells Windows which module to look up, so the result is this DLL and
// not the process's executable. The reference count stays unchanged, hence no matching
// FreeLibrary. A path that fills all 260 characters was cut off and is given up as empty.
Text ownModulePath() {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&ownModulePath), &module))
    return Text();
  WCHAR buffer[260] = {};
  DWORD n = GetModuleFileNameW(module, buffer, 260);
  if (n == 0 || n >= 260) return Text();
  return Text(buffer, n);
}

PsdLoader::PsdLoader(PrinterDataAccessor data, ImportNameFetcher importName)
    : data_(data), importName_(std::move(importName)) {}

// --- load sequence -------------------------------------------------------------

bool PsdLoader::load(const Text& modelName, ItemTable& items, bool& customized,
                     const std::vector<PluginItemSource*>& plugins) {
  usedCache_ = false;
  // The package's version before it is read: a check against it holds for
  // that version only.
  const Text package = packagePath();
  // An unreadable or unsettled version turns off the in-process cache for this load, both looking
  // it up and filling it. The printer's cached value is still used, but with the full check
  // against the package.
  settledPackage_ =
      tesnav::fileVersion(tesnav::nativePath(package), packageVersion_) && tesnav::settledVersion(packageVersion_);
  // The package must open even when the cache will serve the load, because the cache is checked
  // against its entries. No package means no load.
  std::unique_ptr<ZipArchive> archive = ZipArchive::open(package);
  if (!archive) return false;
  try {
    usedCache_ = readCachedModel(modelName, items, customized, *archive);
    if (!usedCache_) {
      Text entryName;
      uint32_t sum = 0;
      if (!loadFromPackage(modelName, items, customized, *archive, entryName, sum)) {
        // loadFromPackage may have added items before it failed, and a half-built model must not
        // reach the caller.
        items.clear();
        return false;
      }
      // Written before the items below are added, so the stream holds the model's items alone.
      // Those below are created on each load, whether the model came from the cache or from the
      // package; caching them too would enter them twice.
      writeCachedModel(modelName, items, customized, entryName, sum, *archive);
    }
    items.add(std::make_unique<StorageItem>(u"definedpages_setting", u"storage", Text()));
    items.add(makePaperSettingsItem(items));
    items.add(std::make_unique<StorageItem>(u"custommediatype_info", u"attribute", Text()));
    items.add(std::make_unique<StorageItem>(u"colorspec", u"attribute", u"color"));
    items.add(std::make_unique<ImportNameItem>(importName_));
    items.add(makeDevicePortalItem(items));
    items.add(makeChapterPagesSettingItem(items));
    items.add(makeChapterPagesCombinationItem(items));
    for (PluginItemSource* plugin : plugins) {
      if (!plugin) continue;
      for (auto& item : plugin->makeItems(items)) items.add(std::move(item));
    }
    // Runs last, once the plug-in items are in as well, so the repair sees the complete table.
    repairLoadedModel(items);
  } catch (...) {
    // Malformed model data (an item whose value expression has no value, an
    // allocation failure): nothing of the load stays.
    items.clear();
    usedCache_ = false;
    return false;
  }
  return true;
}

// Identifies the package contents a cache was made from: the format, the CRC of the model entry,
// then size and CRC of the inner entry. An inner entry without bytes counts as size 0 and CRC 0. A
// change in either entry gives another digest, and readCachedModel then refuses the cache.
Bytes PsdLoader::cacheDigest(ZipArchive& archive, const Bytes& model) {
  Bytes inner;
  archive.readEntry(kInnerEntry, inner);
  uLong a = crc32(0L, model.data(), uInt(model.size()));
  uLong b = crc32(0L, inner.data(), uInt(inner.size()));
  Bytes out;
  StreamWriter w(out);
  w.putText(kCacheFormat);
  w.putU32(uint32_t(a));
  w.putU32(uint32_t(inner.size()));
  w.putU32(uint32_t(b));
  return out;
}

// False means only that the caller should build from the package. Items gather in a local list and
// move to the table after the last check, so a cache refused halfway leaves no item in it.
bool PsdLoader::readCachedModel(const Text& modelName, ItemTable& items, bool& customized, ZipArchive& archive) {
  Bytes packed, plain;
  if (!data_.readBlob(kCacheValueName, packed) || packed.size() < 5) return false;
  const Text package = packagePath();
  std::shared_ptr<const ParsedModel> parsed;
  // Three cases follow. Known with parsed items: copy them. Known without: plain is already
  // filled, and the package checks are skipped. Not known: unpack the bytes and check them against
  // the package.
  const bool known = settledPackage_ && knownSound(package, packageVersion_, packed, plain, parsed);
  std::vector<std::unique_ptr<CapsItem>> read;
  if (parsed) {
    // The kept bytes may belong to another model of the same package, so the name is compared here
    // too. The copies are bound to this table, and the kept originals stay as they were.
    if (parsed->name != modelName || !copyItems(parsed->items, &items, read)) return false;
    addReadItems(read, items);
    customized = parsed->customized;
    return true;
  }
  if (!known && !unpackBlob(packed, plain)) return false;
  bool flag = false;
  try {
    // The header is read in the order writeCachedModel puts it: model name, entry name, byte sum,
    // customized flag, digest tag and the four digest fields.
    StreamReader in(plain);
    Text name, entry;
    if (!in.getText(name) || name != modelName) return false;
    if (!in.getText(entry)) return false;
    Bytes entryBytes;
    if (!known && !archive.readEntry(entry, entryBytes)) return false;
    int32_t sum = 0;
    in.getI32(sum);
    // The sum travels as a signed 32-bit number and is cast back here, so sums above 2147483647
    // compare correctly too.
    if (!known && uint32_t(sum) != byteSum(entryBytes)) return false;
    uint8_t f = 0;
    in.getU8(f);
    flag = f != 0;
    // The digest of the package entries the cache was made from.
    Text kind;
    if (!in.getText(kind) || kind != kDigestKind) return false;
    Text format;
    uint32_t crcModel = 0, innerSize = 0, crcInner = 0;
    in.getText(format);
    in.getU32(crcModel);
    in.getU32(innerSize);
    in.getU32(crcInner);
    if (in.isShort()) return false;
    if (!known) {
      // The fields read are written out again with the same calls cacheDigest uses, so one
      // comparison covers the format and the three numbers.
      Bytes expected = cacheDigest(archive, entryBytes), found;
      StreamWriter w(found);
      w.putText(format);
      w.putU32(crcModel);
      w.putU32(innerSize);
      w.putU32(crcInner);
      if (found != expected) return false;
    }

    bool complete = false;
    while (in.remains(5)) {
      // Taken before the tag is read: the checksum in the end record covers the bytes up to that
      // record and not its own tag.
      uint32_t recordStart = in.position();
      if (!in.getText(kind)) break;
      std::unique_ptr<CapsItem> item;
      if (kind == u"pickone")
        item = PickOneItem::read(in, &items);
      else if (kind == u"string")
        item = StringLimitItem::read(in, &items);
      else if (kind == u"range")
        item = RangeItem::read(in, &items);
      else if (kind == u"table")
        item = ListValueItem::read(in, &items);
      else if (kind == u"storage")
        item = StorageItem::read(in, &items);
      else if (kind == kEndKind) {
        // The end record carries a checksum of everything before it (already
        // found right in the same bytes when they are known sound).
        uint32_t crc = 0;
        complete = in.getU32(crc) && (known || crc == uint32_t(crc32(0L, plain.data(), uInt(recordStart))));
        break;
      } else {
        continue;
      }
      // A record that ends early: the cache is damaged, nothing of it is used.
      if (in.isShort()) return false;
      read.push_back(std::move(item));
    }
    // Leaving the loop without a valid end record means the stream was cut short or altered, and a
    // model without items is no use either. All of these send the caller to the package.
    if (!complete || in.isShort() || read.empty()) return false;
  } catch (...) {
    return false;
  }
  // Bytes known sound but not kept parsed hold an item of a kind that is not
  // copied: trying again would give the same.
  if (!known && settledPackage_)
    rememberSound(package, packageVersion_, packed, plain, parsedModelOf(modelName, flag, read));
  // The copy for the in-process cache has to be made before this call, which moves the items out
  // of read and resets their values.
  addReadItems(read, items);
  customized = flag;
  return true;
}

// Nothing is reported back, because the load has already succeeded; if packing or writing fails, a
// later load just builds from the package again.
void PsdLoader::writeCachedModel(const Text& modelName, ItemTable& items, bool customized, const Text& entryName,
                                 uint32_t sum, ZipArchive& archive) {
  Bytes stream;
  StreamWriter out(stream);
  out.putText(modelName);
  out.putText(entryName);
  out.putI32(int32_t(sum));
  out.putBool(customized);
  out.putText(kDigestKind);
  Bytes model;
  archive.readEntry(entryName, model);
  Bytes digest = cacheDigest(archive, model);
  // The digest goes in raw, with no length before it, because readCachedModel takes its four
  // fields one by one from the stream.
  stream.insert(stream.end(), digest.begin(), digest.end());
  for (CapsItem* item : items.items()) item->serialize(out);
  // Computed before the end tag is put, to match the position the reader notes as the start of
  // that record.
  uint32_t crc = uint32_t(crc32(0L, stream.data(), uInt(stream.size())));
  out.putText(kEndKind);
  out.putU32(crc);
  out.putU8(0);
  Bytes packed;
  if (!packBlob(stream, packed)) return;
  data_.writeBlob(kCacheValueName, packed.data(), uint32_t(packed.size()));
}

// Builds the model in an order that matters. The model's own items come first, then defaults for
// the ones it lacks, then the inner document, which completes items already in the table. The
// support items, default data infos and attribute items come last, as they are derived from what
// is there by then.
bool PsdLoader::loadFromPackage(const Text& modelName, ItemTable& items, bool& customized, ZipArchive& archive,
                                Text& entryName, uint32_t& sum) {
  std::unique_ptr<PsdDocument> main = findModelEntry(archive, modelName, customized, entryName, sum);
  if (!main) return false;
  std::unique_ptr<PsdDocument> inner = openInnerDocument(archive);
  if (!inner) return false;

  items.add(readVersionItem(*main));
  const Text itemsPath = itemsPathFor(modelName);
  for (const XmlElement& e : main->selectNodes(itemsPath)) {
    // Queries run from the document root, not from the element, so each item needs a full path.
    // That path names the item by its name attribute.
    Text path = itemsPath + namePredicate(e.text(u"name"));
    items.add(readModelItem(*main, e, path, &items));
  }
  // Remembered for supportcollate below: a generated enablecollate has no element in the package
  // whose options could be examined, so support has to be forced.
  bool collateGenerated = false;
  if (!items.find(u"enablecollate")) {
    items.add(makeEnableCollateItem());
    collateGenerated = true;
  }
  // Must stand before the encryption item, which reads this item's value. With the default of 1
  // given here, no encryption item is made.
  if (!items.find(u"controllerplatformtype"))
    items.add(std::make_unique<StorageItem>(u"controllerplatformtype", u"attribute", u"1"));
  if (!items.find(u"withencryption")) items.add(makeWithEncryptionItem(items));

  for (const XmlElement& e : inner->selectNodes(kInnerItemPath)) {
    Text path = kInnerItemPath + namePredicate(e.text(u"name"));
    items.add(readItemElement(*inner, e, path, &items));
  }
  items.add(makeSupportItem(*this, *main, items, itemsPath, u"supportduplex", u"duplex", false));
  items.add(makeSupportItem(*this, *main, items, itemsPath, u"supportcollate", u"enablecollate", collateGenerated));
  items.add(makeSupportItem(*this, *main, items, itemsPath, u"supportstaple", u"staple", false));

  // Pick-one items that still have no data info get a one-byte char entry, and their options are
  // numbered in list order: the first option gets 0, the second 1. The value's id 0 is the id of
  // the data info set with it.
  for (CapsItem* item : items.items()) {
    if (item->hasDataInfo() || item->getKind() != u"pickone") continue;
    PickOneItem* pick = asPickOne(item);
    if (!pick) continue;
    item->setDataInfo({DataInfo(0, -1, u"char", 1)});
    int32_t index = 0;
    for (PickOneOption* option : pick->getOptions()) {
      DataValuePtrList values;
      values.push_back(std::make_unique<OptionDataValue>(0, decimalText(index++)));
      option->setDataValues(values);
    }
  }
  // Comes after the numbering loop, since the items made here bring their own data info and option
  // values.
  addOptionAttributeItems(items);
  return true;
}

// --- package discovery -----------------------------------------------------------

Text PsdLoader::packagePath() {
  // A path set in modulePath_ takes precedence over the module's own. Only the last .dll is
  // replaced, so cdb.dll becomes cdb.psz in the same directory; a path without it is used as it
  // stands.
  Text path = modulePath_.empty() ? ownModulePath() : modulePath_;
  size_t dot = path.rfind(u".dll");
  if (dot != Text::npos) path.replace(dot, 4, u".psz");
  return path;
}

std::unique_ptr<PsdDocument> PsdLoader::openInnerDocument(ZipArchive& archive) {
  Bytes bytes;
  if (!archive.readEntry(kInnerEntry, bytes) || bytes.empty()) return nullptr;
  return PsdDocument::create(bytes);
}

std::unique_ptr<PsdDocument> PsdLoader::findModelEntry(ZipArchive& archive, const Text& modelName, bool& customized,
                                                       Text& entryName, uint32_t& sum) {
  return findModelDocument(archive, modelName, customized, entryName, sum);
}

// Tries the entries in archive order and takes the first document that holds the model id. Entries
// that are no accepted document are skipped, and the inner document drops out because it has no
// /psd/model. The output parameters are set only on a match.
std::unique_ptr<PsdDocument> PsdLoader::findModelDocument(ZipArchive& archive, const Text& modelName, bool& customized,
                                                          Text& entryName, uint32_t& sum) {
  for (const Text& name : archive.listEntries()) {
    Bytes bytes;
    if (!archive.readEntry(name, bytes)) continue;
    std::unique_ptr<PsdDocument> doc = PsdDocument::create(bytes);
    if (!doc) continue;
    for (const XmlElement& model : doc->selectNodes(u"/psd/model")) {
      if (model.text(u"id") != modelName) continue;
      entryName = name;
      sum = byteSum(bytes);
      customized = isCustomized(name, archive, sum);
      return doc;
    }
  }
  return nullptr;
}

// A plain sum of byte values that wraps at 32 bits: the bytes 1, 2 and 255 give 258. It is
// compared with the number in the .chk entry and with the sum in the cache, so it cannot be
// replaced by another checksum on its own.
uint32_t PsdLoader::byteSum(const Bytes& bytes) {
  uint32_t sum = 0;
  for (uint8_t b : bytes) sum += b;
  return sum;
}

// Compares the entry's sum with the one recorded next to it, for example model.chk for model.psd.
// Whatever keeps the recorded sum from being found, be it a missing entry, bad XML or no key,
// counts as customized.
bool PsdLoader::isCustomized(const Text& entryName, ZipArchive& archive, uint32_t sum) {
  size_t dot = entryName.rfind(u'.');
  Text check = (dot == Text::npos ? entryName : entryName.substr(0, dot)) + u".chk";
  Bytes bytes;
  if (!archive.readEntry(check, bytes) || bytes.empty()) return true;
  std::unique_ptr<XmlReader> reader = XmlReader::create(bytes);
  if (!reader) return true;
  // findKey
  bool moved;
  // Under a psdhash root of version 1.0 the key is searched among the children, otherwise among
  // the siblings that follow the root.
  if (reader->getName() == u"psdhash" && reader->getAttribute(u"version").getText() == u"1.0")
    moved = reader->toFirstChild();
  else
    moved = reader->toNextSibling();
  if (!moved) return true;
  bool found = false;
  do {
    // The walk goes over all kinds of nodes, text and comments included, so the node type is
    // tested before the name.
    if (!reader->isNotElement() && reader->getName() == u"key") {
      found = true;
      break;
    }
  } while (reader->toNextSibling());
  if (!found) return true;
  ValueText value = reader->getAttribute(u"value");
  if (!value.isPresent()) return true;
  std::string digits = WideToUtf8(TrimBlanks(value.getText()));
  uint32_t number = 0;
  if (!digits.empty()) {
    size_t end = 0;
    // The value is hexadecimal: 1A2 stands for 418. Text that holds no number counts as 0 and so
    // differs from any nonzero sum.
    number = ParseULong(digits, &end, 16);
    if (end == 0) number = 0;
  }
  return number != sum;
}

// --- item readers --------------------------------------------------------------

std::unique_ptr<CapsItem> PsdLoader::readVersionItem(PsdDocument& doc) {
  ElementList roots = doc.selectNodes(u"/psd");
  if (roots.empty()) return nullptr;
  return std::make_unique<StorageItem>(u"psdversion", u"attribute", roots.front().text(u"version"));
}

std::unique_ptr<CapsItem> PsdLoader::readModelItem(PsdDocument& doc, const XmlElement& e, const Text& path,
                                                   ItemTable* table) {
  if (!table) return nullptr;
  // The category is tested before the type, so an attribute becomes a storage item whatever type
  // it states. An element of another kind gives null, meaning no item.
  if (e.text(u"category") == u"attribute") return readAttributeItem(e);
  Text type = e.text(u"type");
  if (type == u"pickone") return readPickOneItem(doc, e, path, table);
  if (type == u"range") return readRangeItem(doc, e, path, table);
  if (type == u"stringlimit" || type == u"string") return readStringItem(doc, e, path, table);
  return nullptr;
}

std::unique_ptr<CapsItem> PsdLoader::readAttributeItem(const XmlElement& e) {
  return std::make_unique<StorageItem>(e.text(u"name"), e.text(u"category"), readDefault(e));
}

std::unique_ptr<CapsItem> PsdLoader::readPickOneItem(PsdDocument& doc, const XmlElement& e, const Text& path,
                                                     ItemTable* table) {
  Text name = e.text(u"name");
  Text valueText = readDefault(e);
  bool hidden = isYes(e, u"hidden");
  OptionList options = readOptions(doc, name, path, table);
  Text category = e.text(u"category");
  RuleList constraints = readConstraints(doc, path, table, Text(), Text());
  DataInfoList infos = readDataInfos(doc, path);
  int32_t order = readPriority(e);
  auto item = std::make_unique<PickOneItem>(name, category, valueText, hidden, order, infos, std::move(constraints),
                                            std::move(options));
  // A pick-one item whose default names none of its options is dropped, so the items returned here
  // have a current option.
  if (!applyDefaultOption(*item, valueText)) return nullptr;
  return item;
}

bool PsdLoader::applyDefaultOption(PickOneItem& item, const Text& valueText) {
  // The default is an expression, expanded here with a null table. Only the first value it yields
  // is looked up among the option names.
  TextListPtr values = expandValues(nullptr, valueText);
  if (values->empty()) return false;
  for (PickOneOption* option : item.getOptions()) {
    if (option->getName() != values->front()) continue;
    item.setCurrentOption(option);
    return true;
  }
  return false;
}

OptionList PsdLoader::readOptions(PsdDocument& doc, const Text& itemName, const Text& itemPath, ItemTable* table) {
  OptionList options;
  Text query = itemPath + u"/pickone";
  for (const XmlElement& e : doc.selectNodes(query)) {
    Text optionPath = query + namePredicate(e.text(u"name"));
    if (auto option = readOption(doc, itemName, e, optionPath, table)) options.push_back(std::move(option));
  }
  // Done after the loop because an alias may stand before plain in the document. The link is a raw
  // pointer and stays good when the list moves into the item, since the list owns its options
  // through pointers.
  linkMediaTypeAliases(itemName, options);
  return options;
}

std::unique_ptr<PickOneOption> PsdLoader::readOption(PsdDocument& doc, const Text& itemName, const XmlElement& e,
                                                     const Text& optionPath, ItemTable* table) {
  Text name = e.text(u"name");
  // A leading + marks an alias. Only then are the item and option names passed to readConstraints,
  // which uses them for the extra transparency rule; empty names rule it out.
  bool alias = startsWithText(name, u"+");
  RuleList rules = alias ? readConstraints(doc, optionPath, table, itemName, name)
                         : readConstraints(doc, optionPath, table, Text(), Text());
  DataValuePtrList values = readDataValues(doc, optionPath);
  TextPairList attributes = readOptionAttributes(doc, optionPath);
  TextList functions = readPlgFuncIds(doc, optionPath);
  Int32List local = readLocalOptionIds(doc, optionPath);
  Int32List ids = readOptionIds(doc, optionPath);
  if (alias)
    return std::make_unique<AliasOption>(name, std::move(rules), std::move(values), attributes, functions, local, ids);
  return std::make_unique<PickOneOption>(name, std::move(rules), std::move(values), attributes, functions, local, ids);
}

DataValuePtrList PsdLoader::readDataValues(PsdDocument& doc, const Text& optionPath) {
  DataValuePtrList values;
  for (const XmlElement& e : doc.selectNodes(optionPath + u"/datavalue"))
    values.push_back(std::make_unique<OptionDataValue>(parseDecimal(e.text(u"id")), e.text(u"value")));
  return values;
}

Int32List PsdLoader::readOptionIds(PsdDocument& doc, const Text& optionPath) {
  Int32List ids;
  for (const XmlElement& e : doc.selectNodes(optionPath + u"/option")) ids.push_back(parseDecimal(e.text(u"id")));
  return ids;
}

Int32List PsdLoader::readLocalOptionIds(PsdDocument& doc, const Text& optionPath) {
  Int32List ids;
  for (const XmlElement& e : doc.selectNodes(optionPath + u"/localoption")) ids.push_back(parseDecimal(e.text(u"id")));
  return ids;
}

TextList PsdLoader::readPlgFuncIds(PsdDocument& doc, const Text& optionPath) {
  TextList ids;
  for (const XmlElement& e : doc.selectNodes(optionPath + u"/plgfunc")) ids.push_back(e.text(u"id"));
  return ids;
}

TextPairList PsdLoader::readOptionAttributes(PsdDocument& doc, const Text& optionPath) {
  TextPairList list;
  for (const XmlElement& e : doc.selectNodes(optionPath + u"/optionattribute"))
    list.emplace_back(e.text(u"name"), e.text(u"value"));
  return list;
}

DataInfoList PsdLoader::readDataInfos(PsdDocument& doc, const Text& path) {
  DataInfoList infos;
  for (const XmlElement& e : doc.selectNodes(path + u"/datainfo"))
    infos.emplace_back(parseDecimal(e.text(u"id")), parseDecimal(e.text(u"offset")), e.text(u"type"),
                       parseDecimal(e.text(u"size")));
  return infos;
}

std::unique_ptr<CapsItem> PsdLoader::readRangeItem(PsdDocument& doc, const XmlElement& e, const Text& path,
                                                   ItemTable* table) {
  Text name = e.text(u"name");
  Text category = e.text(u"category");
  Text valueText = readDefault(e);
  bool hidden = isYes(e, u"hidden");
  DataInfoList infos = readDataInfos(doc, path);
  RuleList constraints = readConstraints(doc, path, table, Text(), Text());
  int32_t order = readPriority(e);
  ElementList ranges = doc.selectNodes(path + u"/range");
  // A range item needs its limits, so an element without a range child gives no item. Where there
  // are several, the first one counts.
  if (ranges.empty()) return nullptr;
  const XmlElement& r = ranges.front();
  int32_t magnification = parseDecimal(r.text(u"magnification"));
  int32_t step = parseDecimal(r.text(u"step"));
  int32_t max = parseDecimal(r.text(u"max"));
  int32_t min = parseDecimal(r.text(u"min"));
  return std::make_unique<RangeItem>(name, category, valueText, hidden, order, infos, std::move(constraints), min, max,
                                     step, magnification);
}

std::unique_ptr<CapsItem> PsdLoader::readStringItem(PsdDocument& doc, const XmlElement& e, const Text& path,
                                                    ItemTable* table) {
  Text name = e.text(u"name");
  Text category = e.text(u"category");
  Text valueText = readDefault(e);
  bool hidden = isYes(e, u"hidden");
  int32_t order = readPriority(e);
  LimitRuleList rules = readStringRules(doc, path, table);
  RuleList constraints = readConstraints(doc, path, table, Text(), Text());
  DataInfoList infos = readDataInfos(doc, path);
  return std::make_unique<StringLimitItem>(name, category, valueText, hidden, order, infos, std::move(constraints),
                                           std::move(rules));
}

LimitRuleList PsdLoader::readStringRules(PsdDocument& doc, const Text& path, ItemTable* table) {
  LimitRuleList rules;
  Text index = u"1";
  for (const XmlElement& e : doc.selectNodes(path + u"/string")) {
    Text rulePath = path + u"/string[" + index + u"]";
    if (auto rule = readStringRule(doc, e, rulePath, table)) rules.push_back(std::move(rule));
    // XPath positions start at 1, and the index moves on for each element even if its rule were
    // null, so the second string element is always read as string[2].
    index = nextIndexText(index);
  }
  // A string item without rules gets none (every value is then refused).
  if (!rules.empty()) rules.push_back(makeFallbackStringRule(*rules.front()));
  return rules;
}

std::unique_ptr<StringLimitRule> PsdLoader::readStringRule(PsdDocument& doc, const XmlElement& e, const Text& path,
                                                           ItemTable* table) {
  RuleList conditions = readConstraints(doc, path, table, Text(), Text());
  return std::make_unique<StringLimitRule>(uint32_t(parseDecimal(e.text(u"min"))),
                                           uint32_t(parseDecimal(e.text(u"max"))), e.text(u"chartype"), false,
                                           isYes(e, u"required"), std::move(conditions));
}

std::unique_ptr<StringLimitRule> PsdLoader::makeFallbackStringRule(const StringLimitRule& rule) {
  StringLimitSpec spec = rule.getSpec();
  return std::make_unique<StringLimitRule>(0, 0, spec.charType, false, false, RuleList());
}

int32_t PsdLoader::readPriority(const XmlElement& e) {
  ValueText p = e.attribute(u"priority");
  // A missing priority becomes -1, which keeps it apart from a stated priority of 0.
  return p.isPresent() ? parseDecimal(p.getText()) : -1;
}

Text PsdLoader::readDefault(const XmlElement& e) { return e.text(u"default"); }

// Does two jobs. An element marked inneritem describes a new item, which is returned. Any other
// element fills gaps in an item the table already has, and null is returned because there is
// nothing to add; the model's items must therefore be in the table first.
std::unique_ptr<CapsItem> PsdLoader::readItemElement(PsdDocument& doc, const XmlElement& e, const Text& path,
                                                     ItemTable* table) {
  if (!table) return nullptr;
  if (isYes(e, u"inneritem")) {
    if (e.text(u"category") == u"attribute") return readAttributeItem(e);
    Text type = e.text(u"type");
    if (type == u"pickone") return readPickOneItem(doc, e, path, table);
    if (type == u"range") return readRangeItem(doc, e, path, table);
    if (type == u"stringlimit" || type == u"string") return readStringItem(doc, e, path, table);
    return nullptr;
  }
  CapsItem* item = table->find(e.text(u"name"));
  if (!item) return nullptr;
  // Here and below, the inner document supplies only what the model left out: an order or data
  // info already present is not overwritten.
  if (!item->hasOrder()) item->setOrder(parseDecimal(e.text(u"priority")));
  if (!item->hasDataInfo()) item->setDataInfo(readDataInfos(doc, path));
  PickOneItem* pick = asPickOne(item);
  if (item->getKind() == u"pickone" && pick && !item->isUsable()) {
    Text query = path + u"/pickone";
    for (const XmlElement& o : doc.selectNodes(query)) {
      Text name = o.text(u"name");
      for (PickOneOption* option : pick->getOptions()) {
        // The base name is compared, not the full name, and the break ends the search at the first
        // option that matches, even if that one already has values.
        if (option->getBaseName() != name) continue;
        DataValuePtrList values = readDataValues(doc, query + namePredicate(name));
        if (!option->hasDataValues()) option->setDataValues(values);
        break;
      }
    }
  }
  return nullptr;
}

// --- constraint readers --------------------------------------------------------

RuleList PsdLoader::readConstraints(PsdDocument& doc, const Text& ownerPath, ItemTable* table, const Text& itemName,
                                    const Text& optionName) {
  RuleList rules;
  Text query = ownerPath + u"/constraint";
  Text n = u"1";
  // Each constraint is addressed by its position, as it has no name to select it by. The index
  // therefore has to advance once per element.
  for (const XmlElement& e : doc.selectNodes(query)) {
    if (auto rule = readConstraint(doc, e, query + u"[" + n + u"]", table)) rules.push_back(std::move(rule));
    n = nextIndexText(n);
  }
  if (auto rule = makeTransparencyOptionRule(table, itemName, optionName)) rules.push_back(std::move(rule));
  return rules;
}

std::unique_ptr<ConditionSet> PsdLoader::readConstraint(PsdDocument& doc, const XmlElement& e, const Text& path,
                                                        ItemTable* table) {
  ConditionList conditions = readConditions(doc, path, table);
  // The attributes are passed on as ValueText rather than plain text, which keeps an absent
  // attribute distinct from one that is present.
  return std::make_unique<ConditionSet>(table, e.attribute(u"fixvalue"), e.attribute(u"hidden"), std::move(conditions));
}

ConditionList PsdLoader::readConditions(PsdDocument& doc, const Text& path, ItemTable* table) {
  ConditionList conditions;
  for (const XmlElement& e : doc.selectNodes(path + u"/condition"))
    if (auto c = readCondition(e, table)) conditions.push_back(std::move(c));
  return conditions;
}

std::unique_ptr<ConditionExpression> PsdLoader::readCondition(const XmlElement& e, ItemTable* table) {
  ValueText expression = e.attribute(u"expression");
  if (!expression.isPresent()) return nullptr;
  Text text = expression.getText();
  // Splits at the first blanks into left side, operator and right side: duplex == off gives
  // duplex, == and off. Words after the third are dropped, and fewer than three parts give null.
  size_t first = text.find(u' ');
  if (first == Text::npos) return nullptr;
  size_t second = text.find(u' ', first + 1);
  if (second == Text::npos) return nullptr;
  size_t third = text.find(u' ', second + 1);
  return std::make_unique<ConditionExpression>(
      table, text.substr(0, first), text.substr(first + 1, second - first - 1),
      text.substr(second + 1, third == Text::npos ? Text::npos : third - second - 1));
}

std::unique_ptr<ConditionSet> PsdLoader::makeTransparencyOptionRule(ItemTable* table, const Text& itemName,
                                                                    const Text& optionName) {
  if (itemName != u"transparency_mediatype") return nullptr;
  // Builds a left side that names both item and option. For the option +a it reads
  // @base_pickoneelement:transparency_mediatype,+a, and the condition holds when that does not
  // resolve to transparency.
  Text left = u"@base_pickoneelement:" + itemName + u"," + optionName;
  return std::make_unique<ConditionSet>(table, ValueText(Text()), ValueText(Text()),
                                        oneCondition(table, left, u"!=", u"transparency"));
}

// --- option attributes -----------------------------------------------------------

void PsdLoader::addOptionAttributeItems(ItemTable& table) {
  struct Record {
    Text value, itemName, optionName;
  };
  // All attributes are collected before the first item is added, so the table does not change
  // while its items are walked. The map also makes the order of the new items depend on their
  // names alone.
  std::map<Text, std::vector<Record>> index;
  for (CapsItem* item : table.items()) {
    if (item->getCategory() != u"option") continue;
    PickOneItem* pick = asPickOne(item);
    if (!pick) continue;
    for (PickOneOption* option : pick->getOptions())
      for (auto& attribute : option->getAttributes())
        index[attribute.first].push_back({attribute.second, item->getName(), option->getBaseName()});
  }
  for (auto& entry : index) {
    OptionList options;
    options.push_back(plainOption(u"0"));
    RuleList rules;
    int32_t i = 0;
    for (const Record& r : entry.second) {
      DataValuePtrList values;
      values.push_back(std::make_unique<OptionDataValue>(0, decimalText(i++)));
      options.push_back(std::make_unique<PickOneOption>(r.value, RuleList(), std::move(values), TextPairList(),
                                                        TextList(), Int32List(), Int32List()));
      rules.push_back(std::make_unique<ConditionSet>(&table, ValueText(r.value), ValueText(),
                                                     oneCondition(&table, r.itemName, u"==", r.optionName)));
    }
    // The rule without conditions yields 0 and must stay last, behind the rules tied to an option,
    // so that it serves as the fallback.
    rules.push_back(std::make_unique<ConditionSet>(&table, ValueText(u"0"), ValueText(), ConditionList()));
    table.add(std::make_unique<PickOneItem>(entry.first, u"feature", u"0", true, 600,
                                            DataInfoList{DataInfo(0, -1, u"short", 1)}, std::move(rules),
                                            std::move(options)));
  }
}

// --- generated items -----------------------------------------------------------

std::unique_ptr<PickOneItem> makeEnableCollateItem() {
  OptionList options;
  options.push_back(plainOption(u"printer"));
  return std::make_unique<PickOneItem>(u"enablecollate", u"feature", u"printer", true, -1, DataInfoList(), RuleList(),
                                       std::move(options));
}

std::unique_ptr<PickOneItem> makeWithEncryptionItem(ItemTable& table) {
  CapsItem* platform = table.find(u"controllerplatformtype");
  // Needs controllerplatformtype in the table already. Without it, or with a value other than 2,
  // no encryption item is made.
  if (!platform || platform->getCurrentValue() != u"2") return nullptr;
  OptionList options;
  options.push_back(plainOption(u"on"));
  return std::make_unique<PickOneItem>(u"withencryption", u"feature", u"on", true, -1, DataInfoList(), RuleList(),
                                       std::move(options));
}

// Derives a hidden on/off item that tells whether the source feature is available. It is supported
// if forced or if the source has an option other than off; an unsupported feature gets the single
// option off and no rules. An item of the new name that the model brought itself is left alone,
// and null is returned.
std::unique_ptr<PickOneItem> makeSupportItem(PsdLoader& loader, PsdDocument& doc, ItemTable& table,
                                             const Text& itemsPath, const Text& newName, const Text& sourceName,
                                             bool forced) {
  if (table.find(newName)) return nullptr;
  Text sourcePath = itemsPath + namePredicate(sourceName);
  Text value = u"off";
  OptionList options;
  RuleList rules;
  bool supported = forced;
  if (!supported)
    for (const XmlElement& e : doc.selectNodes(sourcePath + u"/pickone"))
      if (e.text(u"name") != u"off") supported = true;
  if (supported) {
    value = u"on";
    options.push_back(plainOption(u"on"));
    if (!forced) {
      Text n = u"1";
      for (const XmlElement& c : doc.selectNodes(sourcePath + u"/constraint")) {
        (void)c;
        Text constraintPath = sourcePath + u"/constraint[" + n + u"]";
        // Advanced before the checks, because the continue further down would otherwise leave the
        // index behind and the next constraint would be read from the wrong position.
        n = nextIndexText(n);
        bool qualifies = true;
        for (const XmlElement& cond : doc.selectNodes(constraintPath + u"/condition")) {
          ValueText expression = cond.attribute(u"expression");
          Text text = expression.getText();
          size_t blank = text.find(u' ');
          if (!expression.isPresent() || blank == Text::npos) {
            qualifies = false;
            break;
          }
          // The text before the first blank is the item a condition depends on. Only constraints
          // resting wholly on items of category option are taken over, so a condition on any other
          // item drops the whole constraint. If duplex is constrained by finisher == none and
          // finisher is such an option, supportduplex gets a rule for off with that condition.
          ElementList named = doc.selectNodes(itemsPath + namePredicate(text.substr(0, blank)));
          if (named.empty() || named.front().text(u"category") != u"option") {
            qualifies = false;
            break;
          }
        }
        if (!qualifies) continue;
        rules.push_back(std::make_unique<ConditionSet>(&table, ValueText(u"off"), ValueText(),
                                                       loader.readConditions(doc, constraintPath, &table)));
      }
    }
    // Rules for off come first and this one without conditions ends the list, giving on when none
    // of them applies.
    rules.push_back(std::make_unique<ConditionSet>(&table, ValueText(u"on"), ValueText(), ConditionList()));
  }
  // Added last in both cases, so the numbering in loadFromPackage gives off the value 1 beside on,
  // and 0 when it stands alone.
  options.push_back(plainOption(u"off"));
  return std::make_unique<PickOneItem>(newName, u"feature", value, true, 200, DataInfoList(), std::move(rules),
                                       std::move(options));
}

}  // namespace capsdb
