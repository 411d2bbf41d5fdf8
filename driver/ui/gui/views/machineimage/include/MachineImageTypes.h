// Values the machine picture is drawn from: the current option values, the
// trays the current settings use, and the bytes of a picture (a whole BMP file).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Option name -> current value ("on" shows a side option).
using OptionValueMap = std::map<std::u16string, std::u16string>;
// Mode names that use one tray: "standard_inputtray", "outputtray" and the
// special input-tray kinds ("frontcover_inputtray", ...).
using TrayModeList = std::vector<std::u16string>;
// Tray name -> the modes that use it.
using TrayModeMap = std::map<std::u16string, TrayModeList>;
using PictureBytes = std::vector<uint8_t>;

// The tray kinds that have pictures, and the mode of the paper trays.
namespace TrayKind {
inline const std::u16string Output = u"outputtray";
inline const std::u16string FrontCover = u"frontcover_inputtray";
inline const std::u16string BackCover = u"backcover_inputtray";
inline const std::u16string SlipSheet = u"slipsheet_inputtray";
inline const std::u16string ChapterPages = u"chapterpages_inputtray";
inline const std::u16string Standard = u"standard_inputtray";
}  // namespace TrayKind
