// Readers of the capabilities database's records: option names and numbers of
// pick-one items, resolution candidates, range limits as text, current values,
// name lists, the dmFields of a completed devmode and the last error's text.
// None changes a record; each releases only what it fetched itself.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "CapsDBIF.h"

class DeviceDBIF;

// The whole text (leading blanks allowed) as a decimal number of the target
// range; boost::bad_lexical_cast otherwise.
int32_t LexicalToInt32(const char16_t* text);
int16_t LexicalToInt16(const char16_t* text);

// The first option whose first data text gives the number; empty when none.
// A data text that is no number raises boost::bad_lexical_cast.
std::u16string GetOptionNameByNumber(const CdbItemStaticInfoRecord* info, int32_t number);
// The first data number of the option of that name; 0 when none. Raises as above.
int32_t GetOptionNumberByName(const CdbItemStaticInfoRecord* info, const std::u16string& name);
// The options of the pick-one item "resolution" whose first two data numbers are
// (x, y), in option order; empty for x or y 0 or on a conversion failure.
std::vector<std::u16string> GetResolutionOptionNames(const CdbItemStaticInfoRecord* info, int16_t x, int16_t y);
// The range limits with the item's decimals (the digits of its magnification),
// or a string item's lengths; empty for other kinds.
std::u16string GetItemMinimumText(const CdbItemRecord* item);
std::u16string GetItemMaximumText(const CdbItemRecord* item);
// The current value, copied and released; empty when none.
std::u16string GetItemCurrentValueString(CapsDBIF* caps, const std::u16string& name);
// The factory default's dmFields (0x2F0F without one) with DM_DUPLEX,
// DM_COLLATE and the colour bits added as the model's current values allow.
uint32_t ComputePublicFields(CapsDBIF* caps, DeviceDBIF* deviceDB, const std::u16string& duplexItem,
                             const std::u16string& collateItem);
// Appends every non-null name of the list; always true.
bool NameListToVector(const CdbNameRecord* list, std::vector<std::u16string>& out);
// The system's text for GetLastError(); empty when there is none.
std::u16string GetLastErrorMessage();
