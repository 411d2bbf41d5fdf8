// One input is a machine-image file for the model "Teska Sample Printer":
// the description loads it as the device page does and every query is asked
// of every unit and tray it names.
#include <cstdint>
#include <cstdio>
#include <string>

#include "MachineImageDescription.h"
#include "tesnav/Paths.h"
#include "tesnav/Root.h"

namespace {

void askTrays(const MachineImageDescription& d, const std::u16string& unit) {
  for (const std::u16string& tray : d.trayNames(unit)) {
    POINT a{}, b{};
    d.traySquare(a, b, unit, tray);
    std::u16string direction, condition;
    d.outputArrow(a, direction, condition, unit, tray);
    std::vector<InputArrowSpec> arrows;
    d.inputArrows(arrows, unit, tray);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = tesnav::rootSubfolder("fuzz") + "/tesnavmi.cfz";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  const auto d = MachineImageDescription::create(tesnav::windowsPath(path), u"", u"Teska Sample Printer");
  if (!d) return 0;
  d->baseMachineName();
  d->commonOptionNames();
  d->leftOptionNames();
  d->rightOptionNames();
  for (const std::u16string& unit : d->unitNamesOfType(u"all_option_type")) {
    PictureBytes picture;
    d->unitPicture(unit, picture);
    int32_t x = 0, y = 0;
    d->unitOffset(x, y, unit);
    d->insideOptions(unit);
    d->positionList(unit);
    askTrays(*d, unit);
  }
  return 0;
}
