// The queries of the machine image description.
#include "MachineImageDescription.h"

#include "StringUtil.h"

namespace {

// Gives the number inside the brackets of a path step such as "trayinfo.[0]".
std::u16string indexText(uint32_t i) { return FormatFixedPoint(static_cast<int32_t>(i), 0); }

// A pair is accepted only with exactly two elements.
bool readPair(const Json::Value* document, const std::u16string& key, POINT& out) {
  // A missing key or a value that is not an array gives an empty list, so it fails the size test
  // too. On failure the output point is left as it was.
  std::vector<int32_t> list = readUnitIntList(document, key);
  if (list.size() != 2) return false;
  out = POINT{list[0], list[1]};
  return true;
}

const std::u16string kTipPositions[] = {u"down", u"up", u"left", u"right"};

// Text outside the list, including none at all, becomes "unknown", which makes InputArrowElement
// put the tip on the picture's own side.
std::u16string tipPositionOf(const std::u16string& text) {
  for (const std::u16string& known : kTipPositions)
    if (text == known) return text;
  return u"unknown";
}

}  // namespace

// Names come back in the order the units were loaded, and the chains built from them depend on
// that order. The special type "all_option_type" takes every unit, whatever its machine type.
std::vector<std::u16string> MachineImageDescription::unitNamesOfType(const std::u16string& type) const {
  std::vector<std::u16string> names;
  for (const Unit& unit : units_) {
    const Json::Value* document = unit.document ? &unit.document->root() : nullptr;
    if (type == u"all_option_type" || readUnitText(document, u"machine_type") == type)
      names.push_back(readUnitText(document, u"option_name"));
  }
  return names;
}

std::u16string MachineImageDescription::baseMachineName() const {
  std::vector<std::u16string> names = unitNamesOfType(u"base_machine");
  // If several units are marked as base machine, the first one loaded is used. An empty name means
  // there is none, and the model then cannot be built.
  return names.empty() ? std::u16string() : names.front();
}

std::vector<std::u16string> MachineImageDescription::commonOptionNames() const {
  return unitNamesOfType(u"common_option");
}

std::vector<std::u16string> MachineImageDescription::leftOptionNames() const { return unitNamesOfType(u"left_option"); }

std::vector<std::u16string> MachineImageDescription::rightOptionNames() const {
  return unitNamesOfType(u"right_option");
}

// False means that no unit has this name, and the output keeps its old content.
bool MachineImageDescription::unitPicture(const std::u16string& unitName, PictureBytes& out) const {
  const Unit* unit = unitNamed(unitName);
  if (!unit) return false;
  out = unit->picture;
  return true;
}

bool MachineImageDescription::trayPicture(const std::u16string& kind, PictureBytes& out) const {
  auto it = trayPictures_.find(kind);
  if (it == trayPictures_.end()) return false;
  out = it->second;
  return true;
}

// The "offset" pair holds two separate joint values, not a point: the model takes the first as the
// left joint and the second as the right joint. Both outputs stay unchanged on failure, so a
// caller can preset defaults.
bool MachineImageDescription::unitOffset(int32_t& x, int32_t& y, const std::u16string& unitName) const {
  POINT offset;
  if (!readPair(findUnit(unitName), u"offset", offset)) return false;
  x = offset.x;
  y = offset.y;
  return true;
}

std::vector<std::u16string> MachineImageDescription::insideOptions(const std::u16string& unitName) const {
  return readInsideOptions(findUnit(unitName));
}

std::vector<PositionEntry> MachineImageDescription::positionList(const std::u16string& unitName) const {
  std::vector<PositionEntry> entries;
  const Json::Value* unit = findUnit(unitName);
  if (!unit) return entries;
  uint32_t count = JsonGetSizeAt(*unit, u".position_list");
  for (uint32_t i = 0; i < count; ++i) {
    // Paths built here carry no leading dot because readUnitText and readUnitIntList add it;
    // direct JsonGet calls have to put it in front themselves.
    std::u16string element = u"position_list.[" + indexText(i) + u"]";
    PositionEntry entry;
    entry.condition = readUnitText(unit, element + u".condition");
    POINT position;
    // An entry needs both a condition text and a valid position; otherwise it is dropped and the
    // later ones are still read. A position without a condition is written as "fixed_position",
    // not left empty.
    if (entry.condition.empty() || !readPair(unit, element + u".position", position)) continue;
    entry.x = position.x;
    entry.y = position.y;
    entries.push_back(entry);
  }
  return entries;
}

// Calls the visitor with the unit and the element's path for every tray entry of that name, not
// just the first. What a repeated name means is therefore up to the visitor: traySquare and
// outputArrow let the last valid entry win, while inputArrows collects from all of them.
template <class Visit>
void MachineImageDescription::forEachTray(const std::u16string& unitName, const std::u16string& trayName,
                                          Visit visit) const {
  const Json::Value* unit = findUnit(unitName);
  if (!unit || trayName.empty()) return;
  uint32_t count = JsonGetSizeAt(*unit, u".trayinfo");
  for (uint32_t i = 0; i < count; ++i) {
    std::u16string element = u"trayinfo.[" + indexText(i) + u"]";
    if (readUnitText(unit, element + u".trayname") == trayName) visit(unit, element);
  }
}

// Entries without a name are left out, since the other tray queries find their entry by name and
// refuse an empty one.
std::vector<std::u16string> MachineImageDescription::trayNames(const std::u16string& unitName) const {
  std::vector<std::u16string> names;
  const Json::Value* unit = findUnit(unitName);
  if (!unit) return names;
  uint32_t count = JsonGetSizeAt(*unit, u".trayinfo");
  for (uint32_t i = 0; i < count; ++i) {
    std::u16string name = readUnitText(unit, u"trayinfo.[" + indexText(i) + u"].trayname");
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

bool MachineImageDescription::traySquare(POINT& leftTop, POINT& rightBottom, const std::u16string& unitName,
                                         const std::u16string& trayName) const {
  bool found = false;
  forEachTray(unitName, trayName, [&](const Json::Value* unit, const std::u16string& element) {
    POINT a, b;
    // Both corners are read into locals first, so an entry with only one valid corner never leaves
    // a half-changed square.
    if (!readPair(unit, element + u".traysquare.lefttop", a) ||
        !readPair(unit, element + u".traysquare.rightbottom", b))
      return;
    leftTop = a;
    rightBottom = b;
    found = true;
  });
  return found;
}

// Only the position is required. The direction falls back to "down", and an empty condition is
// passed on for the model to treat as no condition.
bool MachineImageDescription::outputArrow(POINT& position, std::u16string& direction, std::u16string& condition,
                                          const std::u16string& unitName, const std::u16string& trayName) const {
  bool found = false;
  forEachTray(unitName, trayName, [&](const Json::Value* unit, const std::u16string& element) {
    POINT at;
    if (!readPair(unit, element + u".outputarrow.position", at)) return;
    position = at;
    direction = readUnitText(unit, element + u".outputarrow.direction");
    if (direction.empty()) direction = u"down";
    condition = readUnitText(unit, element + u".outputarrow.condition");
    found = true;
  });
  return found;
}

bool MachineImageDescription::inputArrows(std::vector<InputArrowSpec>& specs, const std::u16string& unitName,
                                          const std::u16string& trayName) const {
  // The specs are appended to what the caller already has, so success is judged by growth. False
  // tells buildTrays to use the default arrows instead.
  size_t before = specs.size();
  forEachTray(unitName, trayName, [&](const Json::Value* unit, const std::u16string& element) {
    uint32_t count = JsonGetSizeAt(*unit, u"." + element + u".inputarrow");
    for (uint32_t i = 0; i < count; ++i) {
      std::u16string arrow = element + u".inputarrow.[" + indexText(i) + u"]";
      POINT at;
      // An arrow without a valid position is skipped, which moves the later arrows up one place in
      // the pairing with tray pictures.
      if (!readPair(unit, arrow + u".position", at)) continue;
      InputArrowSpec spec;
      spec.x = at.x;
      spec.y = at.y;
      spec.pointer = JsonGetBoolAt(*unit, u"." + arrow + u".pointer") ? 1 : 0;
      spec.tipPosition = tipPositionOf(readUnitText(unit, arrow + u".tippos"));
      specs.push_back(spec);
    }
  });
  return specs.size() > before;
}
