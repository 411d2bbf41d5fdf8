// The bytes a kept answer of the printer interface is found again by: what
// the answer depends on, each part with its length, so that two keys are
// equal only when every part is. A changed printer, user or printer data
// gives another key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PrinterHandle;

using KeyBytes = std::vector<uint8_t>;

// Appends `size` bytes at `bytes`, after their count.
void AppendKeyBytes(KeyBytes& key, const void* bytes, size_t size);
// Appends the UTF-16 units of `text`, after their count.
void AppendKeyText(KeyBytes& key, const std::u16string& text);

// The printer's name, its driver's name, the interactive user's name (the
// model's database is opened for that account) and every value under the
// printer's PrinterDriverData with its sub-keys (the model's name and cached
// model, the installed options, the device settings, the customisation and
// the rest), with their names and types. Empty when the printer's data
// cannot be read.
KeyBytes PrinterKeyOf(PrinterHandle* printer);
