// The wording of a key from the wording database of a metadata interface;
// the fallback text when there is no database or the wording is empty.
#pragma once
#include <string>

class MetaDataIF;

std::u16string wordingOf(MetaDataIF* metaData, const std::u16string& key, const std::u16string& fallback);
