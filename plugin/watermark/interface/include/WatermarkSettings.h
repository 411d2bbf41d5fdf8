// The shapes in which watermarks pass between the list files, the store, the
// feature model and the dialog.
#pragma once

#include <map>
#include <string>
#include <vector>

// Feature name -> value text ("wmk_namelist", "wmk_fontstyle", ...).
using WatermarkSettings = std::map<std::u16string, std::u16string>;
// Stored key -> text, as an entry document holds it ("name_id", "fontstyle", ...).
using WatermarkEntry = std::map<std::u16string, std::u16string>;
using WatermarkEntryList = std::vector<WatermarkEntry>;
using WatermarkNameList = std::vector<std::u16string>;
