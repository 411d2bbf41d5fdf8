// Loading the machine image description: the model's group of unit documents
// from the machine-image file (a ZIP archive), each unit's picture beside
// them, and the five tray pictures from the driver archive.
#include "MachineImageDescription.h"
#include "MakeShared.h"
#include "StorageFileAccess.h"
#include "StringUtil.h"

namespace {

// The tray kinds and their entries in the driver archive, in reading order.
struct TrayPictureEntry {
  // Being a reference, this binds to the TrayKind string without reading or copying it, so the
  // table does not depend on that string having been initialised first.
  const std::u16string& kind;
  const char16_t* file;
};
const TrayPictureEntry kTrayPictureEntries[] = {
    {TrayKind::Output, u"machineimage_outputtray.bmp"},
    {TrayKind::FrontCover, u"machineimage_frontcover_inputtray.bmp"},
    {TrayKind::BackCover, u"machineimage_backcover_inputtray.bmp"},
    {TrayKind::SlipSheet, u"machineimage_slipsheet_inputtray.bmp"},
    {TrayKind::ChapterPages, u"machineimage_chapterpages_inputtray.bmp"},
};
const std::u16string kTrayPictureFolder = u"gui/img/";

std::u16string indexText(uint32_t i) { return FormatFixedPoint(static_cast<int32_t>(i), 0); }

}  // namespace

MachineImageDescription::MachineImageDescription(std::u16string machineImageFile, std::u16string archiveFile,
                                                 std::u16string modelName)
    : machineImageFile_(std::move(machineImageFile)),
      archiveFile_(std::move(archiveFile)),
      modelName_(std::move(modelName)) {}

MachineImageDescription::~MachineImageDescription() = default;

// The result of load is not passed on: a description is returned even when nothing could be read.
// Its queries then find no units, the base machine name is empty, and MachineImageModel::create
// gives null for that reason.
std::shared_ptr<MachineImageDescription> MachineImageDescription::create(const std::u16string& machineImageFile,
                                                                         const std::u16string& archiveFile,
                                                                         const std::u16string& modelName) {
  auto description = makeShared(new MachineImageDescription(machineImageFile, archiveFile, modelName));
  description->load();
  return description;
}

bool MachineImageDescription::load() {
  std::shared_ptr<ZipArchive> archive = openMachineImageFile();
  // Done before the archive test because these pictures come from the other archive and do not
  // depend on the machine-image file.
  readTrayPictures();
  if (!archive) return false;
  std::u16string group = findModelGroup(*archive);
  if (group.empty()) return false;
  return loadUnits(*archive, group);
}

// Null stands both for an empty file name and for an archive that would not open; load treats the
// two alike.
std::shared_ptr<ZipArchive> MachineImageDescription::openMachineImageFile() const {
  if (machineImageFile_.empty()) return nullptr;
  return std::shared_ptr<ZipArchive>(ZipArchive::open(machineImageFile_));
}

void MachineImageDescription::readTrayPictures() {
  if (archiveFile_.empty()) return;
  std::unique_ptr<ZipArchive> archive = ZipArchive::open(archiveFile_);
  if (!archive) return;
  for (const TrayPictureEntry& entry : kTrayPictureEntries) {
    PictureBytes bytes;
    archive->readEntry(kTrayPictureFolder + entry.file, bytes);
    // Success is judged by the bytes, not by the return value of readEntry. A kind without a
    // picture gets no map entry, so trayPicture returns false for it, and the remaining kinds are
    // still read.
    if (!bytes.empty()) trayPictures_[entry.kind] = std::move(bytes);
  }
}

// Looks through the groups in "modelinfo.json" for one whose "modelname" list holds this model and
// returns its "modelgroup", which is also the name of the group's folder in the archive. Empty
// text stands for every failure: no entry, unreadable JSON or no match.
std::u16string MachineImageDescription::findModelGroup(ZipArchive& archive) const {
  std::vector<uint8_t> bytes;
  if (!archive.readEntry(u"modelinfo.json", bytes)) return std::u16string();
  std::unique_ptr<JsonHelper> info = JsonHelper::createFromBytes(bytes, u"modelinfo.json");
  if (!info) return std::u16string();
  const Json::Value& root = info->root();
  uint32_t groups = JsonGetSizeAt(root, u".modelinfo");
  for (uint32_t i = 0; i < groups; ++i) {
    std::u16string element = u".modelinfo.[" + indexText(i) + u"]";
    std::u16string group = JsonGetStringAt(root, element + u".modelgroup");
    uint32_t names = JsonGetSizeAt(root, element + u".modelname");
    for (uint32_t j = 0; j < names; ++j) {
      // The names must match exactly, including upper and lower case.
      if (JsonGetStringAt(root, element + u".modelname.[" + indexText(j) + u"]") != modelName_) continue;
      if (!group.empty()) return group;
      // The model is listed here but the group has no name, so only the search of this group ends;
      // a later group that also lists the model can still be used.
      break;
    }
  }
  return std::u16string();
}

std::vector<std::u16string> MachineImageDescription::listUnitDocuments(ZipArchive& archive,
                                                                       const std::u16string& group) const {
  // Only the group's own folder: a name must start with "<group>/bmpinfo/"
  // and hold ".json", so that a group never takes the units of another
  // group whose name ends in its own ("A" and "XA").
  const std::u16string folder = group + u"/bmpinfo/";
  std::vector<std::u16string> names;
  for (const std::u16string& entry : archive.listEntries()) {
    // The normalised form is used only for the comparison. The list keeps the entry name as the
    // archive gave it, because readEntry is called with it later.
    std::u16string name = NormalizeEntryPath(entry);
    if (name.compare(0, folder.size(), folder) == 0 && name.find(u".json", folder.size()) != std::u16string::npos)
      names.push_back(entry);
  }
  return names;
}

// Loads each unit on its own, so one that fails is left out and the others are kept. The result is
// true as soon as one unit is stored.
bool MachineImageDescription::loadUnits(ZipArchive& archive, const std::u16string& group) {
  bool last = false;
  for (const std::u16string& entry : listUnitDocuments(archive, group)) {
    // Fresh locals for each entry keep the remains of a failed unit out of the next one.
    UnitDocument document;
    PictureBytes picture;
    last = loadUnit(document, picture, &archive, group, entry);
    if (last) units_.push_back(Unit{document, picture});
  }
  return units_.empty() ? last : true;
}

// A unit counts as loaded only if its document can be read, parses as JSON and its picture can be
// read as well. The outputs may already be partly filled when it returns false, so they must not
// be used then.
bool MachineImageDescription::loadUnit(UnitDocument& document, PictureBytes& picture, ZipArchive* archive,
                                       const std::u16string& group, const std::u16string& entryName) {
  if (!archive || entryName.empty()) return false;
  std::vector<uint8_t> bytes;
  if (!archive->readEntry(entryName, bytes)) return false;
  document = UnitDocument(JsonHelper::createFromBytes(bytes, entryName));
  if (!document) return false;
  // The document names its picture without a folder: in group "A", a "bmp_name" of "x.bmp" is read
  // from "A/bmpdata/x.bmp".
  std::u16string pictureName = readUnitText(&document->root(), u"bmp_name");
  return archive->readEntry(group + u"/bmpdata/" + pictureName, picture);
}

// The first unit with the name wins, so a later one with the same name cannot be reached by name.
// The pointer refers into units_ and is good only as long as that vector is not changed.
const MachineImageDescription::Unit* MachineImageDescription::unitNamed(const std::u16string& unitName) const {
  for (const Unit& unit : units_) {
    const Json::Value* document = unit.document ? &unit.document->root() : nullptr;
    if (readUnitText(document, u"option_name") == unitName) return &unit;
  }
  return nullptr;
}

// The returned value belongs to the unit's document and must not outlive it. Null covers both an
// unknown name and a unit without a document.
const Json::Value* MachineImageDescription::findUnit(const std::u16string& unitName) const {
  const Unit* unit = unitNamed(unitName);
  return unit && unit->document ? &unit->document->root() : nullptr;
}

// Takes the key without its leading dot. A null document gives empty text, which lets callers pass
// on the result of findUnit without a test.
std::u16string readUnitText(const Json::Value* document, const std::u16string& key) {
  if (!document || key.empty()) return std::u16string();
  return JsonGetStringAt(*document, u"." + key);
}

// Gives the names of the options that belong on the machine's side of this unit; insertIntoChain
// uses them to order a side chain.
std::vector<std::u16string> readInsideOptions(const Json::Value* document) {
  std::vector<std::u16string> names;
  if (!document) return names;
  uint32_t count = JsonGetSizeAt(*document, u".inside_options");
  for (uint32_t i = 0; i < count; ++i)
    names.push_back(JsonGetStringAt(*document, u".inside_options.[" + indexText(i) + u"]"));
  return names;
}

std::vector<int32_t> readUnitIntList(const Json::Value* document, const std::u16string& key) {
  std::vector<int32_t> list;
  if (!document || key.empty()) return list;
  const std::u16string path = u"." + key;
  // Only a real array is read. A single number or a missing key gives an empty list, which
  // readPair then turns down.
  if (JsonGetTypeAt(*document, path) != JsonKindArray) return list;
  uint32_t count = JsonGetSizeAt(*document, path);
  for (uint32_t i = 0; i < count; ++i) list.push_back(JsonGetIntAt(*document, path + u".[" + indexText(i) + u"]"));
  return list;
}
