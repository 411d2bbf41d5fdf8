// The picture data of one printer model: one JSON document per unit of the
// machine (base machine, left and right options, common options placed by
// rules) with the unit's picture, and the pictures of the five tray kinds.
// Filled once from the machine-image file and the driver archive, then only
// queried. Names are compared exactly, letter case included.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "JsonHelper.h"
#include "MachineImageTypes.h"
#include "windows.h"

class ZipArchive;

// One entry of a unit's "position_list".
struct PositionEntry {
  std::u16string condition;
  int32_t x = 0;
  int32_t y = 0;
};

// One entry of a tray's "inputarrow" list (tip position "down", "up", "left",
// "right" or "unknown").
struct InputArrowSpec {
  int32_t x = 0;
  int32_t y = 0;
  uint8_t pointer = 0;
  std::u16string tipPosition;
};

class MachineImageDescription {
 public:
  using UnitDocument = std::shared_ptr<JsonHelper>;
  struct Unit {
    UnitDocument document;
    PictureBytes picture;
  };

  // Constructed with the three texts, then loaded; a description that loaded
  // nothing is answered empty.
  static std::shared_ptr<MachineImageDescription> create(const std::u16string& machineImageFile,
                                                         const std::u16string& archiveFile,
                                                         const std::u16string& modelName);
  MachineImageDescription(std::u16string machineImageFile, std::u16string archiveFile, std::u16string modelName);
  virtual ~MachineImageDescription();

  // ---- queries ----
  // "option_name" of every unit of the type in unit order ("all_option_type": every unit).
  std::vector<std::u16string> unitNamesOfType(const std::u16string& type) const;
  std::u16string baseMachineName() const;
  std::vector<std::u16string> commonOptionNames() const;
  std::vector<std::u16string> leftOptionNames() const;
  std::vector<std::u16string> rightOptionNames() const;
  bool unitPicture(const std::u16string& unitName, PictureBytes& out) const;
  bool trayPicture(const std::u16string& kind, PictureBytes& out) const;
  // True when the unit's "offset" holds exactly two elements.
  bool unitOffset(int32_t& x, int32_t& y, const std::u16string& unitName) const;
  std::vector<std::u16string> insideOptions(const std::u16string& unitName) const;
  std::vector<PositionEntry> positionList(const std::u16string& unitName) const;
  std::vector<std::u16string> trayNames(const std::u16string& unitName) const;
  // The last valid match of the tray wins.
  bool traySquare(POINT& leftTop, POINT& rightBottom, const std::u16string& unitName,
                  const std::u16string& trayName) const;
  bool outputArrow(POINT& position, std::u16string& direction, std::u16string& condition,
                   const std::u16string& unitName, const std::u16string& trayName) const;
  // Appends the arrows of every matching tray; true when one was appended.
  bool inputArrows(std::vector<InputArrowSpec>& specs, const std::u16string& unitName,
                   const std::u16string& trayName) const;

  // ---- loading ----
  bool load();
  std::shared_ptr<ZipArchive> openMachineImageFile() const;
  void readTrayPictures();
  std::u16string findModelGroup(ZipArchive& archive) const;
  bool loadUnits(ZipArchive& archive, const std::u16string& group);
  std::vector<std::u16string> listUnitDocuments(ZipArchive& archive, const std::u16string& group) const;
  static bool loadUnit(UnitDocument& document, PictureBytes& picture, ZipArchive* archive, const std::u16string& group,
                       const std::u16string& entryName);
  // The first unit whose "option_name" equals the name; null when none.
  const Json::Value* findUnit(const std::u16string& unitName) const;

  const std::vector<Unit>& units() const { return units_; }
  const std::map<std::u16string, PictureBytes>& trayPictures() const { return trayPictures_; }

 private:
  const Unit* unitNamed(const std::u16string& unitName) const;
  // Every "trayinfo" element whose "trayname" equals the tray, in array order.
  template <class Visit>
  void forEachTray(const std::u16string& unitName, const std::u16string& trayName, Visit visit) const;

  // Units in the order they were loaded (each loaded document is its own entry).
  std::vector<Unit> units_;
  std::map<std::u16string, PictureBytes> trayPictures_;
  std::u16string machineImageFile_;
  std::u16string archiveFile_;
  std::u16string modelName_;
};

// Readers of unit documents (path "." + key).
std::u16string readUnitText(const Json::Value* document, const std::u16string& key);
std::vector<std::u16string> readInsideOptions(const Json::Value* document);
std::vector<int32_t> readUnitIntList(const Json::Value* document, const std::u16string& key);
